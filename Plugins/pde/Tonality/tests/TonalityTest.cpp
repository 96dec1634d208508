// The Tonality bundle as the framework loads it from the system's plug-in
// folder: each pane and sheet variant, the one-time load of the user's
// profiles, presets, and the profile pop-ups' saving and loading.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tiffio.h>

#include <deque>
#include <functional>

#include "StoreSession.h"
#include "TestSupport.h"
#include "pde/Dialog.h"
#include "pde/Pictures.h"
#include "pde/PlugIn.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"
#include "zr_paths.h"

using namespace pdetest;

namespace {

// The macros must expand to string literals, because the rest of each path is joined to them by
// literal concatenation.
const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Tonality.pde";
const std::string kPpd = ZR_PPD_DIR "/VELORAN-48Q-5t.ppd";

// Takes the highest byte first: 0x63626F78 becomes "cbox".
std::string fourCC(uint32_t k) {
    return {static_cast<char>(k >> 24), static_cast<char>(k >> 16), static_cast<char>(k >> 8), static_cast<char>(k)};
}

// Runs one queued action per modal run.
struct SheetDriver : ScriptedDriver {
    // Filled by InSheet before the sheet opens and emptied from the front by runModal.
    std::deque<std::function<void(pde::ModalRun&)>> actions;
    bool active = true;  // the dialog's application is the active one
    bool applicationIsActive() override { return active; }
    // With nothing queued the run ends at once, so an unexpected sheet cannot hang a test. The
    // action is moved out and popped before it is called, so it may queue another one or start a
    // nested run without being run twice.
    void runModal(pde::ModalRun& run) override {
        if (actions.empty()) return;
        auto action = std::move(actions.front());
        actions.pop_front();
        action(run);
    }
};

// The two DialogType entries choose the variants: ("4M", "2M") gives pane 4M with sheet 2M. The
// MIB section is the same for each pair.
cf::Value variants(const char* pane, const char* sheet) {
    return cf::Value::dictionary({{"Main", cf::Value::dictionary({{"DialogType", Str(pane)}})},
                                  {"QualityAdjustment", cf::Value::dictionary({{"DialogType", Str(sheet)}})},
                                  {"MIB", tonalitytest::MibSection("1.3.6.1.4.1.99999.2.10")}});
}

// The user's registered profiles, as the profile manager saves them.
cf::Value registeredProfiles(const cf::Value& more = cf::Value::dictionary({})) {
    // Starts from the caller's settings and sets the list last, so an IQ-ProfileList in them is
    // replaced. The four arrays are parallel: index 0 becomes "Scan.icc (Scanner) (Hard Disk)",
    // and index 1, whose name is empty, becomes "Web.icc (ROM)".
    cf::MutableDictionary d(more);
    d.set("IQ-ProfileList",
          cf::Value::dictionary({{"IQ-RGBColor", cf::Value::dictionary({{"IQ-kind", Strings({"2", "2"})},
                                                                        {"IQ-FileName", Strings({"Scan.icc", "Web.icc"})},
                                                                        {"IQ-ProfileName", Strings({"Scanner", ""})},
                                                                        {"OQ-Location", Strings({"Disk", "ROM"})}})}}));
    return d.build();
}

// A test writes its user settings first, then calls Open, then works in the sheet through InSheet.
// The dialog is declared after the folders, paths and driver it uses, so it is destroyed before
// them. pane and sheet_ point into the current dialog and must not be used once it is reset.
class TonalityTest : public ::testing::Test {
protected:
    void SetUp() override { pde::Paths::SetProcess(paths); }

