// The per-tray dialog: which paper each tray holds, read from the device on request.
#include <chrono>
#include <thread>

#include "TrayListDlg.h"
#include "TrayFramework.h"
#include "pde/Device.h"
#include "pde/DialogButtons.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

// Shows which paper each tray holds, lets the user change it, and fills the choices from the
// device on request. The model behind mTrayContext is the centre: list, title and pop-up are drawn
// from it, and a paper choice is written to it at once, so Cancel works by putting back keys
// copied at the showing. Only enabled trays are listed, so a row number passes through
// getIndexByRow before it touches the model. The device read runs on a worker thread behind a
// modal waiting window, and the two sides meet through mCancelFlag.
constexpr ConstraintRule cstDefinitionTrayList1M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};


cf::Value traySection(ZRSession session) {
    return MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), "Tray", session);
}

}  // namespace

// Must name every option the dialog can change, since backup and restore copy only these.
std::vector<TrOption TrListItem::*> TrayListDlg1M::editedOptions() const { return {&TrListItem::optMediaType}; }

// Copies one row of keys per entry of trayList, entry 0 included, in the order editedOptions
// gives. Clearing comes before the context check, so without a model the backup is empty.
void TrayListDlg1M::backup(TrayOptionsBackup* into) const {
    into->trays.clear();
    if (!mTrayContext) return;
    const auto edited = editedOptions();
    for (const TrListItem& tray : mTrayContext->trayList) {
        std::vector<cf::Value> keys;
        for (auto option : edited) keys.push_back((tray.*option).key);
        into->trays.push_back(std::move(keys));
    }
}

// Keys are matched by position: from.trays[2][0] goes to the first edited option of trayList[2].
// Both sizes bound each loop, so whatever lies beyond the shorter side stays as it is. Only the
// model changes here; the redraw is left to the callers.
void TrayListDlg1M::restore(const TrayOptionsBackup& from) {
    if (!mTrayContext) return;
    const auto edited = editedOptions();
    for (size_t i = 0; i < from.trays.size() && i < mTrayContext->trayList.size(); ++i)
        for (size_t k = 0; k < edited.size() && k < from.trays[i].size(); ++k)
            (mTrayContext->trayList[i].*edited[k]).key = from.trays[i][k];
}

void TrayListDlg1M::showTrayInControls(int64_t index) {
    if (PDEControlDataRef popup = PDEControlDataGetByID(mCTLtableRef, kTrayListPaperTypePopupID))
        PDEControlDataSetIntValue(popup, TrUtilGetTrayIndex(mTrayContext, index, kTrPropType), 0);
}

// A check box is stored by its number, a pop-up by the PPD value string of its chosen item.
void TrayListDlg1M::takeChoice(int32_t controlID, uint32_t code) {
    if (!oMainList || oMainList->SelectedRow() < 0) return;  // no row, no tray to change
    int64_t tray = getIndexByRow(oMainList->SelectedRow());
    PDEControlDataRef control = PDEControlDataGetByID(mCTLtableRef, controlID);
    if (!control) return;
    if (PDEControlDataKind(control) == kControlKindCheckBox)
        TrUtilSetTrayIndex(mTrayContext, tray, code, PDEControlDataGetIntValue(control, 1));
    else
        TrUtilSetTrayKey(mTrayContext, tray, code, PDEControlDataGetPPDValueString(session(), control, 0));
    // The cells are drawn from the model, so the list must be read again after the write.
    oMainList->reloadData();
}

