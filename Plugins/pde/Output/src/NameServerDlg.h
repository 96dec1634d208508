// The intermediate-server credentials dialogs: fixed fields (1M, and 3M
// with the authentication-server type), and the screen the device describes (2M).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "output/NameServerScreen.h"
#include "output/OutputContext.h"
#include "output/OutputUtil.h"

// Holds the class family behind the intermediate-server dialogs and the state its members share.
// The base keeps the plug-in context, the control table and the save data; session() depends on
// the context, and row lookups depend on the table. The fixed-field dialog works through IDs from
// a virtual layout(), so its subclass can supply other IDs, another rule table and a server-type
// list while inheriting loading, saving and checking. The dialog described by the device branches
// off the base on its own and builds its rows at run time.
struct _MiddleServerSetting;

namespace pde {
class ClassRegistrar;
}

// Common ground for the three variants. It has no controls of its own, so a subclass must create
// the control table before saveRows has rows to walk.
class NameServerDlg : public ZRSubWindow {
public:
    // All variants share one PPD key table, and count receives its length from the same call.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    void* mPluginContext = nullptr;  // the bundle's _OutputPluginContextBlock
    // Null until a subclass makes its table. In the fixed-field dialogs registerTable sets it, and
    // row() searches it.
    PDEControlTableRef mCTLtableRef = nullptr;
    // Borrowed, not owned. The fixed-field dialogs take their title from it and manage without it
    // while it is null.
    ZRSubWindow* mWindAuthentication = nullptr;
    // Links the save and do-not-show boxes to their settings keys. The fixed-field dialogs set it
    // up in registerTable, and their save and load methods ask it whether the user wants settings
    // kept.
    SubWindowData mSubWindowData;

protected:
    // The cast is unchecked, so mPluginContext must hold a pointer to this very type or null.
    _OutputPluginContextBlock* context() const { return static_cast<_OutputPluginContextBlock*>(mPluginContext); }
    // Gives null until the context is set, which the fixed-field dialogs do in CMInitialize.
    ZRSession session() const { return context() ? context()->ZRSession : nullptr; }
    // Stores every keyed row that was enabled at the start, text fields
    // encoded; the dialog's own flags stay out of the job.
    void saveRows(PMPrintSettings settings, int32_t container);
};

// The control IDs of one variant's fields and boxes, and its label keys.
struct NameServerLayout {
    // Both layouts are filled with designated initialisers, which C++ requires in declaration
    // order. Moving a member here means moving it in k1M and k3M too.
    int32_t serverName, publicUser, userName, password, projectCode, projectPassword;
    int32_t saveBox, dontShowBox, dontShowGroup, ok, cancel, reset;
    // The labels are listed because they are greyed along with the password fields while the
    // administrator asks at Print. Other labels need no ID here.
    int32_t passwordLabel, projectPasswordLabel;
    const char* labelPrefix;  // "NameServer1M_" or "NameServer3M_"
};

// The fixed-field dialog, used both in the pane and, through OutputPopupDialog, at Print. It keeps
// no copy of the credentials: the controls hold them, and the load, save and summary methods read
// or set the controls.
class NameServerDlg1M : public NameServerDlg, public OutputPopupDialog {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    cf::Value CMWindowTitle();
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    // These two decide whether the user's settings are touched at all; both answer no while a job
    // is being printed. CMSaveValues and CMLoadValues check the save choice again themselves.
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // The two calls belong together: the first sets mIsPopup and may hide the do-not-show group,
    // the second undoes both. Without the second, the dialog would still count as a pop-up in the
    // pane.
    void beforeAsPopupDlg() override;
    void afterAsPopupDlg() override;
    bool mEventOK_Cancel(bool ok);  // false: a field was refused, the dialog stays open

    // 3M inherits these outlets and binds them to its own control IDs in its table, so code that
    // uses an outlet works for both variants while code that uses an ID must go through layout().
    pde::Outlet<pde::Control> oNameServerSrvNameLabelText{this, "oNameServerSrvNameLabelText"};
    pde::Outlet<pde::Control> oNameServerSrvNameEditText{this, "oNameServerSrvNameEditText"};
    pde::Outlet<pde::Control> oNameServerPublicUserCheckBox{this, "oNameServerPublicUserCheckBox"};
    pde::Outlet<pde::Control> oNameServerUserNameLabelText{this, "oNameServerUserNameLabelText"};
    pde::Outlet<pde::Control> oNameServerUserNameEditText{this, "oNameServerUserNameEditText"};
    pde::Outlet<pde::Control> oNameServerPasswordLabelText{this, "oNameServerPasswordLabelText"};
    pde::Outlet<pde::Control> oNameServerPasswordEditText{this, "oNameServerPasswordEditText"};
    pde::Outlet<pde::Control> oNameServerProjectCodeLabelText{this, "oNameServerProjectCodeLabelText"};
    pde::Outlet<pde::Control> oNameServerProjectCodeEditText{this, "oNameServerProjectCodeEditText"};
    pde::Outlet<pde::Control> oNameServerProjectPasswordLabelText{this, "oNameServerProjectPasswordLabelText"};
    pde::Outlet<pde::Control> oNameServerProjectPasswordEditText{this, "oNameServerProjectPasswordEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDontShowCheckBox{this, "oDontShowCheckBox"};
    pde::Outlet<pde::Control> oDontGroupBox{this, "oDontGroupBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    // CMWillShow reads it to leave out the steps meant for the pane.
    char mIsPopup = 0;  // 1 while shown at Print

protected:
    // The one point where the variants differ for the shared methods. A subclass with other
    // control IDs has to override it, or row() looks for the 1M numbers.
    virtual const NameServerLayout& layout() const;
    // Called at the end of CMMakeCTLtable. It creates the control table, sets the text limits and
    // links the two boxes.
    void registerTable(const ControlTableEntry* table);
    // Needs the control table to exist. The result is tested for null in places where a variant or
    // setup may lack the row.
    PDEControlDataRef row(int32_t controlID) const { return PDEControlDataGetByID(mCTLtableRef, controlID); }
    // True also reads the user's stored do-not-show choice, as is done just before Print.
    void setDontShowGroupForPrintTime(bool fromUserPList);
    // Drops the whole line when the label or value is missing, so labels and values stay paired.
    void summaryLine(cf::MutableArray* labels, cf::MutableArray* values, const char* labelKey,
                     const cf::Value& value, bool indent);
    // Adds one line for a public user and six lines otherwise, less those that summaryLine drops.
    void fieldLines(cf::MutableArray* labels, cf::MutableArray* values, bool indent);
};

// Adds the authentication-server type to the fixed fields. Loading, saving, checking and button
// handling come from 1M unchanged, so a change there affects this dialog too.
class NameServerDlg3M : public NameServerDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    // Its own table, because the rows that go grey depend on the server type as well as on the
    // public-user box.
    const ConstraintRule* CMCstTableSOLID() override;
    // Must be overridden along with layout(), since the 1M version gives its own IDs directly.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // Greys server types according to the administrator's settings. The override uses none of its
    // arguments and finds the pop-up through row().
    void CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef ruleContext, const _KEYTABLE_UICST_PPD* keyTable,
                                                int32_t tableCount, ZRSession session, ConstraintHelpRecord* help,
                                                bool isUI) override;

    pde::Outlet<pde::Control> oNameServerCertServerTypeLabel{this, "oNameServerCertServerTypeLabel"};
    pde::Outlet<pde::Control> oNameServerCertServerTypeList{this, "oNameServerCertServerTypeList"};

protected:
    const NameServerLayout& layout() const override;
};

