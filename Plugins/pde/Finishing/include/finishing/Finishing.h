// The Finishing bundle: the layout and finishing pane (variants 1M, 1P,
// 2M), its sub-dialogs (image shift, chapters, divided output, print
// position, the detail settings) and the detail view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pde/PlugIn.h"
#include "pde/Views.h"

// Joins name and suffix by placing two string literals side by side, so it works with a literal
// argument and not with a variable.
#define FINISHING_CLASS(name) name ZR_CLASS_SUFFIX

// One back-side mirror rule: with this binding the back side's shift in
// the rule's direction is reversed.
struct BindingSetting {
    cf::Value key;  // a value of the print setting Binding
    // The default of 0 leaves the back side's shift in its own direction.
    uint8_t reverse = 0;
};

// The product's back-side mirror rules. Each rule array keeps its own
// length; settingCount is the count the rules were read with, and a lookup
// walks no array past its own end.
struct BackAutoSettings {
    uint8_t isUseCustomSettings = 0;
    cf::Value bindingKey;
    // One count serves both arrays, although their lengths may differ. With a count of 4 and three
    // entries in UDShiftSetting, a lookup there has to end after the third.
    int32_t settingCount = 0;
    std::vector<BindingSetting> UDShiftSetting;
    std::vector<BindingSetting> LRShiftSetting;
};

// Shared state of the bundle. FinishingPlugin holds the block by value, and panes, sub-dialogs and
// the detail view refer to it through a plain mDialogData pointer, so a change made by one is seen
// by the others. The session member has the same name as its type, which is why the type is
// written with a leading :: there.
struct _FinishingPluginContextBlock {
    ZRDetailView* DetailView = nullptr;  // not owned
    ::ZRSession ZRSession = nullptr;
    const void* Bundle = nullptr;  // not owned; no view reads it
    BackAutoSettings backSettings;
};

int UtilFinishing_SetupBackAutoSettings(BackAutoSettings* settings, const cf::Value& section);
// The count and the array are separate outputs. BackAutoSettings has a single count for its two
// arrays, so out->size() is the safe limit when walking the result.
void UtilFinishing_SetupBindingSetting(const cf::Value& rules, const char* arrayKey, int32_t* count,
                                       std::vector<BindingSetting>* out);
int UtilFinishing_ClearBackAutoSettings(BackAutoSettings* settings);

class FinishingMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

// Entry point of the bundle, with the same set of hooks as CoverPlugin: names, PPD keys, pane
// table, context and release of the outlets. The outlets here are typed by framework base classes,
// so the plug-in does not depend on which pane or dialog class the nib supplies.
class FinishingPlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    void* CMInitialize() override;
    void CMTerminate() override;
    void CMReleasePluginOutlet() override;

    // An outlet is given its owner and its name as text. Lookup goes by that text, so renaming the
    // member alone does not rename the outlet; the string and the nib have to agree.
    pde::Outlet<ZRDetailView> oDetailView{this, "oDetailView"};
    pde::Outlet<ZRPaneView> oFinishing1M{this, "oFinishing1M"};
    pde::Outlet<ZRPaneView> oFinishing2M{this, "oFinishing2M"};
    pde::Outlet<ZRPaneView> oFinishing1P{this, "oFinishing1P"};
    pde::Outlet<ZRPaneView> oFinishing3M{this, "oFinishing3M"};
    pde::Outlet<ZRPaneView> oFinishing4M{this, "oFinishing4M"};
    pde::Outlet<ZRSubWindow> oImageShiftDlg1M{this, "oImageShiftDlg1M"};
    pde::Outlet<ZRSubWindow> oImageShiftDlg2M{this, "oImageShiftDlg2M"};
    pde::Outlet<ZRSubWindow> oImageShiftDlg3M{this, "oImageShiftDlg3M"};
    pde::Outlet<ZRSubWindow> oChapterDlg1M{this, "oChapterDlg1M"};
    pde::Outlet<ZRSubWindow> oDivideOutputDlg1M{this, "oDivideOutputDlg1M"};
    pde::Outlet<ZRSubWindow> oPrintPositionDlg1M{this, "oPrintPositionDlg1M"};
    pde::Outlet<ZRSubWindow> oDetailSetDlg{this, "oDetailSetDlg"};
    // Held by value, so its address stays the same for the life of the plug-in and can be handed
    // to the views.
    _FinishingPluginContextBlock myContext;
};

// Adds no behaviour to CorePDE; it gives the bundle a class name of its own.
class FinishingCoreView : public CorePDE {};

using ControlOutlet = pde::Outlet<pde::Control>;

// Base of the panes: the windows they open and the context.
class FinishingMain : public ZRPaneView {
public:
    // These pointers are null until windows are handed in. CMSetSubWindow, overridden in
    // FinishingMain1M, is the hook that receives a window together with its kind.
    ZRSubWindow* oChapterWindow = nullptr;
    ZRSubWindow* oImageShiftWindow = nullptr;
    ZRSubWindow* oDetailViewWindow = nullptr;
    ZRSubWindow* oDivideOutputWindow = nullptr;
    ZRSubWindow* oPrintPositionWindow = nullptr;
    ZRSubWindow* oRotateWindow = nullptr;  // no pane-table row provides one
    // Null until CMInitialize receives the context, so nothing that needs the session or the
    // mirror rules can run earlier.
    _FinishingPluginContextBlock* mDialogData = nullptr;
};

// The IDs that differ between the variants.
struct FinishingPaneIDs {
    // Since 0 means that the variant lacks the box, no real control may have ID 0, and a
    // comparison with these fields must not treat 0 as a match.
    int32_t imageShiftBox, chapterBox, divideOutputBox;  // 0: none
    // A variant with a single detail button leaves the second slot at 0.
    int32_t detailButtons[2];                           // 0: none
};

// Both the 1M pane and the base of 1P and 2M. Those two replace the control, key and summary
// tables and ids(), but inherit the event, update and save hooks from here, so a change to one of
// these hooks affects all three panes. Code in them has to take variant-dependent IDs from ids()
// and not use 1M's numbers directly.
class FinishingMain1M : public FinishingMain {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    // Called with one window at a time; kind tells which of the inherited window pointers it
    // belongs to.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    // Labels and values go into two separate arrays and are matched by position, so a label added
    // without a value would shift the lines after it.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;