void TrayListDlg1M::CMMakeCTLtable() {
    // Lookups by control ID elsewhere in the dialog go through the table built from these rows.
    // The row with ID 0 ends it.
    const ControlTableEntry table[] = {
        {kTrayListMainListID, oMainList.get(), kControlKindDataBrowser, nullptr},
        {kTrayListTrayTitleID, oTrayTitle, kControlKindStaticText, nullptr},
        {kTrayListTrayGroupID, oTrayGroup, kControlKindGroupBox, nullptr},
        {kTrayListPaperTypeTitleID, oPaperTypeTitle, kControlKindStaticText, nullptr},
        {kTrayListPaperTypePopupID, oPaperTypePopup, kControlKindPopupButton, "MediaType"},
        {kTrayListGatherInfoButtonID, oGatherInfoButton, kControlKindPushButton, nullptr},
        {kTrayListSaveSettingCBoxID, oSaveSettingCBox, kControlKindCheckBox, "TrayListSaveConfig"},
        {kTrayListHintTextID, oHintText, kControlKindStaticText, nullptr},
        {kTrayListHintIconID, oHintIcon, kControlKindIcon, nullptr},
        {kTrayListOKButtonID, oOKButton, kControlKindPushButton, nullptr},
        {kTrayListCancelButtonID, oCancelButton, kControlKindPushButton, nullptr},
        {kTrayListResetButtonID, oResetButton, kControlKindPushButton, nullptr},
        {kTrayListHelpButtonID, oHelpButton, kControlKindPushButton, nullptr},
        {kTrayListPaperTypeTitleIconID, oPaperTypeTitleIcon, kControlKindIcon, nullptr},
        {kTrayListPaperTypePopupIconID, oPaperTypePopupIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kTrayListOKButtonID, kTrayListCancelButtonID);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kTrayListHelpButtonID, true);
    // Kept for resetTrays, which falls back on it when there is no model.
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kTrayListSaveSettingCBoxID))
        mDefSaveSettingCheckBox = PDEControlDataDefValue(box);
}

// mTrayContext points into the block behind mPluginContext, so both are set or null together, and
// the block must live as long as the dialog uses them.
void TrayListDlg1M::CMInitialize(void* context) {
    mPluginContext = static_cast<_TrayPluginContextBlock*>(context);
    mTrayContext = mPluginContext ? &mPluginContext->trayContext : nullptr;
    if (oMainList) oMainList->dataSource = this;
    if (!mPluginContext) return;
    // The alert at Print offers the same two buttons.
    if (oOKButton) mPluginContext->okButtonString = cf::Value::string(oOKButton->title);
    if (oCancelButton) mPluginContext->canselButtonString = cf::Value::string(oCancelButton->title);
}

// Takes the state that Cancel goes back to and then shows the first listed tray. The backup must
// come before any choice can alter the keys.
void TrayListDlg1M::CMWillShow() {
    backup(&mTrayContextBK);
    if (oMainList) oMainList->reloadData();  // the rows must stand before one is selected
    SelectTray(0);
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kTrayListSaveSettingCBoxID))
        PDEControlDataSetIntValue(box, mTrayContext && mTrayContext->saveToPlist ? 1 : 0, 0);
    // Taken at every showing, so that Cancel leaves the names as this showing found them.
    mTmpConvDict = CreateJobTicketConvertDictionary(session());
    // mFoundMIBCustom ends up null both without user settings and without the entry;
    // restoreOnCancel then removes the entry.
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session());
    mFoundMIBCustom = user ? ZRDictionaryGetValue(user.get(), "MIBCustom") : cf::Value();
    // This says only that the address check passed. The read itself clears the flag if the device
    // turns out to be lost.
    mibConnected = PDECoreCheckIPAddress(session()) ? 1 : 0;
    if (oMainList) oMainList->reloadData();
}

// After a lost device mibConnected is 0, so the button stays off until the next showing checks the
// address again.
void TrayListDlg1M::CMPostUIUpdate() {
    PDEControlDataRef button = PDEControlDataGetByID(mCTLtableRef, kTrayListGatherInfoButtonID);
    if (!button) return;
    bool writable = IsUserPListWritable(PDECoreGetPPDProductNameArgument(session()), PDECoreGetPrintQueueNameArgument(session()));
    PDEControlDataSetEnabled(button, mibConnected && writable);
}

