// The Output bundle: output method, job name, e-mail notice, user
// authentication, account track, user box, secure print, the intermediate
// server and the administrator settings, with the pop-ups at Print.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OutputUtil.h"
#include "pde/PlugIn.h"
#include "pde/Waiting.h"
#include "pde/Views.h"

// Puts the two parts side by side without pasting them. Two string literals next to each other are
// joined by the compiler, so the argument has to be a literal if one string is to result.
#define OUTPUT_CLASS(name) name ZR_CLASS_SUFFIX

// The shared key table of every Output view (the pane's).
const _KEYTABLE_UICST_PPD* OutputPPDKeyTable(int32_t* count);

// A plain pointer that starts null and owns nothing; it sits inside the shared context block.
struct OutputViewInfo {
    ZRDetailView* DetailView = nullptr;
};

// The one record every Output view shares.
struct _OutputPluginContextBlock {
    // Starts null, like the other pointers in this block, so code that may run before the set-up
    // has to test it.
    ZRSession session = nullptr;
    char onOKFlag = 0;                    // last sub-dialog: 1 OK, 0 Cancel
    pde::WaitingWindow* waitWindow = nullptr;  // the framework's waiting window
    // The window pointers are borrowed. The block has no destructor and frees none of them, so
    // they are valid only as long as the windows they point to.
    ZRSubWindow* oIntermediate2M = nullptr;
    ZRSubWindow* oIntermediate = nullptr;  // the intermediate-server dialog chosen
    ZRSubWindow* oPopup = nullptr;         // the print-time authentication and account-track dialog
    ZRSubWindow* oSecurePrint = nullptr;   // the secure-print dialog chosen
    unsigned char isSecurePopup = 0;       // 1 while Print shows the secure-print dialog
    int32_t StoreInBoxDlgType = 0;
    OutputViewInfo ViewInfo;
    unsigned char popResult = 0;
    unsigned char isDinamicMidSrv = 0;     // the intermediate server is the device-described one
    // Null until filled. They refer to controls of the pane, so a dialog that uses them has to
    // allow for a pane that has not set them.
    PDEControlDataRef cMainAuthCheckBox = nullptr;
    PDEControlDataRef cMainAccountCheckBox = nullptr;
};

// What a dialog shown at Print may add around it; a dialog without it counts as NO.
class OutputPopupDialog {
public:
    // ZRSubWindow does not derive from this class, so code holding a ZRSubWindow pointer reaches
    // the hooks through a dynamic_cast. A null result is the dialog without them. The virtual
    // destructor also allows deletion through this type.
    virtual ~OutputPopupDialog() = default;
    // The hooks do nothing by default, so a dialog overrides just what it needs. In this header
    // the secure-print dialogs derive from this class; they override isDialogPopupable and leave
    // both hooks as they are.
    virtual void beforeAsPopupDlg() {}
    virtual void afterAsPopupDlg() {}
    virtual bool isDialogPopupable() { return false; }
};

// Supplies names only; the rest of its behaviour is inherited from ZRMainPlugIn.
class OutputMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

// Holds the outlets for the panes and dialogs together with the context block they share. The
// dialogs are typed as plain ZRSubWindow, so variants of one kind can stand in for each other, and
// members of a particular variant need a cast.
class OutputPlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    // The returned array belongs to the caller.
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    // The result is untyped, so the compiler cannot check what a user of the pointer takes it for.
    // Views receive their context as void* too.
    void* CMInitialize() override;
    void CMTerminate() override;
    bool CMShouldPrint() override;
    bool CMDoCleanJobticketAndPlist() override;
    void CMReleasePluginOutlet() override;

    // Each outlet is built with its owner and its own name as text. Renaming the member therefore
    // means changing the text as well, and the connection in the nib that uses it.
    pde::Outlet<ZRPaneView> oOutput1MP{this, "oOutput1MP"};
    pde::Outlet<ZRPaneView> oOutput2MP{this, "oOutput2MP"};
    pde::Outlet<ZRSubWindow> oSecure1M{this, "oSecure1M"};
    pde::Outlet<ZRSubWindow> oSecure2M{this, "oSecure2M"};
    pde::Outlet<ZRSubWindow> oSecure1P{this, "oSecure1P"};
    pde::Outlet<ZRSubWindow> oAccount1M{this, "oAccount1M"};
    pde::Outlet<ZRSubWindow> oAccount1P{this, "oAccount1P"};
    pde::Outlet<ZRSubWindow> oBox1M{this, "oBox1M"};
    pde::Outlet<ZRSubWindow> oJobname1P{this, "oJobname1P"};
    pde::Outlet<ZRSubWindow> oAuthentic1M{this, "oAuthentic1M"};
    pde::Outlet<ZRSubWindow> oIntermediate1M{this, "oIntermediate1M"};
    pde::Outlet<ZRSubWindow> oIntermediate2M{this, "oIntermediate2M"};
    pde::Outlet<ZRSubWindow> oIntermediate3M{this, "oIntermediate3M"};
    pde::Outlet<ZRSubWindow> oEmail1{this, "oEmail1"};
    pde::Outlet<ZRSubWindow> oAdmin1M{this, "oAdmin1M"};
    pde::Outlet<ZRSubWindow> oAdmin2M{this, "oAdmin2M"};
    pde::Outlet<ZRSubWindow> oAdmin3M{this, "oAdmin3M"};
    pde::Outlet<ZRSubWindow> oAdmin4M{this, "oAdmin4M"};
    pde::Outlet<ZRSubWindow> oAdmin5M{this, "oAdmin5M"};
    pde::Outlet<ZRSubWindow> oServerSet1M{this, "oServerSet1M"};
    pde::Outlet<ZRSubWindow> oPopup1M{this, "oPopup1M"};
    pde::Outlet<ZRSubWindow> oDetailSet{this, "oDetailSet"};
    pde::Outlet<ZRDetailView> oDetailInfo{this, "oDetailInfo"};
    // Held by value, so its address stays the same for the plug-in's lifetime. A view that keeps a
    // pointer to it must not use it after the plug-in is gone.
    _OutputPluginContextBlock mOutputContext{};