    // 1P and 2M inherit all of these outlets, whether or not their own tables use them. Code
    // shared by the three panes therefore has to allow for an outlet that the current nib leaves
    // unconnected.
    ControlOutlet oMainMTab{this, "oMainMTab"};
    ControlOutlet oPrintTypeStaticText{this, "oPrintTypeStaticText"};
    ControlOutlet oPrintTypeChoiceList{this, "oPrintTypeChoiceList"};
    ControlOutlet oBindPosStaticText{this, "oBindPosStaticText"};
    ControlOutlet oBindPosChoiceList{this, "oBindPosChoiceList"};
    ControlOutlet oCombinationStaticText{this, "oCombinationStaticText"};
    ControlOutlet oCombinationChoiceList{this, "oCombinationChoiceList"};
    ControlOutlet oBorderCheckBox{this, "oBorderCheckBox"};
    ControlOutlet oRotate180CheckBox{this, "oRotate180CheckBox"};
    ControlOutlet oImageShiftCheckBox{this, "oImageShiftCheckBox"};
    ControlOutlet oChapterCheckBox{this, "oChapterCheckBox"};
    ControlOutlet oPrintTypeTextIcon{this, "oPrintTypeTextIcon"};
    ControlOutlet oPrintTypeListIcon{this, "oPrintTypeListIcon"};
    ControlOutlet oBindPosTextIcon{this, "oBindPosTextIcon"};
    ControlOutlet oBindPosListIcon{this, "oBindPosListIcon"};
    ControlOutlet oCombinationTextIcon{this, "oCombinationTextIcon"};
    ControlOutlet oCombinationListIcon{this, "oCombinationListIcon"};
    ControlOutlet oBorderIcon{this, "oBorderIcon"};
    ControlOutlet oRotate180Icon{this, "oRotate180Icon"};
    ControlOutlet oImageShiftIcon{this, "oImageShiftIcon"};
    ControlOutlet oChapterIcon{this, "oChapterIcon"};
    ControlOutlet oLayoutDetailSetButton{this, "oLayoutDetailSetButton"};
    ControlOutlet oStapleCheckBox{this, "oStapleCheckBox"};
    ControlOutlet oStapleChoiceList{this, "oStapleChoiceList"};
    ControlOutlet oHolePunchCheckBox{this, "oHolePunchCheckBox"};
    ControlOutlet oHolePunchChoiceList{this, "oHolePunchChoiceList"};
    ControlOutlet oCenterSFStaticText{this, "oCenterSFStaticText"};
    ControlOutlet oCenterSFChoiceList{this, "oCenterSFChoiceList"};
    ControlOutlet oCenterEraceCheckBox{this, "oCenterEraceCheckBox"};
    ControlOutlet oEdgeMatchingStaticText{this, "oEdgeMatchingStaticText"};
    ControlOutlet oEdgeMatchingChoiceList{this, "oEdgeMatchingChoiceList"};
    ControlOutlet oAdhesiveBindingCheckBox{this, "oAdhesiveBindingCheckBox"};
    ControlOutlet oTrimCheckBox{this, "oTrimCheckBox"};
    ControlOutlet oDivideOutputCheckBox{this, "oDivideOutputCheckBox"};
    ControlOutlet oStapleBoxIcon{this, "oStapleBoxIcon"};
    ControlOutlet oStapleListIcon{this, "oStapleListIcon"};
    ControlOutlet oHolePunchBoxIcon{this, "oHolePunchBoxIcon"};
    ControlOutlet oHolePunchListIcon{this, "oHolePunchListIcon"};
    ControlOutlet oCenterSFBoxIcon{this, "oCenterSFBoxIcon"};
    ControlOutlet oCenterSFListIcon{this, "oCenterSFListIcon"};
    ControlOutlet oCenterEraceIcon{this, "oCenterEraceIcon"};
    ControlOutlet oEdgeMatchingTextIcon{this, "oEdgeMatchingTextIcon"};
    ControlOutlet oEdgeMatchingListIcon{this, "oEdgeMatchingListIcon"};
    ControlOutlet oAdhesiveBindingIcon{this, "oAdhesiveBindingIcon"};
    ControlOutlet oTrimIcon{this, "oTrimIcon"};
    ControlOutlet oDivideOutputIcon{this, "oDivideOutputIcon"};
    ControlOutlet oFinishingDetailSetButton{this, "oFinishingDetailSetButton"};

protected:
    // Virtual so that the inherited code gets the IDs of the actual pane. The result is a
    // reference, so an override has to return an object that outlives the call, such as a static
    // constant.
    virtual const FinishingPaneIDs& ids() const;
    // The struct keyword in the parameter introduces PaneRow as an incomplete type, so the header
    // needs no definition of it. A pointer carries no length, hence the separate count.
    void registerRows(const struct PaneRow* rows, size_t count);
    // Shows the window a checked box opens; a Cancel there unchecks the box.
    void openForBox(int32_t controlID, ZRSubWindow* window, bool* outDoUpdate);
    // The detail view is known through the shared context, where its pointer starts as null; a
    // pane may be active before there is a view to reload.
    void reloadDetailView();
    bool isChecked(int32_t controlID);
    // Works on the same two arrays that CMSummary fills, so the window's lines follow those the
    // pane has already added.
    void appendWindowSummary(ZRSubWindow* window, cf::MutableArray* labels, cf::MutableArray* values);

    // The table made by CMMakeCTLtable. It is null before that, so lookups by control ID have to
    // come later.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Adds a file margin box to the 1M pane. Unlike 2M it also has its own CMInitialize, so changes to
// FinishingMain1M::CMInitialize reach this pane only if the override calls it.
class FinishingMain1P : public FinishingMain1M {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;

    ControlOutlet oFileMarginCheckBox{this, "oFileMarginCheckBox"};
    ControlOutlet oFileMarginIcon{this, "oFileMarginIcon"};

protected:
    const FinishingPaneIDs& ids() const override;
};

// Adds the fold page controls to the 1M pane and uses FinishingMain1M::CMInitialize unchanged.
class FinishingMain2M : public FinishingMain1M {
public:
    void CMMakeCTLtable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;

