// The Finishing bundle as the framework loads it from the system's plug-in
// folder, on the driver's PPD.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "ScriptedRuns.h"
#include "TestSupport.h"
#include "pde/Dialog.h"
#include "pde/PlugIn.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"
#include "zr_paths.h"

using namespace pdetest;

namespace {

const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Finishing.pde";
const std::string kPPD = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";

using finishingtest::Driver;

// Runs the bundle inside a PrintDialog of the test's own. A test writes any settings files first,
// then calls Open, works on the pane through the dialog, and answers modal dialogs with steps
// queued in the driver beforehand.
class FinishingTest : public ::testing::Test {
protected:
    // Builds a new dialog for the queue Office and shows its one pane. Settings passed in act as
    // the job's settings from the start. LoadBundle has to return 1 here, and ShowPane 0.
    void Open(const cf::Value& settings = cf::Value()) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = kPPD;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        dialog = std::make_unique<pde::PrintDialog>(setup);
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
        ASSERT_EQ(dialog->Panes().size(), 1u);
        pane = dialog->Panes().front();
        ASSERT_EQ(dialog->ShowPane(pane, &error), 0) << error;
    }
    // Chooses which variant of the main pane the next Open shows, so it has to be called before
    // Open. The file is named after the product. With a null variant the Finishing dictionary is
    // written empty.
    void WriteCustomInfo(const char* mainVariant) {
        cf::MutableDictionary finishing;
        if (mainVariant) finishing.set("Main", cf::Value::dictionary({{"DialogType", Str(mainVariant)}}));
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist",
                   cf::Value::dictionary({{"Finishing", finishing.build()}}));
    }
    // Gives the first sub-window of that kind, or null if there is none, so callers check the
    // result before they use it.
    pde::ViewRecord* SubWindow(const std::string& kind) {
        for (pde::ViewRecord* r : dialog->SubWindows())
            if (dialog->Info(r).kind == kind) return r;
        return nullptr;
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    // Reads the control's first value: for a check box, 1 is checked and 0 is not.
    int32_t State(pde::ViewRecord* view, int32_t id) {
        return PDEControlDataGetIntValue(PDEControlDataGetByID(dialog->Info(view).table, id), 0);
    }
    // Presses a button of the running dialog.
    void QueuePress(int32_t id) {
        // The step has to be queued before the action that opens the dialog, since that action
        // does not return until the dialog is closed. The id is captured by value because the step
        // runs after QueuePress has returned.
        driver.modal.push_back([this, id](pde::ModalRun& run) {
            std::string e;
            EXPECT_EQ(dialog->Press(run.View(), id, &e), 0) << e;
        });
    }

    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and these paths
    // are built from the folder's path.
    pde::Paths paths = PathsUnder(dir.path());
    Driver driver;
    // Declared after driver and therefore destroyed before it, which matters because the dialog
    // was given the driver's address.
    std::unique_ptr<pde::PrintDialog> dialog;
    // Belongs to the dialog and must not be used after the dialog is reset.
    pde::ViewRecord* pane = nullptr;
    std::string error;
};

