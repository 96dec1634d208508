// The Cover bundle as the framework loads it from the system's plug-in folder.
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "pde/Dialog.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"
#include "zr_paths.h"

using namespace pdetest;

namespace {

// Adjacent string literals are joined at compile time, so the directory macro has to expand to a
// string literal.
const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Cover.pde";
const std::string kFixtures = ZR_SOURCE_DIR "/Plugins/pde/Cover/tests/fixtures/";

// One expected control-table row. ExpectTable compares rows by position, so the lists in the tests
// must follow the table's order.
struct Row {
    int32_t id;
    const char* kind;
    const char* key;  // "" for none
};

// Turns a four-character code into text, highest byte first: 0x63626F78 becomes "cbox". The braces
// select std::string's character-list constructor, giving a string of exactly four characters even
// if a byte is zero.
std::string fourCC(uint32_t k) {
    return {static_cast<char>(k >> 24), static_cast<char>(k >> 16), static_cast<char>(k >> 8), static_cast<char>(k)};
}

// Each test gets a fresh temporary directory, driver and dialog. ChooseVariant, when used, comes
// before Open, because the variant has to be on disk when the bundle is loaded. Members are
// destroyed in reverse order, so the dialog goes before the driver and the directory it was set up
// with.
class CoverTest : public ::testing::Test {
protected:
    // Builds a dialog from a fixture PPD and optional job settings, loads the bundle and leaves
    // its single pane in the pane member. A failed ASSERT returns from this helper alone; the test
    // body carries on after it.
    void Open(const std::string& ppd, const cf::Value& settings = cf::Value()) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = kFixtures + ppd;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        dialog = std::make_unique<pde::PrintDialog>(setup);
        // This local hides the fixture member of the same name, which the tests pass to ShowPane
        // and SetControl.
        std::string error;
        // Success is 1 here and for Print, but 0 for ShowPane and SetControl.
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
        ASSERT_EQ(dialog->Panes().size(), 1u);
        pane = dialog->Panes().front();
    }
    // Writes the product's custom information as nested dictionaries, Cover, then Main, then
    // DialogType. Without this file the pane comes up as 1MP.
    void ChooseVariant(const char* variant) {
        cf::MutableDictionary info;
        info.set("Cover", cf::Value::dictionary({{"Main", cf::Value::dictionary({{"DialogType", Str(variant)}})}}));
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    }
    void ExpectTable(const std::vector<Row>& rows) {
        PDEControlTableRef table = dialog->Info(pane).table;
        // The count is a fatal check, so the loop below cannot index past the table. The checks
        // inside the loop are not fatal, so one run reports every row that differs.
        ASSERT_EQ(PDEControlDataTblGetCount(table), static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            PDEControlDataRef d = PDEControlDataGetByIndex(table, static_cast<int32_t>(i));
            EXPECT_EQ(PDEControlDataID(d), rows[i].id) << i;
            EXPECT_EQ(fourCC(PDEControlDataKind(d)), rows[i].kind) << rows[i].id;
            EXPECT_EQ(d->key, rows[i].key) << rows[i].id;
            EXPECT_NE(PDEControlDataControl(d), nullptr) << rows[i].id << ": the nib connects every outlet";
        }
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    // Reaches the list by way of the first detail view and its outlet name, so a bundle must be
    // open. Each dynamic_cast gives null if the object has another type.
    pde::TableView* DetailList() {
        auto* view = dynamic_cast<pde::Object*>(dialog->Info(dialog->DetailViews().front()).detail);
        return dynamic_cast<pde::TableView*>(view->FindOutlet("oInfoMainListView")->Target());
    }

    // Has to be declared before paths, whose initializer calls dir.path(); members are initialised
    // in declaration order.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    // Open gives the dialog this object's address, so the driver is declared first and outlives
    // the dialog.
    ScriptedDriver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    std::string error;
};

TEST_F(CoverTest, IdentityPaneTableAndSupportedKeys) {
    Open("cover-full.ppd");
    ASSERT_EQ(dialog->Plugins().size(), 1u);
    pde::PluginInfo info = dialog->Plugins().front();
    EXPECT_EQ(info.bundle.identifier, "jp.zr-VELORAN.print.pde.48Q-5t.Cover");
    // The main plug-in's two names carry the suffix added by COVER_CLASS, while the nib and
    // plug-in names checked below are plain.
    EXPECT_EQ(*info.mainPlugin->CMPluginName().asString(), "CoverPlugin4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(*info.mainPlugin->CMCommViewName().asString(), "CoverCoreView4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(info.nibName, "Cover");
    EXPECT_EQ(info.pluginName, "Cover");
    EXPECT_EQ(info.panelKind, "jp.zr-VELORAN.print.pde.48Q-5t.Cover");
    // The order counts as well as the content, since vectors compare element by element.
    EXPECT_EQ(info.ppdKeys, (std::vector<std::string>{"FrontCoverPage", "FrontCoverOption", "FrontCoverTray",
                                                      "BackCoverPage", "BackCoverOption", "BackCoverTray",
                                                      "PIFrontCoverPage", "PIFrontCoverTray", "PIBackCoverPage",
                                                      "PIBackCoverTray", "OHPInterleave", "OHPInterOption", "OHPOpTray"}));
    // Three rows of 32 bytes each. Adding a row or changing the layout of PaneTableEntry changes
    // this number.
    EXPECT_EQ(info.paneTableBytes, 96u);
    ASSERT_EQ(info.paneTable.size(), 3u);
    // The null kind and variant of the detail row arrive as empty strings. Type 1 is a pane and
    // type 3 the detail view.
    const pde::PaneRow want[] = {{"Main", "1MP", "oCover1MP", 1}, {"Main", "2MP", "oCover2MP", 1}, {"", "", "oDetailInfo", 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.paneTable[i].kind, want[i].kind);
        EXPECT_EQ(info.paneTable[i].variant, want[i].variant);
        EXPECT_EQ(info.paneTable[i].outlet, want[i].outlet);
        EXPECT_EQ(info.paneTable[i].type, want[i].type);
    }
    // The framework shows the first variant unless the product's custom information chooses.
    EXPECT_EQ(dialog->Info(pane).variant, "1MP");
    EXPECT_EQ(dialog->Title(pane), "Cover");
    EXPECT_EQ(dialog->DetailViews().size(), 1u);
}

// Checks the full pane: 13 option controls, 13 icons and two separators, 28 rows in all. The icons
// have no key, and the separators have keys that are absent from the PPD key table below.
TEST_F(CoverTest, Pane1MPTablesAndIndentedSummary) {
    Open("cover-full.ppd");
    ExpectTable({{1002, "cbox", "FrontCoverPage"}, {1003, "popb", "FrontCoverOption"}, {1004, "popb", "FrontCoverTray"},
                 {1100, "icon", ""}, {1101, "icon", ""}, {1102, "icon", ""},
                 {1005, "cbox", "BackCoverPage"}, {1006, "popb", "BackCoverOption"}, {1007, "popb", "BackCoverTray"},
                 {1103, "icon", ""}, {1104, "icon", ""}, {1105, "icon", ""},
                 {1008, "cbox", "PIFrontCoverPage"}, {1009, "popb", "PIFrontCoverTray"}, {1106, "icon", ""},
                 {1107, "icon", ""}, {1010, "cbox", "PIBackCoverPage"}, {1011, "popb", "PIBackCoverTray"},
                 {1108, "icon", ""}, {1109, "icon", ""},
                 {1202, "cbox", "OHPInterleave"}, {1203, "popb", "OHPInterOption"}, {1204, "popb", "OHPOpTray"},
                 {1300, "icon", ""}, {1301, "icon", ""}, {1302, "icon", ""},
                 {1500, "sepa", "TabCoverSeparator"}, {1501, "sepa", "TabInsertSeparator"}});

    pde::PDEView* view = dialog->Info(pane).view;
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = view->CMPPDKeyTable(&count);
    // The 13 options plus an end row with an empty key and ID 0, which is included in the count.
    ASSERT_EQ(count, 14);
    const std::pair<const char*, int32_t> wantKeys[] = {
        {"FrontCoverPage", 1002},   {"FrontCoverOption", 1003}, {"FrontCoverTray", 1004}, {"BackCoverPage", 1005},
        {"BackCoverOption", 1006},  {"BackCoverTray", 1007},    {"PIFrontCoverPage", 1008}, {"PIFrontCoverTray", 1009},
        {"PIBackCoverPage", 1010},  {"PIBackCoverTray", 1011},  {"OHPInterleave", 1202},  {"OHPInterOption", 1203},
        {"OHPOpTray", 1204},        {"", 0}};
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_STREQ(keys[i].key, wantKeys[i].first);
        EXPECT_EQ(keys[i].controlID, wantKeys[i].second);
        EXPECT_EQ(keys[i].related, nullptr);
    }
    EXPECT_EQ(view->CMCstTableSOLID(), nullptr) << "no rule table";

    // Just the 13 option controls yield a line; icons and separators yield none. Four leading
    // spaces mark a setting that belongs to the check box above it.
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    const std::pair<const char*, const char*> want[] = {
        {"Front Cover", "Off"},          {"    Setting", "Off"},          {"    Paper Tray", "Auto Select"},
        {"Back Cover", "Off"},           {"    Setting", "Off"},          {"    Paper Tray", "Auto Select"},
        {"Post Inserter Front Cover", "Off"}, {"    Paper Tray", "Post Inserter Tray 1"},
        {"Post Inserter Back Cover", "Off"},  {"    Paper Tray", "Post Inserter Tray 1"},
        {"Transparency Interleave", "Off"}, {"    Setting", "Off"},       {"    Paper Tray", "Auto Select"}};
    // Fatal, because the loop uses the same index for both lists.
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].label, want[i].first) << i;
        EXPECT_EQ(lines[i].value, want[i].second) << i;
    }
}