    ControlOutlet oFoldPageStaticText{this, "oFoldPageStaticText"};
    ControlOutlet oFoldPageTextIcon{this, "oFoldPageTextIcon"};
    ControlOutlet oFoldPageChoiceList{this, "oFoldPageChoiceList"};
    ControlOutlet oFoldPageListIcon{this, "oFoldPageListIcon"};

protected:
    const FinishingPaneIDs& ids() const override;
};

// ---------------------------------------------------------------------------
// Sub-dialogs

// What every Finishing sub-dialog answers besides the framework's hooks:
// the lines of the bundle's detail view.
class FinishingSubWindow : public ZRSubWindow {
public:
    // Appends the dialog's detail lines; false when it has none of its own.
    virtual bool detailView(cf::MutableArray* lines);

    // Null until the dialog is initialised. session() allows for that, while direct uses of this
    // pointer need their own check.
    _FinishingPluginContextBlock* mDialogData = nullptr;
    // The dialog's own table, separate from the one of the pane that opens it; an ID has to be
    // looked up in the table it was registered in.
    PDEControlTableRef mCTLtableRef = nullptr;

protected:
    // Gives null both before a context is set and when the context has no session yet, so callers
    // have one case to test instead of two.
    ZRSession session() const { return mDialogData ? mDialogData->ZRSession : nullptr; }
    // The job's values of these keys as they are now (absent: null), for a Cancel.
    void backupTicket(const std::vector<std::string>& keys);
    // Cancel: the job's keys back as the dialog found them.
    void restoreTicket();
    // The table of a dialog that writes its summary itself.
    static const _SummaryKeyTable* ownSummary();
    // Takes a complete control ID. ImageShiftDlg3M::boxOn takes an offset from the variant's base
    // instead, and the two are easy to mix up.
    bool boxIsOn(int32_t controlID) const;
    // Appends one detail line, indented; a missing text adds nothing.
    static void addDetailLine(cf::MutableArray* lines, const cf::Value& text, int32_t indent, int32_t flag);

    // Pairs of key and earlier value. A null value records that the job did not have the key, so
    // that Cancel can tell it apart from a key that had a value.
    std::vector<std::pair<std::string, cf::Value>> mTicketBackup;
};

class ImageShiftDlg : public FinishingSubWindow {
public:
    // Eight slots match the largest variant: 1M has little arrows for UD, LR, Page and Creap on
    // both front and back, while 3M and 2M have just the four for UD and LR. All start at 0.
    double mArrowValBackup[8] = {};
};

// What sets the three image-shift variants apart.
struct ImageShiftVariant {
    // Control IDs are this base plus an offset common to the variants. With a base of 25000,
    // offset 3 is control 25003; with 5000 it is 5003. The ranges must not overlap.
    int32_t base;          // 25000, 5000, 15000
    const char* prefix;    // of the label keys: "ImageShift3M_", ...
    // Goes with the Page and Creap outlets, which exist in ImageShiftDlg1M alone.
    bool pageAndCreep;     // 1M
    // Goes with oImageShiftSetupRadioGroup, which 1M and 2M declare and 3M lacks.
    bool printerOrDriver;  // 1M and 2M
};

// Holds the logic of all three image-shift dialogs. 2M and 1M derive from it, add outlets and
// replace variant(); they override none of the hooks. Differences in behaviour therefore have to
// come from the ImageShiftVariant data, and any change here has to be checked against all three.
class ImageShiftDlg3M : public ImageShiftDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    // Reports two control IDs through the pointers, one for the save box and one for the
    // don't-show box. They differ between variants because they lie in the variant's own ID range.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // Typing in a field arrives here and not as a click on the arrows, so field and arrows have to
    // be kept in step from both sides.
    void callTextDidChange(pde::Control* field) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    bool detailView(cf::MutableArray* lines) override;

    void mEventLittleArrows(int32_t controlID);
    // The back side follows the front, subject to the mirror rules in the shared context. Where a
    // rule for the job's Binding value has reverse set, the back's shift in that rule's direction
    // is turned round; without such a rule it keeps its direction.
    void mSynchronizeBackAutoValue();
    // One handler for both ways of closing: ok is true for OK and false for Cancel, where
    // restoreTicket can put back the job's earlier values.
    void mEventOK_Cancel(bool ok);
    int32_t mImageShiftDlgOnOK();
    cf::Value mEditShiftAlias(const char* directionKey, const char* valueKey, bool noSetting);

    // The outlets common to the three variants. Those that 2M or 1M add are declared in the
    // derived classes and cannot be named in this class's code, which has to reach such controls
    // by row or ID.
    ControlOutlet oImageShiftFrontGroupBox{this, "oImageShiftFrontGroupBox"};
    ControlOutlet oImageShiftFrontUDRadioGroup{this, "oImageShiftFrontUDRadioGroup"};
    ControlOutlet oImageShiftFrontUDEditText{this, "oImageShiftFrontUDEditText"};
    ControlOutlet oImageShiftFrontUDLittleArrows{this, "oImageShiftFrontUDLittleArrows"};
    ControlOutlet oImageShiftFrontUDUnitText{this, "oImageShiftFrontUDUnitText"};
    ControlOutlet oImageShiftFrontUDRangeText{this, "oImageShiftFrontUDRangeText"};
    ControlOutlet oImageShiftFrontLRRadioGroup{this, "oImageShiftFrontLRRadioGroup"};
    ControlOutlet oImageShiftFrontLREditText{this, "oImageShiftFrontLREditText"};
    ControlOutlet oImageShiftFrontLRLittleArrows{this, "oImageShiftFrontLRLittleArrows"};
    ControlOutlet oImageShiftFrontLRUnitText{this, "oImageShiftFrontLRUnitText"};
    ControlOutlet oImageShiftFrontLRRangeText{this, "oImageShiftFrontLRRangeText"};
    ControlOutlet oImageShiftBackGroupBox{this, "oImageShiftBackGroupBox"};
    ControlOutlet oImageShiftBackUDRadioGroup{this, "oImageShiftBackUDRadioGroup"};
    ControlOutlet oImageShiftBackUDEditText{this, "oImageShiftBackUDEditText"};
    ControlOutlet oImageShiftBackUDLittleArrows{this, "oImageShiftBackUDLittleArrows"};
    ControlOutlet oImageShiftBackUDUnitText{this, "oImageShiftBackUDUnitText"};
    ControlOutlet oImageShiftBackUDRangeText{this, "oImageShiftBackUDRangeText"};
    ControlOutlet oImageShiftBackLRRadioGroup{this, "oImageShiftBackLRRadioGroup"};
    ControlOutlet oImageShiftBackLREditText{this, "oImageShiftBackLREditText"};
    ControlOutlet oImageShiftBackLRLittleArrows{this, "oImageShiftBackLRLittleArrows"};
    ControlOutlet oImageShiftBackLRUnitText{this, "oImageShiftBackLRUnitText"};
    ControlOutlet oImageShiftBackLRRangeText{this, "oImageShiftBackLRRangeText"};
    ControlOutlet oImageShiftBackAutoCheckBox{this, "oImageShiftBackAutoCheckBox"};
    ControlOutlet oImageShiftHintGroup{this, "oImageShiftHintGroup"};
    ControlOutlet oImageShiftHintIcon{this, "oImageShiftHintIcon"};
    ControlOutlet oImageShiftHintText{this, "oImageShiftHintText"};
    ControlOutlet oOKButton{this, "oOKButton"};
    ControlOutlet oCancelButton{this, "oCancelButton"};
    ControlOutlet oHelpButton{this, "oHelpButton"};
    ControlOutlet oResetButton{this, "oResetButton"};
    ControlOutlet oImageShiftSaveConfigGroupBox{this, "oImageShiftSaveConfigGroupBox"};
    ControlOutlet oImageShiftSaveConfigCheckBox{this, "oImageShiftSaveConfigCheckBox"};
    ControlOutlet oImageShiftSaveConfigDontShowCheckBox{this, "oImageShiftSaveConfigDontShowCheckBox"};
    ControlOutlet oImageShiftSaveConfigDontShowIcon{this, "oImageShiftSaveConfigDontShowIcon"};

protected:
    // Selects the data that base(), row() and text() build on. A call from this class's
    // constructor would get the 3M data even for a 1M or 2M dialog, because the derived part does
    // not exist yet at that point.
    virtual const ImageShiftVariant& variant() const;
    int32_t base() const { return variant().base; }
    // Lets shared code name a control by offset: in a dialog whose base is 15000, row(2) looks up
    // control 15002. The control table has to be built first.
    PDEControlDataRef row(int32_t offset) const { return PDEControlDataGetByID(mCTLtableRef, base() + offset); }
    // Expects an offset, like row(). Passing a complete ID would add the base a second time, so
    // that 5010 in the 5000 range would become 10010.
    bool boxOn(int32_t offset) const;
    cf::Value ticket(const char* key);
    // With the prefix "ImageShift3M_", a suffix X leads to the label key "ImageShift3M_X". Labels
    // used by shared code therefore need an entry under each variant's prefix.
    cf::Value text(const char* key);  // a label of the variant's table, by the key's suffix
    void mRelatedItemHidden();
};

