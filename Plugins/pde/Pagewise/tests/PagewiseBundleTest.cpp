// The Pagewise bundle as the framework loads it from the system's plug-in folder.
#include <gtest/gtest.h>

#include "PagewiseTestSupport.h"
#include "pde/Dialog.h"
#include "pde/PlugIn.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

using namespace pwtest;

namespace {

// Loads the built Pagewise bundle into a PrintDialog that works on temporary folders and a
// scripted driver, then checks what the bundle declares, which options it prints and what its
// detail view lists. A test that needs stored lists calls WriteUser before Open, so that the lists
// are in place when the bundle is loaded. Open builds the dialog and loads the bundle, Print turns
// the chosen list into numbered job options, and Ticket reads those back from the dialog's print
// settings. Detail takes the rows of the first detail view instead.
const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Pagewise.pde";

class PagewiseBundleTest : public ::testing::Test {
protected:
    // The custom information is copied into the temporary folder before the dialog is built and
    // the bundle loaded, so the bundle meets the same product data as on an installed system. The
    // settings argument stands for the job's settings, the ppd argument for the queue's device.
    // ASSERT_EQ requires a function that returns void, which is why the dialog is kept in a member
    // and not returned.
    void Open(const cf::Value& settings = cf::Value(), const std::string& ppd = ZR_PPD_DIR "/VELORAN-48Q-5t.ppd") {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppd;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        // The product's custom information as installed.
        pdetest::WriteTextFile(paths.customInfoDir + "/VELORAN 48Q-5t.plist",
                               pdetest::ReadTextFile(ZR_CUSTOM_INFO_DIR "/VELORAN 48Q-5t.plist"));
        dialog = std::make_unique<pde::PrintDialog>(setup);
        std::string error;
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
    }
    // Product and queue must agree with the PPD and with the queue name Office in Open, as the two
    // together choose the user file.
    void WriteUser(const cf::Value& d) {
        ASSERT_EQ(pde::WriteUserPList(paths, cf::Value::string("VELORAN 48Q-5t"), cf::Value::string("Office"), d), 0);
    }
    std::string Ticket(const std::string& key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }

    // The driver's PPD with only these trays.
    std::string PPDWithTrays(const std::vector<std::string>& trays) {
        std::string text = pdetest::ReadTextFile(ZR_PPD_DIR "/VELORAN-48Q-5t.ppd"), out;
        size_t at = 0;
        while (at < text.size()) {
            // Each line is cut with its newline, so the lines that are kept can be appended
            // unchanged. A last line without a newline runs to the end of the text and ends the
            // loop.
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            at = end == std::string::npos ? text.size() : end + 1;
            if (line.rfind("*ZRInputSlot ", 0) == 0) {
                bool kept = false;
                // The slash after the tray name makes the match exact: Tray1 takes the line of
                // Tray1/ but would not take one of Tray10/.
                for (const std::string& t : trays) kept |= line.rfind("*ZRInputSlot " + t + "/", 0) == 0;
                if (!kept) continue;
            }
            // The default must name a tray that is still offered, so it becomes the first one
            // asked for. The list of trays must therefore not be empty.
            if (line.rfind("*DefaultZRInputSlot:", 0) == 0) line = "*DefaultZRInputSlot: " + trays.front() + "\n";
            out += line;
        }
        // Each call overwrites the same file, so a path returned earlier then leads to the newer
        // PPD.
        std::string path = dir.path() + "/trays.ppd";
        pdetest::WriteTextFile(path, out);
        return path;
    }
    std::vector<std::string> Detail() {
        return dialog->DetailRows(dialog->DetailViews().front());
    }

