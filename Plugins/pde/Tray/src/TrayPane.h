// The paper pane (variant 1M) and the other variants of the pane kind
// "Main" (2M, 1P).
#pragma once

#include <cstdint>

#include "pde/ControlData.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"
#include "tray/TrayContext.h"

// Control IDs of the panes; a variant names the same place with its own outlet.
constexpr int32_t kTrayMainInputSlotTitleID = 1001;
constexpr int32_t kTrayMainInputSlotMenuID = 1002;
// The next constant has the same number, for a button in 2M. A control table is searched by ID, so
// one table must not hold both.
constexpr int32_t kTrayMainMediaTypeTitleID = 1003;
constexpr int32_t kTrayMainMediaTypeButtonID = 1003;  // 2M
constexpr int32_t kTrayMainMediaTypeMenuID = 1004;
constexpr int32_t kTrayMainEachTraySetButtonID = 1005;
// Shares 1005 with the button for the single trays. What a control with this ID is depends on the
// variant, so shared code must not assume its kind.
constexpr int32_t kTrayMainPrintOnBacksideID = 1005;  // 1P
constexpr int32_t kTrayMainTrayChainID = 1006;        // 1P
constexpr int32_t kTrayMainAreaSeparatorID = 1010;
constexpr int32_t kTrayMainOutputBinTitleID = 1011;
constexpr int32_t kTrayMainOutputBinMenuID = 1012;
constexpr int32_t kTrayMainOutFaceupTitleID = 1013;
constexpr int32_t kTrayMainOutFaceupMenuID = 1014;
constexpr int32_t kTrayMainCarbonCopyCheckBoxID = 1015;
// In 2M the numbers 1015 and 1016 stand for pile mode and tandem, elsewhere for the carbon copy
// controls. Code that handles an event by its ID has to belong to the right variant.
constexpr int32_t kTrayMainPileModeID = 1015;  // 2M
constexpr int32_t kTrayMainCarbonCopySetButtonID = 1016;
constexpr int32_t kTrayMainTandemID = 1016;  // 2M
constexpr int32_t kTrayMainSupportPSizePopupID = 1100;
// An icon has the ID of its control plus 500: the title 1001 has the icon 1501, the menu 1014 the
// icon 1514. A new icon should keep to this.
constexpr int32_t kTrayMainInputSlotTitleIconID = 1501;
constexpr int32_t kTrayMainInputSlotMenuIconID = 1502;
constexpr int32_t kTrayMainMediaTypeTitleIconID = 1503;
constexpr int32_t kTrayMainMediaTypeMenuIconID = 1504;
constexpr int32_t kTrayMainPrintOnBacksideIconID = 1505;  // 1P
constexpr int32_t kTrayMainTrayChainIconID = 1506;        // 1P
constexpr int32_t kTrayMainOutputBinTitleIconID = 1511;
constexpr int32_t kTrayMainOutputBinMenuIconID = 1512;
constexpr int32_t kTrayMainOutFaceupTitleIconID = 1513;
constexpr int32_t kTrayMainOutFaceupMenuIconID = 1514;

// Base of the panes.
class TrayMain : public ZRPaneView {
public:
    // Takes an untyped pointer as the base class demands. TrayMain1M overrides it again, while 2M
    // and 1P use this one.
    void CMInitialize(void* context) override;
    void CMShouldHideConstraints();

    // Null until a control table has been made, so control() and other lookups by ID belong after
    // that step.
    PDEControlTableRef mCTLtableRef = nullptr;
    ZRSubWindow* oPaperSetWindow = nullptr;
    ZRSubWindow* oCarbonCopyWindow = nullptr;
    // Null until it is set; session() tests for this, and direct users of the pointer must do the
    // same.
    _TrayPluginContextBlock* mPluginContext = nullptr;
    // The tray model that the TrUtil functions work on. Many of them accept a null model and
    // return a neutral value.
    TrContext* mTrayContext = nullptr;
    // 0 means that paper is chosen by tray; TrayMain1M::trayMode() is the test for it.
    uint8_t mSimplifiedPaperType = 0;

protected:
    // Gives a null session while there is no context block, so it can be called before the pane is
    // initialized.
    ZRSession session() const { return mPluginContext ? mPluginContext->ZRSession : nullptr; }
    // Searches the table on each call and keeps no result, so it follows a table that has been
    // replaced. The ID has to be one of the pane's own variant.
    PDEControlDataRef control(int32_t id) const { return PDEControlDataGetByID(mCTLtableRef, id); }
    // The paper lines of the current tray's summary.
    void appendTraySummary(cf::MutableArray* labels, cf::MutableArray* values);
    // Has the same parameters as CMLoadValues, so that a variant can hand its arguments on as they
    // are.
    void loadTrayModel(PMPrintSettings settings, int32_t container, bool couldBePreset);
};