// The 3M dialog with a setup choice added; the page and creep fields stay out.
class ImageShiftDlg2M : public ImageShiftDlg3M {
public:
    // Declared separately here and in ImageShiftDlg1M, as the two classes are siblings and their
    // common base has no such control.
    ControlOutlet oImageShiftSetupRadioGroup{this, "oImageShiftSetupRadioGroup"};

protected:
    const ImageShiftVariant& variant() const override;
};

// The fullest variant, with the setup choice as well as page and creep values for both sides. It
// derives from 3M and not from 2M, so changes to 2M do not reach it.
class ImageShiftDlg1M : public ImageShiftDlg3M {
public:
    ControlOutlet oImageShiftSetupRadioGroup{this, "oImageShiftSetupRadioGroup"};
    ControlOutlet oImageShiftSetupGroupBox{this, "oImageShiftSetupGroupBox"};
    ControlOutlet oImageShiftSaveGroupBox{this, "oImageShiftSaveGroupBox"};
    // From here on the outlets belong to the page and creep fields, for the front and then the
    // back. Each field consists of label, edit text, arrows, unit and range text.
    ControlOutlet oImageShiftFrontPageLabelText{this, "oImageShiftFrontPageLabelText"};
    ControlOutlet oImageShiftFrontPageEditText{this, "oImageShiftFrontPageEditText"};
    ControlOutlet oImageShiftFrontPageLittleArrows{this, "oImageShiftFrontPageLittleArrows"};
    ControlOutlet oImageShiftFrontPageUnitText{this, "oImageShiftFrontPageUnitText"};
    ControlOutlet oImageShiftFrontPageRangeText{this, "oImageShiftFrontPageRangeText"};
    ControlOutlet oImageShiftFrontCreapLabelText{this, "oImageShiftFrontCreapLabelText"};
    ControlOutlet oImageShiftFrontCreapEditText{this, "oImageShiftFrontCreapEditText"};
    ControlOutlet oImageShiftFrontCreapLittleArrows{this, "oImageShiftFrontCreapLittleArrows"};
    ControlOutlet oImageShiftFrontCreapUnitText{this, "oImageShiftFrontCreapUnitText"};
    ControlOutlet oImageShiftFrontCreapRangeText{this, "oImageShiftFrontCreapRangeText"};
    ControlOutlet oImageShiftBackPageLabelText{this, "oImageShiftBackPageLabelText"};
    ControlOutlet oImageShiftBackPageEditText{this, "oImageShiftBackPageEditText"};
    ControlOutlet oImageShiftBackPageLittleArrows{this, "oImageShiftBackPageLittleArrows"};
    ControlOutlet oImageShiftBackPageUnitText{this, "oImageShiftBackPageUnitText"};
    ControlOutlet oImageShiftBackPageRangeText{this, "oImageShiftBackPageRangeText"};
    ControlOutlet oImageShiftBackCreapLabelText{this, "oImageShiftBackCreapLabelText"};
    ControlOutlet oImageShiftBackCreapEditText{this, "oImageShiftBackCreapEditText"};
    ControlOutlet oImageShiftBackCreapLittleArrows{this, "oImageShiftBackCreapLittleArrows"};
    ControlOutlet oImageShiftBackCreapUnitText{this, "oImageShiftBackCreapUnitText"};
    ControlOutlet oImageShiftBackCreapRangeText{this, "oImageShiftBackCreapRangeText"};

protected:
    // The sole override in this class, so everything that sets 1M's behaviour apart from 3M's
    // passes through the data returned here.
    const ImageShiftVariant& variant() const override;
};

