// The per-tray dialogs (variants 1M, 2M, 3M): which paper each tray holds,
// read from the device on request.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "pde/ControlData.h"
#include "pde/TableView.h"
#include "pde/Views.h"
#include "pde/Waiting.h"
#include "tray/TrayContext.h"
#include "tray/TrayRules.h"

// Control IDs of the per-tray dialogs; one ID names the same control in every variant.
constexpr int32_t kTrayListMainListID = 3000;
constexpr int32_t kTrayListTrayTitleID = 3001;
constexpr int32_t kTrayListTrayGroupID = 3002;
constexpr int32_t kTrayListGatherInfoButtonID = 3003;
// Also the ID that CMSetSaveControlID reports as the save control.
constexpr int32_t kTrayListSaveSettingCBoxID = 3004;
constexpr int32_t kTrayListPaperTypeTitleID = 3011;
// Refreshed by this ID after a device read and on Cancel, because the paper names may have
// changed.
constexpr int32_t kTrayListPaperTypePopupID = 3012;
constexpr int32_t kTrayListHintTextID = 3013;    // 1M, 3M
constexpr int32_t kTrayListHintIconID = 3014;    // 1M, 3M
// Shares 3014 with kTrayListHintIconID, so one control table can hold only one of the two. The 2M
// table leaves the hint rows out, and its CMSetHintInfo hands out nothing.
constexpr int32_t kTrayListColorPopupID = 3014;  // 2M
constexpr int32_t kTrayListPrePunchedCBoxID = 3015;
constexpr int32_t kTrayListWeightPopupID = 3017;
constexpr int32_t kTrayListOKButtonID = 3101;
constexpr int32_t kTrayListCancelButtonID = 3102;
constexpr int32_t kTrayListResetButtonID = 3103;
// The 1M and 2M tables both hold this button and hide it straight away.
constexpr int32_t kTrayListHelpButtonID = 3104;
constexpr int32_t kTrayListPaperTypeTitleIconID = 3511;
constexpr int32_t kTrayListPaperTypePopupIconID = 3512;
constexpr int32_t kTrayListCustomPaperSizeTitleID = 3518;
constexpr int32_t kTrayListCustomPaperSizePopupID = 3519;

// The values of the options a per-tray dialog edits, per tray.
struct TrayOptionsBackup {
    // The outer index is the position in trayList, the inner one the position in editedOptions. In
    // 2M, trays[2][1] is the colour key of trayList[2]. A backup therefore fits only the variant
    // that made it.
    std::vector<std::vector<cf::Value>> trays;
};

// Base of the per-tray dialogs: the device read and its state.
class TrayListDlg : public ZRSubWindow, public pde::TableDataSource {
public:
    // Set by CMInitialize and not owned here. While it is null, session() gives null as well.
    _TrayPluginContextBlock* mPluginContext = nullptr;
    // Set by CMMakeCTLtable; the lookups by control ID need it.
    PDEControlTableRef mCTLtableRef = nullptr;
    // Points at the trayContext inside *mPluginContext.
    TrContext* mTrayContext = nullptr;
    // Keys as the showing found them, for Cancel.
    TrayOptionsBackup mTrayContextBK;
    // Keys as they stood just before the latest device read, for a read that is cancelled or loses
    // the device.
    TrayOptionsBackup mTrayContextMibBK;
    // 1 while the device counts as reachable. Set at each showing and cleared by the worker when
    // the device is lost. The atomics in this class also mean that a dialog cannot be copied.
    std::atomic<uint8_t> mibConnected{0};
    // 0 while a read runs, 1 once the user asks to cancel, 2 when the worker has finished. Only 0
    // may turn into 1; the worker stores 2 last.
    std::atomic<int32_t> mCancelFlag{0};
    // Tells a read the user gave up from one that ended by itself, which mCancelFlag cannot do
    // once it has reached 2.
    std::atomic<uint8_t> mIsCenceled{0};
    // Goes to 0 when a tray answers with an error other than a lost device; the values are kept,
    // and the user gets an alert.
    std::atomic<uint8_t> mIsValidTray{1};
    // The save box's own default, used by a reset only when there is no model.
    int32_t mDefSaveSettingCheckBox = 0;
    cf::Value mTmpConvDict;     // the paper-type conversion as the showing found it
    cf::Value mFoundMIBCustom;  // UserPList's MIBCustom as the showing found it (null: none)
};

// The complete 1M dialog and also the base of the other variants. Its read, backup, OK, Cancel and
// Reset are shared; a variant changes what they cover by overriding editedOptions and
// showTrayInControls.
class TrayListDlg1M : public TrayListDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSetHintInfo(pde::Control** hintText, pde::Control** hintIcon) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool CMIsPPDConstraint() override;
    bool CMIsPlistConstraint() override;
    bool CMIsCommomSaveJobTicket() override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef ruleContext, const _KEYTABLE_UICST_PPD* keyTable,
                                                int32_t tableCount, ZRSession session, ConstraintHelpRecord* help,
                                                bool isUI) override;
    const ConstraintRule* CMCstTableSOLID() override;

    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    std::unique_ptr<pde::Cell> tableViewDataCellForTableColumn(pde::TableView* table, const std::string& column,
                                                               int32_t row) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    void tableViewSelectionDidChange(pde::TableView* table) override;

    // The model index of the row-th listed tray; trayCount for no such row.
    int64_t getIndexByRow(int32_t row);
    // Enabled trays before index, which for a listed tray is its row.
    int32_t getRowByIndex(int64_t index);
    // 0 stands for the first listed tray and also sets the list's row.
    void SelectTray(int64_t index);
    void SelectTrayCurrent();
    // Runs a whole read: starts the worker, waits in the modal window, then keeps or undoes the
    // result.
    void mEventGatherInfoButton();
    // Worker thread body. It ends by setting mCancelFlag to 2 and closing the modal run.
    void mThread(pde::WaitingWindow* window);
    // Called on the worker thread, so it must not touch the controls; it writes the model and the
    // atomic flags.
    void mGetTrayMIBAndPaperInfo();
    // Called from the waiting window; blocks until the worker has stopped, checking every half
    // second.
    void cancelAction();

    // What a variant edits, restored on Cancel; and its controls for the selected tray.
    virtual std::vector<TrOption TrListItem::*> editedOptions() const;
    // Copies the model's values for the tray into the controls and must not write to the model. An
    // override should call the base version for the paper type.
    virtual void showTrayInControls(int64_t index);

    // An outlet can be empty, so the code tests it before use.
    pde::Outlet<pde::TableView> oMainList{this, "oMainList"};
    pde::Outlet<pde::Control> oTrayTitle{this, "oTrayTitle"};
    pde::Outlet<pde::Control> oTrayGroup{this, "oTrayGroup"};
    pde::Outlet<pde::Control> oPaperTypeTitle{this, "oPaperTypeTitle"};
    pde::Outlet<pde::Control> oPaperTypeTitleIcon{this, "oPaperTypeTitleIcon"};
    pde::Outlet<pde::Control> oPaperTypePopup{this, "oPaperTypePopup"};
    pde::Outlet<pde::Control> oPaperTypePopupIcon{this, "oPaperTypePopupIcon"};
    pde::Outlet<pde::Control> oGatherInfoButton{this, "oGatherInfoButton"};
    pde::Outlet<pde::Control> oSaveSettingCBox{this, "oSaveSettingCBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oHintText{this, "oHintText"};
    pde::Outlet<pde::Control> oHintIcon{this, "oHintIcon"};

protected:
    // Null before CMInitialize has been given a context.
    ZRSession session() const { return mPluginContext ? mPluginContext->ZRSession : nullptr; }
    // The selected row's tray takes the pop-up's (or box's) choice for the property.
    void takeChoice(int32_t controlID, uint32_t code);

private:
    // Always true.
    bool keepOnOK();
    void restoreOnCancel();
    void resetTrays();
    void backup(TrayOptionsBackup* into) const;
    // Writes the keys only; the caller refreshes what is shown.
    void restore(const TrayOptionsBackup& from);
    void refreshAfterRead();
    // Handed by address to TrayListApplyRules, so its state lasts from one pass to the next.
    TrayRulePass mRulePass;
};

// Variant 2M: paper type, colour, pre-punched and weight per tray.
class TrayListDlg2M : public TrayListDlg1M {
public:
    void CMMakeCTLtable() override;
    // Handles the list and the four option controls and leaves the other events to 1M.
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSetHintInfo(pde::Control** hintText, pde::Control** hintIcon) override;
    const ConstraintRule* CMCstTableSOLID() override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    // The order counts, because backups are matched by position.
    std::vector<TrOption TrListItem::*> editedOptions() const override;
    void showTrayInControls(int64_t index) override;

    // These icons and the two titles have no row in the 2M control table, so they are reached only
    // through their outlets.
    pde::Outlet<pde::Control> oPrePunchedCBox{this, "oPrePunchedCBox"};
    pde::Outlet<pde::Control> oPrePunchedCBoxIcon{this, "oPrePunchedCBoxIcon"};
    pde::Outlet<pde::Control> oColorTitle{this, "oColorTitle"};
    pde::Outlet<pde::Control> oColorTitleIcon{this, "oColorTitleIcon"};
    pde::Outlet<pde::Control> oColorPopup{this, "oColorPopup"};
    pde::Outlet<pde::Control> oColorPopupIcon{this, "oColorPopupIcon"};
    pde::Outlet<pde::Control> oWeightTitle{this, "oWeightTitle"};
    pde::Outlet<pde::Control> oWeightTitleIcon{this, "oWeightTitleIcon"};
    pde::Outlet<pde::Control> oWeightPopup{this, "oWeightPopup"};
    pde::Outlet<pde::Control> oWeightPopupIcon{this, "oWeightPopupIcon"};
};

// Variant 3M: paper type and custom paper size per tray.
class TrayListDlg3M : public TrayListDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // CMSetHintInfo is not overridden in this class, so 3M hands out the hint controls of 1M.
    const ConstraintRule* CMCstTableSOLID() override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    // Decides which keys Cancel brings back in this variant.
    std::vector<TrOption TrListItem::*> editedOptions() const override;
    void showTrayInControls(int64_t index) override;

    pde::Outlet<pde::Control> oCustomPaperSizeTitle{this, "oCustomPaperSizeTitle"};
    pde::Outlet<pde::Control> oCustomPaperSizeTitleIcon{this, "oCustomPaperSizeTitleIcon"};
    pde::Outlet<pde::Control> oCustomPaperSizePopup{this, "oCustomPaperSizePopup"};
    pde::Outlet<pde::Control> oCustomPaperSizeIcon{this, "oCustomPaperSizeIcon"};
};