// The screen the device describes: one row per described control under the
// public-user box. Only the public-user choice is stored.
class NameServerDlg2M : public NameServerDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMTerminate() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    // There is no save box here, so saving and loading do not depend on a user's choice. The flag
    // is left as it was passed in.
    bool CMIsSavePreference(uint8_t*) override { return true; }
    bool CMIsLoadPreference(PMPrintSettings) override { return true; }
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    // Unlike the fixed-field version it returns nothing, so a caller cannot learn from it whether
    // a field was refused.
    void mEventOK_Cancel(bool ok);
    void mUIResourceInfo();
    int32_t mHideMaskControls(int32_t* count);
    void mMakeNewControls(const _MiddleServerSetting& record);
    void mRemoveControl();
    // The record to show now: fetched when the device says it changed, else the cached one.
    std::unique_ptr<_MiddleServerSetting> mCurrentRecord();

    pde::Outlet<pde::Control> oPublicUserCheckBox{this, "oPublicUserCheckBox"};
    pde::Outlet<pde::Control> oSeparatorTop{this, "oSeparatorTop"};
    pde::Outlet<pde::Control> oSeparatorBottom{this, "oSeparatorBottom"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oMask00_HintIcon{this, "oMask00_HintIcon"};
    pde::Outlet<pde::Control> oMask01_HintText{this, "oMask01_HintText"};
    pde::Outlet<pde::Control> oMask10_EditTitle{this, "oMask10_EditTitle"};
    pde::Outlet<pde::Control> oMask11_EditText{this, "oMask11_EditText"};
    pde::Outlet<pde::Control> oMask20_RadioTitle{this, "oMask20_RadioTitle"};
    pde::Outlet<pde::Control> oMask21_Radio{this, "oMask21_Radio"};
    pde::Outlet<pde::Control> oMask30_PopUpTitle{this, "oMask30_PopUpTitle"};
    pde::Outlet<pde::Control> oMask31_PopUp{this, "oMask31_PopUp"};
    pde::Outlet<pde::Control> oMask40_StaticTitle{this, "oMask40_StaticTitle"};
    pde::Outlet<pde::Control> oMask41_StaticText{this, "oMask41_StaticText"};
    pde::Outlet<pde::Control> oMask50_DateTimeTitle{this, "oMask50_DateTimeTitle"};
    pde::Outlet<pde::Control> oMask51_DateTime_0_YearTitle{this, "oMask51_DateTime_0_YearTitle"};
    pde::Outlet<pde::Control> oMask51_DateTime_1_YearEdit{this, "oMask51_DateTime_1_YearEdit"};
    pde::Outlet<pde::Control> oMask51_DateTime_2_YearSlash{this, "oMask51_DateTime_2_YearSlash"};
    pde::Outlet<pde::Control> oMask52_DateTime_0_MonthTitle{this, "oMask52_DateTime_0_MonthTitle"};
    pde::Outlet<pde::Control> oMask52_DateTime_1_MonthEdit{this, "oMask52_DateTime_1_MonthEdit"};
    pde::Outlet<pde::Control> oMask52_DateTime_2_MonthSlash{this, "oMask52_DateTime_2_MonthSlash"};
    pde::Outlet<pde::Control> oMask53_DateTime_0_DayTitle{this, "oMask53_DateTime_0_DayTitle"};
    pde::Outlet<pde::Control> oMask53_DateTime_1_DayEdit{this, "oMask53_DateTime_1_DayEdit"};
    pde::Outlet<pde::Control> oMask54_DateTime_0_HourTitle{this, "oMask54_DateTime_0_HourTitle"};
    pde::Outlet<pde::Control> oMask54_DateTime_1_HourEdit{this, "oMask54_DateTime_1_HourEdit"};
    pde::Outlet<pde::Control> oMask54_DateTime_2_HourSlash{this, "oMask54_DateTime_2_HourSlash"};
    pde::Outlet<pde::Control> oMask55_DateTime_0_MiniuteTitle{this, "oMask55_DateTime_0_MiniuteTitle"};
    pde::Outlet<pde::Control> oMask55_DateTime_1_MiniuteEdit{this, "oMask55_DateTime_1_MiniuteEdit"};
    pde::Outlet<pde::Control> oMask56_DateTime_0_TimezoneTitle{this, "oMask56_DateTime_0_TimezoneTitle"};
    pde::Outlet<pde::Control> oMask56_DateTime_1_TimezonePopUp{this, "oMask56_DateTime_1_TimezonePopUp"};

    UIResInfo mUIResInfo;
    std::vector<_UIControlINFO> mControls;  // the built rows, in order
    int32_t mNumOfControls = 0;

private:
    // Plain pointers that do not own the controls; the array's length is fixed by
    // kMeasuredTemplates.
    std::array<pde::Control*, kMeasuredTemplates> templates();
    double mGrowth = 0;  // how far the window grew for the rows shown
};

// Registers the intermediate-server classes; non-zero when one is refused.
int RegisterNameServerClasses(pde::ClassRegistrar* registrar);