    // Builds a dialog on the queue "Office" with the bundle loaded and its pane shown. It returns
    // void because gtest's ASSERT macros need that, as do the other helpers that use them.
    void Open(const char* pane, const char* sheet, const cf::Value& settings = cf::Value(),
              const std::string& ppd = kPpd) {
        // Must be on disk before the bundle loads, since its DialogType entries decide which
        // variants appear.
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"Tonality", variants(pane, sheet)}}));
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppd;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        setup.deviceUri = "socket://127.0.0.1";
        // The new dialog is constructed before the old one is released. A test that needs the old
        // one gone first calls dialog.reset() itself.
        dialog = std::make_unique<pde::PrintDialog>(setup);
        std::string error;
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
        ASSERT_EQ(dialog->Panes().size(), 1u);
        // The parameter of the same name hides the member, hence this->.
        this->pane = dialog->Panes().front();
        ASSERT_EQ(dialog->ShowPane(this->pane, &error), 0) << error;
        // Cleared first, so that a pointer from an earlier dialog cannot survive when no
        // sub-window of this kind is found.
        sheet_ = nullptr;
        for (pde::ViewRecord* w : dialog->SubWindows())
            if (dialog->Info(w).kind == "QualityAdjustment") sheet_ = w;
    }
    // The product and queue names must match those in Open, or the dialog would look at another
    // file. Call this before Open, which is when the profiles are loaded.
    void WriteUserSettings(const cf::Value& settings) {
        ASSERT_EQ(pde::WriteUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"), settings), 0);
    }
    cf::Value UserSettings() { return pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }

    // The id must belong to the sheet variant that is open: the 4xxx numbers used in these tests
    // are those of sheet 2M.
    pde::Control* SheetControl(int32_t id) {
        return PDEControlDataControl(PDEControlDataGetByID(dialog->Info(sheet_).table, id));
    }
    // In menu order, so a position in this list is the number that a pop-up's state holds.
    std::vector<std::string> Titles(int32_t id) {
        std::vector<std::string> out;
        for (const pde::ControlItem& item : SheetControl(id)->items) out.push_back(item.title);
        return out;
    }
    // Opens the sheet from the pane, runs the actions inside it.
    void InSheet(std::function<void(pde::ModalRun&)> actions) {
        // The action is queued before the press because the press opens the sheet, and the
        // driver's runModal takes the action from the queue. Checks on open controls belong inside
        // the action, which ends with Key to close the sheet.
        driver.actions.push_back(std::move(actions));
        std::string error;
        ASSERT_EQ(dialog->Press(pane, 1202, &error), 0) << error;
    }
    // The value may be an item's title ("Web.icc (ROM)"), a PPD choice ("AdobeRGB", shown as
    // "Adobe RGB") or "on" for a box.
    void Set(int32_t id, const std::string& value) {
        std::string error;
        EXPECT_EQ(dialog->SetControl(sheet_, id, value, &error), 0) << id << ": " << error;
    }
    // True accepts the sheet, as the tests do before they look at the ticket or the summary; false
    // leaves it by escape.
    void Key(bool enter) {
        std::string error;
        EXPECT_EQ(dialog->PressKey(sheet_, enter, &error), 0) << error;
    }
    // "(none)" stands for a missing key and also for a value that is not a string, so a boolean in
    // the settings reads as "(none)" too.
    std::string Ticket(const std::string& key) {
        cf::Value v = ZRDictionaryGetValue(dialog->PrintSettings(), key);
        return v.asString() ? *v.asString() : "(none)";
    }

    // Declared first because paths is built from it.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    SheetDriver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    pde::ViewRecord* sheet_ = nullptr;
};

// paneIDs are in table order, since the test compares them by index and a reordered table fails.
struct Variant {
    const char* pane;
    const char* sheet;
    std::vector<int32_t> paneIDs;
    std::vector<int32_t> sheetIDs;  // the first bound control, the save box
    // The row count that the pane's CMPPDKeyTable reports.
    int32_t keyRows;
    std::string title;
};

}  // namespace

