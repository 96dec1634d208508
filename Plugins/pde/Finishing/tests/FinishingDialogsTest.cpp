// The Finishing sub-dialogs driven as a person would: image shift, chapters
// and the print position, with what they leave in the job and in the
// summaries and detail lines.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "ScriptedRuns.h"
#include "TestSupport.h"
#include "UserLocale.h"
#include "pde/Dialog.h"
#include "pde/Pictures.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"
#include "zr_paths.h"

using namespace pdetest;

namespace {

const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Finishing.pde";
const std::string kPPD = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";
const std::string kPictures = ZR_SOURCE_DIR "/Resources/Pictures/PrintPosition/";

using Step = std::function<void(pde::ViewRecord*)>;

using finishingtest::Driver;

// One entry of a mirroring table: when the binding equals key, reverse says whether the back
// side's direction is flipped.
cf::Value rule(const char* key, bool reverse) {
    return cf::Value::dictionary({{"Key", Str(key)}, {"Reverse", cf::Value::boolean(reverse)}});
}

// Shared setup for the tests. Each test may change finishing, ppd or the print settings, then
// calls Open, queues its steps with InDialog, and sets the pane control that opens the sub-dialog.
// The job, the summaries and the alerts are examined after that call returns.
class FinishingDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Long-edge binding mirrors left-right amounts, short-edge up-down ones.
        cf::Value rules = cf::Value::dictionary(
            {{"BindingKey", Str("Binding")},
             {"UDShift", cf::Value::array({rule("LongEdge", false), rule("ShortEdge", true)})},
             {"LRShift", cf::Value::array({rule("LongEdge", true), rule("ShortEdge", false)})}});
        finishing.set("BackAutoReverseSetting", rules);
        WriteCustomInfo();
    }
    // Open changes the paths for the whole process, so they are put back here; otherwise a later
    // test would run with a temporary folder that is gone.
    void TearDown() override { pde::Paths::SetProcess(pde::Paths::Installed()); }
    // Writes the current state of finishing. A test that changes finishing must call this again
    // before Open, or the file keeps the earlier content.
    void WriteCustomInfo() {
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist",
                   cf::Value::dictionary({{"Finishing", finishing.build()}}));
    }
    // May be called again in the same test: a new dialog replaces the old one, and pane then
    // points into the new one. Pointers taken from the earlier dialog must not be used afterwards.
    // An ASSERT that fails in here leaves Open but does not stop the calling test.
    void Open(const cf::Value& settings = cf::Value()) {
        pde::Paths::SetProcess(paths);
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppd;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        dialog = std::make_unique<pde::PrintDialog>(setup);
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
        pane = dialog->Panes().front();
        ASSERT_EQ(dialog->ShowPane(pane, &error), 0) << error;
    }
    // Runs the steps in the next dialog that opens.
    void InDialog(std::vector<Step> steps) {
        // Queue the steps before the call that opens the dialog, because that call runs the dialog
        // to its end. The steps are captured by value, as they run after InDialog has returned.
        // When one dialog opens another, queue the outer one first.
        driver.modal.push_back([this, steps](pde::ModalRun& run) {
            for (const Step& s : steps) s(run.View());
        });
    }
    // Returns a step and does nothing yet. A failure is reported with EXPECT, so the later steps,
    // the closing button among them, still run.
    Step Set(int32_t id, const std::string& value) {
        return [this, id, value](pde::ViewRecord* v) {
            std::string e;
            EXPECT_EQ(dialog->SetControl(v, id, value, &e), 0) << id << ": " << e;
        };
    }
    Step Press(int32_t id) {
        return [this, id](pde::ViewRecord* v) {
            std::string e;
            EXPECT_EQ(dialog->Press(v, id, &e), 0) << id << ": " << e;
        };
    }
    // Compares at its place in the sequence, so it can look at a field between two changes while
    // the dialog is still open.
    Step Expect(int32_t id, const std::string& text) {
        return [this, id, text](pde::ViewRecord* v) { EXPECT_EQ(Text(v, id), text) << id; };
    }
    std::string Text(pde::ViewRecord* v, int32_t id) {
        PDEControlDataRef d = PDEControlDataGetByID(dialog->Info(v).table, id);
        if (!d || !d->control) return "<none>";
        if (d->kind == kControlKindEditText || d->kind == kControlKindStaticText) return d->control->text;
        cf::Value s = PDEControlDataGetPPDValueString(nullptr, d, 0);
        return s.asString() ? *s.asString() : "<none>";
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    pde::ViewRecord* SubWindow(const std::string& kind) {
        for (pde::ViewRecord* r : dialog->SubWindows())
            if (dialog->Info(r).kind == kind) return r;
        return nullptr;
    }
    // Joins with ": ", so a label that ends in a space shows as "Up/Down : ", which is how the
    // back side's rows differ from the front's in the tests below.
    std::vector<std::string> SummaryTexts() {
        std::vector<std::string> out;
        for (const auto& l : dialog->Summary(pane)) out.push_back(l.label + ": " + l.value);
        return out;
    }
    // Matches whole lines, leading spaces included, so the nesting of a row is checked along with
    // its words.
    bool Contains(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The queue's PPD with one default changed, as lpadmin -o Key=Choice changes it.
    void QueueDefault(const std::string& key, const std::string& choice) {
        // Starts from the packaged PPD on each call, so a second call drops the change made by the
        // first. Call it before Open, which hands ppd to the session.
        std::string text = ReadTextFile(kPPD);
        const std::string line = "*Default" + key + ": ";
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        // Replaces from the key to the end of its line and keeps the line break. For PrintPosition
        // and Off the line becomes "*DefaultPrintPosition: Off".
        text.replace(at, text.find('\n', at) - at, line + choice);
        ppd = dir.path() + "/queue.ppd";
        WriteTextFile(ppd, text);
    }

    // Declared ahead of paths, whose initializer uses the folder. Members are built in the order
    // they are declared.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    std::string ppd = kPPD;
    cf::MutableDictionary finishing;
    Driver driver;
    // Declared after driver, so it is destroyed first; the dialog was given a pointer to the
    // driver.
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    std::string error;
};

// ---------------------------------------------------------------------------
// Image shift (variant 1M: IDs from 5000)

TEST_F(FinishingDialogs, ImageShiftAmountsAndTheirSignedTwins) {
    Open();
    // Up and Left on one side, Down on the other, so that both signs of the twins are covered.
    InDialog({Set(5002, "Driver"), Set(5102, "Up"), Set(5103, "2.0"), Set(5107, "Left"), Set(5108, "1.5"),
              Set(5152, "Down"), Set(5153, "3"), Set(5157, "Left"), Set(5158, "1.5"), Set(5168, "0.5"),
              Expect(5105, "mm"), Expect(5106, "[0.0 ... 20.0]"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    EXPECT_TRUE(driver.alerts.empty());
    // Amounts go into the job in tenths of a millimetre: 2.0 becomes 20 and 0.5 becomes 5. The _2
    // twin adds the direction as a sign, negative for Up and Left, positive for Down: Up 2.0 gives
    // -20 and Down 3 gives 30.
    const std::pair<const char*, const char*> want[] = {
        {"ImageShift", "True"},      {"ShiftSettings", "Driver"},  {"FrontUDShift", "Up"},
        {"FrontUDValue", "20"},      {"FrontUDValue_2", "-20"},    {"FrontLRValue", "15"},
        {"FrontLRValue_2", "-15"},   {"BackUDShift", "Down"},      {"BackUDValue", "30"},
        {"BackUDValue_2", "30"},     {"BackLRValue", "15"},        {"BackLRValue_2", "-15"},
        {"BackCreap", "5"},          {"BackAutoSetup", "False"},   {"ImageShiftSaveSettings", "<none>"}};
    for (const auto& [key, value] : want) EXPECT_EQ(Ticket(key), value) << key;

    std::vector<std::string> summary = SummaryTexts();
    // The front creep was not set and still has a line, with 0.0 mm.
    for (const char* line : {"Image Shift: On", "    Image Shift Settings: Driver Settings", "    Front Side: ",
                             "        Up/Down: Up 2.0 mm", "        Left/Right: Left 1.5 mm",
                             "        Creep Adjustment: 0.0 mm", "    Back Side: ", "        Up/Down : Down 3.0 mm",
                             "        Creep Adjustment: 0.5 mm"})
        EXPECT_TRUE(Contains(summary, line)) << line;
}

TEST_F(FinishingDialogs, BackAutoMirrorsTheFrontSideByTheBinding) {
    cf::MutableDictionary settings;
    settings.set("Binding", Str("LongEdge"));
    Open(settings.build());
    // The back fields are checked before OK, so they have to follow while the front is being
    // edited. The long-edge rule flips left-right alone: Left 1.5 in front becomes Right 1.5
    // behind, while Up stays Up.
    InDialog({Set(5002, "Driver"), Set(5010, "on"), Set(5102, "Up"), Set(5103, "2.5"), Set(5107, "Left"),
              Set(5108, "1.5"), Expect(5152, "Up"), Expect(5157, "Right"), Expect(5158, "1.5"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    EXPECT_EQ(Ticket("BackAutoSetup"), "True");
    EXPECT_EQ(Ticket("BackLRShift"), "Right");
    EXPECT_EQ(Ticket("BackLRValue"), "15");
    EXPECT_EQ(Ticket("BackLRValue_2"), "15") << "the front's Left, mirrored for a long-edge binding";
    EXPECT_EQ(Ticket("BackUDValue"), "25");
    EXPECT_EQ(Ticket("BackUDValue_2"), "-25") << "up-down is not mirrored for a long-edge binding";

    // Back-auto off again: the back side keeps its own values.
    InDialog({Set(5010, "off"), Set(5157, "Left"), Press(5201)});
    // The box is still on from the first run, so it is switched off and on again to get the dialog
    // a second time.
    ASSERT_EQ(dialog->SetControl(pane, 1011, "off", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    // Left again, so the twin is negative. The amount of 1.5 was not retyped: it stays from the
    // mirrored run.
    EXPECT_EQ(Ticket("BackLRValue_2"), "-15");
}

TEST_F(FinishingDialogs, ImageShiftCancelGivesBackWhatItOpenedWith) {
    Open();
    // The first run ends with OK and so sets the state that the cancelled run has to return to:
    // Down 4.0, stored as 40.
    InDialog({Set(5002, "Driver"), Set(5102, "Down"), Set(5103, "4.0"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    ASSERT_EQ(Ticket("FrontUDValue"), "40");
    // With back-auto on the dialog saves at every change; Cancel undoes that too.
    InDialog({Set(5010, "on"), Set(5103, "7.5"), Set(5104, "up"), Expect(5103, "8.5"), Expect(5153, "8.5"),
              Press(5202)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "off", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    EXPECT_EQ(Ticket("ImageShift"), "False") << "Cancel unchecks the box";
    // Down keeps its positive sign, so the twin equals the amount. BackUDValue returns to 0
    // although back-auto had copied 8.5 into the back field.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"FrontUDValue", "40"}, {"FrontUDValue_2", "40"}, {"BackAutoSetup", "False"}, {"BackUDValue", "0"}})
        EXPECT_EQ(Ticket(key), value) << key;
    EXPECT_EQ(Text(SubWindow("ImageShift"), 5103), "4.0") << "the field as it was";
}

// A stepper holds its amount in the unit shown and moves it by a millimetre
// (0.04 in), within the field's range, and the field shows what it holds.
TEST_F(FinishingDialogs, TheSteppersStepTheShownAmount) {
    // The rows cover plain steps, a step up and back, and both ends of the range. From 19.5 the
    // first click would reach 20.5 and stops at 20.0, where the second leaves it; 0.0 does not go
    // below zero. In inches, 0.75 moves to 0.79 and stays there at the second click.
    struct Case {
        const char* locale;
        const char* typed;
        std::vector<const char*> clicks;
        const char* shown;
        const char* stepper;  // the stepper's own value
    } cases[] = {
        {"C", "7.5", {"up"}, "8.5", "8.5"},
        {"C", "7.5", {"up", "down"}, "7.5", "7.5"},
        {"C", "1.5", {"up"}, "2.5", "2.5"},
        {"C", "19.5", {"up", "up"}, "20.0", "20"},
        {"C", "0.0", {"down"}, "0.0", "0"},
        {"en_US.UTF-8", "0.50", {"up"}, "0.54", "0.54"},
        {"en_US.UTF-8", "0.50", {"up", "down", "down"}, "0.46", "0.46"},
        {"en_US.UTF-8", "0.75", {"up", "up"}, "0.79", "0.79"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // Must be set before Open, because the locale decides between millimetres and inches. It
        // lives for one pass of the loop.
        finishingtest::UserLocale locale(c.locale);
        ASSERT_TRUE(locale.ok());
        Open();
        // Back-auto is on, so the back field and its stepper have to copy the front's on every
        // click.
        std::vector<Step> steps = {Set(5002, "Driver"), Set(5010, "on"), Set(5103, c.typed)};
        // The field pads its number while the stepper does not, so 20.0 in the field goes with 20
        // in the stepper. That is why a case has two expected texts.
        for (const char* click : c.clicks) steps.push_back(Set(5104, click));
        // The field, the stepper and the back side's copy agree.
        for (const Step& step : {Expect(5103, c.shown), Expect(5104, c.stepper), Expect(5153, c.shown),
                                 Expect(5154, c.stepper), Press(5201)})
            steps.push_back(step);
        InDialog(steps);
        ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
        // The stepped amount has to pass the range check at OK as well, including the values at
        // the ends.
        EXPECT_EQ(driver.alerts.size(), 0u) << "no range alert at OK";
        // Closes the dialog while its locale is still in force; the locale object goes at the end
        // of the pass.
        dialog.reset();
    }
}

TEST_F(FinishingDialogs, ThePrintersOwnSettingsSendNoAmounts) {
    Open();
    // Amounts are typed under Driver first and the choice is then changed to Printer, so there is
    // something that must be held back.
    InDialog({Set(5002, "Driver"), Set(5102, "Up"), Set(5103, "5.0"), Set(5152, "Up"), Set(5153, "1.0"),
              Set(5002, "Printer"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    EXPECT_EQ(Ticket("ShiftSettings"), "Printer");
    // With Printer the signed twins are missing altogether, not zero.
    for (const char* twin : {"FrontUDValue_2", "FrontLRValue_2", "BackUDValue_2", "BackLRValue_2"})
        EXPECT_EQ(Ticket(twin), "<none>") << twin;
    EXPECT_TRUE(Contains(SummaryTexts(), "        Up/Down: Up Not Set mm"));
    // Back to the driver's settings: the amounts typed before go again.
    InDialog({Set(5002, "Driver"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "off", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    // Up 5.0 gives -50 without being typed again, so switching to Printer hid the amount but did
    // not erase it.
    EXPECT_EQ(Ticket("FrontUDValue_2"), "-50");
}

TEST_F(FinishingDialogs, ImageShiftRefusesAmountsOutOfRangeAndStaysOpen) {
    Open();
    // Four presses of OK, of which three are refused: 25 is above the range, 2.55 has two
    // decimals, and abc is not a number. The last passes because back-auto turns off the check of
    // the back side, where abc was typed.
    InDialog({Set(5002, "Driver"), Set(5103, "25"), Press(5201), Set(5103, "2.55"), Press(5201), Set(5103, "2.5"),
              Set(5153, "abc"), Press(5201), Set(5010, "on"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    ASSERT_EQ(driver.alerts.size(), 3u);
    // The range and the decimals share one message, so the first two alerts are equal. Text that
    // is not a number gets a message of its own.
    EXPECT_EQ(driver.alerts[0], "\"Front Side Up/Down\" takes a value from 0.0 to 20.0 mm, with at most one decimal place.");
    EXPECT_EQ(driver.alerts[1], driver.alerts[0]);
    EXPECT_EQ(driver.alerts[2], "\"Back Side Up/Down\" cannot hold \"abc\": type digits and one decimal point only.");
    EXPECT_EQ(Ticket("ImageShift"), "True") << "with back-auto on the back side is not checked";
    // This is 2.5 mm in tenths, not the 25 that was refused at the first press.
    EXPECT_EQ(Ticket("FrontUDValue"), "25");
}

TEST_F(FinishingDialogs, ImageShiftResetAndTheSavedSettings) {
    Open();
    // The save box is switched on again after Reset, so the test does not depend on the state in
    // which Reset leaves it.
    InDialog({Set(5002, "Driver"), Set(5103, "3.0"), Set(5302, "on"), Press(5204), Expect(5103, "0.0"),
              Set(5103, "6.5"), Set(5302, "on"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    // Uses the product name and the queue name given in Open; the user settings are looked up
    // under both.
    cf::Value user = pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"));
    EXPECT_EQ(user.get("FrontUDValue"), Str("65"));
    EXPECT_TRUE(user.get("FrontUDValue_2").isNull()) << "no signed twin in the user settings";
    EXPECT_EQ(user.get("ImageShiftSaveSettings"), cf::Value::boolean(true));

    // A new dialog loads the kept amount; once the save box is off, the next one no longer does.
    Open();
    // The amount 6.5 comes from the user settings, since this Open passes none. Switching the box
    // off and pressing OK has to clear what was kept.
    InDialog({Expect(5103, "6.5"), Set(5302, "off"), Press(5201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    user = pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"));
    // The flag itself stays, stored as false, while the keys listed below have to be gone.
    EXPECT_EQ(user.get("ImageShiftSaveSettings"), cf::Value::boolean(false));
    for (const char* key : {"FrontUDValue", "FrontLRValue", "BackUDValue", "BackLRValue", "FrontPage", "FrontCreap",
                            "BackPage", "BackCreap", "FrontUDShift"})
        EXPECT_TRUE(user.get(key).isNull()) << key << ": nothing of the dialog stays without the save box";
    Open();
    // With the flag off the field starts at 0.0 again. Cancel ends the dialog without saving
    // anything new.
    InDialog({Expect(5103, "0.0"), Press(5202)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
}

TEST_F(FinishingDialogs, ThePrinterSettingsShowNoAmounts) {
    cf::MutableDictionary settings;
    settings.set("ImageShift", Str("True"));
    settings.set("ShiftSettings", Str("Printer"));
    // An amount is in the job although the printer's own settings are chosen. The summary must
    // show Not Set and not 2.0 mm. No sub-dialog is opened here, so the lines come from the job
    // alone.
    settings.set("FrontUDValue", Str("20"));
    Open(settings.build());
    std::vector<std::string> summary = SummaryTexts();
    for (const char* line : {"    Image Shift Settings: Printer Settings", "        Up/Down: Up Not Set mm",
                             "    Back Side: Follows the front side", "        Up/Down : Up Not Set mm"})
        EXPECT_TRUE(Contains(summary, line)) << line;
    std::vector<std::string> rows = dialog->DetailRows(dialog->DetailViews().front());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "        Printer Settings"), rows.end());
}

TEST_F(FinishingDialogs, TheOtherImageShiftVariants) {
    // The custom info file picks the variant, so it is written again before Open. The controls of
    // 3M have IDs from 25000.
    finishing.set("ImageShift", cf::Value::dictionary({{"DialogType", Str("3M")}}));
    WriteCustomInfo();
    Open();
    InDialog({Set(25102, "Down"), Set(25103, "1.0"), Expect(25403, "With the back side following the front side, the back side is shifted to match the binding."),
              Press(25201)});
    ASSERT_EQ(dialog->SetControl(pane, 1011, "on", &error), 0) << error;
    // Down 1.0 gives 10, by the same tenths and sign rule as in variant 1M.
    EXPECT_EQ(Ticket("FrontUDValue_2"), "10");
    EXPECT_EQ(PDEControlDataGetByID(dialog->Info(SubWindow("ImageShift")).table, 25002), nullptr)
        << "3M has no printer/driver choice";
    std::vector<std::string> rows = dialog->DetailRows(dialog->DetailViews().front());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "                Down 1.0 mm"), rows.end());
}

// ---------------------------------------------------------------------------
// Chapters

TEST_F(FinishingDialogs, ChapterListsThatParseAndThoseThatDoNot) {
    Open();
    // Four lists are refused and the dialog stays open each time, so the next list can be typed
    // into the same field. Only the fifth is accepted.
    InDialog({Set(6002, "5-2"), Press(6201), Set(6002, "3,3"), Press(6201), Set(6002, ""), Press(6201),
              Set(6002, "  "), Press(6201), Set(6002, "7,1-3,4"), Press(6201)});
    ASSERT_EQ(dialog->SetControl(pane, 1012, "on", &error), 0) << error;
    ASSERT_EQ(driver.alerts.size(), 4u) << "a reversed range, a page named twice and two empty lists";
    EXPECT_EQ(driver.alerts[2], "Enter the page numbers.");
    EXPECT_EQ(driver.alerts[3], driver.alerts[2]);
    EXPECT_EQ(Ticket("Chapter"), "True");
    // The job gets each page written out in rising order, whatever order was typed: 7,1-3,4
    // becomes 1,2,3,4,7. The field and the summary use the short form, where 1-3 and 4 join into
    // 1-4.
    EXPECT_EQ(Ticket("PageNumber"), "1,2,3,4,7");
    // A short list goes whole under PageNumber and has no count and no pieces.
    EXPECT_EQ(Ticket("PageNumberCount"), "<none>");
    EXPECT_EQ(Text(SubWindow("Chapter"), 6002), "1-4,7") << "the packaged form";
    EXPECT_TRUE(Contains(SummaryTexts(), "    Chapter Start Pages: 1-4,7"));
    std::vector<std::string> rows = dialog->DetailRows(dialog->DetailViews().front());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "            1-4,7"), rows.end());
}

TEST_F(FinishingDialogs, ALongChapterListAlsoGoesAsPieces) {
    Open();
    // Written out, the pages 1 to 60 take 111 digits and 59 commas, 170 characters in all. That is
    // more than the 125 allowed in a piece, so at least two pieces are needed.
    InDialog({Set(6002, "1-60"), Press(6201)});
    ASSERT_EQ(dialog->SetControl(pane, 1012, "on", &error), 0) << error;
    std::string all = Ticket("PageNumber");
    ASSERT_GE(all.size(), 126u);
    int count = std::stoi(Ticket("PageNumberCount"));
    std::string joined;
    for (int i = 1; i <= count; ++i) {
        std::string piece = Ticket(("PageNumber_" + std::to_string(i)).c_str());
        EXPECT_LE(piece.size(), 125u);
        // The comma between two pieces is put back here, because a piece neither starts nor ends
        // with one.
        joined += (i > 1 ? "," : "") + piece;
    }
    EXPECT_EQ(joined, all);

    // A list too long for the job is refused whole: beyond the parser's limit, and beyond one job value.
    driver.alerts.clear();
    // The two lists meet different limits. The pages 1 to 300 get past the parser but take 1091
    // characters written out, which is too long for one job value; 1-2000 is already refused by
    // the parser. Cancel then closes the dialog.
    InDialog({Set(6002, "1-2000"), Press(6201), Set(6002, "1-300"), Press(6201), Press(6202)});
    ASSERT_EQ(dialog->SetControl(pane, 1012, "off", &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1012, "on", &error), 0) << error;
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1], "These chapter start pages are too many for one job. Give fewer pages.");
    EXPECT_EQ(Ticket("PageNumber"), all) << "the earlier list stays";
}

// ---------------------------------------------------------------------------
// Print position, opened from the detail-settings list

TEST_F(FinishingDialogs, EachPrintPositionAndItsPicture) {
    for (const char* file : {"Left.tif", "Center.tif", "Right.tif"}) {
        // The folder is named after the product, as mPrintPositionDrawPicture builds its path.
        // Without these copies the picture would stay hidden.
        std::string folder = paths.pictureDir + "/VELORAN 48Q-5t/PrintPosition";
        WriteTextFile(folder + "/" + file, ReadTextFile(kPictures + file));
    }
    Open();
    struct Case {
        const char* popup;
        const char* radio;
        const char* job;
        int darkRow;  // a row of the picture inside its bar
    };
    // The radio choice wins over the pop-up, so Top with Center gives Center in the job. Off is
    // the exception: the job keeps Off while CustomPrintPosition and the picture still follow the
    // radio group.
    const Case cases[] = {{"Top", "Top", "Top", 15}, {"Top", "Center", "Center", 30}, {"Center", "Bottom", "Bottom", 45},
                          {"Off", "Bottom", "Off", 45}};
    for (const Case& c : cases) {
        pde::ImageRef shown;
        // Two dialogs are scripted: this one is the detail-settings list, and its button 3003
        // opens the print-position dialog, which takes the steps queued next.
        InDialog({Set(3002, "Print Position"), Press(3003), Press(3201)});
        InDialog({Set(8003, c.popup), Set(8002, c.radio),
                  [&](pde::ViewRecord* v) {
                      // The picture is taken while the dialog is open and after both choices, so
                      // it is the one drawn by the last update.
                      auto* picture = PDEControlDataControl(PDEControlDataGetByID(dialog->Info(v).table, 8101));
                      shown = picture ? picture->picture : nullptr;
                  },
                  Press(8201)});
        ASSERT_EQ(dialog->Press(pane, 1301, &error), 0) << error;
        EXPECT_EQ(Ticket("PrintPosition"), c.job) << c.popup << "/" << c.radio;
        EXPECT_EQ(Ticket("CustomPrintPosition"), c.radio);
        ASSERT_TRUE(shown) << c.radio;
        EXPECT_EQ(shown->width, 40);
        // Column 20 is the middle of the 40 pixel wide picture. The row of the bar must not be
        // white there, and the other two rows must be, which tells the three pictures apart.
        EXPECT_NE(shown->pixel(20, c.darkRow), 0xFFFFFFFFu) << c.radio << ": the bar";
        for (int row : {15, 30, 45}) {
            if (row != c.darkRow) {
                EXPECT_EQ(shown->pixel(20, row), 0xFFFFFFFFu) << c.radio << " row " << row;
            }
        }
    }
    std::vector<std::string> summary = SummaryTexts();
    // The last case left the position Off, and the summary says so although the custom position is
    // Bottom.
    EXPECT_EQ(summary.back(), "Print Position: Off") << "the pane's summary ends with the print position";
}

TEST_F(FinishingDialogs, APrintPositionWithoutItsPicturesShowsNone) {
    Open();
    InDialog({Set(3002, "Print Position"), Press(3003), Press(3201)});
    pde::ImageRef shown;
    bool hidden = false;
    // A choice is made so that the update pass tries to draw. Without the files it has to give up
    // quietly: no picture, the control still hidden, and no error recorded.
    InDialog({Set(8002, "Bottom"),
              [&](pde::ViewRecord* v) {
                  PDEControlDataRef d = PDEControlDataGetByID(dialog->Info(v).table, 8101);
                  shown = d->control->picture;
                  hidden = PDEControlDataIsHidden(d);
              },
              Press(8201)});
    ASSERT_EQ(dialog->Press(pane, 1301, &error), 0) << error;
    EXPECT_FALSE(shown);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(dialog->Errors().empty());
}

// A queue whose default print position is on: a job that names none prints
// at the queue's, so the dialogs treat it as a job that names that position.
TEST_F(FinishingDialogs, TheQueuesDefaultPrintPositionIsTheJobsOwn) {
    struct Run {
        std::vector<std::string> detail, summary;
        std::string shownPopup, job;
    };
    // Runs the same scenario twice, with the position Top named either by the job or by the
    // queue's PPD default. The results must be equal.
    auto run = [&](bool fromQueue) {
        cf::MutableDictionary settings;
        settings.set("CustomPrintPosition", Str("Bottom"));
        if (fromQueue) {
            QueueDefault("PrintPosition", "Top");
        } else {
            // Goes back to the packaged PPD, so the runs can be made in either order.
            ppd = kPPD;
            settings.set("PrintPosition", Str("Top"));
        }
        Open(settings.build());
        Run r;
        // Read before any dialog opens, so the lines have to be right from the settings alone,
        // without help from the update pass.
        r.detail = dialog->DetailRows(dialog->DetailViews().front());
        InDialog({Set(3002, "Print Position"), Press(3003), Press(3201)});
        // No control is touched. The pop-up must already show Bottom in place of Top, as reconcile
        // copies the custom position when the dialog updates.
        InDialog({[&](pde::ViewRecord* v) { r.shownPopup = Text(v, 8003); }, Press(8201)});
        EXPECT_EQ(dialog->Press(pane, 1301, &error), 0) << error;
        r.job = Ticket("PrintPosition");
        r.summary = SummaryTexts();
        return r;
    };
    Run named = run(false), queue = run(true);
    const std::vector<std::string> lines = {"    Print Position", "        Print Position", "            Bottom",
                                            "    ----------------"};
    for (const Run* r : {&named, &queue}) {
        EXPECT_EQ(r->detail, lines);
        EXPECT_EQ(r->shownPopup, "Bottom") << "the update pass puts the chosen position into the job";
        EXPECT_EQ(r->job, "Bottom");
        EXPECT_TRUE(Contains(r->summary, "Print Position: Bottom"));
    }

    // A queue whose default is Off keeps a job that names none off.
    cf::MutableDictionary settings;
    settings.set("CustomPrintPosition", Str("Bottom"));
    QueueDefault("PrintPosition", "Off");
    Open(settings.build());
    // With the position off, the detail view has no block for it, even though a custom position is
    // set.
    EXPECT_TRUE(dialog->DetailRows(dialog->DetailViews().front()).empty());
    EXPECT_TRUE(Contains(SummaryTexts(), "Print Position: Off"));
    // Opening the pane must not write the queue's default into the job; the key stays absent.
    EXPECT_EQ(Ticket("PrintPosition"), "<none>");
}

TEST_F(FinishingDialogs, TheDetailViewListsTheDialogsInUse) {
    cf::MutableDictionary settings;
    settings.set("PrintPosition", Str("Top"));
    settings.set("CustomPrintPosition", Str("Top"));
    // Chapter is named as off, so it must leave no block behind in the detail view.
    settings.set("Chapter", Str("False"));
    settings.set("ImageShift", Str("True"));
    settings.set("ShiftSettings", Str("Driver"));
    Open(settings.build());
    std::vector<std::string> rows = dialog->DetailRows(dialog->DetailViews().front());
    // The whole list is compared, so the order of the blocks counts as well: the print position
    // comes before the image shift, and a dashed line closes each.
    EXPECT_EQ(rows, (std::vector<std::string>{"    Print Position", "        Print Position", "            Top",
                                              "    ----------------", "    Image Shift", "        Driver Settings",
                                              "    ----------------"}));
}

}  // namespace