// The variant with the most behavior of its own: besides the tables, loading and saving it
// overrides event handling, both UI update hooks, reset and the print check. It derives directly
// from TrayMain, so a change here doesn't reach 2M or 1P.
class TrayMain1M : public TrayMain {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    // The window comes with its kind as text. The base class has two places for such windows,
    // oPaperSetWindow and oCarbonCopyWindow.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    // The number of rows is returned through count, unlike the summary and constraint tables,
    // whose functions return just a pointer.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    // Counterpart of CMLoadValues with the same settings and container. A value added to one of
    // them usually needs its place in the other too.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // Answers for a single control ID through ifLoad, so a control added to the pane may need a
    // case here as well.
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;
    void CMPreUIUpdate() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMUpdateDestinationSheet() override;
    void CMResetPane() override;
    bool CMShouldHide() override;
    bool CMShouldPrint() override;

    // 0 go on, -50 stop the print.
    int32_t mTrayMainCheckAlertMediaType();

    // Each outlet receives its owner and its own name as text. A rename must change both, or the
    // text no longer matches the member. The same holds for the outlets of the other variants.
    pde::Outlet<pde::Control> oInputSlotTitle{this, "oInputSlotTitle"};
    pde::Outlet<pde::Control> oInputSlotMenu{this, "oInputSlotMenu"};
    pde::Outlet<pde::Control> oMediaTypeTitle{this, "oMediaTypeTitle"};
    pde::Outlet<pde::Control> oMediaTypeMenu{this, "oMediaTypeMenu"};
    pde::Outlet<pde::Control> oEachTraySetButton{this, "oEachTraySetButton"};
    pde::Outlet<pde::Control> oAreaSeparator{this, "oAreaSeparator"};
    pde::Outlet<pde::Control> oOutputBinTitle{this, "oOutputBinTitle"};
    pde::Outlet<pde::Control> oOutputBinMenu{this, "oOutputBinMenu"};
    pde::Outlet<pde::Control> oOutFaceupTitle{this, "oOutFaceupTitle"};
    pde::Outlet<pde::Control> oOutFaceupMenu{this, "oOutFaceupMenu"};
    pde::Outlet<pde::Control> oCarbonCopyCheckBox{this, "oCarbonCopyCheckBox"};
    pde::Outlet<pde::Control> oCarbonCopySetButton{this, "oCarbonCopySetButton"};
    pde::Outlet<pde::Control> oSupportPSizePopupList{this, "oSupportPSizePopupList"};
    pde::Outlet<pde::Control> oInputSlotTitleIcon{this, "oInputSlotTitleIcon"};
    pde::Outlet<pde::Control> oInputSlotMenuIcon{this, "oInputSlotMenuIcon"};
    pde::Outlet<pde::Control> oMediaTypeTitleIcon{this, "oMediaTypeTitleIcon"};
    pde::Outlet<pde::Control> oMediaTypeMenuIcon{this, "oMediaTypeMenuIcon"};
    pde::Outlet<pde::Control> oOutputBinTitleIcon{this, "oOutputBinTitleIcon"};
    pde::Outlet<pde::Control> oOutputBinMenuIcon{this, "oOutputBinMenuIcon"};
    pde::Outlet<pde::Control> oOutFaceupTitleIcon{this, "oOutFaceupTitleIcon"};
    pde::Outlet<pde::Control> oOutFaceupMenuIcon{this, "oOutFaceupMenuIcon"};

private:
    // True if mSimplifiedPaperType is 0. Use this test and not the number, so that its meaning
    // stays in one place.
    bool trayMode() const { return mSimplifiedPaperType == 0; }
    void takeSuggestion(const std::string& slot, const cf::Value& suggestion);
    void readSimplifiedPaperType();
    int32_t selectedSlot();
};

// Overrides only the tables and loading. Making the control table, saving and event handling are
// inherited, so the changes made for these in 1M don't apply here.
class TrayMain2M : public TrayMain {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    // Loading has its own form in 2M while saving has none, so the values set here are saved by
    // the inherited code.
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;

