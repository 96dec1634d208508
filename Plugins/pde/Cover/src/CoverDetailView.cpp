/*
 * Shows the job's paper choices as a read-only list with a heading, a label and a value for each
 * known choice, and a closing separator. One table, kPaperLines, ties each PPD keyword to its
 * label, option and text, and every step loops over it. A reload rebuilds the options, looks up
 * each text and then asks the table view to refresh. The table view then asks for the row count
 * first and for the cells after it, since the cells depend on the stored count.
 */
#include "Cover.h"
#include "pde/Localization.h"
#include "pde/Text.h"

namespace {

// The five lines of the list, in their fixed order.
struct PaperLine {
    // One string serves both lookups, so the two names have to stay the same.
    const char* keyword;  // the PPD option and the print-settings key
    const char* label;    // its label in the "Core" table
    PPDUIOptionRef CoverDetailViewCtx::*option;
    cf::Value CoverDetailView::*text;
};

// The order here is the order on screen. A new line needs a row here and an option and a text
// member to point to.
constexpr PaperLine kPaperLines[] = {
    {"ZRInputSlot", "InputSlot", &CoverDetailViewCtx::ppdInputSlot, &CoverDetailView::mStrInputSlot},
    {"MediaType", "MediaType", &CoverDetailViewCtx::ppdMediaType, &CoverDetailView::mStrMediaType},
    {"ZRMediaColor", "MediaColor", &CoverDetailViewCtx::ppdMediaColor, &CoverDetailView::mStrMediaColor},
    {"Prepunched", "Prepunched", &CoverDetailViewCtx::ppdPrepunched, &CoverDetailView::mStrPrepunched},
    {"ZRMediaWeight", "MediaWeight", &CoverDetailViewCtx::ppdMediaWeight, &CoverDetailView::mStrMediaWeight},
};

const char kSeparatorLine[] = "----------------";

}  // namespace

void CoverDetailView::CMInitialize(void* context) {
    mPluginContext = static_cast<_CoverPluginContextBlock*>(context);
    PPDReference ppd;
    // Without a PPD the options stay empty, and later code skips them.
    if (GetPPDReference(session(), &ppd, 0) != 0) return;
    for (const PaperLine& line : kPaperLines) mMyContext.*line.option = CreatePPDUIOption(ppd, line.keyword, session());
}

void CoverDetailView::CMTerminate() {
    for (const PaperLine& line : kPaperLines) {
        if (mMyContext.*line.option) DeletePPDUIOption(mMyContext.*line.option);
    }
}

void CoverDetailView::mRemakePPDUIOption() {
    PPDReference ppd;
    // On failure the existing options are kept, not deleted.
    if (GetPPDReference(session(), &ppd, 0) != 0) return;
    for (const PaperLine& line : kPaperLines) {
        PPDUIOptionRef& option = mMyContext.*line.option;
        if (option) DeletePPDUIOption(option);
        option = CreatePPDUIOption(ppd, line.keyword, session());
    }
}

void CoverDetailView::CMReloadView() {
    PMPrintSettings settings = PDECoreGetPrintSettingZRDictionary(session());
    // Cleared before anything can fail, so texts of an earlier job do not survive a reload that
    // finds no settings.
    for (const PaperLine& line : kPaperLines) this->*line.text = cf::Value();
    mRemakePPDUIOption();
    if (!settings) return;
    for (const PaperLine& line : kPaperLines) {
        const _PPDUIOption* option = (mMyContext.*line.option).get();
        if (!option) continue;
        cf::Value stored;
        // The job's stored choice comes first; the PPD's default stands in when the job has none.
        if (ZRDictionaryGetValueIfPresent(settings, line.keyword, &stored))
            this->*line.text = PPDUIOptionKeyToAlias(session(), option, stored);
        else
            this->*line.text = PPDUIOptionGetDefaultAlias(option);
    }
    if (oInfoMainListView) oInfoMainListView->reloadData();
}

int32_t CoverDetailView::numberOfRowsInTableView(pde::TableView*) {
    int32_t present = 0;
    for (const PaperLine& line : kPaperLines) present += (this->*line.text).isNull() ? 0 : 1;
    if (present == 0) return 0;
    // Heading and separator, plus a label and a value per text: three present texts give 2 + 2 * 3
    // = 8 rows.
    mItemCount = 2 + 2 * present;
    return mItemCount;
}

cf::Value CoverDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) {
    const cf::Value dash = cf::Value::string("-");
    if (column != "data") return dash;
    if (row == 0)
        return ZRCopyLocalizedStringFromTableInBundle(session(), cf::Value::string("BodyText"), "Core", nullptr);
    // Tested before the pairs are worked out, as the separator belongs to none.
    if (row == mItemCount - 1) return cf::Value::string(kSeparatorLine);
    if (row < 0) return dash;
    // Rows 1 and up come in pairs, one per present value: label, then value.
    int32_t pair = (row - 1) / 2;
    // Null texts are passed over without using up a pair. With only the first and third texts
    // present, row 4 gives pair 1: the first text uses it up, the second is skipped and the third
    // matches. (4 - 1) % 2 is 1, so its value is returned, not its label.
    for (const PaperLine& line : kPaperLines) {
        const cf::Value& text = this->*line.text;
        if (text.isNull()) continue;
        if (pair-- > 0) continue;
        if ((row - 1) % 2 == 0) {
            cf::Value label =
                ZRCopyLocalizedStringFromTableInBundle(session(), cf::Value::string(line.label), "Core", nullptr);
            return MyCopyCFStringWithIndent(label, 4, 1);
        }
        return MyCopyCFStringWithIndent(text, 8, 0);
    }
    return dash;
}

void CoverDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

bool CoverDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }
