// The Tray bundle's principal class, plug-in object and common view: the
// paper pane (variants 1M, 2M, 1P), the carbon-copy and paper type dialogs,
// the detail list of the trays, and at Print the paper-type check and the
// carbon-copy PJL value.
#pragma once

#include "pde/PlugIn.h"
#include "pde/Views.h"
#include "tray/TrayContext.h"

#define TRAY_CLASS(name) name ZR_CLASS_SUFFIX

class TrayMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

class TrayPlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    void* CMInitialize() override;
    bool CMShouldPrint() override;
    void CMUpdateDestinationSheet() override;
    void CMTerminate() override;
    void CMReleasePluginOutlet() override;

    pde::Outlet<ZRDetailView> outDetailInfo{this, "outDetailInfo"};
    pde::Outlet<ZRPaneView> outTray1M{this, "outTray1M"};
    pde::Outlet<ZRPaneView> outTray2M{this, "outTray2M"};
    pde::Outlet<ZRPaneView> outTray3M{this, "outTray3M"};
    pde::Outlet<ZRPaneView> outTray1P{this, "outTray1P"};
    pde::Outlet<ZRSubWindow> outPaperSet1M{this, "outPaperSet1M"};
    pde::Outlet<ZRSubWindow> outPaperSet2M{this, "outPaperSet2M"};
    pde::Outlet<ZRSubWindow> outPaperSet3M{this, "outPaperSet3M"};
    pde::Outlet<ZRSubWindow> outPaperType2M{this, "outPaperType2M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy1M{this, "outCarbonCopy1M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy2M{this, "outCarbonCopy2M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy3M{this, "outCarbonCopy3M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy4M{this, "outCarbonCopy4M"};
    _TrayPluginContextBlock mPluginContext;
    ZRSession mZRSession = nullptr;
};

class TrayCoreView : public CorePDE {};