    // Each variant declares its own separator outlet, since the base class has none. Shared code
    // in TrayMain can reach the control by ID only.
    pde::Outlet<pde::Control> oAreaSeparator{this, "oAreaSeparator"};
    pde::Outlet<pde::Control> oBtnPaper{this, "oBtnPaper"};
    pde::Outlet<pde::Control> oBtnPaperEachTray{this, "oBtnPaperEachTray"};
    pde::Outlet<pde::Control> oBtnPilePermission{this, "oBtnPilePermission"};
    pde::Outlet<pde::Control> oBtnTandemMode{this, "oBtnTandemMode"};
    pde::Outlet<pde::Control> oImgOutputOrder{this, "oImgOutputOrder"};
    pde::Outlet<pde::Control> oImgOutputOrderTitle{this, "oImgOutputOrderTitle"};
    pde::Outlet<pde::Control> oImgOutputTray{this, "oImgOutputTray"};
    pde::Outlet<pde::Control> oImgOutputTrayTitle{this, "oImgOutputTrayTitle"};
    pde::Outlet<pde::Control> oImgPaperTray{this, "oImgPaperTray"};
    pde::Outlet<pde::Control> oImgPaperTrayTitle{this, "oImgPaperTrayTitle"};
    pde::Outlet<pde::Control> oImgPilePermission{this, "oImgPilePermission"};
    pde::Outlet<pde::Control> oImgTandemMode{this, "oImgTandemMode"};
    // The spelling is the same in the member and in its text. Changing one of them alone would
    // break the match between the two.
    pde::Outlet<pde::Control> oPopOutoutOrder{this, "oPopOutoutOrder"};
    pde::Outlet<pde::Control> oPopOutputTray{this, "oPopOutputTray"};
    pde::Outlet<pde::Control> oPopPaperTray{this, "oPopPaperTray"};
    pde::Outlet<pde::Control> oTxtOutputOrderTitle{this, "oTxtOutputOrderTitle"};
    pde::Outlet<pde::Control> oTxtOutputTrayTitle{this, "oTxtOutputTrayTitle"};
    pde::Outlet<pde::Control> oTxtPaperTrayTitle{this, "oTxtPaperTrayTitle"};
};

// Stands between the other two: it makes its own control table and both loads and saves, but has
// no event handler or UI update hooks of its own. Such calls go to the inherited methods.
class TrayMain1P : public TrayMain {
public:
    void CMMakeCTLtable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    // Decides for this variant alone whether the pane is hidden; 2M has no such override and keeps
    // the inherited answer.
    bool CMShouldHide() override;
    void CMUpdateDestinationSheet() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // Works on one summary row per call and adds to the lists it is given. Labels and values are
    // separate lists, so an entry in one needs its partner in the other.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;

    pde::Outlet<pde::Control> oAreaSeparator{this, "oAreaSeparator"};
    // This button and the tray chain button below have no counterpart in 1M; the IDs marked 1P,
    // 1005 and 1006, are meant for them.
    pde::Outlet<pde::Control> oBtnPrintOnBackside{this, "oBtnPrintOnBackside"};
    pde::Outlet<pde::Control> oBtnTrayChain{this, "oBtnTrayChain"};
    pde::Outlet<pde::Control> oImgOutputOrder{this, "oImgOutputOrder"};
    pde::Outlet<pde::Control> oImgOutputOrderTitle{this, "oImgOutputOrderTitle"};
    pde::Outlet<pde::Control> oImgOutputTray{this, "oImgOutputTray"};
    pde::Outlet<pde::Control> oImgOutputTrayTitle{this, "oImgOutputTrayTitle"};
    pde::Outlet<pde::Control> oImgPaperSource{this, "oImgPaperSource"};
    pde::Outlet<pde::Control> oImgPaperSourceTitle{this, "oImgPaperSourceTitle"};
    pde::Outlet<pde::Control> oImgPaperType{this, "oImgPaperType"};
    pde::Outlet<pde::Control> oImgPaperTypeTitle{this, "oImgPaperTypeTitle"};
    pde::Outlet<pde::Control> oImgPrintOnBackside{this, "oImgPrintOnBackside"};
    pde::Outlet<pde::Control> oImgTrayChain{this, "oImgTrayChain"};
    // 2M has an outlet for the same purpose under a slightly different name, so code can't be
    // copied between the variants without adjusting it.
    pde::Outlet<pde::Control> oPopOutputOrder{this, "oPopOutputOrder"};
    pde::Outlet<pde::Control> oPopOutputTray{this, "oPopOutputTray"};
    pde::Outlet<pde::Control> oPopPaperSource{this, "oPopPaperSource"};
    pde::Outlet<pde::Control> oPopPaperType{this, "oPopPaperType"};
    pde::Outlet<pde::Control> oTxtOutputOrderTitle{this, "oTxtOutputOrderTitle"};
    pde::Outlet<pde::Control> oTxtOutputTrayTitle{this, "oTxtOutputTrayTitle"};
    pde::Outlet<pde::Control> oTxtPaperSourceTitle{this, "oTxtPaperSourceTitle"};
    pde::Outlet<pde::Control> oTxtPaperTypeTitle{this, "oTxtPaperTypeTitle"};
};

