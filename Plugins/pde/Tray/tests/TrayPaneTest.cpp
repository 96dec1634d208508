// The Tray bundle as the framework loads it: its panes, the carbon-copy
// dialog, the check at Print and the detail view.
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "TraceSupport.h"
#include "cf/PropertyList.h"
#include "pde/Constraints.h"
#include "pde/Dialog.h"
#include "pde/PlugIn.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"
#include "zr_paths.h"

using namespace pdetest;

namespace {

// The bundle comes from the build directory and is loaded at run time, while the PPD and the
// plists come from the source tree. The tests therefore need a built Tray.pde, and their expected
// titles and counts follow those resource files.
const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Tray.pde";
const std::string kDriverPPD = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";
const std::string kPlists = ZR_SOURCE_DIR "/Resources/Plist/";

// Takes the code apart from the highest byte down, so 0x73747874 reads "stxt". Each cast keeps
// just the low 8 bits of the shifted value.
std::string fourCC(uint32_t k) {
    return {static_cast<char>(k >> 24), static_cast<char>(k >> 16), static_cast<char>(k >> 8), static_cast<char>(k)};
}

// Drives the bundle through a print dialog: Open loads it and shows its pane, SetControl and Press
// act on controls by ID, and Ticket reads the resulting job settings. Dialogs that the pane opens
// run inside the call that opens them, so a test queues its steps in driver.modalActions, and its
// replies to alerts in driver.answers, beforehand.
class TrayPaneTest : public ::testing::Test {
protected:
    TrayPaneTest() {
        // The plists are copied into the temporary directory so that a test can change, replace or
        // delete them without touching the sources. Such changes are made before Open, which
        // creates the dialog that reads them.
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
        WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::readPropertyList(kPlists + "PDE/VELORAN 48Q-5t.plist"));
        WritePlist(paths.entryPlistPath, cf::readPropertyList(kPlists + "FilterCustomize.plist"));
    }
    // A fatal assertion returns from the function it stands in, which is why this helper returns
    // void, and a failure here does not end the calling test. Calling Open again replaces the
    // dialog, so the previous pane pointer and any view taken from it are no longer valid.
    void Open(const cf::Value& settings = cf::Value(), const std::string& ppd = kDriverPPD) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppd;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        dialog = std::make_unique<pde::PrintDialog>(setup);
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
        ASSERT_EQ(dialog->Panes().size(), 1u);
        pane = dialog->Panes().front();
        ASSERT_EQ(dialog->ShowPane(pane, &error), 0) << error;
    }
    // Has to be called before Open. The whole Main dictionary is replaced by one that holds just
    // the dialog type; the other entries of the Tray section stay as shipped.
    void ChooseVariant(const char* variant) {
        cf::MutableDictionary info(cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
        cf::MutableDictionary tray(info.get("Tray"));
        tray.set("Main", cf::Value::dictionary({{"DialogType", Str(variant)}}));
        info.set("Tray", tray.build());
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    }
    static cf::Value Settings(const std::vector<std::pair<std::string, std::string>>& pairs) {
        cf::MutableDictionary d;
        for (const auto& [k, v] : pairs) d.set(k, cf::Value::string(v));
        return d.build();
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    // Without a view the ID is looked up in the main pane. Controls of a modal dialog need that
    // dialog's view, because each view has a table of its own.
    PDEControlDataRef Control(int32_t id, pde::ViewRecord* view = nullptr) {
        return PDEControlDataGetByID(dialog->Info(view ? view : pane).table, id);
    }
    // Gives the first sub-window of that kind, or null if the bundle made none, so callers can
    // check for its presence.
    pde::ViewRecord* SubWindow(const char* kind) {
        for (pde::ViewRecord* r : dialog->SubWindows())
            if (dialog->Info(r).kind == kind) return r;
        return nullptr;
    }
    // Reads the stored file again on each call, so a test sees what was really saved and not what
    // the dialog holds in memory.
    cf::Value UserPList() { return pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }

    // The dialog is declared after the driver and the directory and so is destroyed before them,
    // as it works with the driver's address and with paths inside the directory. The pane pointer
    // is borrowed from the dialog.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    TestDriver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    std::string error;
};

TEST_F(TrayPaneTest, IdentityPaneTableAndSupportedKeys) {
    Open();
    pde::PluginInfo info = dialog->Plugins().front();
    EXPECT_EQ(*info.mainPlugin->CMPluginName().asString(), "TrayPlugin4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(*info.mainPlugin->CMCommViewName().asString(), "TrayCoreView4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(info.nibName, "Tray");
    EXPECT_EQ(info.pluginName, "Tray");
    EXPECT_EQ(info.panelKind, "jp.zr-VELORAN.print.pde.48Q-5t.Tray");
    EXPECT_EQ(info.ppdKeys.size(), 23u);
    EXPECT_EQ(info.ppdKeys.front(), "ZRInputSlot");
    EXPECT_EQ(info.ppdKeys.back(), "CustomPaperSize");
    // 13 rows in 416 bytes makes 32 bytes a row. Adding a row to the pane table changes this
    // number together with the row count below.
    EXPECT_EQ(info.paneTableBytes, 416u);
    ASSERT_EQ(info.paneTable.size(), 13u);
    const pde::PaneRow want[] = {
        {"Main", "1M", "outTray1M", 1},          {"Main", "2M", "outTray2M", 1},
        {"Main", "3M", "", 1},                   {"Main", "1P", "outTray1P", 1},
        {"TrayList", "1M", "outPaperSet1M", 2},               {"TrayList", "2M", "outPaperSet2M", 2},
        {"TrayList", "3M", "outPaperSet3M", 2},               {"PaperTypeSet", "2M", "outPaperType2M", 2},
        {"CarbonCopy", "1M", "outCarbonCopy1M", 2}, {"CarbonCopy", "2M", "", 2},
        {"CarbonCopy", "3M", "", 2},             {"CarbonCopy", "4M", "", 2},
        {"", "", "outDetailInfo", 3}};
    // The order of the rows is part of what is checked. Several rows have an empty outlet, meaning
    // that the variant is listed without a view connected to it, and the detail view comes last
    // with neither kind nor variant.
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(info.paneTable[i].kind, want[i].kind) << i;
        EXPECT_EQ(info.paneTable[i].variant, want[i].variant) << i;
        EXPECT_EQ(info.paneTable[i].outlet, want[i].outlet) << i;
        EXPECT_EQ(info.paneTable[i].type, want[i].type) << i;
    }
    EXPECT_EQ(dialog->Info(pane).variant, "1M");
    EXPECT_EQ(dialog->Title(pane), "Paper");
    ASSERT_NE(SubWindow("CarbonCopy"), nullptr);
    ASSERT_NE(SubWindow("PaperTypeSet"), nullptr);

    // The pane's table, in its order, with every outlet connected.
    const std::vector<std::pair<int32_t, const char*>> rows = {
        {1001, "stxt"}, {1002, "popb"}, {1003, "stxt"}, {1004, "popb"}, {1005, "push"}, {1010, "sepa"},
        {1011, "stxt"}, {1012, "popb"}, {1013, "stxt"}, {1014, "popb"}, {1015, "cbox"}, {1016, "push"},
        {1501, "icon"}, {1502, "icon"}, {1503, "icon"}, {1504, "icon"}, {1511, "icon"}, {1512, "icon"},
        {1513, "icon"}, {1514, "icon"}, {1100, "popb"}};
    // Beyond order and kind, a control that is not null is what proves an outlet was connected. A
    // row added to the table without its counterpart in the nib would fail here.
    PDEControlTableRef table = dialog->Info(pane).table;
    ASSERT_EQ(PDEControlDataTblGetCount(table), static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        PDEControlDataRef d = PDEControlDataGetByIndex(table, static_cast<int32_t>(i));
        EXPECT_EQ(PDEControlDataID(d), rows[i].first);
        EXPECT_EQ(fourCC(PDEControlDataKind(d)), rows[i].second);
        EXPECT_NE(PDEControlDataControl(d), nullptr) << rows[i].first;
    }
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = dialog->Info(pane).view->CMPPDKeyTable(&count);
    // The exact count has to hold before the fixed positions 9, 16 and 19 are read, as the key
    // table is a plain array without bounds checks.
    ASSERT_EQ(count, 20);
    EXPECT_STREQ(keys[9].key, "CarbonCopyOrder");
    ASSERT_NE(keys[9].related, nullptr);
    EXPECT_EQ(keys[9].related->count, 2);
    EXPECT_EQ(keys[16].controlID, 4110);
    EXPECT_EQ(keys[19].controlID, 0);
}

// Here the paper type belongs to the tray, so choosing Tray3 greys the type pop-up and its label,
// and the job takes the tray's own type. Only the automatic source leaves the type to the user.
TEST_F(TrayPaneTest, InTrayModeATrayShowsItsOwnTypeAndAutoTakesThePopUps) {
    Open();
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray3", &error), 0) << error;
    EXPECT_FALSE(PDEControlDataIsEnabled(Control(1004))) << "a tray's type is set per tray";
    EXPECT_FALSE(PDEControlDataIsEnabled(Control(1003)));
    EXPECT_EQ(Ticket("MediaType"), "Plain");
    // Setting a greyed control has to be refused with a result other than 0, just as a user could
    // not click it. The ticket keeps "Plain" until the pop-up is enabled again.
    EXPECT_NE(dialog->SetControl(pane, 1004, "Thick1", &error), 0);

    ASSERT_EQ(dialog->SetControl(pane, 1002, "Auto", &error), 0) << error;
    EXPECT_TRUE(PDEControlDataIsEnabled(Control(1004)));
    ASSERT_EQ(dialog->SetControl(pane, 1004, "Thick1", &error), 0) << error;
    EXPECT_EQ(Ticket("MediaType"), "Thick1");
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    // The summary is indexed directly below, so the test has to stop here if lines are missing.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].label, "Paper Source");
    EXPECT_EQ(lines[1].label, "Paper Type");
    EXPECT_EQ(lines[1].value, "Thick 1");
    EXPECT_EQ(lines[2].label, "Paper Color");

    ASSERT_EQ(dialog->Print(), 1);
    const std::pair<const char*, const char*> want[] = {
        {"ZRInputSlot", "Auto"}, {"MediaType", "Thick1"}, {"ZRMediaColor", "White"}, {"Prepunched", "False"},
        {"ZRMediaWeight", "Normal"}, {"TrayListSaveConfig", "True"}, {"OutputBin", "Auto"}, {"CarbonCopySet", "False"}};
    for (const auto& [key, value] : want) EXPECT_EQ(Ticket(key), value) << key;
    EXPECT_EQ(Ticket("CarbonCopyTrayPJL"), "<none>");
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(TrayPaneTest, InDirectModeEachTrayRemembersItsType) {
    Open();
    // The preset switches SimplifiedPaperType off after the pane is already showing. The pane has
    // to pick the new mode up at once: the type pop-up stays enabled for a tray and the button for
    // the per-tray dialog goes grey.
    dialog->LoadPreset(Settings({{"SimplifiedPaperType", "false"}}));
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray2", &error), 0) << error;
    EXPECT_TRUE(PDEControlDataIsEnabled(Control(1004)));
    EXPECT_FALSE(PDEControlDataIsEnabled(Control(1005))) << "no per-tray dialog in direct mode";
    ASSERT_EQ(dialog->SetControl(pane, 1004, "Thick2", &error), 0) << error;
    // The choice is stored under a key made from the option and the tray. Tray3 has no such entry
    // yet and shows "Plain"; going back to Tray2 finds "Thick2" again and puts it into the plain
    // MediaType too.
    EXPECT_EQ(Ticket("MediaType-Tray2"), "Thick2");
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray3", &error), 0) << error;
    EXPECT_EQ(*PDEControlDataGetPPDValueString(nullptr, Control(1004), 0).asString(), "Plain");
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray2", &error), 0) << error;
    EXPECT_EQ(*PDEControlDataGetPPDValueString(nullptr, Control(1004), 0).asString(), "Thick2");
    EXPECT_EQ(Ticket("MediaType"), "Thick2");
}

// The PJL value of the copy trays, in tray order, from the entry dictionary's PjlArgument.
TEST_F(TrayPaneTest, TheCarbonCopyPJLValueFollowsTheTraysInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        const char* want;
    } cases[] = {
        {"two trays", {{"CarbonCopySet", "True"}, {"CarbonCopyTray2", "True"}, {"CarbonCopyTray3", "True"}}, "TRAY2,TRAY3"},
        {"first and last", {{"CarbonCopySet", "True"}, {"CarbonCopyTray7", "True"}, {"CarbonCopyTray1", "True"}}, "TRAY1,TRAY7"},
        {"an empty string adds no comma",
         {{"CarbonCopySet", "True"}, {"CarbonCopyTray1", "False"}, {"CarbonCopyTray5", "True"}}, "TRAY5"},
        {"nothing to build drops a stale value",
         {{"CarbonCopySet", "True"}, {"CarbonCopyTray1", "False"}, {"CarbonCopyTrayPJL", "TRAY4"}}, "<none>"},
        {"off drops a stale value", {{"CarbonCopySet", "False"}, {"CarbonCopyTrayPJL", "TRAY4"}}, "<none>"},
    };
    // The stale values in the last two cases matter because a job can bring an old
    // CarbonCopyTrayPJL with it. Print must remove it when nothing is built, not leave it. In the
    // second case Tray7 is set ahead of Tray1, yet the result is "TRAY1,TRAY7", so the order comes
    // from the trays and not from the settings.
    for (const Case& c : cases) {
        Open(Settings(c.settings));
        ASSERT_EQ(dialog->Print(), 1) << c.name;
        EXPECT_EQ(Ticket("CarbonCopyTrayPJL"), c.want) << c.name;
    }
}

TEST_F(TrayPaneTest, TheCarbonCopyDialogAsksForATrayAndCancelTurnsTheBoxOff) {
    Open(Settings({{"ZRInputSlot", "Tray2"}}));
    // The reply is for the alert that appears when OK is pressed with no copy tray chosen. It has
    // to be in place before the box is ticked, since the dialog and its alert both run inside that
    // call.
    driver.answers = {0};
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        PDEControlTableRef t = dialog->Info(run.View()).table;
        EXPECT_EQ(*PDEControlDataGetEditTextString(PDEControlDataGetByID(t, 4002)), "Tray 2") << "the job's own source";
        EXPECT_FALSE(PDEControlDataIsEnabled(PDEControlDataGetByID(t, 4303))) << "no do-not-show box while not saved";
        EXPECT_TRUE(PDEControlDataIsHidden(PDEControlDataGetByID(t, 4504)));
        EXPECT_EQ(dialog->Press(run.View(), 4501, &error), 0) << error;
        EXPECT_FALSE(run.Closed()) << "OK with no copy tray stays open";
        // The second box depends on the first: turning 4301 on makes 4303 available but must not
        // tick it as well.
        EXPECT_EQ(dialog->SetControl(run.View(), 4301, "on", &error), 0) << error;
        EXPECT_TRUE(PDEControlDataIsEnabled(PDEControlDataGetByID(t, 4303)));
        EXPECT_EQ(PDEControlDataGetIntValue(PDEControlDataGetByID(t, 4303), 0), 0) << "available, still off";
        // False cancels the dialog and true, used in the second run, confirms it. Although 4301
        // was changed, cancelling has to undo the carbon copy box that opened the dialog.
        EXPECT_EQ(dialog->PressKey(run.View(), false, &error), 0) << error;
    });
    ASSERT_EQ(dialog->SetControl(pane, 1015, "on", &error), 0) << error;
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0], "");
    EXPECT_EQ(PDEControlDataGetIntValue(Control(1015), 0), 0) << "Cancel turns carbon copy off again";

    driver.modalActions.push_back([this](pde::ModalRun& run) {
        // In the second run a copy tray is chosen first, so confirming closes the dialog without
        // another alert. Control 4103 ends up as CarbonCopyTray3, which Print then turns into the
        // PJL value "TRAY3".
        EXPECT_EQ(dialog->SetControl(run.View(), 4103, "on", &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 4201, "Set", &error), 0) << error;
        EXPECT_EQ(dialog->PressKey(run.View(), true, &error), 0) << error;
    });
    ASSERT_EQ(dialog->SetControl(pane, 1015, "on", &error), 0) << error;
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    bool original = false, order = false;
    // The lines are searched by label because their position depends on which other options the
    // summary shows.
    for (const auto& l : lines) {
        original = original || (l.label == "Original" && l.value == "Tray 2");
        order = order || (l.label == "Output Order" && l.value == "Set by Set");
    }
    EXPECT_TRUE(original);
    EXPECT_TRUE(order);
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("CarbonCopyTray3"), "True");
    EXPECT_EQ(Ticket("CarbonCopyOrder"), "Set");
    EXPECT_EQ(Ticket("CarbonCopyTrayPJL"), "TRAY3");
}

