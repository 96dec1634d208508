// The host's script language over the trace bundle: actions, alerts and
// modal runs taken from the lines that follow, and the errors that stop a
// script instead of waiting for a person.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "Script.h"
#include "TestSupport.h"
#include "TraceSupport.h"
#include "pde/ControlData.h"
#include "pde/JobOptions.h"
#include "pde/Pictures.h"

using namespace pdetest;

namespace {

// Runs short scripts against the trace bundle in a real print dialog and checks how each run ends,
// what it prints and which job options come out. Every test hands its lines to RunScript, which
// builds a new runner, session setup and dialog, runs the script to its end or first error, and
// returns the outcome as a ScriptRun. Successful runs are judged by output and options, failing
// ones by the error text, which normally carries the script's name and line number. The options
// stay null unless the runner reports a print.
struct ScriptRun {
    pdehost::ScriptRunner::Result result;
    std::string error;
    std::string output;
    cf::Value options;
};

class ScriptTest : public ::testing::Test {
protected:
    // The optional callback gets the dialog after the bundle is loaded and before the first line
    // runs, so a test can change controls that the script will then see. A failed load is checked
    // with EXPECT because gtest's fatal assertions cannot be used in a function that returns a
    // value.
    ScriptRun RunScript(const std::vector<std::string>& lines, const cf::Value& settings = cf::Value(),
                        const std::function<void(pde::PrintDialog&)>& before = nullptr) {
        std::ostringstream out;
        // Declared before the dialog, so it is destroyed after it: the setup carries this runner's
        // address as the driver, while Attach later gives the runner the dialog.
        pdehost::ScriptRunner runner(lines, "test.script", out);
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = kTracePPD;
        setup.paths = PathsUnder(dir.path());
        setup.driver = &runner;
        setup.printSettings = settings;
        pde::PrintDialog dialog(setup);
        std::string error;
        EXPECT_EQ(dialog.LoadBundle(kTraceBundle, &error), 1) << error;
        runner.Attach(&dialog);
        if (before) before(dialog);
        ScriptRun run;
        run.result = runner.Run();
        run.error = runner.Error();
        run.output = out.str();
        if (runner.Printed()) run.options = pde::ParseJobOptions(runner.JobOptions());
        return run;
    }

