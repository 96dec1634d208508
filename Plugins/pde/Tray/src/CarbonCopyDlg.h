// The carbon-copy dialog and the carbon-copy PJL value written at Print.
#pragma once

#include <cstdint>
#include <string>

#include "pde/ControlData.h"
#include "pde/Views.h"
#include "tray/TrayContext.h"

// Control IDs of the carbon-copy dialog.
constexpr int32_t kCarbonCopyBobyLabelTextID = 4001;
// The edit text takes the number right after its label, 4001 and then 4002, and the hint's icon
// and text follow as 4003 and 4004.
constexpr int32_t kCarbonCopyBobyEditTextID = 4002;
constexpr int32_t kCarbonCopyHintIconID = 4003;
constexpr int32_t kCarbonCopyHintTextID = 4004;
// IDs run in blocks by group: 41xx for the trays, 42xx for the order, 43xx for the configuration
// and 45xx for the buttons, so a new control takes a free number in its own block.
constexpr int32_t kCarbonCopyTrayGroupID = 4100;
constexpr int32_t kCarbonCopyTray1CheckBoxID = 4101;
constexpr int32_t kCarbonCopyTray2CheckBoxID = 4102;
constexpr int32_t kCarbonCopyTray3CheckBoxID = 4103;
constexpr int32_t kCarbonCopyTray4CheckBoxID = 4104;
constexpr int32_t kCarbonCopyTray5CheckBoxID = 4105;
constexpr int32_t kCarbonCopyTray6CheckBoxID = 4106;
constexpr int32_t kCarbonCopyTrayGroupTitleID = 4107;
// Tray 7 breaks the run of the first six. 4100 plus the tray number gives 4101 to 4106 for trays 1
// to 6, but 4107 is the group title, so code that works out a box from a tray number has to treat
// 4110 separately.
constexpr int32_t kCarbonCopyTray7CheckBoxID = 4110;
constexpr int32_t kCarbonCopyOrderGroupID = 4200;
constexpr int32_t kCarbonCopyOrderRadioID = 4201;
constexpr int32_t kCarbonCopyOrderGroupTitleID = 4202;
constexpr int32_t kCarbonCopyConfigGroupID = 4300;
constexpr int32_t kCarbonCopySaveConfigCheckBoxID = 4301;
constexpr int32_t kCarbonCopySetDefaultIconID = 4302;
constexpr int32_t kCarbonCopyDoNotShowDialogCheckBoxID = 4303;
constexpr int32_t kCarbonCopyOKButtonID = 4501;
constexpr int32_t kCarbonCopyCancelButtonID = 4502;
constexpr int32_t kCarbonCopyResetButtonID = 4503;
constexpr int32_t kCarbonCopyHelpButtonID = 4504;

class CarbonCopyDlg : public ZRSubWindow {
public:
    // A plain pointer that starts null: destroying the dialog leaves the block alone, and nothing
    // may read through it before it has been set.
    _TrayPluginContextBlock* mPluginContext = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
};

class CarbonCopyDlg1M : public CarbonCopyDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    // Two answers come back, the bool and the byte behind the pointer.
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    // Both IDs go back through the pointers. The save box is 4301 and the do-not-show box 4303,
    // with an icon at 4302 between them, so one cannot be had by adding 1 to the other.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    // Save and load mirror each other, so a value added here needs its counterpart in CMLoadValues
    // or the dialog will not show it again.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;

    void mSetCurrentTray();
    // Asked in the negative: true stands for no tray chosen.
    bool mIsCarbonCopyTrayDeselectAll();
    bool someCopyTrayChosen();

    // Each outlet gets the dialog's address and its own member name as text; renaming a member
    // does not change the string.
    pde::Outlet<pde::Control> oBobyLabelText{this, "oBobyLabelText"};
    pde::Outlet<pde::Control> oBobyEditText{this, "oBobyEditText"};
    pde::Outlet<pde::Control> oHintIcon{this, "oHintIcon"};
    pde::Outlet<pde::Control> oHintText{this, "oHintText"};
    pde::Outlet<pde::Control> oTrayGroupTitle{this, "oTrayGroupTitle"};
    pde::Outlet<pde::Control> oTrayGroup{this, "oTrayGroup"};
    pde::Outlet<pde::Control> oTray1CheckBox{this, "oTray1CheckBox"};
    pde::Outlet<pde::Control> oTray2CheckBox{this, "oTray2CheckBox"};
    pde::Outlet<pde::Control> oTray3CheckBox{this, "oTray3CheckBox"};
    pde::Outlet<pde::Control> oTray4CheckBox{this, "oTray4CheckBox"};
    pde::Outlet<pde::Control> oTray5CheckBox{this, "oTray5CheckBox"};
    pde::Outlet<pde::Control> oTray6CheckBox{this, "oTray6CheckBox"};
    pde::Outlet<pde::Control> oTray7CheckBox{this, "oTray7CheckBox"};
    pde::Outlet<pde::Control> oOrderGroupTitle{this, "oOrderGroupTitle"};
    pde::Outlet<pde::Control> oOrderGroup{this, "oOrderGroup"};
    pde::Outlet<pde::Control> oOrderRadio{this, "oOrderRadio"};
    pde::Outlet<pde::Control> oConfigGroup{this, "oConfigGroup"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oSetDefaultIcon{this, "oSetDefaultIcon"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
};

// The carbon-copy PJL value.
int IsCarbonCopySetArgument(ZRSession session);
// The converted value goes out through result, separately from the int that is returned.
int TrayPpdToPjlArgument(const std::string& key, const cf::Value& value, cf::Value* result, ZRSession session);
// Has only the session to work from, so the dialog's choices must have reached the session before
// this runs.
int SetCarbonCopyPpdToPjlArgument(ZRSession session);
