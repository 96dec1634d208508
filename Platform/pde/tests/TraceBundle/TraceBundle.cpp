// A test bundle: every hook the framework calls records itself in a log
// that the tests read through TraceBundleLog.
#include <string>
#include <vector>

#include "pde/JobTicket.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

// Joins two string literals at compile time, so name has to be a literal. Registration and the
// hooks that return class names both go through it, which keeps the two spellings equal.
#define TRACE_CLASS(name) name ZR_CLASS_SUFFIX

// C linkage keeps the symbol name plain, because TakeTrace looks it up with dlsym as
// "TraceBundleLog". The caller gets the live vector, not a copy; TakeTrace copies it and then
// clears it.
extern "C" ZR_PDE_EXPORT std::vector<std::string>* TraceBundleLog() {
    static std::vector<std::string> log;
    return &log;
}

namespace {

void note(const std::string& what) { TraceBundleLog()->push_back(what); }

// Lets a test steer the bundle through the print settings: TraceRefuse makes the plug-in's
// CMInitialize return null, and TraceNoPrint makes CMShouldPrint return false.
bool ticketSays(ZRSession session, const char* key) {
    return CFStringEqualTo(ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(session), key),
                           cf::Value::string("True"), 0);
}

// Records every hook of a pane or sub-dialog, then does what the base does.
template <class Base>
class Traced : public Base {
public:
    using Base::CMLoadValues;
    // The name becomes the prefix of the view's log lines, so two views that share this code can
    // still be told apart.
    explicit Traced(const char* name) : name_(name) {}

    void CMMakeCTLtable() override { log("CMMakeCTLtable"); }
    void CMInitialize(void* context) override {
        log("CMInitialize");
        context_ = context;
    }
    // Every kind is logged, but just "Dialog" is kept, for TracePane1M to open on its button 1004.
    // The window is not owned here.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override {
        log("CMSetSubWindow(" + kind + ")");
        if (kind == "Dialog") dialog_ = window;
    }
    void CMSetHintInfo(pde::Control** text, pde::Control** icon) override {
        log("CMSetHintInfo");
        Base::CMSetHintInfo(text, icon);
    }
    void CMSetSaveControlID(int32_t* save, int32_t* dontShow) override {
        log("CMSetSaveControlID");
        Base::CMSetSaveControlID(save, dontShow);
    }
    void CMPreWillShow() override { log("CMPreWillShow"); }
    void CMWillShow() override { log("CMWillShow"); }
    // This hook opens the update pass that UpdatePassOf spells out: the two constraint questions,
    // the rule hook, CMUIUpdate(YES) and CMPostUIUpdate follow in that order. Renaming a log text
    // here means changing it there too.
    void CMPreUIUpdate() override { log("CMPreUIUpdate"); }
    void CMUIUpdate(bool update) override { log(update ? "CMUIUpdate(YES)" : "CMUIUpdate(NO)"); }
    void CMPostUIUpdate() override { log("CMPostUIUpdate"); }
    bool CMIsPPDConstraint() override {
        log("CMIsPPDConstraint");
        return true;
    }
    bool CMIsPlistConstraint() override {
        log("CMIsPlistConstraint");
        return true;
    }
    // table_ is what SpInitControls returned in the view's CMMakeCTLtable. If another table or no
    // help record arrives, the entry gets a suffix and no longer equals the text in UpdatePassOf,
    // so the comparison fails visibly.
    void CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef ruleContext, const _KEYTABLE_UICST_PPD*, int32_t,
                                                ZRSession, ConstraintHelpRecord* help, bool) override {
        // The rule context is the view's own control table, with a help record.
        log(std::string("CMPostUpdateUIConstraintsPLISTArgument") +
            (ruleContext == table_ && help ? "" : "(without its rule context)"));
    }
    void CMActEvent(pde::Control*, int32_t controlID, bool*) override {
        log("CMActEvent(" + std::to_string(controlID) + ")");
    }
    bool CMPreSaveValues(int32_t container) override {
        log("CMPreSaveValues(" + std::to_string(container) + ")");
        return true;
    }
    int32_t CMSaveValues(PMPrintSettings, int32_t container) override {
        log("CMSaveValues(" + std::to_string(container) + ")");
        return 0;
    }
    // The log tells a preset load from a plain one: container 2 gives "CMLoadValues(2,preset)" or
    // "CMLoadValues(2)". Overriding this form would hide other overloads of the base, hence the
    // using-declaration at the top of the class.
    int32_t CMLoadValues(PMPrintSettings, int32_t container, bool preset) override {
        log("CMLoadValues(" + std::to_string(container) + (preset ? ",preset)" : ")"));
        return 0;
    }
    // For other controls *ifLoad stays as the caller set it. Unlike its neighbours, this hook
    // leaves no entry in the log.
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override {
        // The preset never sets the text field.
        if (controlID == 1006) *ifLoad = false;
    }
    bool CMIsLoadPreference(PMPrintSettings) override {
        log("CMIsLoadPreference");
        return false;
    }
    bool CMIsSavePreference(uint8_t*) override {
        log("CMIsSavePreference");
        return false;
    }
    bool CMIsLoadJobTicket(PMPrintSettings, bool) override {
        log("CMIsLoadJobTicket");
        return true;
    }
    bool CMIsCommomSaveJobTicket() override {
        log("CMIsCommomSaveJobTicket");
        return true;
    }
    void CMAlertEnd(bool ok, const cf::Value&) override { log(ok ? "CMAlertEnd(YES)" : "CMAlertEnd(NO)"); }
    cf::Value CMWindowTitle() override {
        log("CMWindowTitle");
        return {};
    }
    bool CMShouldHide() override {
        log("CMShouldHide");
        return true;
    }
    void CMResetPane() override { log("CMResetPane"); }
    void CMTerminate() override { log("CMTerminate"); }
    void callTextDidChange(pde::Control*) override { log("callTextDidChange"); }
    void callBecomeFirstResponder(pde::Control*) override { log("callBecomeFirstResponder"); }
    bool callTextShouldNotEndEditing(pde::Control*) override {
        log("callTextShouldNotEndEditing");
        return false;
    }