// Rows count the enabled trays from model index 1 on. With trayCount 5 and tray 2 disabled, rows
// 0, 1 and 2 give 1, 3 and 4, and row 3 gives 5, one past the last tray. With fewer than two
// entries the answer is 1, so here too a result of trayCount or more means that no tray was found.
int64_t TrayListDlg1M::getIndexByRow(int32_t row) {
    if (!mTrayContext || mTrayContext->trayCount < 2) return 1;
    int32_t seen = 0;
    for (int64_t i = 1; i < mTrayContext->trayCount; ++i) {
        if (!TrUtilGetTrayIsEnabled(mTrayContext, i)) continue;
        if (seen++ == row) return i;
    }
    return mTrayContext->trayCount;
}

// Counts the enabled trays before index, the reverse of getIndexByRow. With trayCount 5 and tray 2
// disabled, index 4 passes trays 1 to 3 and gives row 2. A disabled tray gets the row of the next
// enabled one, so pass a listed tray.
int32_t TrayListDlg1M::getRowByIndex(int64_t index) {
    int32_t row = 0;
    for (int64_t i = 1; mTrayContext && i < index && i < mTrayContext->trayCount; ++i)
        row += TrUtilGetTrayIsEnabled(mTrayContext, i) ? 1 : 0;
    return row;
}

// Index 0 asks for the first listed tray and moves the list's selection to it. Another index is
// taken as given and leaves the list's selection alone.
void TrayListDlg1M::SelectTray(int64_t index) {
    if (!mTrayContext || !mPluginContext) return;
    if (index == 0) {
        index = getIndexByRow(0);
        // No listed tray: with trayCount 1, for example, getIndexByRow gives 1, which becomes 0
        // here, and no row is selected.
        if (index >= mTrayContext->trayCount) index = 0;
        // Selected as the owner selects: the list tells nobody, this is the following.
        if (oMainList && index != 0) oMainList->setSelectedRow(0);
    }
    mPluginContext->selectedItem = static_cast<int32_t>(index);
    if (oTrayTitle) {
        // The title reads "option : choice", with -1 asking for the option's text. If either has
        // no text, the old title stays.
        cf::Value option = TrUtilGetTraySpecAlias(session(), mTrayContext, kTrPropName, -1);
        cf::Value choice = TrUtilGetTraySpecAlias(session(), mTrayContext, kTrPropName, static_cast<int32_t>(index));
        if (option.asString() && choice.asString()) oTrayTitle->title = *option.asString() + " : " + *choice.asString();
    }
    showTrayInControls(index);
}

// getIndexByRow never returns 0, so this never enters the branch of SelectTray that sets the row,
// and the user's selection is kept.
void TrayListDlg1M::SelectTrayCurrent() {
    if (oMainList && oMainList->SelectedRow() >= 0) SelectTray(getIndexByRow(oMainList->SelectedRow()));
}

// A click on a row: the dialog's controls and rules follow the tray of that row.
void TrayListDlg1M::tableViewSelectionDidChange(pde::TableView* table) {
    if (table != oMainList.get()) return;
    // The tray's values must be in the controls before the update pass looks at them.
    SelectTrayCurrent();
    UIUpdate(true);
}

void TrayListDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool* outDoUpdate) {
    // Reset is the trays' own: the framework's defaults of the controls are not it.
    if (pde::ActOnDialogButton(*this, controlID, {kTrayListOKButtonID, kTrayListCancelButtonID},
                               [this] { return keepOnOK(); }, [this] { restoreOnCancel(); }))
        return;
    switch (controlID) {
    case kTrayListMainListID:
        // The selection's own notice has run the update pass.
        if (outDoUpdate) *outDoUpdate = false;
        break;
    case kTrayListPaperTypePopupID:
        takeChoice(kTrayListPaperTypePopupID, kTrPropType);
        break;
    case kTrayListGatherInfoButtonID:
        mEventGatherInfoButton();
        break;
    case kTrayListResetButtonID:
        resetTrays();
        break;
    default:
        break;
    }
}

