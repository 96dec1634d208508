/*
 * Describes the plug-in to the framework and owns the state its panes share. The name and key
 * callbacks identify it and list the PPD options it handles, and CMDefinePaneKind ties each pane
 * kind and model to an outlet. CMInitialize fills the context block and hands out its address,
 * CMTerminate deletes the profile data held in it, and CMReleasePluginOutlet releases the outlets.
 */
#include <new>

#include "ImageDetailView.h"
#include "ProfileManager.h"
#include "Tonality.h"
#include "TonalityTables.h"

cf::Value ImageMainPlugin::CMPluginName() { return cf::Value::string(IMAGE_CLASS("ImagePlugin")); }
cf::Value ImageMainPlugin::CMCommViewName() { return cf::Value::string(IMAGE_CLASS("ImageCoreView")); }

cf::Value ImagePlugin::CMNibName() { return cf::Value::string("Tonality"); }
cf::Value ImagePlugin::CMPluginName() { return cf::Value::string("Tonality"); }
cf::Value ImagePlugin::CMPanelKind() { return cf::Value::string("jp.zr-VELORAN.print.pde.48Q-5t.Tonality"); }

std::unique_ptr<cf::MutableArray> ImagePlugin::CMSupportedPPDOptionKeys() {
    // With nothrow a failed allocation gives null instead of an exception, and the caller gets an
    // empty pointer.
    std::unique_ptr<cf::MutableArray> keys(new (std::nothrow) cf::MutableArray());
    if (!keys) return nullptr;
    for (const char* key :
         {"SelectColor",          "OriginalImageType",      "Smoothing",           "PrintDensity",
          "TonerSave",            "DraftPrint",             "GlossyMode",          "TextColorMatching",
          "TextPureBlack",        "TextScreen",             "PhotoColorMatching",  "PhotoPureBlack",
          "PhotoScreen",          "PhotoSmoothing",         "GraphicColorSetting", "GraphicSmoothing",
          "TextSourceProfile",    "TextDestinationProfile", "PhotoSourceProfile",  "PhotoDestinationProfile",
          "GraphicSourceProfile", "GraphicDestinationProfile", "SimulationProfile", "SimGrayTreatment",
          "SimMatchPaperColor",   "ProfileList",            "ProfileLocation",     "Point4Character",
          "DiminBarcode",         "GraphicColorMatching",   "GraphicPureBlack",    "GraphicScreen",
          "AutoTrapping",         "BlackOverPrint",         "ColorModel",          "Resolution",
          "LineWidthAdjustment"})
        CoArrayAddObject(keys.get(), key);
    return keys;
}

void ImagePlugin::CMDefinePaneKind() {
    // A kind and a model together name a row, so "2M" can stand for both a main pane and a quality
    // sheet. The detail view has neither.
    const PaneTableEntry table[] = {
        {"Main", "1MP", oTonality1MP, kPaneTypePane},
        {"Main", "2M", oTonality2M, kPaneTypePane},
        {"Main", "3M", oTonality3M, kPaneTypePane},
        {"Main", "4M", oTonality4M, kPaneTypePane},
        {"Main", "5M", oTonality5M, kPaneTypePane},
        {"QualityAdjustment", "1M", oQualitySet1M, kPaneTypeSubWindow},
        {"QualityAdjustment", "2M", oQualitySet2M, kPaneTypeSubWindow},
        {"QualityAdjustment", "3M", oQualitySet3M, kPaneTypeSubWindow},
        {"QualityAdjustment", "4M", oQualitySet4M, kPaneTypeSubWindow},
        {"QualityAdjustment", "5M", oQualitySet5M, kPaneTypeSubWindow},
        {"ProfileManage", "1M", oProfileManage1M, kPaneTypeSubWindow},
        {nullptr, nullptr, oDetailInfo1, kPaneTypeDetailView},
    };
    // The size is passed in bytes for the whole array, not as a number of rows.
    SpSetPaneTable(table, sizeof table);
}

// The returned pointer is to a member, so it is good only as long as this plug-in object lives.
// The panes get it as a void pointer and cast it back.
void* ImagePlugin::CMInitialize() {
    myContext.session = SpZRSession();
    // Without a profile store the sheets offer the PPD's profiles only.
    ImagePluginCreateProfileContextArgument(&myContext);
    myContext.waitWindow = SpWaitingWindow();
    // Arms the one-time load that ImageMain3M::CMIsLoadPreference answers and then switches off.
    myContext.isLoadQualitySet = 1;
    return &myContext;
}

void ImagePlugin::CMTerminate() { ImagePluginDeleteProfileContext(&myContext.ProfileTableData); }

// Each outlet in the table of CMDefinePaneKind is released here, so a row added there with a new
// outlet needs a line here too.
void ImagePlugin::CMReleasePluginOutlet() {
    oDetailInfo1.release();
    oDetailInfo2.release();
    oTonality1MP.release();
    oTonality2M.release();
    oTonality3M.release();
    oTonality4M.release();
    oTonality5M.release();
    oProfileManage1M.release();
    oQualitySet1M.release();
    oQualitySet2M.release();
    oQualitySet3M.release();
    oQualitySet4M.release();
    oQualitySet5M.release();
}