// The pairs bring up each of the sheets 1M to 4M at least once, with 1M under two panes. The
// control ids show the sheet: 3xxx for 1M, 4xxx for 2M, 6xxx for 3M and 7xxx for 4M.
TEST_F(TonalityTest, EachVariantShowsItsControlsAndTables) {
    const Variant cases[] = {
        {"1MP", "1M", {1006, 1001, 1003, 1201, 1000, 1002}, {3202, 3004}, 3, "Image Quality"},
        {"2M", "4M", {1001, 1003, 1004, 1005, 1201, 1000, 1002}, {7002, 7704}, 5, "Image Quality"},
        {"3M", "2M", {1006, 1001, 1004, 1010, 1011, 1012, 1013, 1003, 1015, 1201, 1202, 1000, 1002, 1014},
         {4002, 4702}, 65, "Image Quality"},
        {"4M", "3M", {1523, 1006, 1001, 1004, 1010, 1011, 1012, 1013, 1003, 1015, 1201, 1202, 1521, 1000, 1002, 1014},
         {6002, 6702}, 66, "Image Quality"},
        {"5M", "1M", {1523, 1006, 1001, 1004, 1010, 1012, 1013, 1003, 1015, 1201, 1202, 1520, 1000, 1002, 1014, 1524,
                      1525, 1526, 1527},
         {3202, 3004}, 66, "Image Quality"},
    };
    for (const Variant& v : cases) {
        SCOPED_TRACE(v.pane);
        Open(v.pane, v.sheet);
        pde::ViewInfo info = dialog->Info(pane);
        EXPECT_EQ(info.variant, v.pane);
        ASSERT_EQ(PDEControlDataTblGetCount(info.table), static_cast<int32_t>(v.paneIDs.size()));
        for (size_t i = 0; i < v.paneIDs.size(); ++i) {
            PDEControlDataRef d = PDEControlDataGetByIndex(info.table, static_cast<int32_t>(i));
            EXPECT_EQ(PDEControlDataID(d), v.paneIDs[i]);
            EXPECT_NE(PDEControlDataControl(d), nullptr) << v.paneIDs[i] << ": the nib connects every outlet";
            // Controls with no PPD key have nothing to be offered, and ColorModel is let through
            // whatever its state; any other row must be enabled by the PPD.
            EXPECT_TRUE(PDEControlDataInitEnable(d) || d->key.empty() || d->key == "ColorModel")
                << d->key << ": the PPD offers it";
        }
        int32_t count = 0;
        ASSERT_NE(info.view->CMPPDKeyTable(&count), nullptr);
        EXPECT_EQ(count, v.keyRows);
        EXPECT_EQ(dialog->Title(pane), v.title);
        ASSERT_NE(sheet_, nullptr);
        pde::ViewInfo sheet = dialog->Info(sheet_);
        EXPECT_EQ(sheet.variant, v.sheet);
        // Index 0 is the label, so the first control that holds a setting is at index 1.
        EXPECT_EQ(PDEControlDataID(PDEControlDataGetByIndex(sheet.table, 1)), v.sheetIDs[0]) << "after its label";
        for (int32_t i = 0; i < PDEControlDataTblGetCount(sheet.table); ++i)
            EXPECT_NE(PDEControlDataControl(PDEControlDataGetByIndex(sheet.table, i)), nullptr) << i;
        // Looked up by id, because the tables differ in length and the box has no fixed index.
        PDEControlDataRef save = PDEControlDataGetByID(sheet.table, v.sheetIDs[1]);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->key, "QualityAdjSaveSettings");
        EXPECT_EQ(fourCC(PDEControlDataKind(save)), "cbox");
        EXPECT_NE(sheet.enterID, 0);
        EXPECT_NE(sheet.escapeID, 0);
    }
}

TEST_F(TonalityTest, TheUserProfilesAreReadOnceAndListedAfterThePPDChoices) {
    // Has to be there before Open: the single load is already used up by the time the pane is
    // shown, so a later file would not be listed.
    WriteUserSettings(registeredProfiles());
    Open("4M", "2M");
    EXPECT_FALSE(dialog->Info(pane).view->CMIsLoadPreference(nullptr)) << "the first pane took the one load";
    InSheet([&](pde::ModalRun&) {
        // Positions 0 to 2 are the PPD's choices and 3 and 4 the registered files, in the order of
        // their arrays. Later tests rely on these numbers when they check state.
        EXPECT_EQ(Titles(4010), (std::vector<std::string>{"sRGB", "Adobe RGB", "None", "Scan.icc (Scanner) (Hard Disk)",
                                                          "Web.icc (ROM)"}));
        EXPECT_EQ(Titles(4206).size(), 5u) << "every input pop-up";
        // The registered list has only an IQ-RGBColor entry, so this pop-up keeps its three PPD
        // choices.
        EXPECT_EQ(Titles(4012).size(), 3u) << "no output profiles registered";
        EXPECT_FALSE(SheetControl(4501)->enabled) << "no download manager installed";
        EXPECT_TRUE(SheetControl(4502)->enabled);
        Key(false);
    });
}

TEST_F(TonalityTest, ADriverProfileIsSavedWithItsTwinsAndChosenAgain) {
    WriteUserSettings(registeredProfiles());
    Open("4M", "2M");
    InSheet([&](pde::ModalRun&) {
        // Control 4010 is TextSourceProfile, 4110 PhotoSourceProfile and 4702 the save box. One
        // pop-up takes a driver profile and the other a PPD choice, so both forms of saving are
        // seen in one job.
        Set(4010, "Scan.icc (Scanner) (Hard Disk)");
        Set(4110, "AdobeRGB");
        Set(4702, "on");
        Key(true);
    });
    // The PPD key keeps a choice of the PPD (its default); the ticket's PPD
    // value is the custom-profile mark, and the file name is in the twin only.
    EXPECT_EQ(Ticket("TextSourceProfile"), "sRGB");
    // The mark is kept apart from the print settings, where the key itself still reads "sRGB".
    EXPECT_EQ(PDECoreGetJobTicketPPDMark(dialog->SessionOf(sheet_), "TextSourceProfile"), Str("__Custom_Profile__"));
    EXPECT_EQ(Ticket("TextSourceProfile_2"), "Scan.icc");
    EXPECT_EQ(Ticket("TextSourceProfile_MIB"), "True");
    // A pop-up left on a PPD choice gets no mark.
    EXPECT_TRUE(PDECoreGetJobTicketPPDMark(dialog->SessionOf(sheet_), "PhotoSourceProfile").isNull());
    // Goes through the whole ticket, so the file name is also caught under a key this test does
    // not know. Values that are not strings are passed over.
    for (const auto& [key, value] : dialog->PrintSettings()->entries()) {
        if (key != "TextSourceProfile_2" && value.asString()) {
            EXPECT_NE(*value.asString(), "Scan.icc") << key << ": only the twin names the file";
        }
    }
    // For a PPD choice the key and its _2 twin agree and _MIB is "False". For the driver profile
    // above, the key held the PPD default, _2 the file name and _MIB "True".
    EXPECT_EQ(Ticket("PhotoSourceProfile"), "AdobeRGB");
    EXPECT_EQ(Ticket("PhotoSourceProfile_2"), "AdobeRGB");
    EXPECT_EQ(Ticket("PhotoSourceProfile_MIB"), "False");
    EXPECT_EQ(Ticket("QualityAdjSaveSettings"), "(none)") << "the save box never reaches the job";
    cf::Value saved = UserSettings();
    // The user's file differs from the ticket: here the plain key holds the file name itself.
    EXPECT_EQ(saved.get("TextSourceProfile"), Str("Scan.icc"));
    EXPECT_EQ(saved.get("QualityAdjSaveSettings"), cf::Value::boolean(true));
    EXPECT_TRUE(saved.get("IQ-ProfileList").is(cf::Type::Dictionary)) << "the profiles stay";

    // A new dialog on the printed job chooses the profile again from its twins.
    cf::MutableDictionary job(dialog->PrintSettings()->build());
    // The job was copied just above, because the settings are reached through the dialog that ends
    // here.
    dialog.reset();
    // The file saved above holds TextSourceProfile as Scan.icc, which could select the profile by
    // itself. Writing the bare list leaves the job's twins as the only source.
    WriteUserSettings(registeredProfiles());  // without the sheet's settings
    Open("4M", "2M", job.build());
    InSheet([&](pde::ModalRun&) {
        // Three PPD choices come first, so Scan.icc is item 3; AdobeRGB on the next line is item
        // 1.
        EXPECT_EQ(SheetControl(4010)->state, 3);
        EXPECT_EQ(SheetControl(4110)->state, 1);
        Key(false);
    });
}

