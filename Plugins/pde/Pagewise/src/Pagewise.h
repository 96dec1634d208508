// The Pagewise bundle: named lists of per-page exceptions kept in UserPList,
// a pane that chooses one, the list editor with its punch and staple
// dialogs, and a detail view of the job's and the trays' paper.
#pragma once

#include <cstdint>

#include "pagewise/ConstraintEvaluator.h"
#include "pagewise/PagewiseContext.h"
#include "pde/PaperView.h"
#include "pde/PPD.h"
#include "pde/PlugIn.h"
#include "pde/TableView.h"
#include "pde/TrayRecords.h"
#include "pde/Views.h"

// Works by joining adjacent string literals, so name has to be a literal and not a variable. The
// bundle's entry point registers its classes under the joined names.
#define PAGEWISE_CLASS(name) name ZR_CLASS_SUFFIX

// Answers two names to the framework and keeps no state of its own; the working state is in
// PagewisePlugin.
class PagewiseMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

class PagewiseMain1M;
class PagewiseDetailView;

// Owns the context block that the pane, the editor, the dialogs and the detail view work on. Those
// classes keep it as a plain pointer in mDialogData, so none of them may use it once the plugin is
// gone.
class PagewisePlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    // The array is handed over: the caller owns it and frees it with the returned unique_ptr.
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    // The result is untyped, as is the argument of the views' CMInitialize. The detail view casts
    // its argument to _PagewisePluginContextBlock without a check, so no other type may be passed
    // to it.
    void* CMInitialize() override;
    bool CMShouldPrint() override;
    void CMTerminate() override;
    void CMReleasePluginOutlet() override;

    // An outlet is built from its owner and the member's name as text. The compiler does not
    // compare the two, so a member that is renamed needs its string changed as well.
    pde::Outlet<ZRPaneView> oPagewise1M{this, "oPagewise1M"};
    pde::Outlet<ZRSubWindow> oListEdit{this, "oListEdit"};
    pde::Outlet<ZRSubWindow> oListEdit2M{this, "oListEdit2M"};  // the nib holds none
    pde::Outlet<ZRSubWindow> oPunch{this, "oPunch"};
    pde::Outlet<ZRSubWindow> oStaple{this, "oStaple"};
    pde::Outlet<ZRDetailView> oDetailInfo{this, "oDetailInfo"};
    // Held by value, so its address stays the same for the life of the plugin, which the views'
    // pointers rely on. As the last member it is destroyed first, before the outlets above.
    _PagewisePluginContextBlock myContext;
};

// Adds nothing to CorePDE, but the entry point registers it under a name of its own, so it has to
// remain a separate class.
class PagewiseCoreView : public CorePDE {};

// Empty base of the pane.
class PagewiseMain : public ZRPaneView {
public:
    // Plain pointer that is null at first, so it needs a test before use. Sub windows are handed
    // in through CMSetSubWindow, which tells them apart by kind.
    ZRSubWindow* oListEditWindow = nullptr;
    // Null until the pane is given its context. The plugin owns the block, so it must not be
    // deleted here.
    _PagewisePluginContextBlock* mDialogData = nullptr;
    uint16_t MAX_DETAILCOUNT = 0;
};

// The pane with the table of lists. The framework drives it through ZRPaneView and the table
// through pde::TableDataSource, so one object answers both and the rows shown come from the same
// context that the buttons change. The private helpers serve the event handlers and the table
// callbacks.
class PagewiseMain1M : public PagewiseMain, public pde::TableDataSource {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    // The table is returned as a bare pointer with its length in count, so it has to outlive the
    // call.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // The answer goes out through ifLoad, for one control ID per call, so controls can be decided
    // on separately.
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMShouldPrint() override;

    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    // Events come with the sender and its control ID. The handlers below take the same outDoUpdate
    // pointer, so the one that deals with the event can also say whether the controls need an
    // update.
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;

    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    // The table pulls its cells through this call by column name and row, the row counting from
    // zero. A change in the data behind it therefore shows only once the table asks again, as
    // after reloadData.
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    // As with Cocoa's table delegate, false keeps the present selection. The question comes
    // without the new row, so the answer can rest only on the state before the change.
    bool selectionShouldChangeInTableView(pde::TableView* table) override;
    // Comes after the change, so the row selected before can no longer be read from the table
    // here.
    void tableViewSelectionDidChange(pde::TableView* table) override;

