// The print dialog: it loads plug-in bundles and drives their objects and
// views through the CM hooks, in this order:
//
//  1. The principal class's CMPluginName and CMCommViewName; the plug-in
//     object and the common view are created by those names.
//  2. On the plug-in object: CMNibName (the nib is loaded and the outlets
//     set), CMPanelKind, CMSupportedPPDOptionKeys, CMPluginName (it names
//     the bundle's session), CMDefinePaneKind, CMInitialize. A null context
//     ends here: nothing more is called.
//  3. For each chosen view, in pane-table order: CMMakeCTLtable,
//     CMInitialize:, CMSetSaveControlID:DontShowControlID:,
//     CMSetHintInfo:icon:, then CMSetSubWindow:window: once per sub-dialog
//     kind (the detail view gets CMInitialize: and CMSetSubWindow:window:).
//  4. Loading of each pane and sub-dialog: from the job ticket (unless
//     CMIsLoadJobTicket:preset: says NO), then from UserPList when
//     CMIsLoadPreference: says YES. The framework first sets every control
//     bound to a key from the container, then calls
//     CMLoadValues:ContainerType:couldBePreset:. Administrator dialogs
//     (CMSubWindowIsAdminDlg YES) are loaded first and, while AdminPList
//     exists, saved into the job ticket as after OK (CMPreSaveValues:,
//     the common save, CMSaveValues:ContainerType: with container 1), so
//     that the administrator's settings are in every job before any other
//     view reads them; the same follows a preset.
//  5. An update pass on each pane: CMPreUIUpdate, the view's rules, the
//     PPD's constraints (unless CMIsPPDConstraint says NO), the settings
//     files' rule sets through CMPostUpdateUIConstraintsPLISTArgument...
//     (unless CMIsPlistConstraint says NO), CMUIUpdate:, CMPostUIUpdate.
//     Then CMReloadView on the detail view.
//  6. Events: the control's value is pushed, CMActEvent:ControlID:outDoUpdate:
//     runs, then an update pass unless it stored NO; after an event on the
//     shown pane, its controls bound to keys are stored in the job ticket
//     (when CMIsCommomSaveJobTicket says YES), so that a detail view shows
//     what the pane shows before it is left. A sub-dialog opened with
//     willShow:UseDontShow: answers 0 without being shown when its
//     do-not-show-again flag is honoured and set; it then counts as closed
//     with OK: it is loaded anew from UserPList when CMIsLoadPreference: says
//     YES, then saved into the job ticket
//     (container 1) as after OK. Otherwise CMPreWillShow, CMWillShow, an
//     update pass and the modal run (the UI driver's events) until
//     SpCloseWindow:. After OK it is saved: for each container,
//     CMPreSaveValues:, the framework's common save of the controls bound
//     to keys (for the job ticket only when CMIsCommomSaveJobTicket says
//     YES), then CMSaveValues:ContainerType:; container 1, then container 2
//     when CMIsSavePreference: says YES.
//  7. Summaries: CMSummaryTable, then CMSummary:Label:Value:IndentOn: for
//     each row marked custom, after the row's own line (a custom row
//     without a control of its own gets only the hook); an end row
//     {0, null, 1} after other rows gets one more call, for lines at the end.
//  8. Print: every pane is saved (container 1, and 2 when it asks), then
//     CMShouldPrint on each running plug-in object in load order; the first
//     NO cancels the print and the dialog stays open.
//  9. Close: CMShouldHide on the shown pane, CMTerminate on every view and
//     then on the plug-in object, CMReleasePluginOutlet.
//
// Hiding a pane (showing another) asks CMShouldHide and saves it into the
// job ticket. Every hook runs on the caller's thread, one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/Bundle.h"
#include "pde/ControlData.h"
#include "pde/Session.h"

class ZRPlugin;
class ZRMainPlugIn;
class ZRDetailView;