// The paper choices are in the model already, so only the save box is left to take over.
bool TrayListDlg1M::keepOnOK() {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kTrayListSaveSettingCBoxID);
    if (mTrayContext && box) mTrayContext->saveToPlist = PDEControlDataGetIntValue(box, 1) == 1;
    SelectTray(0);
    return true;
}

// Undoes the whole showing, finished device reads included, where restore(mTrayContextMibBK)
// undoes a single read.
void TrayListDlg1M::restoreOnCancel() {
    restore(mTrayContextBK);
    pde::SettingsFileLock lock(session());  // read, change and replace as one step
    if (ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session())) {
        // The names a read of this showing brought go again: MIBCustom and the
        // conversion are what the showing found.
        if (mFoundMIBCustom.isNull()) user->remove("MIBCustom");
        else user->set("MIBCustom", mFoundMIBCustom);
        WriteUserPlistZRDictionaryArgument(session(), user.get());
        if (PDECoreContext* core = ZRPDECoreGetContextArgument(session())) core->convertDictionary = mTmpConvDict;
        // The refreshes follow the write and the conversion's return, so that they run on the
        // restored state. SelectTray comes last because it fills the controls from the model.
        TrUtilRefreshSpecs(mTrayContext, session(), traySection(session()));
        SpCTLRefreshPPDAndPopup(kTrayListPaperTypePopupID);
        if (oMainList) oMainList->reloadData();
    }
    SelectTray(0);
}

// Resets the model first and then brings box, rows and controls into line with it. mTrayContextBK
// is left alone, so Cancel after a reset still brings back the keys found at the showing.
void TrayListDlg1M::resetTrays() {
    TrUtilResetContext(mTrayContext, true);
    // The box's default is the product's, which the reset has just given back; the nib's
    // own default stands only without a model.
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kTrayListSaveSettingCBoxID))
        PDEControlDataSetIntValue(box, mTrayContext ? (mTrayContext->saveToPlist ? 1 : 0) : mDefSaveSettingCheckBox, 0);
    if (oMainList) oMainList->reloadData();
    SelectTrayCurrent();
}

void TrayListDlg1M::CMSetHintInfo(pde::Control** hintText, pde::Control** hintIcon) {
    if (hintText) *hintText = oHintText.get();
    if (hintIcon) *hintIcon = oHintIcon.get();
}

void TrayListDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t*) {
    if (saveControlID) *saveControlID = kTrayListSaveSettingCBoxID;
}

bool TrayListDlg1M::CMIsPPDConstraint() { return false; }
bool TrayListDlg1M::CMIsPlistConstraint() { return false; }
bool TrayListDlg1M::CMIsCommomSaveJobTicket() { return false; }
bool TrayListDlg1M::CMIsSavePreference(uint8_t*) { return true; }
bool TrayListDlg1M::CMIsLoadPreference(PMPrintSettings) { return true; }

// Saves from the model and not from the controls, which show the selected tray only.
int32_t TrayListDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    TrUtilSaveContext(mTrayContext, settings, container, session());
    return 0;
}

int32_t TrayListDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    TrUtilLoadContext(mTrayContext, settings, container, session());
    return 0;
}

void TrayListDlg1M::CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef ruleContext,
                                                           const _KEYTABLE_UICST_PPD* keyTable, int32_t tableCount,
                                                           ZRSession session, ConstraintHelpRecord* help, bool) {
    // Without a rule context the dialog's own table is used.
    PDEControlTableRef table = ruleContext ? ruleContext : mCTLtableRef;
    TrayEnsureHelpTable(session);
    TrayListApplyRules(table, keyTable, tableCount, session, mPluginContext, help, &mRulePass);
    // Marks are set after the rules have run and before the list is read again, so the warning
    // icons follow the newest result.
    TrayListMarkTrays(table, session, mPluginContext);
    if (oMainList) oMainList->reloadData();
}

const ConstraintRule* TrayListDlg1M::CMCstTableSOLID() { return cstDefinitionTrayList1M; }

