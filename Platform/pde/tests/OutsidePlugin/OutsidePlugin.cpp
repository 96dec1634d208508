// A plug-in as an author outside the project writes it, against pde/pde.h
// alone: the build fails when the umbrella header lacks what a plug-in
// needs. A pane reads the device on a worker beside the waiting window it
// reaches through the context block.
#include <atomic>
#include <memory>

#include "pde/pde.h"

// Joins by placing two string literals side by side, so the argument must be a literal, not a
// variable. Names returned by the plug-in and names registered below both go through it and so
// carry the same suffix.
#define OUTSIDE_CLASS(name) name ZR_CLASS_SUFFIX

namespace {

// Both pointers are borrowed; the block itself is a member of OutsidePlugin and lives as long as
// that object.
struct OutsideContext {
    ZRSession session = nullptr;
    pde::WaitingWindow* waitWindow = nullptr;
};

class OutsideMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override { return cf::Value::string(OUTSIDE_CLASS("OutsidePlugin")); }
    cf::Value CMCommViewName() override { return cf::Value::string(OUTSIDE_CLASS("OutsideCoreView")); }
};

class OutsidePane : public ZRPaneView {
public:
    void CMInitialize(void* context) override { context_ = static_cast<OutsideContext*>(context); }
    void CMActEvent(pde::Control*, int32_t, bool*) override {
        pde::WaitingWindow* window = context_ ? context_->waitWindow : nullptr;
        if (!window) return;
        window->setCancelSelector([this] { cancel_ = 1; });
        // The window runs modally only if the worker started, because the worker's abortModal is
        // what ends the loop. The lambda uses the pane and its context, so both must outlive the
        // worker.
        if (window->detachWorker([this, window] {
                char text[kPDEMibBufferSize] = {};
                PDECoreGetMibValue(context_->session, kPDEMibOctetString, "1.3.6.1.2.1.1.1.0", text, &cancel_, 0);
                window->abortModal();
            }) == 0) {
            window->center();
            window->runModal();
            window->close();
        }
    }

private:
    OutsideContext* context_ = nullptr;
    // Set by the window's cancel selector while the worker's device read is handed its address,
    // hence atomic.
    std::atomic<int32_t> cancel_{0};
};

class OutsidePlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override { return cf::Value::string("Outside"); }
    cf::Value CMPluginName() override { return cf::Value::string("Outside"); }
    cf::Value CMPanelKind() override { return cf::Value::string("example.outside"); }
    void CMDefinePaneKind() override {
        const PaneTableEntry table[] = {{"Main", "1M", oPane, kPaneTypePane}};
        // The size is passed in bytes, not rows.
        SpSetPaneTable(table, sizeof table);
    }
    void* CMInitialize() override {
        // Filled before the pointer is handed out. The pane casts its void pointer back to
        // OutsideContext, so exactly this type must be returned.
        context_.session = SpZRSession();
        context_.waitWindow = SpWaitingWindow();
        return &context_;
    }
    void CMReleasePluginOutlet() override { oPane.release(); }

    pde::Outlet<OutsidePane> oPane{this, "oPane"};

private:
    OutsideContext context_;
};

class OutsideCoreView : public CorePDE {};

}  // namespace

extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    if (!registrar) return -1;
    int failed = 0;
    // Results are combined with OR, so a failure does not stop the later registrations, yet a
    // single one makes the whole call return -1.
    failed |= registrar->Add<OutsideMainPlugin>(OUTSIDE_CLASS("OutsideMainPlugin"));
    failed |= registrar->Add<OutsidePlugin>(OUTSIDE_CLASS("OutsidePlugin"));
    failed |= registrar->Add<OutsideCoreView>(OUTSIDE_CLASS("OutsideCoreView"));
    failed |= registrar->Add<OutsidePane>(OUTSIDE_CLASS("OutsidePane"));
    return failed ? -1 : 0;
}
