// The framework's records of loaded bundles and their views (private).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Nib.h"
#include "Registry.h"
#include "SessionRecord.h"
#include "pde/Constraints.h"
#include "pde/Dialog.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

namespace pde {

struct ViewRecord {
    PluginRecord* plugin = nullptr;
    PaneRow row;
    PDEView* view = nullptr;         // panes and sub-dialogs
    ZRSubWindow* window = nullptr;   // the same view when it is a sub-dialog
    ZRDetailView* detail = nullptr;  // the detail view
    PDEControlTableOwner table;
    int32_t enterID = 0, escapeID = 0;
    int32_t saveID = 0, dontShowID = 0;
    Control* hintText = nullptr;
    Control* hintIcon = nullptr;
    ConstraintPassState rulePass;
    ConstraintPassState ppdPass;
    ConstraintPassState plistPass;  // the settings files' rules (the constraint help table)
    std::string lastChosen;         // the value the user chose last: the help record's name
    Control* editing = nullptr;  // the field being typed in
    bool running = false;        // a modal run is on
    bool closed = false;         // SpCloseWindow: was called in this run
    bool closedOK = false;
};

// Unregisters the classes of a module when the bundle goes.
struct ModuleRecord {
    std::unique_ptr<BundleRegistrar> registrar;
    void* handle = nullptr;
    ~ModuleRecord();
};

struct PluginRecord {
    PrintDialog::Impl* dialog = nullptr;
    PluginInfo info;
    // Destroyed in reverse: views first, then the nib's objects, then the
    // bundle's own objects, the session and last the module's classes.
    ModuleRecord module;
    ZRSessionOwner session;
    std::unique_ptr<Object> mainObject;
    std::unique_ptr<Object> pluginObject;
    std::unique_ptr<Object> commonObject;
    std::unique_ptr<Nib> nib;
    std::vector<View*> paneOutlets;  // the pane table's outlets, by row
    ZRPluginCoreContext core;
    void* context = nullptr;
    std::vector<std::unique_ptr<ViewRecord>> views;  // set up, in pane-table order

    ZRPlugin* plugin() const { return info.plugin; }
};

// A sheet alert that has been answered; the view hears of it after its hook returns.
struct PendingAlertEnd {
    ViewRecord* view;
    bool ok;
    cf::Value cancelString;
};

struct PrintDialog::Impl {
    PrintDialog* self = nullptr;
    std::shared_ptr<PrintSession> print;
    UiDriver* driver = nullptr;
    std::vector<std::unique_ptr<PluginRecord>> plugins;
    ViewRecord* shownPane = nullptr;
    std::vector<ViewRecord*> modal;  // running sub-dialogs, innermost last
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> released;
    std::vector<PendingAlertEnd> pendingAlertEnds;
    bool closed = false;

    // Services the base classes reach through their records.
    ZRSession SessionOf(const PluginRecord* plugin) const;
    void Error(std::string text) { errors.push_back(std::move(text)); }
    void Warning(std::string text) { warnings.push_back(std::move(text)); }
};

// The framework side of the base classes' services (Dialog.cpp).
ZRSession EnsureSession(PluginRecord* plugin);
PDEControlTableRef RegisterControls(ViewRecord* record, const ControlTableEntry* table, int32_t enterID,
                                    int32_t escapeID);
void UpdatePass(ViewRecord* record, bool update);
int32_t SaveView(ViewRecord* record, PMPrintSettings settings, int32_t container);
void SummaryOf(ViewRecord* record, cf::MutableArray* labels, cf::MutableArray* values, bool indent);
int32_t RunSubWindow(ViewRecord* record, View* parent, bool useDontShow);
void CloseSubWindow(ViewRecord* record, bool ok);
void ShowSheetAlert(ViewRecord* record, const cf::Value& message, const cf::Value& informative,
                    const cf::Value& cancelString);
ViewRecord* RecordOfView(PluginRecord* plugin, const View* view);
std::string ViewName(const ViewRecord* record);

// The PPD's own constraints over a view's controls (PPDConstraints.cpp).
void ApplyPPDConstraints(ZRSession session, PDEControlTableRef table, ConstraintPassState* state);

}  // namespace pde
