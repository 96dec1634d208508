/*
 * Shows the paper of the job and of the enabled trays as a table with one column. Rows are not
 * stored: the row count is worked out from the tray record, and a cell's text is derived from its
 * row number, first in the job's block, then in blocks of four per tray. The cell callback relies
 * on the block size left by the last row count, so the table has to ask for the count first. A
 * reload remakes the tray record before the table is told to read it again.
 */
#include "Pagewise.h"
#include "pde/Localization.h"
#include "pde/Text.h"
#include "pde/TrayRecords.h"

namespace {

const char kSeparatorLine[] = "----------------";
// Slot name, media label, media name and separator, as in the last switch of the cell callback.
constexpr int32_t kRowsPerTray = 4;

}  // namespace

void PagewiseDetailView::CMInitialize(void* context) {
    mDialogData = static_cast<_PagewisePluginContextBlock*>(context);
    mTrayViewInfo = std::make_unique<TrayViewInfo>();
    // The context borrows the record, so the pointer has to be cleared before the record is freed,
    // as CMTerminate does.
    if (mDialogData) mDialogData->detailView = mTrayViewInfo.get();
    DetailViewTrayInit(mTrayViewInfo.get(), oInfoInputSlotPopupList, session());
    if (oInfoDetailInfoListView) {
        oInfoDetailInfoListView->columns = {"data"};
        // The data source has to be set before reloadData, or the table would have nothing to ask.
        oInfoDetailInfoListView->dataSource = this;
        oInfoDetailInfoListView->reloadData();
    }
}

void PagewiseDetailView::CMTerminate() {
    // Cleared only while it still points to this view's record, so a record set by another view
    // stays.
    if (mDialogData && mDialogData->detailView == mTrayViewInfo.get()) mDialogData->detailView = nullptr;
    DetailViewTrayTerminate(mTrayViewInfo.get());
    mTrayViewInfo.reset();
}

void PagewiseDetailView::CMReloadView() {
    // The order matters: the trays are remade, then updated, and the table reads them last.
    DetailViewTrayRemake(mTrayViewInfo.get(), oInfoInputSlotPopupList, session());
    DetailViewTrayUIUpdate(mTrayViewInfo.get(), session());
    if (oInfoDetailInfoListView) oInfoDetailInfoListView->reloadData();
}

int32_t PagewiseDetailView::numberOfRowsInTableView(pde::TableView*) {
    mTrayCnt = 0;
    if (mTrayViewInfo)
        for (const TrayTicketInfo& t : mTrayViewInfo->trayList) mTrayCnt += t.enable ? 1 : 0;
    mInfoCnt = kRowsPerTray;
    const std::string* job = mTrayViewInfo ? mTrayViewInfo->currentTray.inputSlotKey.asString() : nullptr;
    mCurTrayAuto = job && *job == "Auto";
    // "Auto" adds two lines for the media type. With "Auto" and 3 enabled trays the table has 4 *
    // 3 + 6 = 18 rows.
    mCurTrayCnt = mCurTrayAuto ? 6 : 4;
    return mInfoCnt * mTrayCnt + mCurTrayCnt;
}

cf::Value PagewiseDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column,
                                                                 int32_t row) {
    const cf::Value dash = cf::Value::string("-");
    if (column != "data" || !mTrayViewInfo || row < 0) return dash;
    ZRSession s = session();
    auto core = [&](const char* key) {
        return ZRCopyLocalizedStringFromTableInBundle(s, cf::Value::string(key), "Core", nullptr);
    };
    if (row < mCurTrayCnt) {
        const TrayTicketInfo& job = mTrayViewInfo->currentTray;
        // Tested before the switch: in a block of 4, row 3 is the separator and not the media
        // label, so cases 3 and 4 are reached only with "Auto".
        if (row == mCurTrayCnt - 1) return cf::Value::string(kSeparatorLine);
        switch (row) {
        case 0:
            return ZRCopyLocalizedStringFromTableInBundle(s, cf::Value::string("ListEdit1M_BodyText"), "Localizable",
                                                          nullptr);
        case 1: return MyCopyCFStringWithIndent(core("InputSlot"), 4, 1);
        case 2:
            return MyCopyCFStringWithIndent(
                PPDUIOptionKeyToAlias(s, mTrayViewInfo->ppdInputSlot.get(), job.inputSlotKey), 8, 0);
        case 3: return MyCopyCFStringWithIndent(core("MediaType"), 4, 1);
        case 4:
            return MyCopyCFStringWithIndent(
                PPDUIOptionKeyToAlias(s, mTrayViewInfo->ppdMediaType.get(), job.mediaTypeKey), 8, 0);
        default: return dash;
        }
    }
    // The t-th tray in use; the first record when there are fewer.
    int32_t t = (row - mCurTrayCnt) / kRowsPerTray;
    const TrayTicketInfo* tray = nullptr;
    for (const TrayTicketInfo& candidate : mTrayViewInfo->trayList) {
        if (!candidate.enable) continue;
        // t counts down on enabled trays only, since disabled ones take no rows.
        if (t-- == 0) {
            tray = &candidate;
            break;
        }
    }
    if (!tray && !mTrayViewInfo->trayList.empty()) tray = &mTrayViewInfo->trayList.front();
    if (!tray) return dash;
    switch ((row - mCurTrayCnt) % kRowsPerTray) {
    case 0: return PPDUIOptionKeyToAlias(s, mTrayViewInfo->ppdInputSlot.get(), tray->inputSlotKey);
    case 1: return MyCopyCFStringWithIndent(core("MediaType"), 4, 1);
    case 2:
        return MyCopyCFStringWithIndent(PPDUIOptionKeyToAlias(s, mTrayViewInfo->ppdMediaType.get(), tray->mediaTypeKey),
                                        8, 0);
    default: return cf::Value::string(kSeparatorLine);
    }
}

void PagewiseDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    // Cutting in the middle keeps the indent and the end of a long name visible.
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

// The table is for reading only, so no row can be selected.
bool PagewiseDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }
