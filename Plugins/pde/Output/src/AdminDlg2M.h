// The administrator settings dialogs that also choose the intermediate
// server: 2M asks the device's web service, 4M adds the secure-print mode,
// 5M leaves secure print out.
#pragma once

#include "output/AdminDlg.h"
#include "quillet/QLTFrontEnd.h"

class AdminDlg2M : public AdminDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool mEventOK_Cancel(bool ok) override;

    bool mMiddleServierInformation();
    void mEventAcquireInfoButton();
    void mQLTErrorProc(int code);

    pde::Outlet<pde::Control> oEncPasswordGroup{this, "oEncPasswordGroup"};
    pde::Outlet<pde::Control> oEncPasswordCheckBox{this, "oEncPasswordCheckBox"};
    pde::Outlet<pde::Control> oEncPasswordEditText{this, "oEncPasswordEditText"};
    pde::Outlet<pde::Control> oEncPasswordHintIcon{this, "oEncPasswordHintIcon"};
    pde::Outlet<pde::Control> oEncPasswordHintText{this, "oEncPasswordHintText"};
    pde::Outlet<pde::Control> oNameServerGroup{this, "oNameServerGroup"};
    pde::Outlet<pde::Control> oNameServerLabelText{this, "oNameServerLabelText"};
    pde::Outlet<pde::Control> oNameServerChoiceList{this, "oNameServerChoiceList"};
    pde::Outlet<pde::Control> oNameServerHintIcon{this, "oNameServerHintIcon"};
    pde::Outlet<pde::Control> oNameServerHintText{this, "oNameServerHintText"};
    pde::Outlet<pde::Control> oAcquireInfoButton{this, "oAcquireInfoButton"};
    unsigned char bQuilletConnect = 0;  // the web service answered
    cf::Value mDeviceKey;               // the key the device gave in this showing, none before

protected:
    // Where the variant keeps its custom key and intermediate-server choice.
    struct KeyControls {
        int32_t box, field;
        const char* labelKey;  // named when the key is refused
        int32_t nameServerList;
    };
    virtual KeyControls keyControls() const;
    void keepKeyText();
    void emptyKeyWhenUnticked(int32_t controlID);
    // OK: the key must pass its limits; then the file is written and the stored texts change key.
    bool keyAccepted();
    // OK writes the file; once it is written the stored texts have changed key. False keeps the dialog open.
    bool savedWithKey(bool ok);

private:
    bool acquireButtonVisible();
    bool refreshScreenDescription(const QLTFrontEndContext& quillet);
};

class AdminDlg4M : public AdminDlg2M {
public:
    void CMMakeCTLtable() override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool mEventOK_Cancel(bool ok) override;

    pde::Outlet<pde::Control> oSecurePrintGroupBox{this, "oSecurePrintGroupBox"};
    pde::Outlet<pde::Control> oSecurePrintModeLabelText{this, "oSecurePrintModeLabelText"};
    pde::Outlet<pde::Control> oSecurePrintModeRadio{this, "oSecurePrintModeRadio"};

protected:
    KeyControls keyControls() const override;
};

class AdminDlg5M : public AdminDlg4M {
public:
    void CMMakeCTLtable() override;
    void CMPostUIUpdate() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;

protected:
    KeyControls keyControls() const override;
};

int RegisterAdminDlg2MClasses(pde::ClassRegistrar* registrar);