TEST_F(TrayPaneTest, APaperTypeTheTrayAndSizeForbidAsksAtPrint) {
    const auto settings = Settings({{"PageSize", "A3"}, {"MediaType", "Envelope"}});
    // Cancel stops the print.
    Open(settings);
    // The replies are button numbers: 1 is Cancel, which makes Print return 0, and 0 is OK, which
    // lets it go on. The same dialog is printed twice, so the cancelled attempt must leave the
    // settings as they were for the alert to come up again.
    driver.answers = {1};
    EXPECT_EQ(dialog->Print(), 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0], "The paper \"A3\" in \"Auto Select\" cannot be printed as \"Envelope\". Print on "
                                "\"Plain Paper\" from that tray instead? Choose Cancel to change the settings yourself.");
    // OK: the job prints on the suggestion, and the tray keeps it in UserPList.
    driver.answers = {0};
    EXPECT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("MediaType"), "Plain");
    // Accepting the suggestion changes the paper type alone. The source stays automatic, as the
    // job is still meant to print from there.
    EXPECT_EQ(Ticket("ZRInputSlot"), "Auto");
    EXPECT_EQ(UserPList().get("TrayListSaveConfig"), Str("True"));
    EXPECT_TRUE(UserPList().get("TrayListSetting").get("Auto").isNull()) << "only the trays go to UserPList";

    // Paths that pass: a type the rules allow, a tray the rule does not name.
    for (const auto& ok : {Settings({{"PageSize", "A4"}, {"MediaType", "Envelope"}}),
                           Settings({{"PageSize", "A3"}, {"MediaType", "Label"}})}) {
        // The driver outlives each dialog and keeps its alerts, so the list is emptied before a
        // new run; otherwise the alert of the first part would be counted here.
        driver.alerts.clear();
        Open(ok);
        EXPECT_EQ(dialog->Print(), 1);
        EXPECT_TRUE(driver.alerts.empty());
    }
}