    void mEventSettingCheckBox(bool* outDoUpdate);
    void mEventListUpButton(bool* outDoUpdate);
    void mEventListDownButton(bool* outDoUpdate);
    void mEventAddButton(bool* outDoUpdate);
    void mEventDeleteButton(bool* outDoUpdate);
    void mEventEditButton(bool* outDoUpdate);
    void mSetListViewEnableDisable();
    void mSetControlEnableDisable();

    // Selects the list the job names, once the job ticket is restored.
    void postRestoreValues();
    // Whether the pane was ever shown: only then does its box speak for the job.
    bool mShown = false;
    // The name of the list selected when the pane was saved last (PP-Select).
    std::string mChosenLast;

private:
    bool settingOn();
    void setSetting(bool on);
    bool userFileWritable();
    int32_t selectedList();
    void selectList(int32_t row);
    void showCurrentList();
    bool askToPrint(const std::string& text, const char* key);
    // list is unsigned, whereas selectedList returns a signed number: a negative row has to be
    // ruled out before it is passed on, since -1 would turn into a huge index.
    bool askWhenNotWhole(size_t list);
    void takeChosenList();
    void takeSelection(int32_t row);
    void prepareNewList();
    int32_t openEditor();
    void moveList(int32_t from, int32_t to);

public:

    pde::Outlet<pde::Control> oPagewiseSettingCheckBox{this, "oPagewiseSettingCheckBox"};
    pde::Outlet<pde::TableView> oPagewiseListView{this, "oPagewiseListView"};
    pde::Outlet<pde::Control> oPagewiseListUpButton{this, "oPagewiseListUpButton"};
    pde::Outlet<pde::Control> oPagewiseListDownButton{this, "oPagewiseListDownButton"};
    pde::Outlet<pde::Control> oPagewiseAddButton{this, "oPagewiseAddButton"};
    pde::Outlet<pde::Control> oPagewiseDeleteButton{this, "oPagewiseDeleteButton"};
    pde::Outlet<pde::Control> oPagewiseEditButton{this, "oPagewiseEditButton"};
    pde::Outlet<pde::Control> oPagewiseSettingCheckIcon{this, "oPagewiseSettingCheckIcon"};
    // In the nib, not registered.
    pde::Outlet<pde::Control> oPagewiseListNameEditText{this, "oPagewiseListNameEditText"};
    pde::Outlet<pde::Control> oPagewiseHolePunchChoiceList{this, "oPagewiseHolePunchChoiceList"};
    pde::Outlet<pde::Control> oPagewiseStapleChoiceList{this, "oPagewiseStapleChoiceList"};

    // Null at first. The page rules do not read this table but the context's listEditCtlTable,
    // where they look up the page and name fields.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Empty base of the list editor.
class ListEditDlg : public ZRSubWindow {
public:
    // The two dialogs that the editor can open, null at first. They come in through
    // CMSetSubWindow, as the editor itself does for the pane.
    ZRSubWindow* oPunchWindow = nullptr;
    ZRSubWindow* oStapleWindow = nullptr;
    // The same context block as the pane's, not a copy, so changes to rows and names made in the
    // editor are at once visible to the pane.
    _PagewisePluginContextBlock* mDialogData = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
    uint8_t needNumberCheck = 0;
    int32_t mAlertOnOK = 0;
    int32_t mMatch = 0;
    uint16_t MAX_DETAILCOUNT = 0;
    int32_t mFocusID = 0;
};

// Edits one list at a time, the one that the context's listEditDialogListIndex points to;
// currentRows, currentNameRow and currentCount all follow that index, so it has to be set before
// the editor's methods use them. Page text goes through the page rules, which parse it, compare it
// with the other rows and store it only when it passes. Edits of rows are made in the shared
// context, while the list's punch and staple options are also kept aside for Cancel.
class ListEditDlg1M : public ListEditDlg, public pde::TableDataSource {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    bool CMIsPlistConstraint() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    bool CMIsSavePreference(uint8_t* flag) override;

    void CMWillShow() override;
    void CMTerminate() override;
    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // The answer to an alert arrives through this call and not as a return value, so what was
    // asked has to be remembered in members such as mAlertItems until then.
    void CMAlertEnd(bool ok, const cf::Value& cancelString) override;
    void callTextDidChange(pde::Control* field) override;

    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    // Unlike the pane's selectionShouldChangeInTableView, this is asked with the target row, so
    // the answer can depend on where the selection is going.
    bool tableViewShouldSelectRow(pde::TableView* table, int32_t row) override;
    void tableViewSelectionDidChange(pde::TableView* table) override;

    void mSetDefault();
    int32_t ListEdit1MDlgOnOK();
    void SelectList(int64_t row);
    void SelectPagewiseCurrent();
    int32_t SelectPageNumber();
    void setControlEnableDisable();
    void setEnabledAllEditGroupBox(bool enabled);

    _PaperViewInfoBlock mPaperViewInfo;
    std::vector<PagewiseAlertItem> mAlertItems;  // what the conflict alert shown last asks for

    // What the punch and staple dialogs change, as it was when the sheet opened: Cancel puts it back.
    struct ListOptions {
        // The option values and their keys are kept together, since a value put back under another
        // key would not undo the change.
        std::string punch, staple, punchKey, stapleKey;
        // Kept as cf::Value and not as text: a Value can be null, so a ticket entry that was
        // missing stays distinct from one that was empty.
        cf::Value ticketPunch, ticketStaple;
    };
    // Filled by keepListOptions and read by restoreListOptions. Restoring before anything was kept
    // would put back empty strings.
    ListOptions mOptionsAtOpen;
    // Has to run at each opening, before the punch or staple dialog can change anything; otherwise
    // Cancel would bring back the options of an earlier opening.
    void keepListOptions();
    void restoreListOptions();
    void warnOfCutRows();

    // As in the plugin, the string repeats the member's name for the outlets below, and the two
    // have to be changed together.
    pde::Outlet<pde::Control> oListEditListNameEditText{this, "oListEditListNameEditText"};
    pde::Outlet<pde::Control> oListEditHoldPunchButton{this, "oListEditHoldPunchButton"};
    pde::Outlet<pde::Control> oListEditHoldPunchButtonStaticText{this, "oListEditHoldPunchButtonStaticText"};
    pde::Outlet<pde::Control> oListEditStapleButton{this, "oListEditStapleButton"};
    pde::Outlet<pde::Control> oListEditStapleButtonStaticText{this, "oListEditStapleButtonStaticText"};
    pde::Outlet<pde::Control> oListEditListUpButton{this, "oListEditListUpButton"};
    pde::Outlet<pde::Control> oListEditListDownButton{this, "oListEditListDownButton"};
    pde::Outlet<pde::Control> oListEditAddButton{this, "oListEditAddButton"};
    pde::Outlet<pde::Control> oListEditDeleteButton{this, "oListEditDeleteButton"};
    pde::Outlet<pde::Control> oListEditTabSetButton{this, "oListEditTabSetButton"};
    pde::Outlet<pde::Control> oListEditPictGroupBox{this, "oListEditPictGroupBox"};
    pde::Outlet<pde::Control> oListEditPictPageNumStaticText{this, "oListEditPictPageNumStaticText"};
    pde::Outlet<pde::Control> oListEditPict{this, "oListEditPict"};
    pde::Outlet<pde::Control> oListEditEditGroupBox{this, "oListEditEditGroupBox"};
    pde::Outlet<pde::Control> oListEditEditPageNumStaticText{this, "oListEditEditPageNumStaticText"};
    // The field for the row's page text. Its rule, found through the context's control table,
    // decides how the text is parsed, so typed input and stored rows are read in the same way.
    pde::Outlet<pde::Control> oListEditPageNumEditText{this, "oListEditPageNumEditText"};
    pde::Outlet<pde::Control> oListEditEntryExampleStaticText{this, "oListEditEntryExampleStaticText"};
    pde::Outlet<pde::Control> oListEditPrintTypeStaticText{this, "oListEditPrintTypeStaticText"};
    pde::Outlet<pde::Control> oListEditPrintTypeChoiceList{this, "oListEditPrintTypeChoiceList"};
    pde::Outlet<pde::Control> oListEditPaperSourceStaticText{this, "oListEditPaperSourceStaticText"};
    pde::Outlet<pde::Control> oListEditPaperSourceChoiceList{this, "oListEditPaperSourceChoiceList"};
    pde::Outlet<pde::Control> oListEditHolePunchStaticText{this, "oListEditHolePunchStaticText"};
    pde::Outlet<pde::Control> oListEditHolePunchChoiceList{this, "oListEditHolePunchChoiceList"};
    pde::Outlet<pde::Control> oListEditUseTabPaperCheckBox{this, "oListEditUseTabPaperCheckBox"};
    pde::Outlet<pde::Control> oListEditUseTabPaperChoiceList{this, "oListEditUseTabPaperChoiceList"};
    pde::Outlet<pde::Control> oListEditTextOnTabCheckBox{this, "oListEditTextOnTabCheckBox"};
    pde::Outlet<pde::Control> oListEditTextOnTabButton{this, "oListEditTextOnTabButton"};
    pde::Outlet<pde::Control> oListEditStapleChoiceStaticText{this, "oListEditStapleChoiceStaticText"};
    pde::Outlet<pde::Control> oListEditStapleChoiceList{this, "oListEditStapleChoiceList"};
    pde::Outlet<pde::Control> oListEditFinishStaplingCheckBox{this, "oListEditFinishStaplingCheckBox"};
    pde::Outlet<pde::Control> oListEditConstraintsCheckBox{this, "oListEditConstraintsCheckBox"};
    pde::Outlet<pde::Control> oListEditOKButton{this, "oListEditOKButton"};
    pde::Outlet<pde::Control> oListEditCancelButton{this, "oListEditCancelButton"};
    pde::Outlet<pde::Control> oListEditMessageIcon{this, "oListEditMessageIcon"};
    pde::Outlet<pde::Control> oListEditHelpIcon{this, "oListEditHelpIcon"};
    // The name begins with p, unlike its neighbours, and the string repeats it. Changing just one
    // of them would break the pair.
    pde::Outlet<pde::Control> pListEditEditPageNumHelp{this, "pListEditEditPageNumHelp"};
    pde::Outlet<pde::Control> oListEditPrintTypeTextHelp{this, "oListEditPrintTypeTextHelp"};
    pde::Outlet<pde::Control> oListEditPrintTypeChoiceHelp{this, "oListEditPrintTypeChoiceHelp"};
    pde::Outlet<pde::Control> oListEditPaperSourceTextHelp{this, "oListEditPaperSourceTextHelp"};
    pde::Outlet<pde::Control> oListEditPaperSourceChoiceHelp{this, "oListEditPaperSourceChoiceHelp"};
    pde::Outlet<pde::Control> oListEditHolePunchTextHelp{this, "oListEditHolePunchTextHelp"};
    pde::Outlet<pde::Control> oListEditHolePunchChoiceHelp{this, "oListEditHolePunchChoiceHelp"};
    pde::Outlet<pde::Control> oListEditUseTabPaperCheckHelp{this, "oListEditUseTabPaperCheckHelp"};
    pde::Outlet<pde::Control> oListEditUseTabPaperChoiceHelp{this, "oListEditUseTabPaperChoiceHelp"};
    pde::Outlet<pde::Control> oListEditUseTextOnTabCheckHelp{this, "oListEditUseTextOnTabCheckHelp"};
    pde::Outlet<pde::Control> oListEditStapleTextHelp{this, "oListEditStapleTextHelp"};
    pde::Outlet<pde::Control> oListEditStapleChoiceHelp{this, "oListEditStapleChoiceHelp"};
    pde::Outlet<pde::Control> oListEditFinishStaplingCheckHelp{this, "oListEditFinishStaplingCheckHelp"};
    pde::Outlet<pde::Control> oListEditListNameStaticText{this, "oListEditListNameStaticText"};
    pde::Outlet<pde::Control> oListEditBodyStaticText{this, "oListEditBodyStaticText"};
    pde::Outlet<pde::Control> oListEditPageStaticText{this, "oListEditPageStaticText"};
    pde::Outlet<pde::Control> oListEditMessageStaticText{this, "oListEditMessageStaticText"};
    // The table for which this class is the data source. Its rows come from the context, so it
    // needs a reload after rows are added, removed or moved.
    pde::Outlet<pde::TableView> oListEditListView{this, "oListEditListView"};
};

// The punch and staple options of a list: the framework runs them from the key rows.
class PunchDlg : public ZRSubWindow {};
// Overrides neither the save nor the load call, so both stay with ZRSubWindow. What the dialog
// changes lasts only if the editor is confirmed: the editor's Cancel puts back the options it kept
// in mOptionsAtOpen.
class PunchDlg1M : public PunchDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;

    // The shared context again, null until the dialog is initialised.
    _PagewisePluginContextBlock* mDialogData = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
    pde::Outlet<pde::Control> oPunchHolePunchChoiceList{this, "oPunchHolePunchChoiceList"};
    pde::Outlet<pde::Control> oPunchHolePunchOffCheckBox{this, "oPunchHolePunchOffCheckBox"};
    pde::Outlet<pde::Control> oPunchOKButton{this, "oPunchOKButton"};
    pde::Outlet<pde::Control> oPunchCancelButton{this, "oPunchCancelButton"};
};
// Empty, yet registered by name beside StapleDlg1M, so it cannot simply be folded into it.
class StapleDlg : public ZRSubWindow {};
// Built like PunchDlg1M, but with no common base beyond ZRSubWindow, so a change to what the two
// dialogs share has to be made in both.
class StapleDlg1M : public StapleDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;

    _PagewisePluginContextBlock* mDialogData = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
    pde::Outlet<pde::Control> oStapleStapleChoiceList{this, "oStapleStapleChoiceList"};
    pde::Outlet<pde::Control> oStapleStapleOffCheckBox{this, "oStapleStapleOffCheckBox"};
    pde::Outlet<pde::Control> oStapleOKButton{this, "oStapleOKButton"};
    pde::Outlet<pde::Control> oStapleCancelButton{this, "oStapleCancelButton"};
};

// A table for display only: lines for the job's paper, then four lines for each enabled tray.
// CMInitialize creates the tray record and lends it to the context; CMTerminate takes it back
// before freeing it, so the two calls have to come in pairs.
class PagewiseDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    void CMTerminate() override;
    void CMReloadView() override;

    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    pde::Outlet<pde::TableView> oInfoDetailInfoListView{this, "oInfoDetailInfoListView"};
    pde::Outlet<pde::Control> oInfoInputSlotPopupList{this, "oInfoInputSlotPopupList"};
    _PagewisePluginContextBlock* mDialogData = nullptr;
    // Null before CMInitialize and after CMTerminate, which is why the table callbacks test it.
    std::unique_ptr<TrayViewInfo> mTrayViewInfo;  // the view owns the record; the context points to it
    // This and the next three members are worked out anew in numberOfRowsInTableView. The cell
    // callback divides its row by them, so the row count has to be asked for again whenever the
    // trays change.
    int32_t mTrayCnt = 0;
    int32_t mInfoCnt = 4;
    // 4 lines for a fixed input slot, 6 for "Auto", the separator included.
    int32_t mCurTrayCnt = 4;
    bool mCurTrayAuto = false;

private:
    // Gives a null session when there is no context, so callers need no test of their own before
    // asking.
    ZRSession session() const { return mDialogData ? mDialogData->ZRSession : nullptr; }
};