TEST_F(TonalityTest, SavedSettingsComeBackAndAProfileThatIsGoneLeavesThePPDChoice) {
    cf::MutableDictionary settings(registeredProfiles());
    settings.set("QualityAdjSaveSettings", cf::Value::boolean(true));
    // Not among the registered files, unlike Web.icc below, so the two pop-ups show the missing
    // and the found case side by side.
    settings.set("TextSourceProfile", Str("Gone.icc"));
    settings.set("PhotoSourceProfile", Str("Web.icc"));
    settings.set("TextColorMatching", Str("Colorimetric"));
    WriteUserSettings(settings.build());
    Open("4M", "2M");
    InSheet([&](pde::ModalRun&) {
        EXPECT_EQ(SheetControl(4010)->state, 0) << "no such profile: the PPD default";
        // Web.icc is the second registered file after three PPD choices: 3 + 1 = 4.
        EXPECT_EQ(SheetControl(4110)->state, 4);
        EXPECT_EQ(SheetControl(4002)->state, 2);
        EXPECT_EQ(SheetControl(4702)->state, 1);
        Key(false);
    });
}

TEST_F(TonalityTest, SummaryFollowsThePaneWithTheSheetsLines) {
    WriteUserSettings(registeredProfiles());
    Open("4M", "2M");
    InSheet([&](pde::ModalRun&) {
        Set(4110, "Web.icc (ROM)");
        Key(true);
    });
    // The sheet's lines follow the "Quality Adjustment" heading, which has no value, and are
    // indented by four spaces. Searches for them must include those spaces.
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    std::vector<std::string> text;
    for (const auto& l : lines) text.push_back(l.label + ": " + l.value);
    // Fatal, because the checks below index into the list.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text[0], "Color Mode: Auto Color");
    EXPECT_EQ(text[1], "Original Type: Document");
    EXPECT_EQ(text[2], "Quality Adjustment: ");
    EXPECT_NE(std::find(text.begin(), text.end(), "    Input Profile: Web.icc (ROM)"), text.end())
        << "a driver profile by its title";
    EXPECT_NE(std::find(text.begin(), text.end(), "    Simulation: "), text.end());
}

// The preset carries both colour keys. Seeing SelectColor (1001) change proves that the preset was
// applied, so the unchanged ColorModel (1006) is not just a preset that did nothing.
TEST_F(TonalityTest, APresetNeverChangesTheColourModel) {
    Open("3M", "2M");
    dialog->LoadPreset(cf::Value::dictionary({{"ColorModel", Str("Gray")}, {"SelectColor", Str("Grayscale")}}));
    pde::ViewInfo info = dialog->Info(pane);
    EXPECT_EQ(PDEControlDataGetByID(info.table, 1001)->setting, Str("Grayscale"));
    EXPECT_EQ(PDEControlDataGetByID(info.table, 1006)->setting, Str("CMYK"));
}

TEST_F(TonalityTest, AUserSettingsFileThatCannotBeWrittenDisablesTheProfileManager) {
    std::string file = paths.userPreferencesDir + "/VELORAN 48Q-5t/Office.plist";
    // A folder at that path blocks writing even for root, which a read-only permission would not.
    // The quotes are needed for the space in the product name.
    ASSERT_EQ(system(("mkdir -p '" + file + "'").c_str()), 0);  // a folder where the file should be
    Open("4M", "2M");
    InSheet([&](pde::ModalRun&) {
        // This button is enabled when the settings file can be written, as the test of the profile
        // list checks.
        EXPECT_FALSE(SheetControl(4502)->enabled);
        Key(false);
    });
}

// ---------------------------------------------------------------------------
// The preview picture

