// The pop-up at Print: user authentication and account track in one window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "output/OutputContext.h"

// Splits a print-time sub-window into two levels. The base supplies the PPD key table and holds
// state that is not tied to single controls: the control table, the output context, the server
// window and four stored field values. The derived dialog adds the outlets and overrides the CM
// hooks that build the table, load, save and react to events. OK and Cancel meet in
// mEventOK_Cancel, whose result decides whether the window may close.
class PopupDlg : public ZRSubWindow {
public:
    // count is handed straight on, so the table and its length come from the same call and cannot
    // drift apart.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    PDEControlTableRef mCTLtableRef = nullptr;
    // A raw pointer that starts null, like the table and the server window beside it. No
    // destructor here releases them, so test before use.
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSubWindow* oServerSetDlg = nullptr;
    // These four are values, not outlets: text kept here is independent of what the edit fields
    // hold at the moment.
    cf::Value mUserNameEditText_BK;
    cf::Value mSectionNameEditText_BK;
    cf::Value mUserKeyEditText_BK;
    cf::Value mSectionKeyEditText_BK;
};

class PopupDlg1M : public PopupDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadJobTicket(PMPrintSettings settings, bool preset) override;
    bool CMIsCommomSaveJobTicket() override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    // OK checks the fields the pane asks for, Cancel puts back what the opening took; false keeps the
    // dialog open.
    bool mEventOK_Cancel(bool ok);

    // Every outlet gets its owner and a string equal to its member name. The compiler does not
    // compare the two, so a rename has to change both, and the nib connection with them.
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
    // Works with the list above, which pairs a key with its value. Being a vector, the list does
    // not reject a key that is added twice.
    void removeFromTicket(const char* key);
};
