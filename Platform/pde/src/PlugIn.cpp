/*
 * Gives the plug-in base classes their neutral answers and records the pane table a plug-in
 * supplies. SpSetPaneTable turns the table into rows plus a matching list of views, and
 * SpGetMainPane picks the main pane from the record's views. Both work through mmRecord and stop
 * early when it is null.
 */
#include "pde/PlugIn.h"

#include "DialogRecord.h"

void CoArrayAddObject(cf::MutableArray* array, const char* text) {
    if (array && text) array->append(cf::Value::string(text));
}

cf::Value ZRMainPlugIn::CMPluginName() { return {}; }
cf::Value ZRMainPlugIn::CMCommViewName() { return {}; }

cf::Value ZRPlugin::CMNibName() { return {}; }
cf::Value ZRPlugin::CMPluginName() { return {}; }
cf::Value ZRPlugin::CMPanelKind() { return {}; }
std::unique_ptr<cf::MutableArray> ZRPlugin::CMSupportedPPDOptionKeys() { return std::make_unique<cf::MutableArray>(); }
void ZRPlugin::CMDefinePaneKind() {}
void* ZRPlugin::CMInitialize() { return nullptr; }
bool ZRPlugin::CMShouldPrint() { return true; }
void ZRPlugin::CMUpdateDestinationSheet() {}
bool ZRPlugin::CMDoCleanJobticketAndPlist() { return false; }
void ZRPlugin::CMTerminate() {}
void ZRPlugin::CMReleasePluginOutlet() {}

ZRSession ZRPlugin::SpZRSession() { return pde::EnsureSession(mmRecord); }

// size is in bytes, and a trailing part of a row is dropped. Once the views are ready the table is
// fixed and the call changes nothing.
void ZRPlugin::SpSetPaneTable(const PaneTableEntry* table, size_t size) {
    pde::PluginRecord* p = mmRecord;
    if (!p || p->core.viewsReady) return;
    p->info.paneTable.clear();
    p->paneOutlets.clear();
    p->info.paneTableBytes = table ? size : 0;
    size_t rows = table ? size / sizeof(PaneTableEntry) : 0;
    // paneTableBytes keeps the size as passed, even when rows past 1024 are cut.
    if (rows > 1024) rows = 1024;
    for (size_t i = 0; i < rows; ++i) {
        const PaneTableEntry& e = table[i];
        pde::PaneRow row;
        row.kind = e.kind ? e.kind : "";
        row.variant = e.variant ? e.variant : "";
        row.type = e.type;
        pde::View* outlet = e.outlet;
        // A view of the wrong class for its row cannot be driven: the row keeps no view.
        bool fits = (e.type == kPaneTypePane && dynamic_cast<ZRPaneView*>(outlet)) ||
                    (e.type == kPaneTypeSubWindow && dynamic_cast<ZRSubWindow*>(outlet)) ||
                    (e.type == kPaneTypeDetailView && dynamic_cast<ZRDetailView*>(outlet));
        // A row without a view is allowed, so only a non-null outlet of the wrong class is
        // reported.
        if (outlet && !fits) {
            p->dialog->Error(p->info.pluginName + ": pane-table row " + std::to_string(i) + " holds a view of another kind");
            outlet = nullptr;
        }
        row.outlet = outlet ? p->nib->NameOf(outlet) : std::string();
        // Both lists grow together, rejected views included, so one index finds a row and its
        // view.
        p->info.paneTable.push_back(row);
        p->paneOutlets.push_back(outlet);
    }
}

ZRPaneView* ZRPlugin::SpGetMainPane() {
    pde::PluginRecord* p = mmRecord;
    if (!p) return nullptr;
    ZRPaneView* first = nullptr;
    for (auto& r : p->views) {
        if (r->row.type != kPaneTypePane) continue;
        auto* pane = dynamic_cast<ZRPaneView*>(r->view);
        // A pane row of kind "Main" wins wherever it stands; otherwise the first row that has a
        // ZRPaneView does.
        if (r->row.kind == "Main") return pane;
        if (!first) first = pane;
    }
    return first;
}
