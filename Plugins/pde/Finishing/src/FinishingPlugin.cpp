/*
 * Sets up the plug-in around the panes: it names the nib and the supported keys, registers panes
 * and sub-windows, and fills myContext. CMDefinePaneKind puts the detail view into that block, and
 * CMInitialize adds the session, the bundle and the back-side rules. The UtilFinishing functions
 * read those rules from the product's "Finishing" section, and the image-shift dialog uses them to
 * derive the back side from the front. CMTerminate empties the rules again.
 */
#include <new>

#include "finishing/Finishing.h"
#include "common/CFUtilities.h"
#include "pde/SettingsFiles.h"

cf::Value FinishingMainPlugin::CMPluginName() { return cf::Value::string(FINISHING_CLASS("FinishingPlugin")); }
cf::Value FinishingMainPlugin::CMCommViewName() { return cf::Value::string(FINISHING_CLASS("FinishingCoreView")); }

cf::Value FinishingPlugin::CMNibName() { return cf::Value::string("Finishing"); }
cf::Value FinishingPlugin::CMPluginName() { return cf::Value::string("Finishing"); }
cf::Value FinishingPlugin::CMPanelKind() { return cf::Value::string("jp.zr-VELORAN.print.pde.48Q-5t.Finishing"); }

// Lists the keys of the panes and their sub-dialogs. A new setting needs its key here as well as
// in the pane's key table.
std::unique_ptr<cf::MutableArray> FinishingPlugin::CMSupportedPPDOptionKeys() {
    // The nothrow form turns a failed allocation into the null answer below instead of an
    // exception.
    std::unique_ptr<cf::MutableArray> keys(new (std::nothrow) cf::MutableArray());
    if (!keys) return nullptr;
    // The image-shift page and creep keys stand twice: the framework keeps repetitions.
    for (const char* key :
         {"ZRDuplex",     "Binding",      "Combination",  "ZRBorderLine",   "Rotate180",    "ImageShift",
          "Chapter",      "StapleSet",    "StapleOption", "PunchSet",       "PunchOption",  "Fold",
          "CenterErase",  "FDPage",       "EdgeMatching", "AdhesiveBinding", "Trim",        "DivideOutput",
          "ShiftSettings", "FrontUDShift", "FrontUDValue", "FrontLRShift",  "FrontLRValue", "FrontPage",
          "FrontCreap",   "BackUDShift",  "BackUDValue",  "BackLRShift",    "BackLRValue",  "BackPage",
          "BackCreap",    "BackAutoSetup", "ShiftSettings", "FrontPage",    "FrontCreap",   "BackPage",
          "BackCreap",    "PageNumber",   "PageSection",  "PrintPosition"})
        CoArrayAddObject(keys.get(), key);
    // Ownership passes to the caller.
    return keys;
}

// Lists each pane and window with its kind, its variant, its outlet and its type. The kind strings
// of the sub-windows are the ones FinishingMain1M::CMSetSubWindow compares, so both places must
// change together.
void FinishingPlugin::CMDefinePaneKind() {
    const PaneTableEntry table[] = {
        {"Main", "1M", oFinishing1M, kPaneTypePane},
        {"Main", "2M", oFinishing2M, kPaneTypePane},
        {"Main", "1P", oFinishing1P, kPaneTypePane},
        {"Main", "3M", oFinishing3M, kPaneTypePane},
        {"Main", "4M", oFinishing4M, kPaneTypePane},
        {"ImageShift", "1M", oImageShiftDlg1M, kPaneTypeSubWindow},
        {"ImageShift", "2M", oImageShiftDlg2M, kPaneTypeSubWindow},
        {"ImageShift", "3M", oImageShiftDlg3M, kPaneTypeSubWindow},
        {"Chapter", "1M", oChapterDlg1M, kPaneTypeSubWindow},
        {"DivideOutput", "1M", oDivideOutputDlg1M, kPaneTypeSubWindow},
        {"PrintPosition", "1M", oPrintPositionDlg1M, kPaneTypeSubWindow},
        {"DetailSet", nullptr, oDetailSetDlg, kPaneTypeSubWindow},
        {nullptr, nullptr, oDetailView, kPaneTypeDetailView},
    };
    // The size is passed in bytes, not as the 13 rows.
    SpSetPaneTable(table, sizeof table);
    // The panes reload the detail view through this pointer; while it is null their reloads do
    // nothing.
    myContext.DetailView = oDetailView;
}