private:
    // Takes a window of any kind, so one path serves the different pop-ups. The hooks belong to
    // OutputPopupDialog, not to the window type passed in, and the two switches are independent of
    // each other.
    int32_t showAtPrint(ZRSubWindow* window, bool useDontShow, bool withHooks);
};

// Adds nothing to CorePDE; it gives the bundle a view class under its own name.
class OutputCoreView : public CorePDE {};

// The account-track dialogs: the section (account) name and key the device counts the job under.
class AccountTrackDlg : public ZRSubWindow {
public:
    // Declared without a body here, whereas the other dialog bases return OutputPPDKeyTable(count)
    // in place.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    // Null until an initializer sets it. AccountTrackDlg1M overrides CMInitialize but
    // AccountTrackDlg1P does not, so code that works on the base class has to allow for null.
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    cf::Value mSectionKeyEditText;  // the key put aside while it is asked at Print
};

// The variant with a name and a key. It overrides the loading, saving, summary and constraint
// steps itself, whereas AccountTrackDlg1P leaves them to the inherited code.
class AccountTrackDlg1M : public AccountTrackDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // The result is a borrowed pointer to a constant table, so the table has to outlive the call.
    // NameServerDlg2M returns a namespace-level constant for that reason.
    const _SummaryKeyTable* CMSummaryTable() override;
    // Appends to two parallel arrays, where entry i of one belongs to entry i of the other. A
    // label must therefore not be added without its value; NameServerDlg2M checks both before
    // adding either.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    // Gets the container number but no print settings, unlike CMSaveValues, so it has to work from
    // the dialog's own state.
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // Hands back two control IDs through the pointers, for the save box and the box that stops the
    // dialog from being shown. The IDs have to be those used in this dialog's control table.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // Worked out in the implementation. The box, e-mail and job-name dialogs answer a fixed false
    // instead.
    bool mIsPopup();
    // Takes a control ID, while the method of the same name in Authentication1M and PopupDlg1M
    // takes a bool. The compiler accepts an ID for the bool, and each nonzero ID, Cancel's
    // included, would then mean OK. Compare with the OK button's ID first, as NameServerDlg2M
    // does.
    void mEventOK_Cancel(int32_t controlID);

    pde::Outlet<pde::Control> oSectionNameLabelText{this, "oSectionNameLabelText"};
    pde::Outlet<pde::Control> oSectionNameEditText{this, "oSectionNameEditText"};
    pde::Outlet<pde::Control> oSectionKeyLabelText{this, "oSectionKeyLabelText"};
    pde::Outlet<pde::Control> oSectionKeyEditText{this, "oSectionKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oSectionNameLabelIcon{this, "oSectionNameLabelIcon"};
    pde::Outlet<pde::Control> oSectionNameEditIcon{this, "oSectionNameEditIcon"};
    pde::Outlet<pde::Control> oSectionKeyLabelIcon{this, "oSectionKeyLabelIcon"};
    pde::Outlet<pde::Control> oSectionKeyEditIcon{this, "oSectionKeyEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};

private:
    // Private to this class; the account-track base has no table reference, so another variant
    // needs its own.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// The account-track dialog of the printers that count by account number: its
// outlets only; what it shows and keeps is the framework's own.
class AccountTrackDlg1P : public AccountTrackDlg {
public:
    // The save, don't-show, OK and Cancel outlets bear the same names as in AccountTrackDlg1M but
    // are separate members. The common base declares none of them, so they cannot be reached
    // through an AccountTrackDlg pointer.
    pde::Outlet<pde::Control> oSectionNumberLabelText{this, "oSectionNumberLabelText"};
    pde::Outlet<pde::Control> oSectionNumberEditText{this, "oSectionNumberEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
};

// The kind class of the pane: what its variants share.
class OutputMain : public ZRPaneView {
public:
    PDEControlTableRef mCTLtableRef = nullptr;
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    // One borrowed pointer for each kind of dialog, null until a window of that kind is set. Code
    // that opens or asks a dialog has to allow for a missing one.
    ZRSubWindow* oSecurePrintDlg = nullptr;
    ZRSubWindow* oStoreInBoxDlg = nullptr;
    ZRSubWindow* oSendEmailDlg = nullptr;
    ZRSubWindow* oAuthenticationDlg = nullptr;
    ZRSubWindow* oServerSetDlg = nullptr;
    ZRSubWindow* oNameServerDlg = nullptr;
    ZRSubWindow* oAccountTrackDlg = nullptr;
    ZRSubWindow* oAdminDlg = nullptr;
    // The one dialog here that OutputSummaryWindows has no slot for.
    ZRSubWindow* oOutputDetailSetDlg = nullptr;
    ZRSubWindow* oJobNameDlg = nullptr;
};

class OutputMain1MP : public OutputMain {
public:
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    // The kind text decides which slot takes the window. The detail views receive their windows
    // through methods of the same form, so a new kind has to be known in each of them.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMPreUIUpdate() override;
    void CMUIUpdate(bool update) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMTerminate() override;

    void mEventMethodChoiceList(pde::Control* sender);
    // Returns nothing. A caller that needs to know how the dialog ended has onOKFlag in the shared
    // block, which holds the last sub-dialog's result, so it must be read before another dialog
    // replaces it.
    void mEventPopup(ZRSubWindow* dialog);
    // Takes the box and its dialog as a pair, so one method can serve several check boxes. The
    // pairing is made at each call, and a wrong pair would compile just as well.
    void mEventCheckBox(pde::Control* box, ZRSubWindow* dialog);
    bool isOutputMethodSecurePrint();

    pde::Outlet<pde::Control> oOutMethodChoiceList{this, "oOutMethodChoiceList"};
    pde::Outlet<pde::Control> oOutMethodChoiceIcon{this, "oOutMethodChoiceIcon"};
    pde::Outlet<pde::Control> oOutMethodCheckBox{this, "oOutMethodCheckBox"};
    pde::Outlet<pde::Control> oOutMethodIcon{this, "oOutMethodIcon"};
    pde::Outlet<pde::Control> oSendEmailCheckBox{this, "oSendEmailCheckBox"};
    pde::Outlet<pde::Control> oSendEmailIcon{this, "oSendEmailIcon"};
    pde::Outlet<pde::Control> oAuthenticateCheckBox{this, "oAuthenticateCheckBox"};
    pde::Outlet<pde::Control> oAuthenticateIcon{this, "oAuthenticateIcon"};
    pde::Outlet<pde::Control> oAccountTrackCheckBox{this, "oAccountTrackCheckBox"};
    pde::Outlet<pde::Control> oAccountTrackIcon{this, "oAccountTrackIcon"};
    pde::Outlet<pde::Control> oOffsetCheckBox{this, "oOffsetCheckBox"};
    pde::Outlet<pde::Control> oOffsetIcon{this, "oOffsetIcon"};
    pde::Outlet<pde::Control> oCollateCheckBox{this, "oCollateCheckBox"};
    pde::Outlet<pde::Control> oCollateIcon{this, "oCollateIcon"};
    pde::Outlet<pde::Control> oDetailSetButton{this, "oDetailSetButton"};

private:
    void reloadDetailView();
    void setBoxAndTicket(int32_t controlID, bool on);
};

// The windows a detail overview summarises, one slot per kind.
struct OutputSummaryWindows {
    // The slots are borrowed and start null, so a reader tests each before asking it for a
    // summary.
    ZRSubWindow* oSecurePrintDlg = nullptr;
    ZRSubWindow* oStoreInBoxDlg = nullptr;
    ZRSubWindow* oSendEmailDlg = nullptr;
    ZRSubWindow* oAuthenticationDlg = nullptr;
    ZRSubWindow* oServerSetDlg = nullptr;
    ZRSubWindow* oNameServerDlg = nullptr;
    ZRSubWindow* oAccountTrackDlg = nullptr;
    ZRSubWindow* oAdminDlg = nullptr;
    ZRSubWindow* oJobNameDlg = nullptr;

    // Picks the slot from the kind text. OutputDetailView and OutputDetailSetDlg each hold their
    // own copy of this struct, so a window set in one is unknown to the other until it is set
    // there too.
    void set(const std::string& kind, ZRSubWindow* window);
};

// Summarises the dialogs in a table. The mMakeViewInfo methods gather the entries, mViewList holds
// them, and the table callbacks answer row by row.
class OutputDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMReloadView() override;

    // The row count and the cell values have to describe the same list. After the list changes,
    // the table must be reloaded before it asks for cells again, or it may ask for a row that is
    // no longer there.
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    // A false result keeps the table's selection from changing.
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    void mMakeViewInfo();
    // Takes the dialog as an argument rather than reading the slot, as do its sister methods.
    // Eight dialogs have such a method; the server dialog, although it has a slot in mWindows, has
    // none of its own.
    void mMakeViewInfoSecurePrintDlg(ZRSubWindow* dialog);
    void mMakeViewInfoStoreInBoxDlg(ZRSubWindow* dialog);
    void mMakeViewInfoSendEmailDlg(ZRSubWindow* dialog);
    void mMakeViewInfoAuthenticationDlg(ZRSubWindow* dialog);
    void mMakeViewInfoNameServerDlg(ZRSubWindow* dialog);
    void mMakeViewInfoAccountTrackDlg(ZRSubWindow* dialog);
    void mMakeViewInfoAdminDlg(ZRSubWindow* dialog);
    void mMakeViewInfoJobNameDlg(ZRSubWindow* dialog);

    pde::Outlet<pde::TableView> oDetailInfoListView{this, "oDetailInfoListView"};
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    // Null until the first list is made, so the table callbacks may meet it empty. The view owns
    // the array.
    std::unique_ptr<cf::MutableArray> mViewList;
    OutputSummaryWindows mWindows;
};

// Only declared here, to keep the row class out of this header. A unique_ptr to it can be
// destroyed only where the class is complete, which shapes the constructor and destructor of the
// dialog below.
class OutputOutlineRows;

class OutputDetailSetDlg : public ZRSubWindow {
public:
    OutputDetailSetDlg();
    // Must be defined where OutputOutlineRows is complete. Defaulting it in this header would make
    // the files that include it fail to compile as soon as they need the destructor.
    ~OutputDetailSetDlg() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMPerformDoubleAction(ZRSubWindow* window) override;
    void CMTerminate() override;
    void mDoubleAction();

    pde::Outlet<pde::Control> oStatusLabelText{this, "oStatusLabelText"};
    pde::Outlet<pde::TableView> oStatusListView{this, "oStatusListView"};
    pde::Outlet<pde::Control> oChangeButton{this, "oChangeButton"};
    pde::Outlet<pde::Control> oOpenAllButton{this, "oOpenAllButton"};
    pde::Outlet<pde::Control> oCloseAllButton{this, "oCloseAllButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    // A copy separate from the one in OutputDetailView; CMSetSubWindow of this class has to fill
    // it as well.
    OutputSummaryWindows mWindows;
    char mWillShowFlag = 0;
    // Members are destroyed in reverse order, so mOutlineRows goes before this view does. The view
    // must not reach for the rows during its own destruction.
    std::unique_ptr<ZROutlineView> mZROutlineView;
    std::unique_ptr<OutputOutlineRows> mOutlineRows;  // the outline as the list draws it
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    // Starts true, so store methods count as offered until the PPD has been looked at.
    bool mStoreOffered = true;      // the PPD's output methods include a store method
    bool mDoubleClickAction = false;  // a double click in the list opens the row's dialog

private:
    int32_t selectedRow() const;
};

// ---------------------------------------------------------------------------
// Secure print: the ID and password under which the device holds the job.

// The control IDs of an ID field and its password field.
struct SecureFields {
    // Filled by position, as in {4002, 4004}: the ID field first, the password field second. Both
    // are plain integers, so the compiler does not notice a swapped pair.
    int32_t id, key;
};

// Derives from two classes, so a pointer to its window part and one to its pop-up part generally
// have different addresses. Convert between them with static_cast or dynamic_cast, not through
// void*.
class SecurePrintDlg : public ZRSubWindow, public OutputPopupDialog {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    PDEControlTableRef mCTLtableRef = nullptr;
    // A field can have a minimum of 0, so -1 is used to say that nothing has been read yet. Test
    // for it before putting a length back, or the field would be given -1.
    int16_t mBakIDMinLength = -1;  // the fields' own minimum lengths; -1 until read
    int16_t mBakPWMinLength = -1;
    // Half of the condition in easyMode(); the other half is mEasySecurePrint, and one without the
    // other leaves the plain fields in use.
    unsigned char mEnableEasySecurePrint = 0;
    unsigned char mEasySecurePrint = 0;
};

// Also the base of the 2M and 1P variants, so its code runs with their controls. It should take
// field IDs from plainFields() and easyFields() rather than from fixed numbers, and a change to a
// method they do not override changes them too.
class SecurePrintDlg1M : public SecurePrintDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // Replaces the default no of OutputPopupDialog. The 2M and 1P variants each give their own
    // answer.
    bool isDialogPopupable() override;
    // False for this class and for SecurePrintDlg1P, which inherits it; SecurePrintDlg2M overrides
    // it.
    virtual bool mIsPopup() { return false; }
    // Not virtual. The other two variants have handlers with names of their own, so a call to this
    // one runs the 1M code even on a 2M or 1P dialog.
    void mEventOK_Cancel(int32_t controlID);
    // Virtual, and overridden by both derived variants, so shared code that calls it gets the rule
    // of the dialog actually shown.
    virtual void mModifyPasswordMinLength();

    pde::Outlet<pde::Control> oSecureIDLabelText{this, "oSecureIDLabelText"};
    pde::Outlet<pde::Control> oSecureIdEditText{this, "oSecureIdEditText"};
    pde::Outlet<pde::Control> oSecureKeyLabelText{this, "oSecureKeyLabelText"};
    pde::Outlet<pde::Control> oSecureKeyEditText{this, "oSecureKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oExplanationText{this, "oExplanationText"};
    pde::Outlet<pde::Control> oEasySecureIdEditText{this, "oEasySecureIdEditText"};
    pde::Outlet<pde::Control> oEasySecureKeyEditText{this, "oEasySecureKeyEditText"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oSecureIdLabelIcon{this, "oSecureIdLabelIcon"};
    pde::Outlet<pde::Control> oSecureIdEditIcon{this, "oSecureIdEditIcon"};
    pde::Outlet<pde::Control> oSecureKeyLabelIcon{this, "oSecureKeyLabelIcon"};
    pde::Outlet<pde::Control> oSecureKeyEditIcon{this, "oSecureKeyEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};

protected:
    // The control IDs shared code works with. SecurePrintDlg2M replaces both pairs, while
    // SecurePrintDlg1P does not, so inherited code running on a 1P dialog gets these numbers.
    virtual SecureFields plainFields() const { return {4002, 4004}; }
    virtual SecureFields easyFields() const { return {4007, 4008}; }
    // Needs both flags: with easy secure print enabled but not chosen (1 and 0) the result is
    // false, and likewise with 0 and 1.
    bool easyMode() const { return mEnableEasySecurePrint && mEasySecurePrint; }
    void readEasySecurePrint();
    void bindFields();
    void fillEmptyEasyID();
};

// ---------------------------------------------------------------------------
// User authentication and the authentication server.

class Authentication : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    // Borrowed and null until CMSetSubWindow of the derived class supplies the window, so the
    // server button's handler has to allow for a missing one.
    ZRSubWindow* oServerSetDlg = nullptr;
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    cf::Value mUserKeyEditText;  // the key put aside while it is asked at Print
};

class Authentication1M : public Authentication {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // Worked out in the implementation, as in AccountTrackDlg1M; both dialogs put their key aside
    // while it is asked at Print.
    bool mIsPopup();
    // Expects the finished decision, not a control ID. An ID passed by mistake would convert to
    // true for OK and Cancel alike.
    void mEventOK_Cancel(bool ok);

    pde::Outlet<pde::Control> oUserTypeList{this, "oUserTypeList"};
    pde::Outlet<pde::Control> oUserNameLabelText{this, "oUserNameLabelText"};
    pde::Outlet<pde::Control> oUserNameEditText{this, "oUserNameEditText"};
    pde::Outlet<pde::Control> oUserKeyLabelText{this, "oUserKeyLabelText"};
    pde::Outlet<pde::Control> oUserKeyEditText{this, "oUserKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oServerButton{this, "oServerButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oUserNameLabelIcon{this, "oUserNameLabelIcon"};
    pde::Outlet<pde::Control> oUserNameEditIcon{this, "oUserNameEditIcon"};
    pde::Outlet<pde::Control> oUserKeyLabelIcon{this, "oUserKeyLabelIcon"};
    pde::Outlet<pde::Control> oUserKeyEditIcon{this, "oUserKeyEditIcon"};
    pde::Outlet<pde::Control> oSetDefaultIcon{this, "oSetDefaultIcon"};

private:
    // Private, so a class derived from this one needs a reference of its own. SecurePrintDlg keeps
    // its reference in the base for its variants to share.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Unlike the account-track, secure-print and authentication bases, this one holds no
// SubWindowData.
class ServerSetDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
};

class ServerSetDlg1M : public ServerSetDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    // Saving is overridden but loading is not: CMLoadValues stays the inherited one, so what is
    // written here has to be in a form which that code can read back.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;

    pde::Outlet<pde::Control> oServerTypeLabel{this, "oServerTypeLabel"};
    pde::Outlet<pde::Control> oServerTypeList{this, "oServerTypeList"};
    pde::Outlet<pde::Control> oServerNumLabel{this, "oServerNumLabel"};
    pde::Outlet<pde::Control> oServerNumList{this, "oServerNumList"};
    pde::Outlet<pde::Control> oSaveSettingCheckBox{this, "oSaveSettingCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
};

// ---------------------------------------------------------------------------
// The pop-up at Print: user authentication and account track in one window.

class PopupDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    PDEControlTableRef mCTLtableRef = nullptr;
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSubWindow* oServerSetDlg = nullptr;
    // One saved value for each of the four edit fields, the user and section names and their keys.
    // A new edit field that has to be put back needs another member here.
    cf::Value mUserNameEditText_BK;
    cf::Value mSectionNameEditText_BK;
    cf::Value mUserKeyEditText_BK;
    cf::Value mSectionKeyEditText_BK;
};

// Covers the fields of Authentication1M and AccountTrackDlg1M in one window but derives from
// neither. A change to the way those dialogs treat a name or key does not reach this one and has
// to be made here as well.
class PopupDlg1M : public PopupDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    // Supplies oServerSetDlg, the one other dialog this window holds a pointer to.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMIsSavePreference(uint8_t* flag) override;
    // This class alone in the header overrides the two job-ticket questions, this one and
    // CMIsCommomSaveJobTicket.
    bool CMIsLoadJobTicket(PMPrintSettings settings, bool preset) override;
    // The spelling has to match the virtual method of the base class. Because of override,
    // correcting it here alone would not compile.
    bool CMIsCommomSaveJobTicket() override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    // Takes a bool, as in Authentication1M. On Cancel the values in mRemovedTicketValues have to
    // go back into the job before they are forgotten.
    void mEventOK_Cancel(bool ok);

    pde::Outlet<pde::Control> oAuthenticationCheck{this, "oAuthenticationCheck"};
    pde::Outlet<pde::Control> oAuthenticationGroup{this, "oAuthenticationGroup"};
    pde::Outlet<pde::Control> oUserTypeList{this, "oUserTypeList"};
    pde::Outlet<pde::Control> oUserNameLabelText{this, "oUserNameLabelText"};
    pde::Outlet<pde::Control> oUserNameEditText{this, "oUserNameEditText"};
    pde::Outlet<pde::Control> oUserKeyLabelText{this, "oUserKeyLabelText"};
    pde::Outlet<pde::Control> oUserKeyEditText{this, "oUserKeyEditText"};
    pde::Outlet<pde::Control> oServerButton{this, "oServerButton"};
    pde::Outlet<pde::Control> oAccountTrackCheck{this, "oAccountTrackCheck"};
    pde::Outlet<pde::Control> oAccountTrackGroup{this, "oAccountTrackGroup"};
    pde::Outlet<pde::Control> oSectionNameLabelText{this, "oSectionNameLabelText"};
    pde::Outlet<pde::Control> oSectionNameEditText{this, "oSectionNameEditText"};
    pde::Outlet<pde::Control> oSectionKeyLabelText{this, "oSectionKeyLabelText"};
    pde::Outlet<pde::Control> oSectionKeyEditText{this, "oSectionKeyEditText"};
    pde::Outlet<pde::Control> oHintIcon{this, "oHintIcon"};
    pde::Outlet<pde::Control> oHintText{this, "oHintText"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    // Connected by the nib; no table names them.
    pde::Outlet<pde::Control> oAuthenticationIcon{this, "oAuthenticationIcon"};
    pde::Outlet<pde::Control> oAccountTrackIcon{this, "oAccountTrackIcon"};

private:
    // The job values the opening removed, back on Cancel.
    std::vector<std::pair<std::string, cf::Value>> mRemovedTicketValues;
    // The one way a value should leave the job while the dialog opens: it is noted in
    // mRemovedTicketValues so that Cancel can restore it. A value removed directly would be lost
    // on Cancel.
    void removeFromTicket(const char* key);
};

// 2M: with the administrator's secure-print question at Print.
class SecurePrintDlg2M : public SecurePrintDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    bool CMPreSaveValues(int32_t container) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    void mModifyPasswordMinLength() override;
    bool isDialogPopupable() override;
    bool mIsPopup() override;
    bool mIsSave();
    // Returns a number rather than a yes or no, so compare it with the mode wanted instead of
    // testing it for true.
    int32_t mIsDialogMode();
    // Returns nothing, so what it finds has to be left in the object for others to read.
    void mGetPopupHintEnable();
    void mEventOK_Cancel2M(bool ok);

    pde::Outlet<pde::Control> oExplanationIcon{this, "oExplanationIcon"};
    cf::Value mSecureKeyEditText;  // the password put aside
    int32_t mDialogMode = 0;
    // Both hints start at 1, so they count as set until something clears them.
    unsigned char mPopupUseSaveHint = 1;
    unsigned char mPopupHideSaveHint = 1;
    unsigned char mMakedFirstResponderFlg = 0;

protected:
    // Inherited code reaches this dialog's fields through these overrides. The numbers have to
    // agree with the IDs this class registers in CMMakeCTLtable; a change in one place needs the
    // other.
    SecureFields plainFields() const override { return {16002, 16004}; }
    SecureFields easyFields() const override { return {16007, 16008}; }
};

// 1P: a password only, shown masked or plain.
class SecurePrintDlg1P : public SecurePrintDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    void mModifyPasswordMinLength() override;
    bool isDialogPopupable() override;
    // The masked and the plain field are two separate controls for one password, so text typed in
    // one has to be carried over to the other before the display switches. The control ID tells
    // which field is meant.
    void mPassEditTextCopy(int32_t controlID);
    void mEventOK_Cancel1P(int32_t controlID);

    pde::Outlet<pde::Control> oPasswordLabelText{this, "oPasswordLabelText"};
    pde::Outlet<pde::Control> oNormalPassEditText{this, "oNormalPassEditText"};
    pde::Outlet<pde::Control> oHidingKeyCheckBox{this, "oHidingKeyCheckBox"};
    pde::Outlet<pde::Control> oSecureKeyRangeText{this, "oSecureKeyRangeText"};
    pde::Outlet<pde::Control> oMaskedPassEditText{this, "oMaskedPassEditText"};
    pde::Outlet<pde::Control> oHidingKeyIcon{this, "oHidingKeyIcon"};
};

// ---------------------------------------------------------------------------
// Administrator settings: what pops up at Print, and the custom key.

class AdminDlg1M : public AdminDlg {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    // No other dialog in this header overrides this question.
    bool CMSubWindowIsAdminDlg() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMTerminate() override;
    // Overrides a method of AdminDlg, so other code can ask for this state through an AdminDlg
    // pointer without knowing the variant.
    int32_t isCertSimpleAuthReqState() override;
    // Virtual here, unlike in the other dialogs: when code of this class calls it on an
    // AdminDlg3M, the override there runs.
    virtual void mEventOK_Cancel(bool ok);

    pde::Outlet<pde::Control> oShowPopupGroup{this, "oShowPopupGroup"};
    pde::Outlet<pde::Control> oShowPopupLabelText{this, "oShowPopupLabelText"};
    pde::Outlet<pde::Control> oAuthenticationCheckBox{this, "oAuthenticationCheckBox"};
    pde::Outlet<pde::Control> oAccountTrackCheckBox{this, "oAccountTrackCheckBox"};
    pde::Outlet<pde::Control> oSecurePrintCheckBox{this, "oSecurePrintCheckBox"};
    pde::Outlet<pde::Control> oCertSimpleAuthReqCheckBox{this, "oCertSimpleAuthReqCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};

protected:
    // The cast is not checked: mPluginContext must really point to an _OutputPluginContextBlock. A
    // null pointer stays null, so test the result before reading through it.
    _OutputPluginContextBlock* context() const { return static_cast<_OutputPluginContextBlock*>(mPluginContext); }
    // No length is passed, so the table has to mark its own end, as NameServerDlg2M's does with a
    // row of ID 0. The elements of the ID list live only for the call and must be copied if they
    // are needed later.
    void registerTable(const ControlTableEntry* table, std::initializer_list<int32_t> plistIDs);
    void disableSettings(std::initializer_list<int32_t> ids);
    // Closes on OK once the file is written (or cannot be written by this user).
    bool saveAndClose(bool ok);
};

class AdminDlg3M : public AdminDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // CMSummaryTable is not overridden, so the rows still come from AdminDlg1M's table. This
    // method has to deal with those rows as well as the added password setting, or pass them to
    // the base class.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    // Runs for calls made from AdminDlg1M's code too. Loading and saving are not overridden in
    // this class, so what this dialog adds has to be handled here or by the inherited methods.
    void mEventOK_Cancel(bool ok) override;

    pde::Outlet<pde::Control> oEncPasswordGroup{this, "oEncPasswordGroup"};
    pde::Outlet<pde::Control> oEncPasswordCheckBox{this, "oEncPasswordCheckBox"};
    pde::Outlet<pde::Control> oEncPasswordEditText{this, "oEncPasswordEditText"};
    pde::Outlet<pde::Control> oEncPasswordHintIcon{this, "oEncPasswordHintIcon"};
    pde::Outlet<pde::Control> oEncPasswordHintText{this, "oEncPasswordHintText"};
};

// ---------------------------------------------------------------------------
// Small sub-dialogs: user box, e-mail notice, job name.

class StoreInBoxDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
};

class StoreInBoxDlg1M : public StoreInBoxDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // The table is supplied but CMSummary is not overridden, so its rows are turned into text by
    // the inherited method and must be of a kind which that method understands.
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // Fixed to false, so code that asks this takes its ordinary branch for this dialog.
    bool mIsPopup() const { return false; }
    // Takes the control ID, not a bool, so the comparison with OK happens inside. The e-mail and
    // job-name dialogs use the same form.
    void mEventOK_Cancel(int32_t controlID);

    pde::Outlet<pde::Control> oFileNameLabelText{this, "oFileNameLabelText"};
    pde::Outlet<pde::Control> oFileNameEditText{this, "oFileNameEditText"};
    pde::Outlet<pde::Control> oBoxNumberLabelText{this, "oBoxNumberLabelText"};
    pde::Outlet<pde::Control> oBoxNumberEditText{this, "oBoxNumberEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oExplanationText{this, "oExplanationText"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oFileNameLabelIcon{this, "oFileNameLabelIcon"};
    pde::Outlet<pde::Control> oFileNameEditIcon{this, "oFileNameEditIcon"};
    pde::Outlet<pde::Control> oBoxNumberLabelIcon{this, "oBoxNumberLabelIcon"};
    pde::Outlet<pde::Control> oBoxNumberEditIcon{this, "oBoxNumberEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};
    // Connected by the nib; no table names it.
    pde::Outlet<pde::Control> oSaveGroupBox{this, "oSaveGroupBox"};
};

class SendEmailDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Related to SecurePrintDlg1M by outlet names only. It overrides the summary text itself, unlike
// StoreInBoxDlg1M, so a new row in its table may need a matching case in CMSummary.
class SendEmailDlg1MP : public SendEmailDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup() const { return false; }
    void mEventOK_Cancel(int32_t controlID);

    // This name and several below also occur in SecurePrintDlg1M, but the classes share no member:
    // here they are the e-mail dialog's own controls. Keep the two apart when searching or
    // renaming.
    pde::Outlet<pde::Control> oSecureKeyLabelText{this, "oSecureKeyLabelText"};
    pde::Outlet<pde::Control> oSecureKeyEditText{this, "oSecureKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oSecureIdLabelIcon{this, "oSecureIdLabelIcon"};
    pde::Outlet<pde::Control> oSecureKeyEditIcon{this, "oSecureKeyEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};
};

class JobNameDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    PDEControlTableRef mCTLtableRef = nullptr;
};

// The variant with a list of name types beside the edit field. It follows the pattern of the other
// small dialogs, with the session, the context and the table reference kept in its base.
class JobNameDlg1P : public JobNameDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // This dialog has a save box but no outlet for a don't-show box, so only the first of the two
    // IDs has a matching control among the outlets.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup() const { return false; }
    void mEventOK_Cancel(int32_t controlID);

    pde::Outlet<pde::Control> oJobNameLabelText{this, "oJobNameLabelText"};
    pde::Outlet<pde::Control> oJobNameTypeList{this, "oJobNameTypeList"};
    pde::Outlet<pde::Control> oJobNameEditText{this, "oJobNameEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oJobNameLabelIcon{this, "oJobNameLabelIcon"};
    pde::Outlet<pde::Control> oJobNameEditIcon{this, "oJobNameEditIcon"};
};