TEST_F(FinishingTest, IdentityPaneTableAndSupportedKeys) {
    Open();
    pde::PluginInfo info = dialog->Plugins().front();
    EXPECT_EQ(info.bundle.identifier, "jp.zr-VELORAN.print.pde.48Q-5t.Finishing");
    EXPECT_EQ(*info.mainPlugin->CMPluginName().asString(), "FinishingPlugin4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(*info.mainPlugin->CMCommViewName().asString(), "FinishingCoreView4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(info.nibName, "Finishing");
    EXPECT_EQ(info.pluginName, "Finishing");
    EXPECT_EQ(info.panelKind, "jp.zr-VELORAN.print.pde.48Q-5t.Finishing");
    // The count includes repeats: five keys occur twice and are counted separately below, so the
    // list is not a set.
    ASSERT_EQ(info.ppdKeys.size(), 40u);
    for (const char* twice : {"ShiftSettings", "FrontPage", "FrontCreap", "BackPage", "BackCreap"})
        EXPECT_EQ(std::count(info.ppdKeys.begin(), info.ppdKeys.end(), twice), 2) << twice;
    EXPECT_EQ(info.ppdKeys.front(), "ZRDuplex");
    EXPECT_EQ(info.ppdKeys.back(), "PrintPosition");
    // The size is in bytes: 13 entries, five for Main, three for ImageShift and one for each of
    // the other five kinds.
    EXPECT_EQ(info.paneTableBytes, 13 * sizeof(PaneTableEntry));
    // The last column is 1 for the variants of the main pane, 2 for the dialogs and 3 for the
    // detail view. The variants 3M and 4M are listed with no outlet, so they have a row but no
    // view in the nib.
    const pde::PaneRow want[] = {
        {"Main", "1M", "oFinishing1M", 1},           {"Main", "2M", "oFinishing2M", 1},
        {"Main", "1P", "oFinishing1P", 1},           {"Main", "3M", "", 1},
        {"Main", "4M", "", 1},                       {"ImageShift", "1M", "oImageShiftDlg1M", 2},
        {"ImageShift", "2M", "oImageShiftDlg2M", 2}, {"ImageShift", "3M", "oImageShiftDlg3M", 2},
        {"Chapter", "1M", "oChapterDlg1M", 2},       {"DivideOutput", "1M", "oDivideOutputDlg1M", 2},
        {"PrintPosition", "1M", "oPrintPositionDlg1M", 2}, {"DetailSet", "", "oDetailSetDlg", 2},
        {"", "", "oDetailView", 3}};
    // Fatal, because the loop uses the same index in both tables and would run past the end of a
    // shorter one.
    ASSERT_EQ(info.paneTable.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(info.paneTable[i].kind, want[i].kind) << i;
        EXPECT_EQ(info.paneTable[i].variant, want[i].variant) << i;
        EXPECT_EQ(info.paneTable[i].outlet, want[i].outlet) << i;
        EXPECT_EQ(info.paneTable[i].type, want[i].type) << i;
    }
    // No custom info was written in this test, so 1M is the variant shown by default.
    EXPECT_EQ(dialog->Info(pane).variant, "1M");
    EXPECT_EQ(dialog->Title(pane), "Finishing");
    EXPECT_EQ(dialog->DetailViews().size(), 1u);
    EXPECT_TRUE(dialog->Errors().empty());
}

// Each variant: its controls, the keys they carry, its key table and title.
TEST_F(FinishingTest, EachVariantHasItsControls) {
    // What one variant must look like: rows counts all its controls, labels included, and keyRows
    // counts the rows of its key table together with the closing one.
    struct Variant {
        const char* name;
        const char* title;
        size_t rows;
        int32_t keyRows;
        std::vector<std::pair<int32_t, const char*>> keyed;  // ID and key, in table order
        std::vector<int32_t> absent;
    };
    // An ID alone does not tell which option a control has. EdgeMatching is 1213 in 1M but 1214 in
    // 2M, so 1214 has to be absent from 1M, and 1P numbers its controls from the 2000s.
    const Variant variants[] = {
        {"1M", "Finishing", 46, 64,
         {{1006, "ZRDuplex"}, {1008, "Binding"}, {1003, "Combination"}, {1004, "ZRBorderLine"}, {1010, "Rotate180"},
          {1011, "ImageShift"}, {1012, "Chapter"}, {1202, "StapleSet"}, {1203, "StapleOption"}, {1204, "PunchSet"},
          {1205, "PunchOption"}, {1207, "Fold"}, {1210, "CenterErase"}, {1213, "EdgeMatching"},
          {1209, "AdhesiveBinding"}, {1208, "Trim"}, {1211, "DivideOutput"}, {1301, "DetailSettings"}},
         {1214}},
        {"2M", "Finishing", 44, 59,
         {{1006, "ZRDuplex"}, {1008, "Binding"}, {1003, "Combination"}, {1004, "ZRBorderLine"}, {1010, "Rotate180"},
          {1011, "ImageShift"}, {1012, "Chapter"}, {1202, "StapleSet"}, {1203, "StapleOption"}, {1204, "PunchSet"},
          {1205, "PunchOption"}, {1207, "Fold"}, {1210, "CenterErase"}, {1212, "FDPage"}, {1214, "EdgeMatching"},
          {1301, "DetailSettings"}},
         {1208, 1209}},
        {"1P", "Layout", 21, 51,
         {{2005, "ZRDuplex"}, {2007, "Binding"}, {2002, "Combination"}, {2003, "ZRBorderLine"}, {2010, "Rotate180"},
          {2009, "ImageShift"}, {2011, "Chapter"}, {2101, "DetailSettings"}},
         {1202, 1006}},
    };
    for (const Variant& v : variants) {
        // Written before Open, since the variant is chosen when the pane is set up.
        WriteCustomInfo(v.name);
        Open();
        ASSERT_EQ(dialog->Info(pane).variant, v.name);
        EXPECT_EQ(dialog->Title(pane), v.title) << v.name;
        PDEControlTableRef table = dialog->Info(pane).table;
        ASSERT_EQ(PDEControlDataTblGetCount(table), static_cast<int32_t>(v.rows)) << v.name;
        std::vector<std::pair<int32_t, std::string>> keyed;
        for (int32_t i = 0; i < PDEControlDataTblGetCount(table); ++i) {
            PDEControlDataRef d = PDEControlDataGetByIndex(table, i);
            EXPECT_NE(PDEControlDataControl(d), nullptr) << v.name << " " << PDEControlDataID(d);
            // Controls without a key are passed over; in 1M, 18 of the 46 rows have one.
            if (!d->key.empty()) keyed.push_back({PDEControlDataID(d), d->key});
            if (!d->key.empty() && d->kind != kControlKindPushButton) {
                EXPECT_TRUE(PDEControlDataInitEnable(d)) << v.name << ": the PPD offers " << d->key;
            }
        }
        // Copied into std::string so that the comparison is by text and not by pointer. Order
        // counts too: the controls must come in the order of the table.
        std::vector<std::pair<int32_t, std::string>> want(v.keyed.begin(), v.keyed.end());
        EXPECT_EQ(keyed, want) << v.name;
        for (int32_t id : v.absent) EXPECT_EQ(PDEControlDataGetByID(table, id), nullptr) << v.name << " " << id;
        int32_t count = 0;
        // The count includes a closing row whose control ID is 0, so the last real row is at count
        // - 2. For 1M with 64 rows that is row 62, and row 63 closes the table.
        const _KEYTABLE_UICST_PPD* keys = dialog->Info(pane).view->CMPPDKeyTable(&count);
        EXPECT_EQ(count, v.keyRows) << v.name;
        EXPECT_STREQ(keys[count - 2].key, "PrintPosition");
        EXPECT_EQ(keys[count - 2].controlID, 8002);
        EXPECT_EQ(keys[count - 1].controlID, 0);
        // Closes this dialog before the next round rewrites the custom info. Left to Open, the old
        // one would live until the new one had been built.
        dialog.reset();
    }
}

TEST_F(FinishingTest, RelatedIDsOfTheImageShiftGroups) {
    Open();
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = dialog->Info(pane).view->CMPPDKeyTable(&count);
    // Finds the first row for the control that has a related list and copies its IDs. A control
    // without such a list gives an empty vector, which the comparisons below report as a
    // difference.
    auto related = [&](int32_t id) {
        for (int32_t i = 0; i < count; ++i) {
            if (keys[i].controlID == id && keys[i].related)
                return std::vector<int32_t>(keys[i].related->ids, keys[i].related->ids + keys[i].related->count);
        }
        return std::vector<int32_t>();
    };
    // The group leaves out 5102, the control it belongs to: 5101 and then 5103 to 5121, 20 IDs in
    // all. The group of 15152 is built the same way and has 10.
    std::vector<int32_t> front = {5101};
    for (int32_t id = 5103; id <= 5121; ++id) front.push_back(id);
    EXPECT_EQ(related(5102), front);
    EXPECT_EQ(related(25102), std::vector<int32_t>{25101});
    std::vector<int32_t> back2M = {15151};
    for (int32_t id = 15153; id <= 15161; ++id) back2M.push_back(id);
    EXPECT_EQ(related(15152), back2M);
    EXPECT_EQ(related(1006), std::vector<int32_t>{1005});
}

TEST_F(FinishingTest, CheckingABoxOpensItsDialogAndCancelUnchecksIt) {
    Open(cf::Value::dictionary({{"PageNumber", Str("3")}}));  // chapters need a page to start at
    // One box of the pane, the key it sets, the dialog it opens as kind/variant, and the IDs of
    // that dialog's Cancel and OK buttons.
    struct Case {
        int32_t box;
        const char* key;
        const char* opens;
        int32_t cancel, ok;
    };
    const Case cases[] = {{1011, "ImageShift", "ImageShift/1M", 5202, 5201},
                          {1012, "Chapter", "Chapter/1M", 6202, 6201},
                          {1211, "DivideOutput", "DivideOutput/1M", 7202, 7201}};
    for (const Case& c : cases) {
        // The driver adds each dialog it shows to this list, so it is emptied first to compare one
        // round by itself.
        driver.shown.clear();
        QueuePress(c.cancel);
        ASSERT_EQ(dialog->SetControl(pane, c.box, "on", &error), 0) << error;
        EXPECT_EQ(driver.shown, std::vector<std::string>{c.opens});
        EXPECT_EQ(State(pane, c.box), 0) << c.key << ": Cancel unchecks the box";

        // The box is unchecked again after Cancel, so turning it on opens the dialog a second
        // time, now answered with OK.
        QueuePress(c.ok);
        ASSERT_EQ(dialog->SetControl(pane, c.box, "on", &error), 0) << error;
        EXPECT_EQ(State(pane, c.box), 1) << c.key;
        driver.shown.clear();
        // No answer is queued for this step, because unchecking must not open a dialog.
        ASSERT_EQ(dialog->SetControl(pane, c.box, "off", &error), 0) << error;
        EXPECT_TRUE(driver.shown.empty()) << "unchecking opens nothing";
        // Checks the box once more, so that all three are on when the job is printed after the
        // loop.
        QueuePress(c.ok);
        ASSERT_EQ(dialog->SetControl(pane, c.box, "on", &error), 0) << error;
    }
    ASSERT_EQ(dialog->Print(), 1);
    for (const Case& c : cases) EXPECT_EQ(Ticket(c.key), "True") << c.key;
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(FinishingTest, ADialogNotShownAgainLeavesItsBoxChecked) {
    cf::MutableDictionary user;
    // The product and queue names given below are the ones Open uses. The file is written before
    // Open so that the setting is already there when the dialog starts.
    user.set("ChapterSaveSettingsDontShow", cf::Value::boolean(true));
    ASSERT_EQ(pde::WriteUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"), user.build()), 0);
    Open();
    driver.shown.clear();
    // No button press is queued: with the dialog suppressed, the box has to stay checked without
    // an answer.
    ASSERT_EQ(dialog->SetControl(pane, 1012, "on", &error), 0) << error;
    EXPECT_TRUE(driver.shown.empty());
    EXPECT_EQ(State(pane, 1012), 1);
}

TEST_F(FinishingTest, TheFoldPageLabelOf2MOpensNothing) {
    WriteCustomInfo("2M");
    Open();
    driver.shown.clear();
    // In 1M the ID 1211 is the DivideOutput box, which opens a dialog. Pressing the same ID in 2M
    // must do nothing and report no error.
    EXPECT_EQ(dialog->Press(pane, 1211, &error), 0) << error;
    EXPECT_TRUE(driver.shown.empty());
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(FinishingTest, TheDetailSettingsListOpensTheDialogOfItsSelectedRow) {
    Open(cf::Value::dictionary({{"PageNumber", Str("3")}}));
    auto* detailSet = SubWindow("DetailSet");
    ASSERT_NE(detailSet, nullptr);
    std::vector<std::string> rows;
    // This step runs during the Press on 1301 further down, so the locals it captures by reference
    // are still alive. The rows are copied out here because the list belongs to the running
    // dialog.
    driver.modal.push_back([&](pde::ModalRun& run) {
        std::string e;
        // The cast gives null if the control is not a table view, which the next check catches.
        auto* list = dynamic_cast<pde::TableView*>(PDEControlDataControl(PDEControlDataGetByID(dialog->Info(run.View()).table, 3002)));
        ASSERT_NE(list, nullptr);
        for (const auto& r : list->Rows()) rows.push_back(r.cells.empty() ? "" : r.cells[0].text);
        EXPECT_FALSE(PDEControlDataIsEnabled(PDEControlDataGetByID(dialog->Info(run.View()).table, 3003)))
            << "Change waits for a selection";
        ASSERT_EQ(dialog->SetControl(run.View(), 3002, "Chapter", &e), 0) << e;
        EXPECT_TRUE(PDEControlDataIsEnabled(PDEControlDataGetByID(dialog->Info(run.View()).table, 3003)));
        // Queued from inside the running step, since the chapter dialog opens within the Press on
        // the next line and needs its answer ready by then.
        QueuePress(6201);  // OK in the chapter dialog the Change button opens
        EXPECT_EQ(dialog->Press(run.View(), 3003, &e), 0) << e;
        EXPECT_EQ(dialog->Press(run.View(), 3206, &e), 0) << e;  // Close All
        EXPECT_EQ(dialog->Press(run.View(), 3201, &e), 0) << e;
        EXPECT_TRUE(run.Closed());
    });
    driver.shown.clear();
    ASSERT_EQ(dialog->Press(pane, 1301, &error), 0) << error;
    // The outer dialog is listed first, then the one opened from inside it.
    EXPECT_EQ(driver.shown, (std::vector<std::string>{"DetailSet/", "Chapter/1M"}));
    // Print position, image shift and chapter, then divide output; no rotation window.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Print Position");
    // Looked up by name and not by index, so other rows may stand between these and the first one.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Image Shift"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Divide Output"), rows.end());
    EXPECT_EQ(State(pane, 1301), 0) << "the button is off again";
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(FinishingTest, APresetTurnsChaptersOnOnlyForAUserWhoKeepsThem) {
    // Runs the same preset for a user who does not keep chapters and for one who does. The user
    // file is written before each Open, and the dialog is closed at the end of the round.
    for (bool keep : {false, true}) {
        cf::MutableDictionary user;
        user.set("ChapterSaveSettings", cf::Value::boolean(keep));
        ASSERT_EQ(pde::WriteUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"), user.build()), 0);
        Open();
        cf::MutableDictionary preset;
        preset.set("Chapter", Str("True"));
        preset.set("ZRBorderLine", Str("True"));
        dialog->LoadPreset(preset.build());
        // Only the chapter box depends on the user's setting. The border line in the same preset
        // is on in both rounds, which shows that the rest of the preset is not dropped along with
        // it.
        EXPECT_EQ(State(pane, 1012), keep ? 1 : 0) << keep;
        EXPECT_EQ(State(pane, 1004), 1) << "the other values are applied";
        dialog.reset();
    }
}

TEST_F(FinishingTest, TheSummaryOfThePaneRows) {
    cf::MutableDictionary settings;
    settings.set("ZRDuplex", Str("BookletL"));
    settings.set("Combination", Str("2x2"));
    Open(settings.build());
    // The values are worded for the reader: BookletL becomes "Booklet (Left Binding)" and 2x2
    // becomes "Poster 2x2". Image Shift is not among the settings given and is still listed, as
    // Off.
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[0].label, "Print Type");
    EXPECT_EQ(lines[0].value, "Booklet (Left Binding)");
    EXPECT_EQ(lines[2].label, "Combination");
    EXPECT_EQ(lines[2].value, "Poster 2x2");
    EXPECT_EQ(lines[5].label, "Image Shift");
    EXPECT_EQ(lines[5].value, "Off");
}

TEST_F(FinishingTest, WithoutAProductNameTheBundleStillRuns) {
    // Set up by hand because Open always passes the PPD. Here there is no PPD, driver or settings,
    // and the test stops at loading the bundle without showing a pane.
    pde::PrintSessionSetup setup;
    setup.queueName = "Office";
    setup.paths = paths;
    dialog = std::make_unique<pde::PrintDialog>(setup);
    EXPECT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
}

TEST_F(FinishingTest, ClosingReleasesTheNibObjects) {
    Open();
    ASSERT_EQ(dialog->Print(), 1);
    // Read after Print, while the dialog object still exists. The detail view is released first
    // and the rest follow in pane table order: 11 names for 13 rows, as 3M and 4M have no outlet
    // to release.
    EXPECT_EQ(dialog->ReleasedObjects(),
              (std::vector<std::string>{"oDetailView", "oFinishing1M", "oFinishing2M", "oFinishing1P",
                                        "oImageShiftDlg1M", "oImageShiftDlg2M", "oImageShiftDlg3M", "oChapterDlg1M",
                                        "oDivideOutputDlg1M", "oPrintPositionDlg1M", "oDetailSetDlg"}));
}

}  // namespace