namespace {

// A solid RGB TIFF, as the driver's pictures are.
void writeTiff(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    // One flat colour keeps its exact value when the picture is scaled, which lets the tests
    // compare single pixels without a tolerance.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr) << path;
    const uint32_t w = 8, h = 6;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The image height as strip size puts the whole picture in one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    // One interleaved row of 8 * 3 = 24 bytes, written again for each of the six lines.
    std::vector<uint8_t> row(w * 3);
    for (uint32_t x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(tif, row.data(), y, 0);
    TIFFClose(tif);
}

// Red is in the top byte and alpha, always opaque, in the lowest: rgba(153, 153, 153) is
// 0x999999FF. The casts come before the shifts because a uint8_t would be promoted to int, and a
// red of 128 or more would not fit after a shift by 24.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | 0xFF; }

}  // namespace

// Adds a picture folder in which each file has its own colour, so one pixel tells which file was
// chosen.
class TonalityPreview : public TonalityTest {
protected:
    void SetUp() override {
        // The base version sets the process paths; the pictures must then be in place before a
        // test calls Open.
        TonalityTest::SetUp();
        std::string folder = paths.pictureDir + "/VELORAN 48Q-5t/Tonality";
        ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
        // There is no Photo.tif beside this one, and the colour photo case depends on that to
        // reach the grey ground.
        writeTiff(folder + "/Photo_Mono.tif", 40, 40, 40);
        writeTiff(folder + "/Auto.tif", 200, 30, 30);
        writeTiff(folder + "/Web.tif", 30, 200, 30);
        writeTiff(folder + "/DocPhoto_Mono.tif", 90, 90, 90);
        writeTiff(folder + "/Custom.tif", 30, 30, 200);
    }
    // Null when the outlet is missing or its target is not a Control, so callers check the result
    // before using it.
    pde::Control* Picture() {
        EXPECT_EQ(dialog->DetailViews().size(), 1u);
        pde::ViewInfo info = dialog->Info(dialog->DetailViews().front());
        pde::OutletBase* outlet = info.detail->FindOutlet("oInfoSettingPicture");
        return outlet ? dynamic_cast<pde::Control*>(outlet->Target()) : nullptr;
    }
    // The rows are dropped: asking for them makes the detail view look at the job and the active
    // application again.
    void Reload() { dialog->DetailRows(dialog->DetailViews().front()); }
};

TEST_F(TonalityPreview, ColourModeAndOriginalTypeChooseThePictureOnItsGreyGround) {
    struct Case {
        const char* color;
        const char* original;
        uint32_t pixel;  // the preview's top left pixel
    } cases[] = {
        {"Grayscale", "Photo", rgba(40, 40, 40)},
        {"Color", "Document", rgba(200, 30, 30)},      // a document shows the automatic picture
        {"Auto", "web", rgba(30, 200, 30)},            // case is not counted
        {"Grayscale", "Document-Photo", rgba(90, 90, 90)},
        {"Color", "Photo", rgba(153, 153, 153)},       // no such picture installed: the grey ground
        {"Color", "Blueprint", rgba(153, 153, 153)},   // no preview for this original type
        {"Color", "_Custom", rgba(30, 30, 200)},       // libcups's name of the PPD's Custom
        {"Color", "Custom", rgba(30, 30, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.color) + " " + c.original);
        // A fresh dialog for each case starts with the job's settings, so the picture is checked
        // as first drawn, without a Reload.
        Open("4M", "2M", cf::Value::dictionary({{"SelectColor", Str(c.color)}, {"OriginalImageType", Str(c.original)}}));
        pde::Control* picture = Picture();
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->picture, nullptr);
        EXPECT_EQ(picture->picture->width, 160);
        EXPECT_EQ(picture->picture->height, 120);
        EXPECT_EQ(picture->picture->pixel(0, 0), c.pixel);
        // The last pixel of 160 x 120. An 8 x 6 source has the same proportions and grows by 20
        // both ways, leaving no border.
        EXPECT_EQ(picture->picture->pixel(159, 119), c.pixel) << "scaled over the whole view";
        dialog.reset();
    }
}

TEST_F(TonalityPreview, AnotherActiveApplicationVeilsANewPictureInWhite) {
    Open("4M", "2M", cf::Value::dictionary({{"SelectColor", Str("Color")}, {"OriginalImageType", Str("Document")}}));
    pde::Control* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->enabled) << "the dialog's application is active";
    // The driver is asked again at the next Reload; changing the flag alone does nothing to the
    // view.
    driver.active = false;
    Reload();
    EXPECT_FALSE(picture->enabled);
    EXPECT_EQ(picture->picture->pixel(0, 0), rgba(200, 30, 30)) << "an unchanged type is not drawn again";
    // Writes straight into the dialog's job, since a new picture is drawn only when the type
    // differs from the last one.
    ZRDictionarySetValue(dialog->PrintSettings(), "OriginalImageType", Str("Web"));  // the job changed
    // The veil is worked out per channel on Web.tif (30, 200, 30): 30 + 0.3 * 225 = 97.5, rounded
    // to 98, and 200 + 0.3 * 55 = 216.5, rounded to 217.
    Reload();
    // 30 % white over the picture.
    EXPECT_EQ(picture->picture->pixel(10, 10), rgba(98, 217, 98));
}