protected:
    // Gives entries such as "TracePane1M.CMPreUIUpdate", the same view-dot-hook form that
    // UpdatePassOf builds.
    void log(const std::string& what) { note(name_ + "." + what); }
    std::string name_;
    void* context_ = nullptr;
    PDEControlTableRef table_ = nullptr;  // the registered control table
    // Null until CMSetSubWindow brings the "Dialog" window, so users have to test it first.
    ZRSubWindow* dialog_ = nullptr;
};

// The bundle's context block.
struct TraceContext {
    // Set in TracePlugin::CMInitialize, which hands out the address of the whole block. The block
    // is a member of the plug-in, so views may use the pointer only while the plug-in lives.
    ZRSession session = nullptr;
};

// Both names returned here have to match names given to the registrar in ZRPDERegisterClasses,
// suffix included.
class TraceMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override {
        note("TraceMainPlugin.CMPluginName");
        return cf::Value::string(TRACE_CLASS("TracePlugin"));
    }
    cf::Value CMCommViewName() override {
        note("TraceMainPlugin.CMCommViewName");
        return cf::Value::string(TRACE_CLASS("TraceCoreView"));
    }
};

// Names a plug-in class that nobody registers.
class TraceBadMainPlugin : public ZRMainPlugIn {
public:
    // The core view named below is a registered class, so the missing plug-in class is the one
    // name of this pair that cannot be found.
    cf::Value CMPluginName() override { return cf::Value::string(TRACE_CLASS("NoSuchPlugin")); }
    cf::Value CMCommViewName() override { return cf::Value::string(TRACE_CLASS("TraceCoreView")); }
};

class TracePlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override {
        note("TracePlugin.CMNibName");
        return cf::Value::string("Trace");
    }
    cf::Value CMPluginName() override {
        note("TracePlugin.CMPluginName");
        return cf::Value::string("Trace");
    }
    cf::Value CMPanelKind() override {
        note("TracePlugin.CMPanelKind");
        return cf::Value::string("jp.zr-VELORAN.print.pde.test.Trace");
    }
    // The pane also binds controls to TraceBox, TraceText and PunchSet, which are not in this
    // list. The caller owns the returned array.
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override {
        note("TracePlugin.CMSupportedPPDOptionKeys");
        auto keys = std::make_unique<cf::MutableArray>();
        for (const char* k : {"ZRInputSlot", "MediaType", "StapleSet"}) CoArrayAddObject(keys.get(), k);
        return keys;
    }
    void CMDefinePaneKind() override {
        note("TracePlugin.CMDefinePaneKind");
        // The main pane and the dialog each come in a "1M" and a "2M" form; the detail view has
        // neither a kind nor a form, so both texts are null.
        const PaneTableEntry table[] = {
            {"Main", "1M", oPane1M, kPaneTypePane},
            {"Main", "2M", oPane2M, kPaneTypePane},
            {"Dialog", "1M", oDialog1M, kPaneTypeSubWindow},
            {"Dialog", "2M", oDialog2M, kPaneTypeSubWindow},
            {nullptr, nullptr, oDetail, kPaneTypeDetailView},
        };
        // The table has no end row, so its length is given in bytes by sizeof. That works because
        // table is an array here and not a pointer.
        SpSetPaneTable(table, sizeof table);
    }
    void* CMInitialize() override {
        note("TracePlugin.CMInitialize");
        // The session is stored before the settings are read, since ticketSays needs it;
        // CMShouldPrint relies on it later too.
        context_.session = SpZRSession();
        return ticketSays(context_.session, "TraceRefuse") ? nullptr : &context_;
    }
    // The setting is read at each call, not remembered from CMInitialize, so a test can change its
    // mind in between.
    bool CMShouldPrint() override {
        note("TracePlugin.CMShouldPrint");
        return !ticketSays(context_.session, "TraceNoPrint");
    }
    void CMTerminate() override { note("TracePlugin.CMTerminate"); }
    // Names the same five outlets as CMDefinePaneKind; an outlet added to the plug-in needs its
    // line here as well.
    void CMReleasePluginOutlet() override {
        note("TracePlugin.CMReleasePluginOutlet");
        oPane1M.release();
        oPane2M.release();
        oDialog1M.release();
        oDialog2M.release();
        oDetail.release();
    }

    pde::Outlet<ZRPaneView> oPane1M{this, "oPane1M"};
    pde::Outlet<ZRPaneView> oPane2M{this, "oPane2M"};
    pde::Outlet<ZRSubWindow> oDialog1M{this, "oDialog1M"};
    pde::Outlet<ZRSubWindow> oDialog2M{this, "oDialog2M"};
    pde::Outlet<ZRDetailView> oDetail{this, "oDetail"};

private:
    TraceContext context_;
};

// Adds nothing to its base. It exists so that the bundle has a registered class of its own for
// CMCommViewName to name.
class TraceCoreView : public CorePDE {};

constexpr ConstraintItem kBoxOff[] = {{"TraceBox", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
// Holds just the end mark, and the rule below gives its token count as 0: the single condition in
// kBoxOff needs no tokens to combine it.
constexpr int32_t kOnlyCondition[] = {kCstTerminator};
constexpr ConstraintAction kGreyOut[] = {{kCstActionGrayOut, 0}};
// Names the key of the field but carries no value to set, with an empty text and -1; the effect of
// the rule comes from its action list.
constexpr ConstraintItem kTextTarget = {"TraceText", "", -1, kCstTerminator};
constexpr ConstraintItem kEndTarget = {"", "", -1, kCstTerminator};
// While the box is off, the text field is greyed out.
constexpr ConstraintRule kPaneRules[] = {
    {kCstKindControl, 0, 1, kBoxOff, 0, kOnlyCondition, kTextTarget, kTextTarget, 1, kGreyOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kEndTarget, kEndTarget, 0, nullptr},
};

// Six rows with the end row, the number CMPPDKeyTable reports. PunchSet, the key of control 1010,
// is left out.
constexpr _KEYTABLE_UICST_PPD kPaneKeys[] = {
    {"ZRInputSlot", 1001, nullptr}, {"MediaType", 1002, nullptr}, {"TraceBox", 1003, nullptr},
    {"TraceText", 1006, nullptr},   {"StapleSet", 1007, nullptr}, {"", 0, nullptr},
};

// Only the row of control 1003 has its custom field set to 1; the row with control ID 0 ends the
// table.
constexpr _SummaryKeyTable kPaneSummary[] = {
    {1001, "Trace_Slot", 0}, {1003, "Trace_Box", 1}, {1006, "Trace_Text", 0}, {0, nullptr, 0}};

class TracePane1M : public Traced<ZRPaneView> {
public:
    TracePane1M() : Traced("TracePane1M") {}

    void CMMakeCTLtable() override {
        Traced::CMMakeCTLtable();
        // A null key marks a control without a setting, here the push buttons and the static text.
        // The row with ID 0 ends the table, so a new control goes before it.
        const ControlTableEntry table[] = {
            {1001, oSlot, kControlKindPopupButton, "ZRInputSlot"},
            {1002, oType, kControlKindPopupButton, "MediaType"},
            {1003, oBox, kControlKindCheckBox, "TraceBox"},
            {1004, oOpen, kControlKindPushButton, nullptr},
            {1005, oQuiet, kControlKindPushButton, nullptr},
            {1006, oText, kControlKindEditText, "TraceText"},
            {1007, oStaple, kControlKindCheckBox, "StapleSet"},
            {1008, oHint, kControlKindStaticText, nullptr},
            {1009, oAlert, kControlKindPushButton, nullptr},
            {1010, oPunch, kControlKindCheckBox, "PunchSet"},
            {0, nullptr, 0, nullptr},
        };
        // The returned table is kept because the rule hook in Traced compares its rule context
        // with it.
        this->table_ = this->SpInitControls(table);
    }
    // The base runs first and the text is replaced afterwards, so oHint wins; the icon stays as
    // the base left it.
    void CMSetHintInfo(pde::Control** text, pde::Control** icon) override {
        Traced::CMSetHintInfo(text, icon);
        *text = oHint;
    }
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override {
        // Counts the end row too: five keys and one terminator. A caller that does not want the
        // number may pass null.
        if (count) *count = 6;
        return kPaneKeys;
    }
    const _SummaryKeyTable* CMSummaryTable() override { return kPaneSummary; }
    const ConstraintRule* CMCstTableSOLID() override { return kPaneRules; }
    // Changes the last value in place, so "On" becomes "On (custom)"; a last value that is not a
    // string becomes " (custom)". With no values it returns after logging, since count() - 1 would
    // not be a valid index.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) override {
        log("CMSummary(" + std::to_string(row.controlID) + ")");
        if (values->count() == 0) return;
        cf::Value last = values->at(values->count() - 1);
        std::string text = last.asString() ? *last.asString() : "";
        values->set(values->count() - 1, cf::Value::string(text + " (custom)"));
    }
    cf::Value CMPanelName_UnLocalizedKey() override { return cf::Value::string("Trace_Title"); }
    void CMActEvent(pde::Control* sender, int32_t id, bool* doUpdate) override {
        Traced::CMActEvent(sender, id, doUpdate);
        // willShow runs before its result can be logged, so entries the dialog records while
        // showing stand ahead of the "willShow=" line.
        if (id == 1004 && dialog_) log("willShow=" + std::to_string(dialog_->willShow(nullptr, true)));
        // The one control of this pane that clears the flag; for the others it stays as the caller
        // set it.
        if (id == 1005) *doUpdate = false;
        if (id == 1009) {
            SpShowAlertAndSetAppDelegate(cf::Value::string("Trace alert"), cf::Value(), cf::Value::string("Cancel"));
            // Logged once the alert call has returned, so its place relative to the CMAlertEnd
            // entry shows which of them came first.
            log("alert raised");
        }
    }

    pde::Outlet<pde::Control> oSlot{this, "oSlot"};
    pde::Outlet<pde::Control> oType{this, "oType"};
    pde::Outlet<pde::Control> oBox{this, "oBox"};
    pde::Outlet<pde::Control> oOpen{this, "oOpen"};
    pde::Outlet<pde::Control> oQuiet{this, "oQuiet"};
    pde::Outlet<pde::Control> oText{this, "oText"};
    pde::Outlet<pde::Control> oStaple{this, "oStaple"};
    pde::Outlet<pde::Control> oHint{this, "oHint"};
    pde::Outlet<pde::Control> oAlert{this, "oAlert"};
    pde::Outlet<pde::Control> oPunch{this, "oPunch"};
};

// The smaller counterpart of TracePane1M: the same ZRInputSlot key under another control ID, 2101,
// and no hint, rules or summary of its own.
class TracePane2M : public Traced<ZRPaneView> {
public:
    TracePane2M() : Traced("TracePane2M") {}
    void CMMakeCTLtable() override {
        Traced::CMMakeCTLtable();
        const ControlTableEntry table[] = {{2101, oSlot, kControlKindPopupButton, "ZRInputSlot"}, {0, nullptr, 0, nullptr}};
        this->table_ = this->SpInitControls(table);
    }
    pde::Outlet<pde::Control> oSlot{this, "oSlot"};
};

class TraceDialog1M : public Traced<ZRSubWindow> {
public:
    TraceDialog1M() : Traced("TraceDialog1M") {}
    // Lets a derived dialog keep these controls and hooks while logging under its own name.
    explicit TraceDialog1M(const char* name) : Traced(name) {}

    void CMMakeCTLtable() override {
        Traced::CMMakeCTLtable();
        const ControlTableEntry table[] = {
            {2001, oOK, kControlKindPushButton, nullptr},
            {2002, oCancel, kControlKindPushButton, nullptr},
            {2003, oSave, kControlKindCheckBox, "TraceSaveConfig"},
            {2004, oDontShow, kControlKindCheckBox, "TraceDoNotShow"},
            {2005, oName, kControlKindEditText, "TraceName"},
            {0, nullptr, 0, nullptr},
        };
        // The two extra numbers are the IDs of oOK and oCancel, the same ones CMActEvent closes
        // the window on.
        this->table_ = this->SpInitControls(table, 2001, 2002);
    }
    // The numbers have to stay equal to the IDs of oSave and oDontShow in the control table.
    void CMSetSaveControlID(int32_t* save, int32_t* dontShow) override {
        Traced::CMSetSaveControlID(save, dontShow);
        *save = 2003;
        *dontShow = 2004;
    }
    // The call to Traced is there for its log entry and its answer is dropped. The result is true
    // only while the save box is connected and on.
    bool CMIsSavePreference(uint8_t* flag) override {
        Traced::CMIsSavePreference(flag);
        return oSave && oSave->state == 1;
    }
    // One line, the name: what an outline of the dialog shows.
    const _SummaryKeyTable* CMSummaryTable() override {
        // Static, because the caller keeps using the pointer after this call has returned.
        static constexpr _SummaryKeyTable kSummary[] = {{2005, "Trace_Text", 0}, {0, nullptr, 0}};
        return kSummary;
    }
    bool CMIsLoadPreference(PMPrintSettings settings) override {
        Traced::CMIsLoadPreference(settings);
        // A null settings pointer is replaced by an empty value instead of being dereferenced.
        return CFDictionaryGetBoolean(settings ? settings->build() : cf::Value(), "TraceSaveConfig");
    }
    // The event is logged before the window is closed, so what closing records comes after it in
    // the log.
    void CMActEvent(pde::Control* sender, int32_t id, bool* doUpdate) override {
        Traced::CMActEvent(sender, id, doUpdate);
        if (id == 2001) SpCloseWindow(true);
        if (id == 2002) SpCloseWindow(false);
    }

    pde::Outlet<pde::Control> oOK{this, "oOK"};
    pde::Outlet<pde::Control> oCancel{this, "oCancel"};
    pde::Outlet<pde::Control> oSave{this, "oSave"};
    pde::Outlet<pde::Control> oDontShow{this, "oDontShow"};
    pde::Outlet<pde::Control> oName{this, "oName"};
};

// Uses the control IDs 2001 to 2005 of TraceDialog1M unchanged; just the log prefix differs.
class TraceDialog2M : public TraceDialog1M {
public:
    TraceDialog2M() : TraceDialog1M("TraceDialog2M") {}
};

// Does not derive from Traced, so each hook writes its full name through note itself.
class TraceDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override {
        note("TraceDetailView.CMInitialize");
        // The cast is right only for the block that TracePlugin::CMInitialize returned; a plug-in
        // that hands out another context type must change this too.
        context_ = static_cast<TraceContext*>(context);
    }
    void CMSetSubWindow(const std::string& kind, ZRSubWindow*) override {
        note("TraceDetailView.CMSetSubWindow(" + kind + ")");
    }
    void CMReloadView() override {
        note("TraceDetailView.CMReloadView");
        if (oList) oList->reloadData();
    }
    void CMTerminate() override { note("TraceDetailView.CMTerminate"); }
    int32_t numberOfRowsInTableView(pde::TableView*) override { return 1; }
    // Reads the setting anew for each cell, so a reload shows the current one: "slot=Tray2", or
    // "slot=-" when there is no string. Without a context it passes on a null session.
    cf::Value tableViewObjectValueForTableColumn(pde::TableView*, const std::string&, int32_t) override {
        cf::Value slot = ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(context_ ? context_->session : nullptr),
                                              "ZRInputSlot");
        return cf::Value::string("slot=" + (slot.asString() ? *slot.asString() : std::string("-")));
    }

    pde::Outlet<pde::TableView> oList{this, "oList"};

private:
    TraceContext* context_ = nullptr;
};

}  // namespace

// The results are joined with |=, so a failing class does not stop the later ones from being
// registered; one nonzero result makes the whole call return -1.
extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    int failed = 0;
    failed |= registrar->Add<TraceMainPlugin>(TRACE_CLASS("TraceMainPlugin"));
    failed |= registrar->Add<TraceBadMainPlugin>(TRACE_CLASS("TraceBadMainPlugin"));
    failed |= registrar->Add<TracePlugin>(TRACE_CLASS("TracePlugin"));
    failed |= registrar->Add<TraceCoreView>(TRACE_CLASS("TraceCoreView"));
    failed |= registrar->Add<TracePane1M>(TRACE_CLASS("TracePane1M"));
    failed |= registrar->Add<TracePane2M>(TRACE_CLASS("TracePane2M"));
    failed |= registrar->Add<TraceDialog1M>(TRACE_CLASS("TraceDialog1M"));
    failed |= registrar->Add<TraceDialog2M>(TRACE_CLASS("TraceDialog2M"));
    failed |= registrar->Add<TraceDetailView>(TRACE_CLASS("TraceDetailView"));
    return failed ? -1 : 0;
}
