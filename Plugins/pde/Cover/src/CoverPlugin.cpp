/*
 * Describes the Cover bundle to the print-dialog framework: its names, the PPD options it handles,
 * its panes and the context for its views. The pane table ties outlets to two Main variants, 1MP
 * and 2MP, and adds a detail view with neither kind nor variant. CMInitialize stores the session
 * in the context before handing the context out.
 */
#include <new>

#include "Cover.h"

cf::Value CoverMainPlugin::CMPluginName() { return cf::Value::string(COVER_CLASS("CoverPlugin")); }
cf::Value CoverMainPlugin::CMCommViewName() { return cf::Value::string(COVER_CLASS("CoverCoreView")); }

cf::Value CoverPlugin::CMNibName() { return cf::Value::string("Cover"); }
cf::Value CoverPlugin::CMPluginName() { return cf::Value::string("Cover"); }
cf::Value CoverPlugin::CMPanelKind() { return cf::Value::string("jp.zr-VELORAN.print.pde.48Q-5t.Cover"); }

std::unique_ptr<cf::MutableArray> CoverPlugin::CMSupportedPPDOptionKeys() {
    std::unique_ptr<cf::MutableArray> keys(new (std::nothrow) cf::MutableArray());
    if (!keys) return nullptr;
    for (const char* key : {"FrontCoverPage", "FrontCoverOption", "FrontCoverTray", "BackCoverPage", "BackCoverOption",
                            "BackCoverTray", "PIFrontCoverPage", "PIFrontCoverTray", "PIBackCoverPage",
                            "PIBackCoverTray", "OHPInterleave", "OHPInterOption", "OHPOpTray"})
        CoArrayAddObject(keys.get(), key);
    return keys;
}

void CoverPlugin::CMDefinePaneKind() {
    const PaneTableEntry table[] = {
        {"Main", "1MP", oCover1MP, kPaneTypePane},
        {"Main", "2MP", oCover2MP, kPaneTypePane},
        {nullptr, nullptr, oDetailInfo, kPaneTypeDetailView},
    };
    // The size is passed in bytes, not rows; the Cover test expects 96 for these three.
    SpSetPaneTable(table, sizeof table);
}

void* CoverPlugin::CMInitialize() {
    mPluginContext.session = SpZRSession();
    // The pointer leads into this object, so it is valid while the plug-in exists.
    return &mPluginContext;
}

void CoverPlugin::CMTerminate() {}

void CoverPlugin::CMReleasePluginOutlet() {
    oCover1MP.release();
    oCover2MP.release();
    oDetailInfo.release();
}