class ChapterDlg : public FinishingSubWindow {};

// Has its own save, load and summary hooks, in contrast to DivideOutputDlg1M, which leaves them to
// the framework. A new control here therefore has to be considered in CMSaveValues, CMLoadValues,
// CMSummary and detailView as well as in the control table.
class ChapterDlg1M : public ChapterDlg {
public:
    void CMMakeCTLtable() override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    void CMInitialize(void* context) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    // The answer goes out in two parts, the return value and the byte behind flag, so callers have
    // to look at both.
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    bool detailView(cf::MutableArray* lines) override;
    int32_t mChapter1MDlgOnOK();

    ControlOutlet oChapterPageNumberLabelText{this, "oChapterPageNumberLabelText"};
    ControlOutlet oChapterPageNumberEditText{this, "oChapterPageNumberEditText"};
    ControlOutlet oChapterPageNumberExapleText{this, "oChapterPageNumberExapleText"};
    ControlOutlet oOKButton{this, "oOKButton"};
    ControlOutlet oCancelButton{this, "oCancelButton"};
    ControlOutlet oHelpButton{this, "oHelpButton"};
    ControlOutlet oResetButton{this, "oResetButton"};
    ControlOutlet oDialogIcon{this, "oDialogIcon"};
    ControlOutlet oChapterPageNumberLabelIcon{this, "oChapterPageNumberLabelIcon"};
    ControlOutlet oChapterSaveConfigCheckBox{this, "oChapterSaveConfigCheckBox"};
    ControlOutlet oChapterSaveConfigDontShowCheckBox{this, "oChapterSaveConfigDontShowCheckBox"};
    ControlOutlet oChapterSaveConfigDontShowIcon{this, "oChapterSaveConfigDontShowIcon"};
    ControlOutlet oChapterPageNumberEditIcon{this, "oChapterPageNumberEditIcon"};  // in no table
};

class DivideOutputDlg : public FinishingSubWindow {};

// The framework's sub-window behaviour: its controls bound to their keys,
// OK and Cancel.
class DivideOutputDlg1M : public DivideOutputDlg {
public:
    // There is no override of CMSaveValues, CMLoadValues or detailView in this class, so values
    // are saved through the keys bound in this table, and the detail view gets the answer of
    // FinishingSubWindow.
    void CMMakeCTLtable() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;

    ControlOutlet oPageSectionEditText{this, "oPageSectionEditText"};
    ControlOutlet oOKButton{this, "oOKButton"};
    ControlOutlet oCancelButton{this, "oCancelButton"};
    ControlOutlet oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    ControlOutlet oSaveConfigDontShowCheckBox{this, "oSaveConfigDontShowCheckBox"};
};

class PrintPositionDlg : public FinishingSubWindow {};

// Keeps its own save and load hooks and shows a picture beside the choice. The list and the radio
// group are two controls for the print position, so code that changes one has to consider the
// other and the picture.
class PrintPositionDlg1M : public PrintPositionDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsCommomSaveJobTicket() override;
    // This dialog has a save box but no outlet for a don't-show box, unlike the chapter and
    // divided-output dialogs.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    bool detailView(cf::MutableArray* lines) override;

    // The result text leaves through value, while the return is a number of its own; session is
    // passed in, so the caller has to have one.
    int32_t mPrintPositionValueCompareTicket(ZRSession session, const char* source, const char* dest, cf::Value* value);
    int32_t mPrintPositionDrawPicture();
    int32_t mPrintPosition1MDlgOnOK();

    ControlOutlet oPrintPositionGroupBox{this, "oPrintPositionGroupBox"};
    ControlOutlet oPrintPositionLabelText{this, "oPrintPositionLabelText"};
    ControlOutlet oPrintPositionPicLabelText{this, "oPrintPositionPicLabelText"};
    ControlOutlet oPrintPositionPicture{this, "oPrintPositionPicture"};
    ControlOutlet oPrintPositionPicICon{this, "oPrintPositionPicICon"};
    ControlOutlet oPrintPositionChoiceList{this, "oPrintPositionChoiceList"};
    ControlOutlet oPrintPositionRadioGroup{this, "oPrintPositionRadioGroup"};
    ControlOutlet oOKButton{this, "oOKButton"};
    ControlOutlet oCancelButton{this, "oCancelButton"};
    ControlOutlet oHelpButton{this, "oHelpButton"};
    ControlOutlet oResetButton{this, "oResetButton"};
    ControlOutlet oSaveConfigGroupBox{this, "oSaveConfigGroupBox"};
    ControlOutlet oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
};

