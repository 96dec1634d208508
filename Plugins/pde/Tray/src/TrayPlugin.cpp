/*
 * Registers the tray panes and dialogs with the print dialog and owns the context block, tray
 * model included, that the panes work on. CMInitialize fills the block and returns its address,
 * CMTerminate clears the model, and update and print requests are passed to the main pane.
 */
#include <new>

#include "TrayPlugin.h"
#include "TrayFramework.h"
#include "pde/SettingsFiles.h"
#include "pde/Waiting.h"

cf::Value TrayMainPlugin::CMPluginName() { return cf::Value::string(TRAY_CLASS("TrayPlugin")); }
cf::Value TrayMainPlugin::CMCommViewName() { return cf::Value::string(TRAY_CLASS("TrayCoreView")); }

cf::Value TrayPlugin::CMNibName() { return cf::Value::string("Tray"); }
cf::Value TrayPlugin::CMPluginName() { return cf::Value::string("Tray"); }
cf::Value TrayPlugin::CMPanelKind() { return cf::Value::string("jp.zr-VELORAN.print.pde.48Q-5t.Tray"); }

std::unique_ptr<cf::MutableArray> TrayPlugin::CMSupportedPPDOptionKeys() {
    std::unique_ptr<cf::MutableArray> keys(new (std::nothrow) cf::MutableArray());
    // The nothrow form reports a failed allocation as a null pointer, which is passed on as a null
    // list.
    if (!keys) return nullptr;
    for (const char* key :
         {"ZRInputSlot", "MediaType", "OutputBin", "OutputFaceup", "PileMode", "Tandem", "ZRMediaColor",
          "ZRMediaWeight", "Prepunched", "PrintBackside", "TrayChain", "SupportPageSize", "CarbonCopySet",
          "CarbonCopyBoby", "CarbonCopyTray1", "CarbonCopyTray2", "CarbonCopyTray3", "CarbonCopyTray4",
          "CarbonCopyTray5", "CarbonCopyTray6", "CarbonCopyTray7", "CarbonCopyOrder", "CustomPaperSize"})
        CoArrayAddObject(keys.get(), key);
    return keys;
}

void TrayPlugin::CMDefinePaneKind() {
    // The last row has no names but still carries the detail view's outlet, so it is more than an
    // end mark.
    const PaneTableEntry table[] = {
        {"Main", "1M", outTray1M, kPaneTypePane},
        {"Main", "2M", outTray2M, kPaneTypePane},
        {"Main", "3M", outTray3M, kPaneTypePane},
        {"Main", "1P", outTray1P, kPaneTypePane},
        {"TrayList", "1M", outPaperSet1M, kPaneTypeSubWindow},
        {"TrayList", "2M", outPaperSet2M, kPaneTypeSubWindow},
        {"TrayList", "3M", outPaperSet3M, kPaneTypeSubWindow},
        {"PaperTypeSet", "2M", outPaperType2M, kPaneTypeSubWindow},
        {"CarbonCopy", "1M", outCarbonCopy1M, kPaneTypeSubWindow},
        {"CarbonCopy", "2M", outCarbonCopy2M, kPaneTypeSubWindow},
        {"CarbonCopy", "3M", outCarbonCopy3M, kPaneTypeSubWindow},
        {"CarbonCopy", "4M", outCarbonCopy4M, kPaneTypeSubWindow},
        {nullptr, nullptr, outDetailInfo, kPaneTypeDetailView},
    };
    // The size is passed in bytes, not rows.
    SpSetPaneTable(table, sizeof table);
}

void* TrayPlugin::CMInitialize() {
    mPluginContext.ZRSession = SpZRSession();
    mZRSession = mPluginContext.ZRSession;
    cf::Value product = PDECoreGetPPDProductNameArgument(mZRSession);
    // Without a product name the tray model is not set up. The null result reaches the panes as a
    // missing context, which TrayMain::CMInitialize accepts.
    if (product.isNull()) return nullptr;
    // Without its custom information the model still holds the PPD's trays.
    cf::Value section = MyPListCreateCustomInfoDictionary(product, "Tray", mZRSession);
    TrUtilSetupContext(&mPluginContext.trayContext, mZRSession, section);
    mPluginContext.onOKFlag = 0;
    mPluginContext.selectedItem = 0;
    mPluginContext.waitWindow = SpWaitingWindow();
    // Points into this object, so the panes must not free it or use it after the plugin is gone.
    return &mPluginContext;
}

void TrayPlugin::CMTerminate() { TrUtilClearContext(&mPluginContext.trayContext); }

void TrayPlugin::CMUpdateDestinationSheet() {
    if (ZRPaneView* pane = SpGetMainPane()) pane->CMUpdateDestinationSheet();
}

bool TrayPlugin::CMShouldPrint() {
    ZRPaneView* pane = SpGetMainPane();
    // With viewsReady at 0, the help table and then the pane are brought up to date first, so the
    // pane's answer below rests on current values.
    if (mmCoreContext && mmCoreContext->viewsReady == 0) {
        TrayEnsureHelpTable(mZRSession);
        CMUpdateDestinationSheet();
    }
    // No main pane means nothing can object, so the job goes ahead.
    return pane ? pane->CMShouldPrint() : true;
}

void TrayPlugin::CMReleasePluginOutlet() {
    // These are the same thirteen outlets that CMDefinePaneKind lists; a new pane or dialog has to
    // be added in both places.
    for (pde::OutletBase* outlet :
         std::initializer_list<pde::OutletBase*>{&outTray1M, &outTray2M, &outTray3M, &outTray1P, &outPaperSet1M,
                                                 &outPaperSet2M, &outPaperSet3M, &outPaperType2M, &outCarbonCopy1M,
                                                 &outCarbonCopy2M, &outCarbonCopy3M, &outCarbonCopy4M, &outDetailInfo})
        outlet->release();
}