    // gtest makes a new fixture for each test, but the repeated runs inside one test share this
    // folder.
    TempDir dir;
};

TEST_F(ScriptTest, ActionsADialogAndPrintLeadToTheJobOptions) {
    // The order matters: the text field is greyed out until TraceBox is on, and print is refused
    // while the dialog opened by oOpen is up, so enter has to close it first. The text is set
    // through oText but comes out under the key TraceText, without its quotes.
    ScriptRun run = RunScript({
        "# the box frees the text field",
        "pane Trace",
        "set TraceBox on",
        "set oText \"two words\"",
        "press oOpen",
        "set TraceName Ann",
        "enter",
        "set ZRInputSlot Manual",
        "print",
    });
    ASSERT_EQ(run.result, pdehost::ScriptRunner::kDone) << run.error;
    EXPECT_NE(run.output.find("dialog: Trace:Dialog 1M"), std::string::npos) << run.output;
    EXPECT_EQ(run.options.get("TraceBox"), Str("True"));
    EXPECT_EQ(run.options.get("TraceText"), Str("two words"));
    EXPECT_EQ(run.options.get("TraceName"), Str("Ann"));
    EXPECT_EQ(run.options.get("ZRInputSlot"), Str("Manual"));
}

TEST_F(ScriptTest, AnAlertTakesItsAnswerFromTheNextLine) {
    ScriptRun run = RunScript({"pane jp.zr-VELORAN.print.pde.test.Trace", "press 1009", "alert Cancel", "summary"});
    ASSERT_EQ(run.result, pdehost::ScriptRunner::kDone) << run.error;
    EXPECT_NE(run.output.find("alert: Trace alert"), std::string::npos);
    EXPECT_NE(run.output.find("== Trace Pane (Trace:Main 1M)\nPaper Source: Auto Select\nBox: Off (custom)\n"),
              std::string::npos)
        << run.output;
}

TEST_F(ScriptTest, WhatWouldWaitForAPersonIsAnErrorNamingTheLine) {
    struct Case {
        std::vector<std::string> lines;
        const char* error;
    };
    const Case cases[] = {
        {{"pane Trace", "press 1009", "summary"}, "test.script:3: the alert \"Trace alert\" got no answer"},
        {{"pane Trace", "press 1009"}, "the alert \"Trace alert\" got no answer"},
        {{"pane Trace", "press 1004"}, "the script ends while the dialog Trace:Dialog 1M is open"},
        {{"pane Trace", "press 1004", "print"}, "test.script:3: \"print\" cannot be used while the dialog"},
        {{"pane Trace", "set TraceText x"}, "test.script:2: control 1006 of Trace:Main 1M is greyed out"},
        {{"pane Trace", "set Nothing on"}, "test.script:2: no control \"Nothing\""},
        {{"set TraceBox on"}, "test.script:1: no pane is shown"},
        {{"pane Nowhere"}, "test.script:1: no pane \"Nowhere\""},
        {{"pane Trace", "alert OK"}, "test.script:2: no alert is shown"},
        {{"pane Trace", "press 1009", "alert Maybe"}, "test.script:3: the alert has no button \"Maybe\""},
        {{"print", "pane Trace"}, "test.script:2: the print dialog is closed"},
        {{"frobnicate"}, "test.script:1: unknown action \"frobnicate\""},
    };
    for (const Case& c : cases) {
        ScriptRun run = RunScript(c.lines);
        EXPECT_EQ(run.result, pdehost::ScriptRunner::kError) << c.error;
        // A substring match lets a row give only the start of a longer message.
        EXPECT_NE(run.error.find(c.error), std::string::npos) << "want: " << c.error << "\ngot: " << run.error;
    }
}

TEST_F(ScriptTest, EveryActionTheHelpListsIsKnownAndTakesTheArgumentsItsUsageNames) {
    // The help's entries: "  WORD ARGUMENTS   text".
    std::istringstream help(pdehost::ScriptHelp());
    std::vector<std::string> words;
    for (std::string line; std::getline(help, line);) {
        // For "  press CONTROL   text" the space is found at 7, so substr(2, 5) yields "press".
        // Lines indented deeper than two spaces are skipped as continuations.
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') words.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // With no words found, the loop below would pass without checking anything.
    ASSERT_FALSE(words.empty());
    for (const std::string& word : words) {
        ScriptRun run = RunScript({"pane Trace", word});
        // The bare word may still fail for want of an argument; only an unknown action counts
        // here.
        EXPECT_EQ(run.error.find("unknown action"), std::string::npos) << word << ": " << run.error;
    }

    struct Case {
        std::vector<std::string> lines;
        const char* error;
    };
    const Case cases[] = {
        {{"pane Trace", "print now"}, "test.script:2: \"print\" takes no argument"},
        {{"pane"}, "test.script:1: \"pane\" is written \"pane NAME\""},
        {{"pane Trace", "press"}, "test.script:2: \"press\" is written \"press CONTROL\""},
        {{"pane Trace", "press oOpen twice"}, "test.script:2: \"press\" is written \"press CONTROL\""},
        {{"pane Trace", "select oText"}, "test.script:2: \"select\" is written \"select CONTROL ROW\""},
        {{"pane Trace", "set TraceBox"}, "test.script:2: \"set\" is written \"set CONTROL VALUE\""},
        {{"pane Trace", "press oOpen", "enter now"}, "test.script:3: \"enter\" takes no argument"},
    };
    for (const Case& c : cases) {
        ScriptRun run = RunScript(c.lines);
        EXPECT_EQ(run.result, pdehost::ScriptRunner::kError) << c.error;
        // Compared whole, unlike the errors of the test above, so the usage text must match to its
        // end.
        EXPECT_EQ(run.error, c.error);
    }
    // A text's rest of the line, quoted empty, is one argument.
    ScriptRun run = RunScript({"pane Trace", "set TraceBox on", "set oText \"\"", "print"});
    ASSERT_EQ(run.result, pdehost::ScriptRunner::kDone) << run.error;
    EXPECT_EQ(run.options.get("TraceText"), Str(""));
}

TEST_F(ScriptTest, APrintThatAPlugInCancelsIsReported) {
    cf::MutableDictionary settings;
    // This print setting is what makes the plug-in cancel; the script itself is an ordinary print.
    settings.set("TraceNoPrint", Str("True"));
    ScriptRun run = RunScript({"pane Trace", "print"}, settings.build());
    EXPECT_EQ(run.result, pdehost::ScriptRunner::kCancelled) << run.error;
    EXPECT_NE(run.output.find("the print was cancelled"), std::string::npos);
    EXPECT_TRUE(run.options.isNull());
}

TEST_F(ScriptTest, AControlsPictureIsWrittenToAPNGFileForAPersonToLookAt) {
    auto picture = std::make_shared<pde::Image>();
    picture->width = 2;
    picture->height = 1;
    // Four bytes a pixel, 2 x 1 x 4 = 8 values: an opaque red pixel, then an opaque blue one.
    picture->rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    const std::string file = dir.path() + "/hint.png";
    // The last line fails on purpose, since oText has no picture. The run therefore ends in an
    // error although show and the first picture line have done their work.
    ScriptRun run = RunScript({"pane Trace", "show", "picture oHint " + file, "picture oText " + file + ".none"}, cf::Value(),
                              [&](pde::PrintDialog& dialog) {
                                  pde::ViewRecord* pane = dialog.Panes().front();
                                  // Control 1008 is the one the script calls oHint. It exists only
                                  // once the bundle is loaded, which is why the picture is put in
                                  // through the callback.
                                  PDEControlDataGetByID(dialog.Info(pane).table, 1008)->control->picture = picture;
                              });
    EXPECT_EQ(run.result, pdehost::ScriptRunner::kError);
    EXPECT_NE(run.output.find("1008 stxt [hidden] =  picture 2x1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\npicture 2x1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.error.find("test.script:4: the control shows no picture"), std::string::npos) << run.error;
    // Reading the file back checks the pixels that were written, not just that a file appeared.
    CGImageRef written = MyCreateImageFromURL(cf::Value::string(file));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->rgba, picture->rgba);
}

}  // namespace