// The pictures the driver installs: one of its own for each colour mode and
// original type, grey for grayscale, in colour otherwise.
TEST_F(TonalityTest, TheInstalledPreviewsShowEachModeAndTypeItsOwnPicture) {
    // Swaps the temporary picture folder for the installed one. The process paths were already set
    // in SetUp, so they must be set again.
    paths.pictureDir = ZR_PICTURE_DIR;
    pde::Paths::SetProcess(paths);
    const char* types[] = {"Document", "DTP", "CAD", "Photo", "Presen", "Web", "Custom", "Document-Photo"};
    // Shared by both colour modes, so a grayscale picture is also compared with the colour ones: 2
    // * 8 = 16 samples in the end.
    std::vector<std::vector<uint32_t>> seen;
    for (const char* color : {"Color", "Grayscale"}) {
        for (const char* type : types) {
            SCOPED_TRACE(std::string(color) + " " + type);
            Open("4M", "2M", cf::Value::dictionary({{"SelectColor", Str(color)}, {"OriginalImageType", Str(type)}}));
            pde::ViewInfo info = dialog->Info(dialog->DetailViews().front());
            auto* picture = dynamic_cast<pde::Control*>(info.detail->FindOutlet("oInfoSettingPicture")->Target());
            dialog->DetailRows(dialog->DetailViews().front());
            ASSERT_TRUE(picture && picture->picture);
            std::vector<uint32_t> pixels;
            bool grey = true, ground = true;
            // Every fourth pixel each way is enough to tell pictures apart: 40 * 30 = 1200 samples
            // for a 160 x 120 view.
            for (int32_t y = 0; y < picture->picture->height; y += 4) {
                for (int32_t x = 0; x < picture->picture->width; x += 4) {
                    uint32_t p = picture->picture->pixel(x, y);
                    pixels.push_back(p);
                    // Equal red, green and blue make a grey pixel; alpha is left out. A single
                    // coloured sample clears the flag for good.
                    grey = grey && (p >> 24 & 0xFF) == (p >> 16 & 0xFF) && (p >> 16 & 0xFF) == (p >> 8 & 0xFF);
                    // The ground is itself grey, so without this check a missing grayscale picture
                    // would pass as a grey one.
                    ground = ground && p == rgba(153, 153, 153);
                }
            }
            EXPECT_FALSE(ground) << "a picture, not the grey ground";
            // Works both ways: a grayscale job must show no coloured sample, and a colour job must
            // show at least one.
            EXPECT_EQ(grey, std::string(color) == "Grayscale");
            EXPECT_EQ(std::find(seen.begin(), seen.end(), pixels), seen.end()) << "a picture of its own";
            seen.push_back(pixels);
            dialog.reset();
        }
    }
    // The text pages that no original type chooses are installed too.
    for (const char* file : {"Text.tif", "Text_Mono.tif"}) {
        // No dialog setting leads to these two, so they are read directly from their path and only
        // need to load.
        auto image = MyCreateImageFromURL(cf::Value::string(std::string(ZR_PICTURE_DIR) + "/VELORAN 48Q-5t/Tonality/" + file));
        EXPECT_TRUE(image) << file;
    }
}

// The sheets' summary lines name each row by the text beside its control,
// without the colon that text ends in.
TEST_F(TonalityTest, TheSheetsSummaryLinesAreLabelledLikeTheirRows) {
    for (const char* sheet : {"3M", "4M"}) {
        SCOPED_TRACE(sheet);
        // Each sheet is opened under the other pane of the pair 3M and 4M. Comparing with a
        // std::string compares the text, not the pointers.
        Open(sheet == std::string("3M") ? "4M" : "3M", sheet);
        int screens = 0, smoothings = 0;
        for (const pde::SummaryLine& l : dialog->Summary(pane)) {
            EXPECT_EQ(l.label.find(':'), std::string::npos) << l.label;
            // Each match adds one. The four leading spaces are part of the label, and the exact
            // match also rejects a label that kept its colon.
            screens += l.label == "    Screen";
            smoothings += l.label == "    Smoothing";
        }
        EXPECT_EQ(screens, 3) << "text, photo and graphics";
        EXPECT_EQ(smoothings, 2) << "photo and graphics";
        dialog.reset();
    }
}