// The paper the alert names: the document's, else the PPD's title of the job's size; none known, none named.
TEST_F(TrayPaneTest, TheCheckNamesTheJobsPaperOrLeavesItOut) {
    // The plist is replaced as a whole, so this is the one rule in force and each alert can be
    // traced to it: automatic source together with "Envelope".
    const cf::Value rule = cf::Value::dictionary(
        {{"Kind", cf::Value::integer(1028)},
         {"Conditions", cf::Value::array({cf::Value::dictionary({{"Key", Str("ZRInputSlot")}, {"Value", Str("Auto")}})})},
         {"Target", cf::Value::dictionary({{"Key", Str("MediaType")}, {"Value", Str("Envelope")}})}});
    WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"UIConstraints", cf::Value::array({rule})}}));
    struct Case {
        const char* pageSize;
        const char* documentPaper;  // the page format's paper name
        const char* start;          // how the alert begins
    } cases[] = {
        {"B5", nullptr, "The paper \"JIS B5\" in \"Auto Select\" cannot be printed as \"Envelope\"."},
        {"A3", "A3 Extra", "The paper \"A3 Extra\" in \"Auto Select\""},
        {"Postcard", nullptr, "The paper in \"Auto Select\" cannot be printed as \"Envelope\". Print on \"Plain Paper\""},
    };
    for (const Case& c : cases) {
        driver.alerts.clear();
        // The three cases follow the order in which a name is looked for. "B5" has no document
        // name and gets the PPD's title "JIS B5"; for "A3" the document's "A3 Extra" wins over the
        // title; "Postcard" yields neither, so the sentence leaves the name out.
        Open(Settings({{"PageSize", c.pageSize}, {"MediaType", "Envelope"}}));
        if (c.documentPaper)
            PDECoreGetPageFormatZRDictionary(dialog->SessionOf(pane))->set("PMPaperName", Str(c.documentPaper));
        driver.answers = {1};
        EXPECT_EQ(dialog->Print(), 0) << c.pageSize;
        ASSERT_EQ(driver.alerts.size(), 1u) << c.pageSize;
        // Searching backwards from position 0 can match at the very start only, so this tests a
        // prefix. The rest of the alert may be reworded without breaking the case.
        EXPECT_EQ(driver.alerts[0].rfind(c.start, 0), 0u) << driver.alerts[0];
        EXPECT_EQ(driver.alerts[0].find("????"), std::string::npos);
    }
}

TEST_F(TrayPaneTest, EveryTypeForbiddenPrintsWithoutAnAlert) {
    // The rules forbid each of the seven types for A5, one rule per type. With nothing left to
    // suggest, the check cannot offer a replacement, so the job goes through with no alert and
    // Print returns 1.
    cf::MutableArray rules;
    for (const char* type : {"Plain", "Thick1", "Thick2", "Transparency", "Recycled", "Envelope", "Label"})
        rules.append(cf::Value::dictionary(
            {{"Kind", cf::Value::integer(1028)},
             {"Conditions", cf::Value::array({cf::Value::dictionary({{"Key", Str("PageSize")}, {"Value", Str("A5")}})})},
             {"Target", cf::Value::dictionary({{"Key", Str("MediaType")}, {"Value", Str(type)}})}}));
    WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"UIConstraints", rules.build()}}));
    Open(Settings({{"PageSize", "A5"}}));
    EXPECT_EQ(dialog->Print(), 1);
    EXPECT_TRUE(driver.alerts.empty());
}

TEST_F(TrayPaneTest, HidingThePaneAppliesTheTransparencyConstraintToTheInterleave) {
    Open(Settings({{"MediaType", "Transparency"}, {"OHPInterleave", "True"}, {"OHPInterOption", "BlankPrinter"}}));
    // Closing hides the pane, and that is when the constraint is applied. The job settings can
    // still be read afterwards because the dialog object itself lives on.
    dialog->Close();
    EXPECT_EQ(Ticket("OHPInterleave"), "False");
}