// The smaller variant has six controls and no icons, and its dependent settings are not indented
// in the summary.
TEST_F(CoverTest, Pane2MPTablesAndPlainSummary) {
    ChooseVariant("2MP");
    Open("cover-full.ppd");
    EXPECT_EQ(dialog->Info(pane).variant, "2MP");
    ExpectTable({{2002, "cbox", "FrontCoverPage"}, {2003, "popb", "FrontCoverOption"}, {2004, "popb", "FrontCoverTray"},
                 {2005, "cbox", "BackCoverPage"}, {2006, "popb", "BackCoverOption"}, {2007, "popb", "BackCoverTray"}});
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = dialog->Info(pane).view->CMPPDKeyTable(&count);
    // Six options and the empty end row, so index 5 below is the last real key.
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(keys[5].key, "BackCoverTray");
    EXPECT_EQ(keys[5].controlID, 2007);
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    std::vector<std::string> labels;
    for (const auto& l : lines) labels.push_back(l.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Front Cover", "Setting", "Paper Tray", "Back Cover", "Setting",
                                                "Paper Tray"}));
    EXPECT_EQ(dialog->Title(pane), "Cover");
}

// Follows user choices through to the job. A check box set to "on" is stored as "True", and a
// pop-up accepts either the option value or its PPD text: "Tray 3" ends up as "Tray3".
TEST_F(CoverTest, ChoicesLeadToTheCoverJobOptions) {
    Open("cover-full.ppd");
    ASSERT_EQ(dialog->ShowPane(pane, &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1002, "on", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1003, "PrintedSingle", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1004, "Tray 3", &error), 0) << error;  // by the PPD's text
    ASSERT_EQ(dialog->SetControl(pane, 1202, "on", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1203, "BlankPrinter", &error), 0) << error;
    ASSERT_EQ(dialog->Print(), 1);
    const std::pair<const char*, const char*> want[] = {
        {"FrontCoverPage", "True"},   {"FrontCoverOption", "PrintedSingle"}, {"FrontCoverTray", "Tray3"},
        {"BackCoverPage", "False"},   {"BackCoverOption", "Off"},            {"BackCoverTray", "Auto"},
        {"PIFrontCoverPage", "False"}, {"PIFrontCoverTray", "PI1"},           {"PIBackCoverPage", "False"},
        {"PIBackCoverTray", "PI1"},   {"OHPInterleave", "True"},             {"OHPInterOption", "BlankPrinter"},
        {"OHPOpTray", "Auto"}};
    // Controls that were not touched are written too, with their current values, such as "False"
    // for BackCoverPage and "Auto" for BackCoverTray.
    for (const auto& [key, value] : want) EXPECT_EQ(Ticket(key), value) << key;
    EXPECT_EQ(Ticket("TabCoverSeparator"), "<none>") << "separators carry no job value";
    EXPECT_EQ(dialog->PrintSettings()->count(), std::size(want)) << "the plug-in writes nothing else";
    // The same order as the calls in CoverPlugin::CMReleasePluginOutlet.
    EXPECT_EQ(dialog->ReleasedObjects(), (std::vector<std::string>{"oCover1MP", "oCover2MP", "oDetailInfo"}));
    EXPECT_TRUE(dialog->Errors().empty());
}

// Builds the dialog by hand, because Open puts the fixture folder in front of the PPD name and
// this PPD is generated in a temporary folder.
TEST_F(CoverTest, OptionsThePPDLacksAreGreyedAndNotStored) {
    // The driver's PPD for a device without a post inserter.
    std::ifstream in(ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd");
    std::string ppd, line;
    bool inPostInserter = false;
    // Copies the PPD without its PI option groups. The flag is raised before the copy and cleared
    // after it, so the OpenUI and CloseUI lines are dropped along with what lies between them, and
    // the next line is kept.
    while (std::getline(in, line)) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test.
        if (line.rfind("*OpenUI *PI", 0) == 0) inPostInserter = true;
        if (!inPostInserter) ppd += line + "\n";
        if (line.rfind("*CloseUI: *PI", 0) == 0) inPostInserter = false;
    }
    pdetest::TempDir ppdDir;
    pdetest::WriteTextFile(ppdDir.path() + "/bare.ppd", ppd);
    pde::PrintSessionSetup setup;
    setup.queueName = "Office";
    setup.ppdPath = ppdDir.path() + "/bare.ppd";
    setup.paths = paths;
    dialog = std::make_unique<pde::PrintDialog>(setup);
    ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
    pane = dialog->Panes().front();
    ASSERT_EQ(dialog->ShowPane(pane, &error), 0);
    // Control 1008 stays in the table although its option is gone, so setting it is refused with
    // an error instead of failing to find the control.
    EXPECT_NE(dialog->SetControl(pane, 1008, "on", &error), 0);
    EXPECT_NE(error.find("greyed out"), std::string::npos) << error;
    // The missing options do not stop the job: the PI key is left out, while FrontCoverPage is
    // still written as "False".
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("PIFrontCoverPage"), "<none>");
    EXPECT_EQ(Ticket("FrontCoverPage"), "False");
}