namespace pde {

class PDEView;
class PrintDialog;
struct PluginRecord;
struct ViewRecord;

// One row of a registered pane table, as the framework keeps it.
struct PaneRow {
    std::string kind;     // empty for the detail view
    std::string variant;  // empty for a detail-settings dialog and the detail view
    std::string outlet;   // the nib's name of the view; empty without one
    int32_t type = 0;     // a PaneType
};

// What a host and a test see of a loaded bundle.
struct PluginInfo {
    BundleInfo bundle;
    std::string pluginName;  // CMPluginName of the plug-in object
    std::string nibName;
    std::string panelKind;
    std::vector<std::string> ppdKeys;  // CMSupportedPPDOptionKeys, repetitions kept
    std::vector<PaneRow> paneTable;
    size_t paneTableBytes = 0;
    bool running = false;  // CMInitialize gave a context
    ZRMainPlugIn* mainPlugin = nullptr;
    ZRPlugin* plugin = nullptr;
};

// What a host and a test see of a set-up view.
struct ViewInfo {
    std::string pluginName;
    std::string kind, variant;  // as in the pane table
    std::string outlet;
    int32_t type = 0;
    PDEView* view = nullptr;          // panes and sub-dialogs
    ZRDetailView* detail = nullptr;   // the detail view
    PDEControlTableRef table = nullptr;
    int32_t enterID = 0, escapeID = 0;
};

struct SummaryLine {
    std::string label, value;
};

// A sub-dialog running modally, as the UI driver sees it.
class ModalRun {
public:
    ModalRun(PrintDialog& dialog, ViewRecord* view) : dialog_(dialog), view_(view) {}
    PrintDialog& Dialog() const { return dialog_; }
    ViewRecord* View() const { return view_; }
    bool Closed() const;

private:
    PrintDialog& dialog_;
    ViewRecord* view_;
};

class PrintDialog {
public:
    explicit PrintDialog(const PrintSessionSetup& setup);
    ~PrintDialog();  // closes the dialog when it is still open
    PrintDialog(const PrintDialog&) = delete;
    PrintDialog& operator=(const PrintDialog&) = delete;

    // Loads a bundle and runs steps 1 to 5. 1 when it runs, 0 when its
    // CMInitialize declined the queue, -1 when it could not be loaded
    // (*error says why; nothing of it stays loaded).
    int LoadBundle(const std::string& bundlePath, std::string* error);

    std::vector<PluginInfo> Plugins() const;
    // Panes (one per plug-in and pane kind), sub-dialogs and detail views set up.
    std::vector<ViewRecord*> Panes() const;
    std::vector<ViewRecord*> SubWindows() const;
    std::vector<ViewRecord*> DetailViews() const;
    ViewInfo Info(const ViewRecord* view) const;
    // The pane's title: the text of its CMPanelName_UnLocalizedKey.
    std::string Title(ViewRecord* view) const;
    ZRSession SessionOf(const ViewRecord* view) const;

    ViewRecord* ShownPane() const;
    // The innermost sub-dialog running modally, else the shown pane.
    ViewRecord* FrontView() const;
    // Hides the shown pane (which may refuse) and shows this one. 0 or -1.
    int ShowPane(ViewRecord* pane, std::string* error);

    // What a person does to a control of the front view. Each is an event
    // (step 6). 0, or -1 with *error when the control cannot take it
    // (unknown, hidden, disabled, wrong kind, an item that is greyed out).
    int SetControl(ViewRecord* view, int32_t controlID, const std::string& value, std::string* error);
    int TypeText(ViewRecord* view, int32_t controlID, const std::string& text, std::string* error);
    int Press(ViewRecord* view, int32_t controlID, std::string* error);
    // A click on row (0-based) of a list control; an update pass follows when
    // the list takes it (a refused row stays unselected). 0, or -1 with *error
    // for a row the list does not have.
    int SelectRow(ViewRecord* view, int32_t controlID, int32_t row, std::string* error);
    // Enter presses the view's Enter button, Escape its Escape button.
    int PressKey(ViewRecord* view, bool enter, std::string* error);
    // Every control back to its default, then CMResetPane and an update pass.
    int ResetPane(ViewRecord* pane, std::string* error);
    // Loads a preset (print settings) into every pane, control by control.
    void LoadPreset(const cf::Value& settings);

    std::vector<SummaryLine> Summary(ViewRecord* view);
    // Asks the detail view to reload and gives the rows of its lists, one
    // text per row (the cells of a row joined by tabs).
    std::vector<std::string> DetailRows(ViewRecord* detail);

    // Step 8: 1 printed (the dialog is then closed), 0 cancelled by a plug-in.
    int Print();
    void Close();
    bool IsClosed() const;

    PMPrintSettings PrintSettings() const;  // container 1
    // What went wrong that the caller did not see as a result (dialogs left
    // open, alerts nobody answered, views that could not be set up).
    std::vector<std::string> Errors() const;
    // What went wrong beside the job: settings files that could not be read
    // or written. The job is not affected.
    std::vector<std::string> Warnings() const;
    // The nib objects released so far, by name, in order.
    std::vector<std::string> ReleasedObjects() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Finds a control of a view by its ID (digits), its key or its outlet name; 0 when none.
int32_t FindControl(PrintDialog& dialog, ViewRecord* view, const std::string& name);

}  // namespace pde
