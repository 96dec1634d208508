// The Output pane.
#pragma once

#include <cstdint>
#include <string>

#include "output/OutputContext.h"

// The kind class of the pane: what its variants share.
class OutputMain : public ZRPaneView {
public:
    // Null until CMMakeCTLtable stores the result of SpInitControls; lookups by control ID go
    // through it.
    PDEControlTableRef mCTLtableRef = nullptr;
    // Shared state for the pane and its dialogs, null if CMInitialize was given null. The pane's
    // methods test it before use.
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    // Copied from the context block in CMInitialize, so a session put into the block later is not
    // seen here until that runs again.
    ZRSession mZRSession = nullptr;
    // These pointers are filled by CMSetSubWindow, one kind per call. A dialog that was not set
    // stays null, and the pane tests for that before it calls one.
    ZRSubWindow* oSecurePrintDlg = nullptr;
    ZRSubWindow* oStoreInBoxDlg = nullptr;
    ZRSubWindow* oSendEmailDlg = nullptr;
    ZRSubWindow* oAuthenticationDlg = nullptr;
    ZRSubWindow* oServerSetDlg = nullptr;
    ZRSubWindow* oNameServerDlg = nullptr;
    ZRSubWindow* oAccountTrackDlg = nullptr;
    ZRSubWindow* oAdminDlg = nullptr;
    ZRSubWindow* oOutputDetailSetDlg = nullptr;
    ZRSubWindow* oJobNameDlg = nullptr;
};

// Serves both printer variants; CMCstTableSOLID is the one method that asks which it is.
class OutputMain1MP : public OutputMain {
public:
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    // Also run by CMLoadValues, so that loaded values do not undo the forced boxes.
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
    // Leaves the answer in mOutputInfo->onOKFlag, where 0 makes mEventMethodChoiceList restore the
    // ticket's method.
    void mEventPopup(ZRSubWindow* dialog);
    // Takes the answer from willShow instead, and 2 unticks the box.
    void mEventCheckBox(pde::Control* box, ZRSubWindow* dialog);
    bool isOutputMethodSecurePrint();

    pde::Outlet<pde::Control> oOutMethodChoiceList{this, "oOutMethodChoiceList"};
    pde::Outlet<pde::Control> oOutMethodChoiceIcon{this, "oOutMethodChoiceIcon"};
    // Registered as static text under 1001, not as a check box.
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
    // Changes the control and the ticket together, or neither if the ID is not found.
    void setBoxAndTicket(int32_t controlID, bool on);
};