// Uses the same range and test as getIndexByRow. The two must change together, or rows would show
// the wrong tray.
int32_t TrayListDlg1M::numberOfRowsInTableView(pde::TableView* table) {
    if (table != oMainList.get() || !mTrayContext || mTrayContext->trayCount < 2) return 0;
    int32_t rows = 0;
    for (int64_t i = 1; i < mTrayContext->trayCount; ++i) rows += TrUtilGetTrayIsEnabled(mTrayContext, i) ? 1 : 0;
    return rows;
}

// The tray's name is drawn with the warning icon of a tray whose paper a rule warns about.
std::unique_ptr<pde::Cell> TrayListDlg1M::tableViewDataCellForTableColumn(pde::TableView* table,
                                                                         const std::string& column, int32_t) {
    if (table == oMainList.get() && column == "name") return std::make_unique<IconedCell>();
    return nullptr;
}

cf::Value TrayListDlg1M::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                            int32_t row) {
    if (table != oMainList.get()) return {};
    int64_t tray = getIndexByRow(row);
    if (column == "name") return TrUtilGetTrayAlias(session(), mTrayContext, tray, kTrPropName);
    if (column == "type") return TrUtilGetTrayAlias(session(), mTrayContext, tray, kTrPropType);
    return cf::Value::string("-");
}

void TrayListDlg1M::tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                             int32_t row) {
    if (!cell) return;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
    if (column != "name" || table != oMainList.get()) return;
    if (auto* iconed = dynamic_cast<IconedCell*>(cell)) {
        bool warned = TrUtilGetTrayIsConstraints(mTrayContext, getIndexByRow(row)) != 0;
        // Null is written for a tray without a warning too, so a cell cannot keep an earlier icon.
        iconed->icon = warned ? GetIconRefArgument("Warning", nullptr, nullptr, FourCharCode("ICNC")) : nullptr;
    }
}

// ---------------------------------------------------------------------------
// The device read: a worker thread reads while the waiting window runs here.

void TrayListDlg1M::mEventGatherInfoButton() {
    pde::WaitingWindow* window = static_cast<pde::WaitingWindow*>(mPluginContext ? mPluginContext->waitWindow : nullptr);
    if (!window || !mTrayContext) return;
    // These are set before the worker starts, because both threads use them from then on.
    mIsValidTray = 1;
    mIsCenceled = 0;
    mCancelFlag = 0;
    window->setCancelSelector([this] { cancelAction(); });
    // Separate from the backup of the showing: a cancelled read goes back to the choices made just
    // before it, not to those at opening.
    backup(&mTrayContextMibBK);
    std::vector<cf::Value> namesBefore;
    for (const CmListItem& medium : mTrayContext->customMediaList) namesBefore.push_back(medium.optMediaTypeName.key);
    if (window->detachWorker([this, window] { mThread(window); }) != 0) return;  // the user has been told
    window->center();
    // Holds this method until mThread calls abortModal; the outcome is looked at only afterwards.
    window->runModal();
    window->close();
    bool lost = !mibConnected;
    if (mIsCenceled || lost) {
        // Nothing of a cancelled read or a lost device stays.
        restore(mTrayContextMibBK);
        for (size_t i = 0; i < namesBefore.size() && i < mTrayContext->customMediaList.size(); ++i)
            mTrayContext->customMediaList[i].optMediaTypeName.key = namesBefore[i];
        DeleteJobTicketConvertDictionary(session());
        if (!mIsCenceled)
            SpShowAlertAndSetAppDelegate(cf::Value(), SpLocalizedString(cf::Value::string("MIB_ConnectionAlert")), cf::Value());
    } else {
        // A read in which some tray failed is saved as well, so both alerts below can appear for
        // one read.
        if (TrUtilSavePrtCustom(mTrayContext, session()) != 0)
            SpShowAlertAndSetAppDelegate(cf::Value(), SpLocalizedString(cf::Value::string("MIB_SaveAlert")), cf::Value());
        if (!mIsValidTray)
            SpShowAlertAndSetAppDelegate(cf::Value(), SpLocalizedString(cf::Value::string("MIB_SettingAlert")), cf::Value());
    }
    refreshAfterRead();
}