TEST_F(TrayPaneTest, Variant1PHasItsTablesAndNoCheckAtPrint) {
    // The settings are the A3 envelope job that raises an alert with the default variant. The
    // absence of an alert therefore says something about the variant and not about the job.
    ChooseVariant("1P");
    Open(Settings({{"PageSize", "A3"}, {"MediaType", "Envelope"}}));
    EXPECT_EQ(dialog->Info(pane).variant, "1P");
    EXPECT_EQ(PDEControlDataTblGetCount(dialog->Info(pane).table), 21);
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = dialog->Info(pane).view->CMPPDKeyTable(&count);
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(keys[3].key, "TrayChain");
    // IDs are shared between variants but may belong to different controls. 1005 is a box that is
    // turned on here, while in variant 1M it is the push button for the per-tray dialog.
    ASSERT_EQ(dialog->SetControl(pane, 1005, "on", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray4", &error), 0) << error;
    EXPECT_EQ(dialog->Print(), 1) << "no paper-type check with this variant";
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_EQ(Ticket("PrintBackside"), "True");
    EXPECT_EQ(Ticket("ZRInputSlot"), "Tray4");
    EXPECT_EQ(Ticket("TrayListSaveConfig"), "<none>") << "this variant keeps no tray model";
}

TEST_F(TrayPaneTest, Variant2MCarriesItsRuleAndLoadsTheModel) {
    ChooseVariant("2M");
    Open();
    EXPECT_EQ(dialog->Info(pane).variant, "2M");
    const ConstraintRule* rules = dialog->Info(pane).view->CMCstTableSOLID();
    // The count is settled first because rules[0] is read directly afterwards.
    ASSERT_EQ(ConstraintRuleCount(rules), 1);
    EXPECT_EQ(rules[0].nConditions, 6);
    EXPECT_EQ(rules[0].nTokens, 12);
    EXPECT_STREQ(rules[0].target.key, "ZRMediaTypeButton");
    // Builds a lookup that answers any condition with the same slot name, so the rule can be
    // evaluated without a dialog. The name is captured by value, since the inner function is
    // returned and outlives the call that made it.
    auto source = [](const char* slot) {
        return [slot](const ConstraintItem&) {
            ConstraintKeyValue v;
            v.hasText = true;
            v.text = slot;
            return v;
        };
    };
    EXPECT_TRUE(ConstraintRuleHolds(rules[0], source("Tray3")));
    EXPECT_TRUE(ConstraintRuleHolds(rules[0], source("Manual")));
    EXPECT_FALSE(ConstraintRuleHolds(rules[0], source("Auto")));
    EXPECT_EQ(dialog->Print(), 1);
}

TEST_F(TrayPaneTest, TheDetailViewListsTheDevicesTrays) {
    Open();
    std::vector<std::string> rows = dialog->DetailRows(dialog->DetailViews().front());
    // Each tray takes six lines: its name, the type's label and value, the custom size's label and
    // value, and a separator. The automatic source is not listed, so 6 x 6 = 36, and the sixth
    // tray starts at row 5 x 6 = 30.
    ASSERT_EQ(rows.size(), 36u) << "six trays, six lines each with the custom paper size";
    EXPECT_EQ(rows[0], "Tray 1 (Bypass)");
    EXPECT_EQ(rows[1], "    Paper Type");
    EXPECT_EQ(rows[2], "        Plain Paper");
    EXPECT_EQ(rows[3], "    Custom Paper Size Loaded");
    EXPECT_EQ(rows[4], "        Off");
    EXPECT_EQ(rows[5], "----------------");
    EXPECT_EQ(rows[30], "Manual Feed");
}

TEST_F(TrayPaneTest, WithoutPaperTypeSetTheDetailViewStaysEmpty) {
    cf::MutableDictionary info(cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
    cf::MutableDictionary tray(info.get("Tray"));
    // The rest of the Tray section stays in place, which ties the empty list to this one entry and
    // not to missing custom information in general.
    tray.remove("PaperTypeSet");
    info.set("Tray", tray.build());
    WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    Open();
    EXPECT_TRUE(dialog->DetailRows(dialog->DetailViews().front()).empty());
}

TEST_F(TrayPaneTest, WithoutCustomInfoThePaneStillOffersThePPDsTrays) {
    // Deletes the copy that the constructor made, and does so before Open. Source and paper type
    // then have to come from the PPD alone.
    std::remove((paths.customInfoDir + "/VELORAN 48Q-5t.plist").c_str());
    Open();
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray5", &error), 0) << error;
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("ZRInputSlot"), "Tray5");
    EXPECT_EQ(Ticket("MediaType"), "Plain");
}

// Works for views that have an oMainList outlet, which is where the per-tray dialog keeps its
// table. The view is cast sideways to the object base because outlets are looked up there. Use the
// result while that dialog's view exists.
pde::TableView* ListOf(pde::PrintDialog& dialog, pde::ViewRecord* view) {
    auto* object = dynamic_cast<pde::Object*>(dialog.Info(view).view);
    return dynamic_cast<pde::TableView*>(object->FindOutlet("oMainList")->Target());
}

std::vector<std::string> Rows(pde::TableView* list) {
    // The list is reloaded first so the text reflects changes made through the controls just
    // before. Cells are joined with "|", giving for example "Tray 3|Thick 2".
    list->reloadData();
    std::vector<std::string> out;
    for (const auto& row : list->Rows()) {
        std::string line;
        for (const auto& cell : row.cells) line += (line.empty() ? "" : "|") + cell.text;
        out.push_back(line);
    }
    return out;
}

TEST_F(TrayPaneTest, ThePerTrayDialogSetsEachTraysPaperAndCancelRestoresIt) {
    Open();
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray3", &error), 0) << error;
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        pde::TableView* list = ListOf(*dialog, run.View());
        EXPECT_EQ(Rows(list).size(), 6u) << "every tray but the automatic source";
        // The list leaves out the automatic source, so row 2 is the third tray. After the change
        // the list has to show the new type already, before the dialog is confirmed.
        EXPECT_EQ(dialog->SelectRow(run.View(), 3000, 2, &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 3012, "Thick2", &error), 0) << error;
        EXPECT_EQ(Rows(list)[2], "Tray 3|Thick 2");
        EXPECT_EQ(dialog->PressKey(run.View(), true, &error), 0) << error;
    });
    // Press returns only when the queued steps have closed the dialog. The checks that follow
    // therefore see the confirmed values: in the pane's pop-up, in the ticket and in UserPList.
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    EXPECT_EQ(*PDEControlDataGetPPDValueString(nullptr, Control(1004), 0).asString(), "Thick2");
    EXPECT_EQ(Ticket("MediaType"), "Thick2");
    EXPECT_EQ(UserPList().get("TrayListSetting").get("Tray3").get("MediaType"), Str("Thick2"))
        << "kept in UserPList while the save box is on";

    // Changed and cancelled, then reset: Cancel gives back the showing's values, Reset the PPD's.
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        // "Label" is chosen and then cancelled. The values to return to are those from when this
        // showing began, so the ticket keeps the "Thick2" confirmed in the previous one and does
        // not drop to the PPD default.
        EXPECT_EQ(dialog->SelectRow(run.View(), 3000, 2, &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 3012, "Label", &error), 0) << error;
        EXPECT_EQ(dialog->PressKey(run.View(), false, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    EXPECT_EQ(Ticket("MediaType"), "Thick2");
    // Reset also gives back the product's default of the save box (on), not the nib's.
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        // The save box is switched off first so that Reset has something to restore. After
        // confirming, the flag in the ticket is "True" again and the stored type of Tray3 is back
        // to "Plain".
        EXPECT_EQ(dialog->SetControl(run.View(), 3004, "off", &error), 0) << error;
        EXPECT_EQ(dialog->Press(run.View(), 3103, &error), 0) << error;
        EXPECT_EQ(Rows(ListOf(*dialog, run.View()))[2], "Tray 3|Plain Paper");
        EXPECT_EQ(PDEControlDataGetIntValue(Control(3004, run.View()), 1), 1);
        EXPECT_EQ(dialog->PressKey(run.View(), true, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    EXPECT_EQ(Ticket("MediaType"), "Plain");
    EXPECT_EQ(Ticket("TrayListSaveConfig"), "True");
    EXPECT_EQ(UserPList().get("TrayListSetting").get("Tray3").get("MediaType"), Str("Plain"));
    EXPECT_TRUE(dialog->Errors().empty());
}

// A click on a row: the dialog shows that tray, and the rules see it.
TEST_F(TrayPaneTest, ThePerTrayDialogFollowsTheClickedRow) {
    const cf::Value rule = cf::Value::dictionary(
        {{"Kind", cf::Value::integer(1027)},
         {"Conditions", cf::Value::array({cf::Value::dictionary({{"Key", Str("ZRInputSlot")}, {"Value", Str("Tray1")}})})},
         {"Target", cf::Value::dictionary({{"Key", Str("MediaType")}, {"Value", Str("Label")}})},
         {"Actions", cf::Value::array({cf::Value::dictionary({{"Action", cf::Value::integer(1032)}})})}});
    WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"UIConstraints", cf::Value::array({rule})}}));
    Open();
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        pde::ViewRecord* v = run.View();
        // These helpers read the control anew on each call, so they give the state after the
        // latest row click and not the one from when the dialog opened.
        auto shown = [&] { return *PDEControlDataGetPPDValueString(nullptr, Control(3012, v), 0).asString(); };
        auto title = [&] { return PDEControlDataControl(Control(3001, v))->title; };
        EXPECT_EQ(dialog->SelectRow(v, 3000, 0, &error), 0) << error;
        EXPECT_EQ(title(), "Paper Tray : Tray 1 (Bypass)");
        // The refusal depends on the rule seeing the selected row as the input slot, as the rule
        // names Tray1. After the click on row 1 the same choice is accepted, so the greying has to
        // be worked out again with every selection.
        EXPECT_NE(dialog->SetControl(v, 3012, "Label", &error), 0) << "the rule greys Label for Tray 1";
        EXPECT_EQ(dialog->SetControl(v, 3012, "Thick1", &error), 0) << error;
        EXPECT_EQ(dialog->SelectRow(v, 3000, 1, &error), 0) << error;
        EXPECT_EQ(title(), "Paper Tray : Tray 2");
        EXPECT_EQ(shown(), "Plain") << "Tray 2's own type";
        EXPECT_EQ(dialog->SetControl(v, 3012, "Label", &error), 0) << "Tray 2 may hold labels: " << error;
        // Returning to row 0 has to bring back its own "Thick1", and row 1 keeps "Labels". Each
        // row's edits are held in the model, not just in the shared pop-up.
        EXPECT_EQ(dialog->SelectRow(v, 3000, 0, &error), 0) << error;
        EXPECT_EQ(shown(), "Thick1");
        EXPECT_EQ(Rows(ListOf(*dialog, v))[1], "Tray 2|Labels");
        EXPECT_EQ(dialog->PressKey(v, true, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    EXPECT_TRUE(dialog->Errors().empty());
}

// A tray whose paper a warning rule names shows the warning icon beside its name.
TEST_F(TrayPaneTest, ATrayWhosePaperARuleWarnsAboutShowsTheWarningIcon) {
    const cf::Value rule = cf::Value::dictionary(
        {{"Kind", cf::Value::integer(kCstKindWarningIcon)},
         {"Conditions", cf::Value::array({cf::Value::dictionary({{"Key", Str("ZRInputSlot")}, {"Value", Str("Tray1")}})})},
         {"Target", cf::Value::dictionary({{"Key", Str("MediaType")}, {"Value", Str("Label")}})},
         {"Actions", cf::Value::array({})}});
    WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"UIConstraints", cf::Value::array({rule})}}));
    Open();
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        pde::ViewRecord* v = run.View();
        pde::TableView* list = ListOf(*dialog, v);
        // Reloads the list and looks at the name cell. Three answers are possible: the icon's
        // name, "none" for a cell that can hold an icon but has none, and "plain cell" for another
        // cell type, which would mean the icon column itself is gone. Reading through at() fails
        // loudly if the row does not exist.
        auto icon = [&](size_t row) {
            list->reloadData();
            const auto* cell = dynamic_cast<const IconedCell*>(&list->Rows().at(row).cells[0]);
            return cell ? (cell->icon ? cell->icon->name : std::string("none")) : std::string("plain cell");
        };
        EXPECT_EQ(icon(0), "none");
        EXPECT_EQ(dialog->SelectRow(v, 3000, 0, &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(v, 3012, "Label", &error), 0) << error;
        EXPECT_EQ(icon(0), "Warning") << "Tray 1 holds labels";
        // The icon goes by each tray's own paper. The rule asks for both Tray1 and "Label", so the
        // neighbouring row stays without one.
        EXPECT_EQ(icon(1), "none");
        EXPECT_EQ(dialog->PressKey(v, false, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
}

TEST_F(TrayPaneTest, TheVariant2MDialogSetsColourPunchAndWeight) {
    cf::MutableDictionary info(cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
    cf::MutableDictionary tray(info.get("Tray"));
    // Replacing the TrayList dictionary would lose its settings for the save box, so
    // TrayListSaveConfig is copied over from the old one. The arguments are evaluated before set
    // runs, so the old value is still there to be read.
    tray.set("TrayList", cf::Value::dictionary({{"DialogType", Str("2M")}, {"TrayListSaveConfig", tray.get("TrayList").get("TrayListSaveConfig")}}));
    info.set("Tray", tray.build());
    WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    Open();
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray1", &error), 0) << error;
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        EXPECT_EQ(dialog->Info(run.View()).variant, "2M");
        // No row is selected here: the dialog opens on the tray chosen in the pane, Tray1, which
        // is row 0. The columns are name, type, color, punch and weight, and the box for punched
        // paper shows as "On" while the job stores "True".
        EXPECT_EQ(dialog->SetControl(run.View(), 3014, "Blue", &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 3015, "on", &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 3017, "Heavy2", &error), 0) << error;
        EXPECT_EQ(Rows(ListOf(*dialog, run.View()))[0], "Tray 1 (Bypass)|Plain Paper|Blue|On|Heavy 2 (164-256 g/m2)");
        EXPECT_EQ(dialog->PressKey(run.View(), true, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("ZRMediaColor"), "Blue");
    EXPECT_EQ(Ticket("Prepunched"), "True");
    EXPECT_EQ(Ticket("ZRMediaWeight"), "Heavy2");
}

TEST_F(TrayPaneTest, TheVariant3MDialogSetsTheCustomPaperSize) {
    cf::MutableDictionary info(cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
    cf::MutableDictionary tray(info.get("Tray"));
    tray.set("TrayList", cf::Value::dictionary({{"DialogType", Str("3M")}, {"TrayListSaveConfig", tray.get("TrayList").get("TrayListSaveConfig")}}));
    info.set("Tray", tray.build());
    WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    Open();
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray2", &error), 0) << error;
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        EXPECT_EQ(dialog->Info(run.View()).variant, "3M");
        pde::TableView* list = ListOf(*dialog, run.View());
        // Row 1 is Tray 2, the source chosen in the pane, which is why Print later puts its size
        // setting into the job. The list shows "On" where the stored keyword is "Enable".
        EXPECT_EQ(dialog->SelectRow(run.View(), 3000, 1, &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 3519, "Enable", &error), 0) << error;
        EXPECT_EQ(Rows(list)[1], "Tray 2|Plain Paper|On");
        EXPECT_EQ(dialog->PressKey(run.View(), true, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("CustomPaperSize"), "Enable");
}

}  // namespace