    // The order of these members matters: paths is made from dir, and the dialog is given a
    // pointer to driver. As the last member the dialog is destroyed first, while folder and driver
    // still exist.
    pdetest::TempDir dir;
    pde::Paths paths = pdetest::PathsUnder(dir.path());
    pdetest::ScriptedDriver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
};

TEST_F(PagewiseBundleTest, IdentityPaneTableAndSupportedKeys) {
    Open();
    ASSERT_EQ(dialog->Plugins().size(), 1u);
    pde::PluginInfo info = dialog->Plugins().front();
    EXPECT_EQ(info.pluginName, "Pagewise");
    EXPECT_EQ(info.nibName, "Pagewise");
    EXPECT_EQ(info.panelKind, "jp.zr-VELORAN.print.pde.48Q-5t.Pagewise");
    EXPECT_EQ(info.ppdKeys, (std::vector<std::string>{"PP-PrintType", "PP-InputSlot", "PP-PunchSet", "PP-PunchOption",
                                                      "PP-PunchOptOff", "PP-IndexPrint", "PP-TabPosition",
                                                      "PP-TextOnTab", "PP-StapleSet", "PP-StapleOption",
                                                      "PP-StapleOptOff", "PP-FinishStapling", "PagewiseSetting"}));
    std::vector<std::string> rows;
    // Flattened to kind/variant/outlet/type, so one comparison covers the whole table. An empty
    // field leaves two slashes together, as in ListEdit/2M//2, a row without an outlet.
    for (const pde::PaneRow& r : info.paneTable)
        rows.push_back(r.kind + "/" + r.variant + "/" + r.outlet + "/" + std::to_string(r.type));
    EXPECT_EQ(rows, (std::vector<std::string>{"Main/1M/oPagewise1M/1", "ListEdit/1M/oListEdit/2",
                                              "ListEdit/2M//2", "Punch/1M/oPunch/2",
                                              "Staple/1M/oStaple/2", "//oDetailInfo/3"}));
    ASSERT_EQ(dialog->Panes().size(), 1u);
    EXPECT_EQ(PDEControlDataTblGetCount(dialog->Info(dialog->Panes().front()).table), 8);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dialog->Errors().empty()) << dialog->Errors().front();
}

// Report is the second list, so entry 01 proves that the name picks the list and not its position.
// Body and End get no entry: the first range row is 01. Page texts are written as the hex codes of
// their characters, so 3-4 becomes 332D34 (33 for 3, 2D for the hyphen, 34 for 4). Entries without
// a row are still written, as false, up to 32.
TEST_F(PagewiseBundleTest, AtPrintTheListTheJobNamesBecomesNumberedOptions) {
    StoredRow body{"Body", "Single", "Auto", "", "", ""}, end{"End", "Single", "Auto", "", "", ""};
    WriteUser(cf::Value::dictionary(
        {{"PP-Array", cf::Value::array({StoredList("Letters", {body, {"2", "Blank", "Tray2", "", "", ""}, end}),
                                        StoredList("Report", {body, {"3-4", "Double", "Tray3", "", "True", ""},
                                                              {"7", "Blank", "Tray2", "", "False", ""}, end})})}}));
    Open(cf::Value::dictionary({{"PagewiseSetting", Str("True")}, {"PagewiseListName", Str("Report")}}));
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("PP-Enable_01"), "true");
    EXPECT_EQ(Ticket("PP-PageNumber_01"), "332D34");
    EXPECT_EQ(Ticket("PP-Duplex_01"), "ON");
    EXPECT_EQ(Ticket("PP-InputSlot_01"), "TRAY3");
    EXPECT_EQ(Ticket("PP-FinishStapling_01"), "ON");
    EXPECT_EQ(Ticket("PP-PrintType_02"), "BLANK");
    EXPECT_EQ(Ticket("PP-PageNumber_02"), "37");
    EXPECT_EQ(Ticket("PP-Enable_03"), "false");
    EXPECT_EQ(Ticket("PP-Enable_32"), "false");
    EXPECT_EQ(Ticket("PP-Enable_33"), "<none>");
    EXPECT_EQ(Ticket("PagewiseListName"), "Report");
}