// Serves a kept read and a dropped one alike, since the model may have changed in either case.
void TrayListDlg1M::refreshAfterRead() {
    TrUtilRefreshSpecs(mTrayContext, session(), traySection(session()));
    SpCTLRefreshPPDAndPopup(kTrayListPaperTypePopupID);
    if (oMainList) oMainList->reloadData();
    SelectTrayCurrent();
}

void TrayListDlg1M::mThread(pde::WaitingWindow* window) {
    bool reachable = true;
    // In loop-back mode the section stands for the device: nothing goes out, not even the wake-up.
    if (!mTrayContext->debug.bLoopBackEnable) {
        // Only the wake-up gives an answer to judge. On the other path reachable stays true, and
        // the first query shows whether the device is lost.
        if (IstWakeOnLanEnable(session())) reachable = PDECoreSendMPAndPing(session(), window, &mCancelFlag) == 1;
        else PDECoreSleepReleaseByMIB(session(), window, &mCancelFlag);
    }
    if (reachable) mGetTrayMIBAndPaperInfo();
    else if (mCancelFlag == 0) mibConnected = 0;  // a device that did not wake up is lost
    // Tells cancelAction that the worker is done with the model. Each path must get here, or a
    // cancel would wait for ever.
    mCancelFlag = 2;
    window->abortModal();
}

// Reads the enabled trays and then the custom papers, stopping at a cancel or a lost device. Any
// other error on a tray only clears mIsValidTray, and the loop goes on to the next tray.
void TrayListDlg1M::mGetTrayMIBAndPaperInfo() {
    TrContext* model = mTrayContext;
    const bool loopBack = model->debug.bLoopBackEnable;
    for (int64_t i = 1; model->trayCount >= 2 && i < model->trayCount && mCancelFlag == 0; ++i) {
        if (!TrUtilGetTrayIsEnabled(model, i)) continue;
        // A tray the device has no row for (the manual feed) is not asked; in loop-back
        // mode every tray takes the section's values.
        if (!loopBack && model->trayList[static_cast<size_t>(i)].mibIndex < 1) continue;
        int32_t rc = TrUtilGetTrayMIBOptionArgument(model, i, session(), &mCancelFlag);
        if (TrUtilIsDeviceLost(rc)) {
            mibConnected = 0;
            break;
        }
        if (rc != 0) mIsValidTray = 0;
    }
    // Custom papers count from 0, unlike the trays. An error other than a lost device is passed
    // over here.
    for (int64_t i = 0; !loopBack && mibConnected && i < model->customMediaCount && mCancelFlag == 0; ++i) {
        if (!model->customMediaList[static_cast<size_t>(i)].isEnabled) continue;
        if (TrUtilIsDeviceLost(TrUtilGetCustomPaperMIBOptionArgument(model, i, session(), &mCancelFlag))) {
            mibConnected = 0;
            break;
        }
    }
    // A query broken off by the cancel may have counted as a failure or a lost device, so both
    // flags are put back. Otherwise the button could stay off after a mere cancel.
    if (mCancelFlag == 1) {
        mibConnected = 1;
        mIsValidTray = 1;
    }
}

// The exchange writes 1 only over 0. If the worker has already stored 2, that value stays and the
// wait ends at once; a plain store would overwrite it, and the loop would never end.
void TrayListDlg1M::cancelAction() {
    int32_t running = 0;
    mCancelFlag.compare_exchange_strong(running, 1);
    // Set even if the read has just finished, so that mEventGatherInfoButton drops its results.
    mIsCenceled = 1;
    while (mCancelFlag != 2) std::this_thread::sleep_for(std::chrono::milliseconds(500));
}
