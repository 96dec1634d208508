/*
 * Shows the enabled device trays as blocks of text rows in a read-only table. Initialization fills
 * mTrayViewInfo and passes each tray's enabled state to the shared tray model. The row count call
 * then sets the number of lines per block, which the cell lookup uses to turn a row into a tray
 * and a line. Names and paper types are read from the tray model, captions from the PPD options in
 * mTrayViewInfo.
 */
#include "TrayDetailView.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

namespace {
const char kSeparatorLine[] = "----------------";
}

void TrayDetailView::CMInitialize(void* context) {
    mPluginContext = static_cast<_TrayPluginContextBlock*>(context);
    mTrayContext = mPluginContext ? &mPluginContext->trayContext : nullptr;
    cf::Value section = MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session()), "Tray", session());
    // A settings section that lacks either entry ends initialization before the tray records are
    // filled. A section that is not a dictionary does not stop it.
    if (section.is(cf::Type::Dictionary) && (section.get("PaperTypeSet").isNull() || section.get("TrayList").isNull()))
        return;
    DetailViewTrayInit(&mTrayViewInfo, outPop.get(), session());
    // The model's first tray is the automatic source; device tray i is model tray i + 1.
    for (int32_t i = 0; i < mTrayViewInfo.trayCount && i < static_cast<int32_t>(mTrayViewInfo.trayList.size()); ++i)
        TrUtilGetTraySetEnabled(mTrayContext, i + 1, mTrayViewInfo.trayList[static_cast<size_t>(i)].enable);
    if (outScrDetail) outScrDetail->reloadData();
}

void TrayDetailView::CMTerminate() { DetailViewTrayTerminate(&mTrayViewInfo); }

void TrayDetailView::CMReloadView() {
    DetailViewTrayUIUpdate(&mTrayViewInfo, session());
    if (outScrDetail) outScrDetail->reloadData();
}

// Disabled trays take no block. With trays {off, on, on}, block 1 is device index 2, which the
// cell lookup raises to model tray 3.
int32_t TrayDetailView::deviceTrayOfBlock(int32_t block) const {
    int32_t seen = 0;
    for (size_t i = 0; i < mTrayViewInfo.trayList.size(); ++i) {
        if (!mTrayViewInfo.trayList[i].enable) continue;
        if (seen++ == block) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TrayDetailView::numberOfRowsInTableView(pde::TableView*) {
    if (!mTrayContext || TrUtilGetTrayCount(mTrayContext) == 0) return 0;
    mTrayCnt = 0;
    for (const TrayTicketInfo& tray : mTrayViewInfo.trayList) mTrayCnt += tray.enable ? 1 : 0;
    // A block holds the tray name, the type caption, the type and a separator; a custom size
    // option adds a caption and a value before the separator.
    mInfoCnt = mTrayViewInfo.ppdCustomPSize ? 6 : 4;
    return mInfoCnt * mTrayCnt;
}

cf::Value TrayDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) {
    if (column != "data" || row < 0 || mInfoCnt <= 0) return {};
    int32_t device = deviceTrayOfBlock(row / mInfoCnt);
    if (device < 0) return {};
    int64_t tray = device + 1;
    int32_t line = row % mInfoCnt;
    if (line == mInfoCnt - 1) return cf::Value::string(kSeparatorLine);
    const _PPDUIOption* mediaType = mTrayViewInfo.ppdMediaType.get();
    const _PPDUIOption* customSize = mTrayViewInfo.ppdCustomPSize.get();
    switch (line) {
    case 0:
        return TrUtilGetTrayAlias(session(), mTrayContext, tray, kTrPropName);
    case 1:
        return mediaType ? MyCopyCFStringWithIndent(cf::Value::string(mediaType->alias), 4, 1) : cf::Value();
    case 2:
        return MyCopyCFStringWithIndent(TrUtilGetTrayAlias(session(), mTrayContext, tray, kTrPropType), 8, 0);
    case 3:
        return customSize ? MyCopyCFStringWithIndent(cf::Value::string(customSize->alias), 4, 1) : cf::Value();
    case 4:
        return MyCopyCFStringWithIndent(TrUtilGetTrayAlias(session(), mTrayContext, tray, kTrPropCustomSize), 8, 0);
    default:
        return {};
    }
}

void TrayDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

bool TrayDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }
