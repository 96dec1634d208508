// The principal class and the plug-in object of a bundle, with the hooks
// the framework calls and the services they call on their base.
//
// Every hook has a default that does what the framework needs when a
// bundle has nothing to add; a bundle overrides the hooks its Part names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cf/Value.h"
#include "pde/Object.h"
#include "pde/Objects.h"
#include "pde/Session.h"
#include "pde/Tables.h"

class ZRPaneView;

namespace pde {
struct PluginRecord;  // the framework's record of one loaded bundle
struct BundleInfo;
class WaitingWindow;  // pde/Waiting.h
}  // namespace pde

// Appends a string to an array under construction (nothing for a null array or text).
void CoArrayAddObject(cf::MutableArray* array, const char* text);

// The bundle's principal class: it names the plug-in object and the common view.
class ZRMainPlugIn : public pde::Object {
public:
    // Class names, suffix included.
    virtual cf::Value CMPluginName();
    virtual cf::Value CMCommViewName();
};

// The framework's set-up record of a plug-in object, as the plug-ins see it.
struct ZRPluginCoreContext {
    uint8_t viewsReady = 0;  // 1 once the views of this dialog are set up
};

// The plug-in object: identity, pane table, context block, the nib's outlets.
class ZRPlugin : public pde::Object {
public:
    virtual cf::Value CMNibName();
    virtual cf::Value CMPluginName();
    virtual cf::Value CMPanelKind();
    // The PPD option keys the plug-in handles; null when it cannot be made.
    virtual std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys();
    virtual void CMDefinePaneKind();
    // The context block's address; null: the plug-in does not run for this queue.
    virtual void* CMInitialize();
    virtual bool CMShouldPrint();  // default YES
    virtual void CMUpdateDestinationSheet();
    virtual bool CMDoCleanJobticketAndPlist();  // default NO
    virtual void CMTerminate();
    virtual void CMReleasePluginOutlet();

    // Services.
    ZRSession SpZRSession();
    // Registers the views; size is the table's size in bytes.
    void SpSetPaneTable(const PaneTableEntry* table, size_t size);
    ZRPaneView* SpGetMainPane();
    // The bundle's waiting window, run modally beside a worker thread (pde/Waiting.h).
    pde::WaitingWindow* SpWaitingWindow();

    // The framework's records of this plug-in object (set by the framework).
    ZRPluginCoreContext* mmCoreContext = nullptr;
    const pde::BundleInfo* mmPluginBundle = nullptr;
    pde::PluginRecord* mmRecord = nullptr;
};

// The empty common view of a bundle.
class CorePDE : public pde::View, public pde::Object {};
