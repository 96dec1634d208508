// The Output bundle's principal class and plug-in object: identity, pane
// table, supported keys and the pop-ups at Print.
#pragma once

#include <cstdint>
#include <memory>

#include "output/OutputContext.h"
#include "pde/PlugIn.h"

// Declares the objects that present the Output panes to the print-dialog framework. One answers
// for the bundle's names; the other, the plug-in object, describes the pane, takes part in setup
// and teardown, and is asked before printing. It also holds the outlets to the panes and dialogs
// and the context record those views share.
class OutputMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

// Overrides framework hooks, so the base class decides when they run; the signatures must stay in
// step with ZRPlugin.
class OutputPlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    // The array is handed over by unique_ptr, so the caller owns it.
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    void* CMInitialize() override;
    void CMTerminate() override;
    bool CMShouldPrint() override;
    bool CMDoCleanJobticketAndPlist() override;
    void CMReleasePluginOutlet() override;

    // Each outlet is registered on this object under a string equal to its member name.
    pde::Outlet<ZRPaneView> oOutput1MP{this, "oOutput1MP"};
    pde::Outlet<ZRPaneView> oOutput2MP{this, "oOutput2MP"};
    pde::Outlet<ZRSubWindow> oSecure1M{this, "oSecure1M"};
    pde::Outlet<ZRSubWindow> oSecure2M{this, "oSecure2M"};
    pde::Outlet<ZRSubWindow> oSecure1P{this, "oSecure1P"};
    pde::Outlet<ZRSubWindow> oAccount1M{this, "oAccount1M"};
    pde::Outlet<ZRSubWindow> oAccount1P{this, "oAccount1P"};
    pde::Outlet<ZRSubWindow> oBox1M{this, "oBox1M"};
    pde::Outlet<ZRSubWindow> oJobname1P{this, "oJobname1P"};
    pde::Outlet<ZRSubWindow> oAuthentic1M{this, "oAuthentic1M"};
    pde::Outlet<ZRSubWindow> oIntermediate1M{this, "oIntermediate1M"};
    pde::Outlet<ZRSubWindow> oIntermediate2M{this, "oIntermediate2M"};
    pde::Outlet<ZRSubWindow> oIntermediate3M{this, "oIntermediate3M"};
    pde::Outlet<ZRSubWindow> oEmail1{this, "oEmail1"};
    pde::Outlet<ZRSubWindow> oAdmin1M{this, "oAdmin1M"};
    pde::Outlet<ZRSubWindow> oAdmin2M{this, "oAdmin2M"};
    pde::Outlet<ZRSubWindow> oAdmin3M{this, "oAdmin3M"};
    pde::Outlet<ZRSubWindow> oAdmin4M{this, "oAdmin4M"};
    pde::Outlet<ZRSubWindow> oAdmin5M{this, "oAdmin5M"};
    pde::Outlet<ZRSubWindow> oServerSet1M{this, "oServerSet1M"};
    pde::Outlet<ZRSubWindow> oPopup1M{this, "oPopup1M"};
    pde::Outlet<ZRSubWindow> oDetailSet{this, "oDetailSet"};
    pde::Outlet<ZRDetailView> oDetailInfo{this, "oDetailInfo"};
    // Held by value, so pointers to it are valid only while the plug-in object lives. It starts
    // with null pointers and zero flags.
    _OutputPluginContextBlock mOutputContext{};

private:
    int32_t showAtPrint(ZRSubWindow* window, bool useDontShow, bool withHooks);
};

// Adds nothing to CorePDE except a type of its own for this bundle.
class OutputCoreView : public CorePDE {};
