// The Tonality bundle: the image-quality pane (variants 1MP, 2M, 3M, 4M,
// 5M), the quality-adjustment sheets (1M to 4M) with their colour-profile
// pop-ups, and the profile store they share.
#pragma once

#include <cstdint>

#include "tonality/ImageContext.h"
#include "tonality/ProfileStore.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

// This relies on adjacent string literals being joined at compile time, so the argument has to be
// a string literal and not a variable. The classes are registered under the joined name, suffix
// included.
#define IMAGE_CLASS(name) name ZR_CLASS_SUFFIX

// Supplies just the two names and leaves everything else to ZRMainPlugIn. It shares no base class
// of this header with ImagePlugin, so changes to the pane's outlets or context do not reach it.
class ImageMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

// One class serves the five pane variants, so the outlets of every variant and its sheet sit here
// side by side. Code that works for one variant has to pick the outlets with the matching suffix
// itself.
class ImagePlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    // Ownership of the array passes to the caller, so a call has to hand out an array of its own
    // and not one that is kept elsewhere.
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    void* CMInitialize() override;
    void CMTerminate() override;
    void CMReleasePluginOutlet() override;

    // An outlet is built with its owner and a string that repeats the member's name. The compiler
    // does not compare the two, so a rename has to change both by hand.
    pde::Outlet<ZRDetailView> oDetailInfo1{this, "oDetailInfo1"};
    pde::Outlet<ZRDetailView> oDetailInfo2{this, "oDetailInfo2"};
    pde::Outlet<ZRPaneView> oTonality1MP{this, "oTonality1MP"};
    pde::Outlet<ZRPaneView> oTonality2M{this, "oTonality2M"};
    pde::Outlet<ZRPaneView> oTonality3M{this, "oTonality3M"};
    pde::Outlet<ZRPaneView> oTonality4M{this, "oTonality4M"};
    pde::Outlet<ZRPaneView> oTonality5M{this, "oTonality5M"};
    pde::Outlet<ZRSubWindow> oProfileManage1M{this, "oProfileManage1M"};
    pde::Outlet<ZRSubWindow> oQualitySet1M{this, "oQualitySet1M"};
    pde::Outlet<ZRSubWindow> oQualitySet2M{this, "oQualitySet2M"};
    pde::Outlet<ZRSubWindow> oQualitySet3M{this, "oQualitySet3M"};
    pde::Outlet<ZRSubWindow> oQualitySet4M{this, "oQualitySet4M"};
    pde::Outlet<ZRSubWindow> oQualitySet5M{this, "oQualitySet5M"};
    // The block is held by value and lives exactly as long as the plug-in object, so a pointer to
    // it must not be used after that. The empty braces initialise it instead of leaving plain
    // members indeterminate.
    _ImagePluginContextBlock myContext{};
};

// Adds nothing to CorePDE. It gives the bundle a type of its own that ZRPDERegisterClasses can
// register under a suffixed name.
class ImageCoreView : public CorePDE {};

// ---------------------------------------------------------------------------
// Panes

// The button of the panes that opens the quality sheet.
constexpr int32_t kQualityAdjustmentButtonID = 1202;

// Common base of the pane variants. 1MP, 2M and 3M derive from it directly, 4M derives from 3M and
// 5M from 4M, so an edit here reaches all five and an edit in ImageMain3M reaches three. Only the
// variants are registered, not this class.
class ImageMain : public ZRPaneView {
public:
    // The context arrives untyped and a cast to the wrong type would still compile, so the caller
    // and this override have to agree on the type behind the pointer.
    void CMInitialize(void* context) override;
    void CMUIUpdate(bool update) override;

    // A bare pointer, not an outlet like the variants' other o-prefixed members. It starts null,
    // and 1MP and 2M have it too although neither overrides CMSetSubWindow, so shared code has to
    // test it before use.
    ZRSubWindow* oQualityWindow = nullptr;
    _ImagePluginContextBlock* mPluginContext = nullptr;
};

// Overrides only the hooks that supply tables and the panel name. Loading, saving and control
// events therefore stay as ZRPaneView defines them, unlike in ImageMain3M.
class ImageMain1MP : public ImageMain {
public:
    void CMMakeCTLtable() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const ConstraintRule* CMCstTableSOLID() override;

    pde::Outlet<pde::Control> oColorModeCUPSPopupList{this, "oColorModeCUPSPopupList"};
    pde::Outlet<pde::Control> oColorModePopupList{this, "oColorModePopupList"};
    pde::Outlet<pde::Control> oOrgImagePopupList{this, "oOrgImagePopupList"};
    pde::Outlet<pde::Control> oAdvancedSettingButton{this, "oAdvancedSettingButton"};
    pde::Outlet<pde::Control> oColorModeLabelText{this, "oColorModeLabelText"};
    pde::Outlet<pde::Control> oOrgImageLabelText{this, "oOrgImageLabelText"};
    // Declared separately in 1MP, 2M and 3M and not in ImageMain, so an ImageMain pointer does not
    // give access to it. 4M and 5M inherit the member of 3M; declaring another there would hide it
    // from the inherited code.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Control IDs are local to a pane, so code must not carry them over from another variant:
// TonerSave is control 1004 here but 1010 in the 3M family.
class ImageMain2M : public ImageMain {
public:
    void CMMakeCTLtable() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const ConstraintRule* CMCstTableSOLID() override;

    pde::Outlet<pde::Control> oSmoothingPopupList{this, "oSmoothingPopupList"};
    pde::Outlet<pde::Control> oDensityPopupList{this, "oDensityPopupList"};
    pde::Outlet<pde::Control> oTonerSaveCheckBox{this, "oTonerSaveCheckBox"};
    pde::Outlet<pde::Control> oDraftPrintCheckBox{this, "oDraftPrintCheckBox"};
    pde::Outlet<pde::Control> oAdvancedSettingButton{this, "oAdvancedSettingButton"};
    pde::Outlet<pde::Control> oSmoothingLabelText{this, "oSmoothingLabelText"};
    pde::Outlet<pde::Control> oDensityLabelText{this, "oDensityLabelText"};
    PDEControlTableRef mCTLtableRef = nullptr;
};

// The first variant that takes part in events, summary lines, loading and saving itself. 4M and 5M
// inherit these overrides unchanged, so a change to CMSaveValues or CMLoadValues has to hold for
// three panes.
class ImageMain3M : public ImageMain {
public:
    void CMMakeCTLtable() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const ConstraintRule* CMCstTableSOLID() override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;

    pde::Outlet<pde::Control> oColorModeCUPSPopupList{this, "oColorModeCUPSPopupList"};
    pde::Outlet<pde::Control> oColorModePopupList{this, "oColorModePopupList"};
    pde::Outlet<pde::Control> oGlossyModeCheckBox{this, "oGlossyModeCheckBox"};
    pde::Outlet<pde::Control> oTonerSaveCheckBox{this, "oTonerSaveCheckBox"};
    pde::Outlet<pde::Control> oPoint4CharacterCheckBox{this, "oPoint4CharacterCheckBox"};
    pde::Outlet<pde::Control> oDiminBarcodeCheckBox{this, "oDiminBarcodeCheckBox"};
    pde::Outlet<pde::Control> oAutoTrappingCheckBox{this, "oAutoTrappingCheckBox"};
    pde::Outlet<pde::Control> oOrgImagePopupList{this, "oOrgImagePopupList"};
    pde::Outlet<pde::Control> oBlackOverPrintPopupList{this, "oBlackOverPrintPopupList"};
    pde::Outlet<pde::Control> oAdvancedSettingButton{this, "oAdvancedSettingButton"};
    pde::Outlet<pde::Control> oQualityAdjustmentButton{this, "oQualityAdjustmentButton"};
    pde::Outlet<pde::Control> oColorModeLabelText{this, "oColorModeLabelText"};
    pde::Outlet<pde::Control> oOrgImageLabelText{this, "oOrgImageLabelText"};
    pde::Outlet<pde::Control> oBlackOverPrintLabelText{this, "oBlackOverPrintLabelText"};
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Replaces the tables, the panel name and CMInitialize, and inherits the rest of 3M's behaviour
// along with its outlets. Only the tab and the resolution controls are new members.
class ImageMain4M : public ImageMain3M {
public:
    void CMMakeCTLtable() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    void CMInitialize(void* context) override;