// A stored list with a range row is there, yet with the setting False no page number is written,
// just the enable keys as false.
TEST_F(PagewiseBundleTest, PerPagePrintingOffWritesOnlyDisabledEntries) {
    WriteUser(cf::Value::dictionary(
        {{"PP-Array", cf::Value::array({StoredList("Letters", {{"Body", "", "", "", "", ""}, {"2", "Blank", "", "", "", ""},
                                                               {"End", "", "", "", "", ""}})})}}));
    Open(cf::Value::dictionary({{"PagewiseSetting", Str("False")}}));
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("PP-Enable_01"), "false");
    EXPECT_EQ(Ticket("PP-PageNumber_01"), "<none>");
}

TEST_F(PagewiseBundleTest, TheDetailViewListsTheJobsTrayAndEachTrayInUse) {
    Open(cf::Value(), PPDWithTrays({"Auto", "Tray1", "Tray2"}));
    std::vector<std::string> rows = Detail();
    EXPECT_EQ(rows, (std::vector<std::string>{"Document Paper", "    Paper Source", "        Auto Select",
                                              "    Paper Type", "        Plain Paper", "----------------",
                                              "Tray 1 (Bypass)", "    Paper Type", "        Plain Paper",
                                              "----------------", "Tray 2", "    Paper Type", "        Plain Paper",
                                              "----------------"}));
    // The old dialog has to go first. Without the reset, Open would build the new one while the
    // old one still lives on the same folders.
    dialog.reset();
    Open(cf::Value::dictionary({{"ZRInputSlot", Str("Tray2")}}), PPDWithTrays({"Auto", "Tray1", "Tray2"}));
    // The first listing had 14 lines. Naming a tray drops the job's own Paper Type heading and its
    // value, which leaves 12.
    EXPECT_EQ(Detail().size(), 12u) << "a fixed job tray has no paper type lines";
    EXPECT_EQ(Detail()[2], "        Tray 2");
    dialog.reset();
    // With one tray there is no Auto Select and no block per tray: the default line now names
    // Tray1, and that is the job's paper source.
    Open(cf::Value(), PPDWithTrays({"Tray1"}));
    EXPECT_EQ(Detail(), (std::vector<std::string>{"Document Paper", "    Paper Source", "        Tray 1 (Bypass)",
                                                  "----------------"}));
}

// Row 1 draws from Tray2, which the record below describes, and row 2 from Tray9, which is not in
// it.
TEST_F(PagewiseBundleTest, TheWriterTakesEachRowsPaperFromTheTrayRecord) {
    StoredRow body{"Body", "Single", "Auto", "", "", ""}, end{"End", "Single", "Auto", "", "", ""};
    WriteUser(cf::Value::dictionary({{"PP-Array", cf::Value::array({StoredList(
                                                      "Trays", {body, {"1", "Double", "Tray2", "", "", ""},
                                                                {"2", "Double", "Tray9", "", "", ""}, end})})}}));
    Open(cf::Value::dictionary({{"PagewiseSetting", Str("True")}, {"PagewiseListName", Str("Trays")}}));
    ZRSession session = dialog->SessionOf(dialog->DetailViews().front());
    // The record has to be set after Open, which creates the session, and before Print, which
    // reads it. Its own weight, Heavy1, does not reach the job: entry 01 gets THICK1.
    PDECoreSetModelDictionary(session, cf::Value::dictionary({{"TrayListSetting",
                                                               cf::Value::dictionary({{"Tray2", cf::Value::dictionary({{"MediaType", Str("Thick1")},
                                                                                                       {"ZRMediaWeight", Str("Heavy1")}})}})}}));
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("PP-MediaType_01"), "THICK1") << "the paper loaded in Tray 2";
    EXPECT_EQ(Ticket("PP-MediaWeight_01"), "THICK1") << "the queue's weight keyword of that paper";
    EXPECT_EQ(Ticket("PP-MediaType_02"), "PLAIN") << "a tray the device lacks: the fallback";
    EXPECT_EQ(Ticket("PP-MediaWeight_02"), "NORMAL");
}

}  // namespace