// Returns the context on each path, even when the product name or its section is missing. In those
// cases the back-side rules are simply not set up here.
void* FinishingPlugin::CMInitialize() {
    // Comes first because both look-ups below need the session from the block.
    myContext.ZRSession = SpZRSession();
    myContext.Bundle = this;
    cf::Value product = PDECoreGetPPDProductNameArgument(myContext.ZRSession);
    if (product.isNull()) return &myContext;
    cf::Value section = MyPListCreateCustomInfoDictionary(product, "Finishing", myContext.ZRSession);
    if (section.isNull()) return &myContext;
    UtilFinishing_SetupBackAutoSettings(&myContext.backSettings, section);
    return &myContext;
}

// Drops the rules that CMInitialize loaded; the session, bundle and detail view in the block are
// left as they are.
void FinishingPlugin::CMTerminate() { UtilFinishing_ClearBackAutoSettings(&myContext.backSettings); }

void FinishingPlugin::CMReleasePluginOutlet() {
    // The 3M and 4M panes have no class of their own and stay as the nib left them.
    oDetailView.release();
    // Each outlet of a pane or window with a class here needs its line; a new one has to be added
    // by hand.
    oFinishing1M.release();
    oFinishing2M.release();
    oFinishing1P.release();
    oImageShiftDlg1M.release();
    oImageShiftDlg2M.release();
    oImageShiftDlg3M.release();
    oChapterDlg1M.release();
    oDivideOutputDlg1M.release();
    oPrintPositionDlg1M.release();
    oDetailSetDlg.release();
}

// Loads the rules for deriving the back side. The result is 0 in each case, so a caller must look
// at isUseCustomSettings to learn whether rules were found. Old settings are cleared before the
// look-up, so a missing dictionary leaves the defaults.
int UtilFinishing_SetupBackAutoSettings(BackAutoSettings* settings, const cf::Value& section) {
    if (!settings || section.isNull()) return 0;
    *settings = BackAutoSettings();
    cf::Value rules = CFDictionaryGetValueWithType(section, "BackAutoReverseSetting", kZRTypeDictionary);
    if (rules.isNull()) return 0;
    // Set as soon as the dictionary exists, even if its arrays turn out to be missing.
    settings->isUseCustomSettings = 1;
    settings->bindingKey = CFDictionaryGetValueWithType(rules, "BindingKey", kZRTypeString);
    // Both calls share settingCount, and the up-down list goes first. If it has 4 rules and the
    // left-right array is missing, the second call makes 4 empty entries.
    UtilFinishing_SetupBindingSetting(rules, "UDShift", &settings->settingCount, &settings->UDShiftSetting);
    UtilFinishing_SetupBindingSetting(rules, "LRShift", &settings->settingCount, &settings->LRShiftSetting);
    return 0;
}

// Reads one array of rules into a list with an entry for each element.
void UtilFinishing_SetupBindingSetting(const cf::Value& rules, const char* arrayKey, int32_t* count,
                                       std::vector<BindingSetting>* out) {
    if (!count || !out) return;
    cf::Value array = CFDictionaryGetValueWithType(rules, arrayKey, kZRTypeArray);
    if (!array.isNull()) *count = static_cast<int32_t>(array.count());
    // Without the array the count read last stands; the entries stay empty and never match.
    out->assign(static_cast<size_t>(*count > 0 ? *count : 0), BindingSetting());
    for (size_t i = 0; i < out->size(); ++i) {
        cf::Value rule = CFArrayGetValueAtIndexWithType(array, static_cast<long>(i), kZRTypeDictionary);
        // A malformed element keeps its empty entry, so the later rules stay at their own index.
        if (rule.isNull()) continue;
        (*out)[i].key = CFDictionaryGetValueWithType(rule, "Key", kZRTypeString);
        // Without a "Reverse" value the entry keeps its default.
        CFDictionaryGetBooleanIfPresent(rule, "Reverse", &(*out)[i].reverse);
    }
}

// Assigning a fresh object empties both lists too; null is accepted, and the answer is 1 either
// way.
int UtilFinishing_ClearBackAutoSettings(BackAutoSettings* settings) {
    if (settings) *settings = BackAutoSettings();
    return 1;
}
