/*
 * Describes the finishing of a sheet in words for a picture control. PaperViewInitializeArgument
 * binds the session, PaperViewUpdate reads duplex, punch and staple from the job ticket and writes
 * the description, and PaperViewFinalize blanks it. The caller sets paperLayoutPict before
 * initialising, which keeps it.
 */
#include "pde/PaperView.h"

#include <strings.h>

#include "pde/JobTicket.h"

namespace {

struct Code {
    const char* keyword;
    int32_t code;
};
constexpr Code kPunchCodes[] = {{"2holes", 1}, {"3holes", 2}, {"4holes", 3}};
constexpr Code kStapleCodes[] = {
    {"1StapleLeft", 1}, {"1StapleRight", 2}, {"2Staples", 3}, {"1StapleZeroLeft", 4}, {"1StapleZeroRight", 5}};

template <size_t N>
int32_t codeOf(const Code (&table)[N], const std::string& keyword) {
    for (const Code& c : table)
        if (strcasecmp(c.keyword, keyword.c_str()) == 0) return c.code;
    // 0 means no such keyword, so real codes start at 1.
    return 0;
}

std::string ticket(ZRSession session, const char* key) {
    cf::Value v;
    return PDECustomGetJobTicketPPDDict(session, key, &v) == 0 && v.asString() ? *v.asString() : std::string();
}

bool isTrue(const std::string& v) { return strcasecmp(v.c_str(), "True") == 0; }

}  // namespace

int32_t PaperViewPunchCode(const std::string& keyword) { return codeOf(kPunchCodes, keyword); }
int32_t PaperViewStapleCode(const std::string& keyword) { return codeOf(kStapleCodes, keyword); }

int PaperViewInitializeArgument(_PaperViewInfoBlock* info, ZRSession session) {
    if (!info) return -1;
    // Saved around the reset, which would clear it.
    pde::Control* picture = info->paperLayoutPict;
    *info = _PaperViewInfoBlock();
    info->paperLayoutPict = picture;
    info->session = session;
    return 0;
}

int PaperViewUpdate(_PaperViewInfoBlock* info, bool all) {
    if (!info) return -1;
    // Without all, only the text is rebuilt from the fields as they stand, which is how a bBlank
    // set by the caller can show; a full update puts it back to 0.
    if (all) {
        ZRSession s = info->session;
        info->bBlank = 0;
        info->bDuplex = ticket(s, "ZRDuplex") == "Double" ? 1 : 0;
        // An unknown keyword has code 0, so the flag below goes off even when PunchSet is True.
        info->iPunchOption = isTrue(ticket(s, "PunchSet")) ? PaperViewPunchCode(ticket(s, "PunchOption")) : 0;
        info->bPunch = info->iPunchOption != 0;
        info->iStapleOption = isTrue(ticket(s, "StapleSet")) ? PaperViewStapleCode(ticket(s, "StapleOption")) : 0;
        info->bStaple = info->iStapleOption != 0;
    }
    if (info->paperLayoutPict) info->paperLayoutPict->text = PaperViewDescription(*info);
    return 0;
}

void PaperViewFinalize(_PaperViewInfoBlock* info) {
    if (!info) return;
    if (info->paperLayoutPict) info->paperLayoutPict->text.clear();
    *info = _PaperViewInfoBlock();
}

// Two-sided with "3holes" and "2Staples" gives "2-sided, punch 2, staple 3".
std::string PaperViewDescription(const _PaperViewInfoBlock& info) {
    std::string d = info.bBlank ? "blank sheet" : info.bDuplex ? "2-sided" : "1-sided";
    // A flag without a code draws nothing.
    if (info.bPunch && info.iPunchOption) d += ", punch " + std::to_string(info.iPunchOption);
    if (info.bStaple && info.iStapleOption) d += ", staple " + std::to_string(info.iStapleOption);
    return d;
}