// The outline of the sub-dialogs' summaries.
class FinishingDetailSetDlg : public FinishingSubWindow {
public:
    // The unique_ptr in mZROutlineView is released here at the latest, so ZROutlineView must be a
    // complete type where this destructor is defined.
    ~FinishingDetailSetDlg() override;
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    // The dialog opens other sub-dialogs from its outline, so it receives window pointers in the
    // same way as the pane does.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsPPDConstraint() override;
    void CMTerminate() override;
    void mDoubleAction();
    // Whether a double click on the list runs mDoubleAction (systems before 14.0.0).
    bool mDoubleClickOpens = false;

    ControlOutlet oStatusLabelText{this, "oStatusLabelText"};
    // Typed as a table and not as a plain control, since the outline needs rows and selection.
    pde::Outlet<pde::TableView> oStatusListView{this, "oStatusListView"};
    ControlOutlet oChangeButton{this, "oChangeButton"};
    ControlOutlet oOpenAllButton{this, "oOpenAllButton"};
    ControlOutlet oCloseAllButton{this, "oCloseAllButton"};
    ControlOutlet oHelpButton{this, "oHelpButton"};
    ControlOutlet oOkButton{this, "oOkButton"};

    // Plain pointers that stay null until CMSetSubWindow delivers a window. A dialog can open
    // without all of them, so each needs a check before use.
    ZRSubWindow* oChapterWindow = nullptr;
    ZRSubWindow* oImageShiftWindow = nullptr;
    ZRSubWindow* oDivideOutputWindow = nullptr;
    ZRSubWindow* oPrintPositionWindow = nullptr;
    ZRSubWindow* oRotateWindow = nullptr;  // stays empty
    uint8_t mWillShowFlag = 0;
    // Owned by the dialog, in contrast to the plain window pointers above, and empty until it is
    // created.
    std::unique_ptr<ZROutlineView> mZROutlineView;
    cf::Value mRootItem;  // never set
};

// Acts as the data source and delegate of its own list. The table asks for the number of rows,
// then for the text of each cell by column name and row, and lets the view adjust a cell before it
// is shown. The texts are kept in mViewList, so that list has to be up to date before the table
// reloads.
class FinishingDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMReloadView() override;
    void CMTerminate() override;
    void initialize(void* context);
    // Job settings hold check boxes as the strings "True" and "False", as the Cover tests show, so
    // a key that is present can still mean off.
    bool mTicketIsTrue(const char* key);
    void mMakeViewInfo();

    // Has to agree with the list that supplies the cell texts: the table asks for rows 0 up to
    // this count minus 1, and a larger count would lead past the end.
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    // Called for one cell at a time before it is drawn. It is the place for looks such as font
    // size or line breaking; the text comes from the method above.
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    // Returning false refuses the change of selection.
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    pde::Outlet<pde::TableView> oConfigListView{this, "oConfigListView"};
    // Owned by the view and null until it is first created, so a row request that comes early has
    // to allow for null.
    std::unique_ptr<cf::MutableArray> mViewList;
    // The context points back to the detail view through DetailView. Neither side owns the other,
    // so neither may delete what it points to.
    _FinishingPluginContextBlock* mDialogData = nullptr;
    // The view asks these dialogs for lines through detailView(). The pointers are null until
    // CMSetSubWindow provides them, and a missing dialog simply has no lines to give.
    ZRSubWindow* oChapterWindow = nullptr;
    ZRSubWindow* oDivideOutputWindow = nullptr;
    ZRSubWindow* oImageShiftWindow = nullptr;
    ZRSubWindow* oPrintPositionWindow = nullptr;
    ZRSubWindow* oRotateWindow = nullptr;  // stays empty
};