    pde::Outlet<pde::Control> oMainTab{this, "oMainTab"};
    pde::Outlet<pde::Control> oResolutionPopupList{this, "oResolutionPopupList"};
    pde::Outlet<pde::Control> oResolutionLabelText{this, "oResolutionLabelText"};
};

// Takes its summary table, panel name and CMInitialize from 4M, and its constraints, loading and
// saving from 3M. It has both the inherited oPoint4CharacterCheckBox and a pop-up of its own for
// that option, so code has to name the one it means.
class ImageMain5M : public ImageMain4M {
public:
    void CMMakeCTLtable() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;

    pde::Outlet<pde::Control> oPoint4CharacterText{this, "oPoint4CharacterText"};
    pde::Outlet<pde::Control> oPoint4CharacterPopupList{this, "oPoint4CharacterPopupList"};
    pde::Outlet<pde::Control> oLineWidthAdjustmentText{this, "oLineWidthAdjustmentText"};
    pde::Outlet<pde::Control> oLineWidthAdjustmentPopupList{this, "oLineWidthAdjustmentPopupList"};
};

// ---------------------------------------------------------------------------
// Quality-adjustment sheets

class QualityAdjDlg : public ZRSubWindow {
public:
    void CMInitialize(void* context) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    bool CMIsLoadJobTicket(PMPrintSettings settings, bool preset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    const ConstraintRule* CMCstTableSOLID() override;

    // Starts null. It sits in the common base, but of the sheets only the 2M line overrides
    // CMSetSubWindow, so code shared by all sheets has to allow for null.
    ZRSubWindow* oProfileManageWindow = nullptr;
    _ImagePluginContextBlock* mPluginContext = nullptr;
    // Kept in the base, unlike in the panes, so that the shared helpers can reach it for any
    // sheet. A derived sheet that declared its own would hide this one from them.
    PDEControlTableRef mCTLtableRef = nullptr;
    uint8_t mIsPreferenceLoad = 0;

protected:
    // The sheet's buttons and save box.
    struct Buttons {
        // The sheets fill this by position, so the order of the fields is part of the contract:
        // swapping two would still compile and silently exchange two buttons.
        int32_t ok, cancel, reset, save;
    };
    // Lets shared code ask for the IDs instead of comparing with fixed numbers. Being pure
    // virtual, it makes this class abstract, so only derived sheets can be created and registered.
    virtual Buttons buttons() const = 0;
    void registerControls(const ControlTableEntry* table);
    void appendControlLines(cf::MutableArray* labels, cf::MutableArray* values, bool indent);
    // The prefix comes in as an argument because the base has no hook for it: summaryPrefix()
    // first appears in QualityAdjDlg2M.
    void writeSummary(cf::MutableArray* labels, cf::MutableArray* values, const std::string& prefix, bool indent);
    pde::Control* saveBox();
};

class QualityAdjDlg1M : public QualityAdjDlg {
public:
    void CMMakeCTLtable() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;

// Makes the member name and its string from one token, so the two cannot drift apart.
// QA1M(TextScreenText) declares oQualityAdjustment1MTextScreenText with that same text as its
// string; a search for the full name will therefore not find the declaration.
#define QA1M(name) pde::Outlet<pde::Control> oQualityAdjustment1M##name{this, "oQualityAdjustment1M" #name}
    QA1M(TextColorMatchingText);
    QA1M(TextColorMatchingPopupList);
    QA1M(TextPureBlackText);
    QA1M(TextPureBlackPopupList);
    QA1M(TextScreenText);
    QA1M(TextScreenPopupList);
    QA1M(PhotoGroupBox);
    QA1M(PhotoColorMatchingText);
    QA1M(PhotoColorMatchingPopupList);
    QA1M(PhotoPureBlackText);
    QA1M(PhotoPureBlackPopupList);
    QA1M(PhotoScreenText);
    QA1M(PhotoScreenPopupList);
    QA1M(PhotoSmoothingText);
    QA1M(PhotoSmoothingPopupList);
    QA1M(FigureGroupBox);
    QA1M(FigureColorText);
    QA1M(FigureColorRadio);
    QA1M(FigureScreenText);
    QA1M(FigureScreenRadio);
#undef QA1M
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oSaveCheckBox{this, "oSaveCheckBox"};

protected:
    Buttons buttons() const override { return {3101, 3102, 3103, 3004}; }
};

// Inherits the OK, Cancel and Reset outlets of 1M, and its option outlets too, which remain
// members here. The sheet adds five pop-ups of its own: screen for text, photo and figure, and
// smoothing for photo and figure.
class QualityAdjDlg4M : public QualityAdjDlg1M {
public:
    void CMMakeCTLtable() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;

#define QA4M(name) pde::Outlet<pde::Control> oQualityAdjustment4M##name{this, "oQualityAdjustment4M" #name}
    QA4M(TextScreenText);
    QA4M(TextScreenPopupList);
    QA4M(PhotoScreenText);
    QA4M(PhotoScreenPopupList);
    QA4M(PhotoSmoothingText);
    QA4M(PhotoSmoothingPopupList);
    QA4M(FigureScreenText);
    QA4M(FigureScreenPopupList);
    QA4M(FigureSmoothingText);
    QA4M(FigureSmoothingPopupList);
#undef QA4M
    // Exists beside the inherited oSaveCheckBox. The save ID of this sheet is 7704, so code that
    // goes through buttons() does not depend on which outlet is used.
    pde::Outlet<pde::Control> oSaveButton{this, "oSaveButton"};

protected:
    // Without this override the sheet would report 1M's IDs, and presses of 7701 to 7704 would
    // match none of them.
    Buttons buttons() const override { return {7701, 7702, 7703, 7704}; }
};

// The sheets with colour-profile pop-ups. IDs are the variant's base (4000
// or 6000) plus a fixed offset, so one offset names a control in both.
class QualityAdjDlg2M : public QualityAdjDlg {
public:
    void CMMakeCTLtable() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMWillShow() override;
    void CMPreUIUpdate() override;
    void CMPostUIUpdate() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;

