// The paper type dialog: the job's paper type, colour, pre-punched state and weight.
#pragma once

#include <cstdint>

#include "pde/Views.h"

// Control IDs of the paper type dialog.
constexpr int32_t kPaperTypeTitleID = 3001;
// A pop-up's title has the number just below the pop-up's own: 3002 and 3003 for the paper type,
// 3004 and 3005 for the colour, 3007 and 3008 for the weight. Pre-punched has 3006 alone, with no
// title ID.
constexpr int32_t kPaperTypePaperTypeTitleID = 3002;
constexpr int32_t kPaperTypePaperTypePopupID = 3003;
constexpr int32_t kPaperTypeColorTitleID = 3004;
constexpr int32_t kPaperTypeColorPopupID = 3005;
constexpr int32_t kPaperTypePrePunchedID = 3006;
constexpr int32_t kPaperTypeWeightTitleID = 3007;
constexpr int32_t kPaperTypeWeightPopupID = 3008;
// The buttons start a new block at 3101, which leaves room after 3008 for more settings.
constexpr int32_t kPaperTypeOKButtonID = 3101;
constexpr int32_t kPaperTypeCancelButtonID = 3102;
constexpr int32_t kPaperTypeDefaultButtonID = 3103;
constexpr int32_t kPaperTypeHelpButtonID = 3104;

// Adds nothing to the framework class, not even a context pointer, so a variant that needs the
// session or the tray model has to get it some other way.
class PaperTypeDlg : public ZRSubWindow {};

// Loading and saving are not overridden here, so the framework's versions handle the values of
// these controls.
class PaperTypeDlg2M : public PaperTypeDlg {
public:
    void CMMakeCTLtable() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsPlistConstraint() override;
    const ConstraintRule* CMCstTableSOLID() override;

    // The image outlets have no ID among the constants above; they are reached as members, by the
    // name given to the outlet.
    pde::Outlet<pde::Control> oTxtTitle{this, "oTxtTitle"};
    pde::Outlet<pde::Control> oPopPaperType{this, "oPopPaperType"};
    pde::Outlet<pde::Control> oTxtPaperTypeTitle{this, "oTxtPaperTypeTitle"};
    pde::Outlet<pde::Control> oImgPaperType{this, "oImgPaperType"};
    pde::Outlet<pde::Control> oImgPaperTypeTitle{this, "oImgPaperTypeTitle"};
    pde::Outlet<pde::Control> oPopColor{this, "oPopColor"};
    pde::Outlet<pde::Control> oTxtColorTitle{this, "oTxtColorTitle"};
    pde::Outlet<pde::Control> oImgColor{this, "oImgColor"};
    pde::Outlet<pde::Control> oImgColorTitle{this, "oImgColorTitle"};
    pde::Outlet<pde::Control> oBtnPrePunched{this, "oBtnPrePunched"};
    pde::Outlet<pde::Control> oImgPrePunched{this, "oImgPrePunched"};
    pde::Outlet<pde::Control> oPopWeight{this, "oPopWeight"};
    pde::Outlet<pde::Control> oTxtWeightTitle{this, "oTxtWeightTitle"};
    pde::Outlet<pde::Control> oImgWeight{this, "oImgWeight"};
    pde::Outlet<pde::Control> oImgWeightTitle{this, "oImgWeightTitle"};
    pde::Outlet<pde::Control> oBtnHelp{this, "oBtnHelp"};
    pde::Outlet<pde::Control> oBtnDefault{this, "oBtnDefault"};
    pde::Outlet<pde::Control> oBtnCancel{this, "oBtnCancel"};
    pde::Outlet<pde::Control> oBtnOK{this, "oBtnOK"};
};