// The reverse direction: values already in the job settings have to show in the controls as soon
// as the dialog opens, before ShowPane. "True" becomes 1 for the check box, and the pop-ups report
// the option value.
TEST_F(CoverTest, LoadsItsControlsFromTheJobTicket) {
    cf::MutableDictionary settings;
    settings.set("FrontCoverPage", Str("True"));
    settings.set("FrontCoverOption", Str("PrintedDouble"));
    settings.set("BackCoverTray", Str("Tray2"));
    Open("cover-full.ppd", settings.build());
    PDEControlTableRef table = dialog->Info(pane).table;
    EXPECT_EQ(PDEControlDataGetIntValue(PDEControlDataGetByID(table, 1002), 0), 1);
    EXPECT_EQ(*PDEControlDataGetPPDValueString(nullptr, PDEControlDataGetByID(table, 1003), 0).asString(), "PrintedDouble");
    EXPECT_EQ(*PDEControlDataGetPPDValueString(nullptr, PDEControlDataGetByID(table, 1007), 0).asString(), "Tray2");
}

// The job stores the option value Tray2, and the list shows the PPD's text for it, "Tray 2".
TEST_F(CoverTest, TheDetailListShowsThePaperTheJobHas) {
    cf::MutableDictionary settings;
    settings.set("ZRInputSlot", Str("Tray2"));
    Open("cover-full.ppd", settings.build());
    // The PPD has only the input slot and the media type of the five.
    EXPECT_EQ(dialog->DetailRows(dialog->DetailViews().front()),
              (std::vector<std::string>{"Paper", "    Paper Source", "        Tray 2", "    Paper Type",
                                        "        Plain Paper", "----------------"}))
        << "no MediaType in the settings: the PPD default's text";
    pde::TableView* list = DetailList();
    ASSERT_EQ(list->Rows().size(), 6u);
    // Row 0 is the "Paper" heading, so row 1 is the "Paper Source" line.
    EXPECT_EQ(list->Rows()[1].cells[0].fontSize, 11.0);
    EXPECT_EQ(list->Rows()[1].cells[0].lineBreak, pde::LineBreak::TruncateMiddle);
    EXPECT_FALSE(list->selectRow(1)) << "no row can be selected";

    // Another column shows "-".
    auto* source = list->dataSource;
    // Asks the data source directly, since the list itself has no column of this name to go
    // through.
    EXPECT_EQ(*source->tableViewObjectValueForTableColumn(list, "other", 1).asString(), "-");
}

TEST_F(CoverTest, ADetailListWithoutAnyOfTheFiveOptionsIsEmpty) {
    Open("cover-bare.ppd");
    EXPECT_TRUE(dialog->DetailRows(dialog->DetailViews().front()).empty());
    // The DetailRows call above causes the second reload, so the count depends on the order of
    // these two checks.
    EXPECT_EQ(DetailList()->ReloadCount(), 2) << "reloaded at set-up and when asked";
}

}  // namespace