    void mRebuildProfilePopups();
    cf::Value mCustomProfileValueByID(int32_t controlID);
    void mCustomProfileSelectWithValue(const cf::Value& value, int32_t controlID);
    // Sets or clears the ticket's custom-profile mark of a profile key.
    void markCustomProfile(const char* key, bool chosen);

// Same scheme as QA1M. The outlets say Figure, Input and Output where the PPD keys say Graphic,
// Source and Destination.
#define QA2M(name) pde::Outlet<pde::Control> oQualityAdjustment2M##name{this, "oQualityAdjustment2M" #name}
    QA2M(TextColorMatchingText);
    QA2M(TextColorMatchingPopupList);
    QA2M(TextPureBlackText);
    QA2M(TextPureBlackPopupList);
    QA2M(TextScreenText);
    QA2M(TextScreenPopupList);
    QA2M(TextInputProfileText);
    QA2M(TextInputProfilePopupList);
    QA2M(TextOutputProfileText);
    QA2M(TextOutputProfilePopupList);
    QA2M(PhotoColorMatchingText);
    QA2M(PhotoColorMatchingPopupList);
    QA2M(PhotoPureBlackText);
    QA2M(PhotoPureBlackPopupList);
    QA2M(PhotoScreenText);
    QA2M(PhotoScreenPopupList);
    QA2M(PhotoSmoothingText);
    QA2M(PhotoSmoothingPopupList);
    QA2M(PhotoInputProfileText);
    QA2M(PhotoInputProfilePopupList);
    QA2M(PhotoOutputProfileText);
    QA2M(PhotoOutputProfilePopupList);
    QA2M(FigureColorText);
    QA2M(FigureColorRadio);
    QA2M(FigureSmoothingText);
    QA2M(FigureSmoothingRadio);
    QA2M(FigureInputProfileText);
    QA2M(FigureInputProfilePopupList);
    QA2M(FigureOutputProfileText);
    QA2M(FigureOutputProfilePopupList);
    QA2M(SimulationGroupBox);
    QA2M(SimulationProfileText);
    QA2M(SimulationProfilePopupList);
    QA2M(SimGrayTreatmentText);
    QA2M(SimGrayTreatmentPopupList);
    QA2M(SimMatchPaperColorCheckBox);
    QA2M(DownLoadButton);
    QA2M(ManageProfileButton);
#undef QA2M
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oSaveButton{this, "oSaveButton"};

protected:
    // Virtual so that code written here also serves 3M: offset 10 gives 4010 here and 6010 there,
    // both TextSourceProfile. It must not be called from a constructor of this class, where it
    // would return 4000 for a 3M sheet as well.
    virtual int32_t base() const { return 4000; }
    virtual const char* summaryPrefix() const { return "QualityAdjustment2M_"; }
    // Computed from base(), so 3M needs no override of its own. Here OK, cancel, reset and save
    // are 4704, 4703, 4701 and 4702; in 3M they are 6704, 6703, 6701 and 6702.
    Buttons buttons() const override { return {base() + 704, base() + 703, base() + 701, base() + 702}; }
public:
    // The seven profile pop-ups in their fixed order: offset, kind of profile, key.
    struct ProfilePopupRow {
        // Text, photo and simulation profiles have equal offsets in both variants, but the graphic
        // ones differ. GraphicSourceProfile is 4206 (offset 206) in one and 6210 (offset 210) in
        // the other, where 6206 is GraphicScreen.
        int32_t offset;
        int32_t kind;
        const char* key;
    };
    // An input and an output pop-up for each of text, photo and figure make six, and the
    // simulation profile is the seventh.
    static constexpr size_t kProfilePopupCount = 7;

protected:
    // The returned pointer carries no length, so a loop over the rows has to stop at
    // kProfilePopupCount.
    const ProfilePopupRow* profilePopups() const;
    const ProfilePopupRow* popupOf(int32_t controlID) const;
    PDEControlDataRef dataOf(int32_t controlID);
    _ProfileContext* store();
    // The driver profile a pop-up selects, or null for a PPD choice.
    const _UserProfile* selectedProfile(int32_t controlID);
};

// Overrides only the control table, base() and summaryPrefix(). Profile handling, loading, saving
// and events are 2M's code, so a change there has to be checked against the 6000 IDs too.
class QualityAdjDlg3M : public QualityAdjDlg2M {
public:
    void CMMakeCTLtable() override;

// The figure group has pop-ups for colour matching, pure black, screen and smoothing, where 2M has
// two radio controls. The 2M outlets are inherited as separate members, so shared code reaches the
// right control by ID and not through an oQualityAdjustment2M member.
#define QA3M(name) pde::Outlet<pde::Control> oQualityAdjustment3M##name{this, "oQualityAdjustment3M" #name}
    QA3M(TextColorMatchingText);
    QA3M(TextColorMatchingPopupList);
    QA3M(TextPureBlackText);
    QA3M(TextPureBlackPopupList);
    QA3M(TextScreenText);
    QA3M(TextScreenPopupList);
    QA3M(TextInputProfileText);
    QA3M(TextInputProfilePopupList);
    QA3M(TextOutputProfileText);
    QA3M(TextOutputProfilePopupList);
    QA3M(PhotoColorMatchingText);
    QA3M(PhotoColorMatchingPopupList);
    QA3M(PhotoPureBlackText);
    QA3M(PhotoPureBlackPopupList);
    QA3M(PhotoScreenText);
    QA3M(PhotoScreenPopupList);
    QA3M(PhotoSmoothingText);
    QA3M(PhotoSmoothingPopupList);
    QA3M(PhotoInputProfileText);
    QA3M(PhotoInputProfilePopupList);
    QA3M(PhotoOutputProfileText);
    QA3M(PhotoOutputProfilePopupList);
    QA3M(FigureColorMatchingText);
    QA3M(FigureColorMatchingPopupList);
    QA3M(FigurePureBlackText);
    QA3M(FigurePureBlackPopupList);
    QA3M(FigureScreenText);
    QA3M(FigureScreenPopupList);
    QA3M(FigureSmoothingText);
    QA3M(FigureSmoothingPopupList);
    QA3M(FigureInputProfileText);
    QA3M(FigureInputProfilePopupList);
    QA3M(FigureOutputProfileText);
    QA3M(FigureOutputProfilePopupList);
    QA3M(SimulationGroupBox);
    QA3M(SimulationProfileText);
    QA3M(SimulationProfilePopupList);
    QA3M(SimGrayTreatmentText);
    QA3M(SimGrayTreatmentPopupList);
    QA3M(SimMatchPaperColorCheckBox);
    QA3M(DownLoadButton);
    QA3M(ManageProfileButton);
#undef QA3M

protected:
    int32_t base() const override { return 6000; }
    const char* summaryPrefix() const override { return "QualityAdjustment3M_"; }
};
