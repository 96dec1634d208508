/*
 * Works out how the editor's preview draws one row: the job's picture is copied first, then the
 * row's print type, punch and staple words change it. An unknown or empty word leaves the job's
 * code in place, while a row in conflict or with a start page from 10001 up shows the job
 * unchanged.
 */
#include "pagewise/PaperPreview.h"

void _SetPunchOption(const std::string& keyword, _PaperViewInfoBlock* info) {
    if (int32_t code = PaperViewPunchCode(keyword)) info->iPunchOption = code;  // an unknown word keeps the code
}

void _SetStapleOption(const std::string& keyword, _PaperViewInfoBlock* info) {
    if (int32_t code = PaperViewStapleCode(keyword)) info->iStapleOption = code;
}

int32_t GetListEditPaperViewInfo(const _ListDetailTable& row, const _ListMainTable& list,
                                 const _ListEditPaperViewTable& job, _PaperViewInfoBlock* info, bool* fixed) {
    if (!info) return -50;
    if (fixed) *fixed = false;
    info->bBlank = 0;
    info->bDuplex = job.duplex;
    info->bPunch = job.punch;
    info->iPunchOption = job.punchOption;
    info->bStaple = job.staple;
    info->iStapleOption = job.stapleOption;
    // The cast turns a negative page into a large number: -1 becomes 65535 and counts as fixed as
    // well.
    if (row.conflict || static_cast<uint16_t>(row.startPage) >= 10001) {
        if (fixed) *fixed = true;
        return 0;
    }

    const std::string& type = row.printTypeValue;
    if (type == "Single") info->bDuplex = 0;
    else if (type == "Double") info->bDuplex = 1;
    else if (type == "Blank") info->bBlank = 1, info->bDuplex = 0;

    const std::string& punch = row.holePunchValue;
    if (punch == "Same") {
        info->iPunchOption = job.punchOption;
        info->bPunch = job.punchOption != 0;
    } else if (punch == "Off") {
        info->iPunchOption = 0;
    } else {
        // On keeps the job's holes if it punches; otherwise the list's option applies. The flag
        // then follows the code, so code 0 means no holes.
        if (punch == "On" && !job.punch) _SetPunchOption(list.punchOption, info);
        info->bPunch = info->iPunchOption != 0;
    }

    const std::string& staple = row.stapleValue;
    if (staple == "Off") {
        info->iStapleOption = 0;
        return 0;  // the staple flag stays as the job has it
    }
    if (staple == "Same") info->iStapleOption = job.stapleOption;
    else if (staple == "On") {
        if (!job.staple) _SetStapleOption(list.stapleOption, info);
    } else {
        _SetStapleOption(staple, info);
    }
    info->bStaple = info->iStapleOption != 0;
    return 0;
}
