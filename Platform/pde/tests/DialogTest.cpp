// The framework's driver of the CM hooks, checked against the calls the
// trace bundle records.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "TraceSupport.h"
#include "pde/Dialog.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"

using namespace pdetest;

namespace {

// Fixture for a whole life of one dialog: Open builds it and loads the trace bundle, the tests
// then act through dialog, and each check compares the hook calls that TakeTrace hands back.
// TakeTrace also empties the record, so what it returns covers just the steps since the previous
// call.
class DialogTest : public ::testing::Test {
protected:
    // Drops calls left over from an earlier test in the same process, so that the first TakeTrace
    // in a test starts with its own dialog.
    void SetUp() override { TakeTrace(); }

    // Opens the dialog on the trace PPD and loads the trace bundle.
    int Open(const cf::Value& settings = cf::Value()) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = kTracePPD;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        // The new dialog is constructed before the assignment destroys the old one. A test that
        // opens twice therefore calls Close() first, or both would be alive at once.
        dialog = std::make_unique<pde::PrintDialog>(setup);
        std::string error;
        // The result is 1 when the trace plug-in accepts and 0 when its CMInitialize answers null;
        // a negative number is a failure. EXPECT lets the function go on to return the count, and
        // the callers stop with ASSERT_EQ.
        int loaded = dialog->LoadBundle(kTraceBundle, &error);
        EXPECT_GE(loaded, 0) << error;
        return loaded;
    }
    pde::ViewRecord* Pane() {
        auto panes = dialog->Panes();
        return panes.empty() ? nullptr : panes.front();
    }
    // Goes from the view's own control table to the live control, so a test reads its state, text
    // and enabled flag directly. The view must not be null, since it is handed on unchecked.
    pde::Control* ControlOf(pde::ViewRecord* view, int32_t id) {
        return PDEControlDataControl(PDEControlDataGetByID(dialog->Info(view).table, id));
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    // Reads the stored settings anew on each call, so a test sees what was kept outside the
    // dialog, under the same queue name that Open uses.
    cf::Value UserPList() { return pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }

    // A modal run that types a name and presses OK.
    void QueueOK(const std::string& name, bool save = false) {
        // Only queues the action; it runs later, when a Press or DoubleAction opens the modal
        // dialog. Name and save are captured by value because the arguments are gone by then.
        driver.modalActions.push_back([this, name, save](pde::ModalRun& run) {
            // A local string hides the fixture's error, which the outer Press has usually been
            // given and is still using while this action runs.
            std::string error;
            if (save) {
                // 2003 is the box that asks for the values to be kept in UserPList. It has to be
                // on before OK, because saving happens as the dialog closes.
                EXPECT_EQ(dialog->SetControl(run.View(), 2003, "on", &error), 0) << error;
            }
            EXPECT_EQ(dialog->SetControl(run.View(), 2005, name, &error), 0) << error;
            EXPECT_EQ(dialog->Press(run.View(), 2001, &error), 0) << error;
            EXPECT_TRUE(run.Closed());
        });
    }

    TempDir dir;
    // Initialised from dir, so dir must stay declared above it.
    pde::Paths paths = PathsUnder(dir.path());
    TestDriver driver;
    // Declared after driver, whose address it is given, so that it is destroyed first and the
    // driver outlives it.
    std::unique_ptr<pde::PrintDialog> dialog;
    std::string error;
};

// P and D are the prefixes under which the 1M pane and the 1M dialog record their hooks. They are
// std::string so that P + ".CMWillShow" joins them.
const std::string P = "TracePane1M";
const std::string D = "TraceDialog1M";

TEST_F(DialogTest, CallsTheHooksInTheFixedOrderFromLoadToClose) {
    ASSERT_EQ(Open(), 1);
    // The phases matter here: the plug-in is asked about itself, every view is set up, and only
    // then are values loaded. The update pass after loading covers the pane alone; the sub-dialog
    // gets its own when it opens.
    EXPECT_EQ(TakeTrace(), Joined({
        {"TraceMainPlugin.CMPluginName", "TraceMainPlugin.CMCommViewName", "TracePlugin.CMNibName",
         "TracePlugin.CMPanelKind", "TracePlugin.CMSupportedPPDOptionKeys", "TracePlugin.CMPluginName",
         "TracePlugin.CMDefinePaneKind", "TracePlugin.CMInitialize",
         P + ".CMMakeCTLtable", P + ".CMInitialize", P + ".CMSetSaveControlID", P + ".CMSetHintInfo",
         P + ".CMSetSubWindow(Dialog)",
         D + ".CMMakeCTLtable", D + ".CMInitialize", D + ".CMSetSaveControlID", D + ".CMSetHintInfo",
         D + ".CMSetSubWindow(Dialog)",
         "TraceDetailView.CMInitialize", "TraceDetailView.CMSetSubWindow(Dialog)",
         P + ".CMIsLoadJobTicket", P + ".CMLoadValues(1)", P + ".CMIsLoadPreference",
         D + ".CMIsLoadJobTicket", D + ".CMLoadValues(1)", D + ".CMIsLoadPreference"},
        UpdatePassOf(P),
        {"TraceDetailView.CMReloadView"},
    }));

    pde::ViewRecord* pane = Pane();
    // Showing adds the two show hooks and another update pass, but loads no values again.
    ASSERT_EQ(dialog->ShowPane(pane, &error), 0) << error;
    EXPECT_EQ(TakeTrace(), Joined({{P + ".CMPreWillShow", P + ".CMWillShow"}, UpdatePassOf(P)}));

    // After each event of the shown pane its bound values go to the job ticket.
    ASSERT_EQ(dialog->SetControl(pane, 1003, "on", &error), 0) << error;
    EXPECT_EQ(TakeTrace(), Joined({{P + ".CMActEvent(1003)"}, UpdatePassOf(P), {P + ".CMIsCommomSaveJobTicket"}}));

    // The event that stores NO gets no update pass.
    ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{P + ".CMActEvent(1005)", P + ".CMIsCommomSaveJobTicket"}));

    // The action must be queued before the press, because Press runs the modal dialog to its end
    // before it returns.
    QueueOK("Ann");
    ASSERT_EQ(dialog->Press(pane, 1004, &error), 0) << error;
    // Typing a name fires the three text hooks before the event of 2005. The OK event 2001 gets no
    // update pass and goes straight to saving. Then the pane learns the result through willShow: 1
    // for OK here, 0 for a dialog skipped by its flag and 2 for cancel in the tests below.
    EXPECT_EQ(TakeTrace(), Joined({
        {P + ".CMActEvent(1004)", D + ".CMWindowTitle", D + ".CMPreWillShow", D + ".CMWillShow"},
        UpdatePassOf(D),
        {D + ".callBecomeFirstResponder", D + ".callTextDidChange", D + ".callTextShouldNotEndEditing",
         D + ".CMActEvent(2005)"},
        UpdatePassOf(D),
        {D + ".CMActEvent(2001)",
         D + ".CMPreSaveValues(1)", D + ".CMIsCommomSaveJobTicket", D + ".CMSaveValues(1)", D + ".CMIsSavePreference",
         "TraceDetailView.CMReloadView", P + ".willShow=1"},
        UpdatePassOf(P),
        {P + ".CMIsCommomSaveJobTicket"},
    }));

    // Just the row of 1003 goes through the view's hook; the other summary rows are made without
    // calling the view.
    dialog->Summary(pane);
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{P + ".CMSummary(1003)"});

    // Print saves the pane first, then asks CMShouldPrint, and hides and terminates only after a
    // yes. The views are terminated before the plug-in itself, and the outlet is released last.
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{
        P + ".CMPreSaveValues(1)", P + ".CMIsCommomSaveJobTicket", P + ".CMSaveValues(1)", P + ".CMIsSavePreference",
        "TracePlugin.CMShouldPrint",
        P + ".CMShouldHide", P + ".CMTerminate", D + ".CMTerminate", "TraceDetailView.CMTerminate",
        "TracePlugin.CMTerminate", "TracePlugin.CMReleasePluginOutlet"}));
    EXPECT_TRUE(dialog->IsClosed());
    // The 2M objects are released as well, although this dialog used the 1M variants: release
    // covers what was loaded, not just what was chosen.
    EXPECT_EQ(dialog->ReleasedObjects(), (std::vector<std::string>{"oPane1M", "oPane2M", "oDialog1M", "oDialog2M", "oDetail"}));
    EXPECT_TRUE(dialog->Errors().empty());

    // What the framework stored: bound keys in their forms; a PPD key whose
    // option the PPD lacks (StapleSet) is left out, a key of the plug-in's own is kept.
    EXPECT_EQ(Ticket("ZRInputSlot"), "Auto");
    EXPECT_EQ(Ticket("MediaType"), "Plain");
    // In the ticket a check box becomes the string "True" or "False", while UserPList keeps real
    // booleans, as the checks further down show.
    EXPECT_EQ(Ticket("TraceBox"), "True");
    EXPECT_EQ(Ticket("PunchSet"), "False");
    EXPECT_EQ(Ticket("StapleSet"), "<none>");
    EXPECT_EQ(Ticket("TraceName"), "Ann");
    // Without saving, the flags of the save and do-not-show boxes still go to UserPList as booleans.
    EXPECT_EQ(UserPList().get("TraceSaveConfig"), cf::Value::boolean(false));
    EXPECT_EQ(UserPList().get("TraceDoNotShow"), cf::Value::boolean(false));
    // The save box stayed off, so the typed name went to the job ticket and not to UserPList.
    EXPECT_TRUE(UserPList().get("TraceName").isNull());
}

TEST_F(DialogTest, APlugInWhoseInitializeAnswersNullGetsNoViewHooks) {
    cf::MutableDictionary settings;
    // The refusal travels in the starting print settings, so it has to be there before the bundle
    // loads and CMInitialize runs.
    settings.set("TraceRefuse", Str("True"));
    ASSERT_EQ(Open(settings.build()), 0);
    std::vector<std::string> trace = TakeTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "TracePlugin.CMInitialize") << "nothing is called after a null context";
    // rfind with position 0 can match only at the start, so npos means that the call does not
    // begin with "TracePane".
    for (const std::string& call : trace) EXPECT_EQ(call.rfind("TracePane", 0), std::string::npos) << call;
    EXPECT_TRUE(dialog->Panes().empty());
    EXPECT_TRUE(dialog->DetailViews().empty());
    // A dialog left without a plug-in has nobody to object, so Print still succeeds.
    EXPECT_EQ(dialog->Print(), 1);
    EXPECT_TRUE(TakeTrace().empty()) << "no CMShouldPrint, CMTerminate or release for it";
}

TEST_F(DialogTest, ADialogWhoseDoNotShowFlagIsSetCountsAsClosedWithOKWithoutAppearing) {
    // What the user kept last time, with "do not show again".
    cf::MutableDictionary user;
    user.set("TraceSaveConfig", cf::Value::boolean(true));
    user.set("TraceDoNotShow", cf::Value::boolean(true));
    user.set("TraceName", Str("Ann"));
    // Must be written before Open, because the dialog reads the flags and the name from there.
    ASSERT_EQ(pde::WriteUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"), user.build()), 0);
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0);
    // With the name gone from the ticket, the "Ann" found after the press must have been put there
    // by the press itself.
    dialog->PrintSettings()->remove("TraceName");  // as in a new job
    TakeTrace();
    ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;
    std::vector<std::string> trace = TakeTrace();
    // What it keeps loaded anew, saved into the job as after OK; never shown.
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 8),
              (std::vector<std::string>{P + ".CMActEvent(1004)", D + ".CMIsLoadPreference", D + ".CMLoadValues(2)",
                                        D + ".CMPreSaveValues(1)",
                                        D + ".CMIsCommomSaveJobTicket", D + ".CMSaveValues(1)",
                                        "TraceDetailView.CMReloadView", P + ".willShow=0"}));
    // Besides the show hooks, CMSaveValues(2) must be missing: the values came from UserPList and
    // are not written back there.
    for (const char* shown : {".CMWindowTitle", ".CMPreWillShow", ".CMWillShow", ".CMPreUIUpdate", ".CMSaveValues(2)"})
        EXPECT_EQ(std::find(trace.begin(), trace.end(), D + shown), trace.end()) << shown;
    EXPECT_EQ(Ticket("TraceName"), "Ann");
    ASSERT_EQ(dialog->Print(), 1);
    // Print saves the pane's values once more, and that must not drop the name the sub-dialog
    // stored.
    EXPECT_EQ(Ticket("TraceName"), "Ann") << "the saved name reaches the job";
}

TEST_F(DialogTest, SavingToUserPListAfterOKAndLoadingItInTheNextDialog) {
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0);
    QueueOK("Bob", true);
    TakeTrace();
    ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;
    std::vector<std::string> trace = TakeTrace();
    // The argument of the load and save hooks tells the target: 1 is the job ticket, 2 is
    // UserPList. CMIsSavePreference stands between the two saves, so with the save box on the next
    // two calls must be the pair for 2.
    auto at = std::find(trace.begin(), trace.end(), D + ".CMIsSavePreference");
    ASSERT_NE(at, trace.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 3),
              (std::vector<std::string>{D + ".CMPreSaveValues(2)", D + ".CMSaveValues(2)"}));
    cf::Value user = UserPList();
    EXPECT_EQ(user.get("TraceSaveConfig"), cf::Value::boolean(true));
    EXPECT_EQ(user.get("TraceDoNotShow"), cf::Value::boolean(false));
    EXPECT_EQ(user.get("TraceName"), Str("Bob"));
    // Ends the first dialog before Open replaces it, so that the second one starts from what was
    // stored.
    dialog->Close();

    ASSERT_EQ(Open(), 1);
    trace = TakeTrace();
    // The stored save flag brings this second load; the first test, with nothing stored, has no
    // CMLoadValues(2) while opening.
    EXPECT_NE(std::find(trace.begin(), trace.end(), D + ".CMLoadValues(2)"), trace.end());
    // The name is already in the control after loading, before the sub-dialog is ever shown.
    EXPECT_EQ(ControlOf(dialog->SubWindows().front(), 2005)->text, "Bob");
}

TEST_F(DialogTest, ADialogTheDriverLeavesOpenEndsAsCancelWithAnError) {
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0);
    TakeTrace();
    // The press itself still returns 0; the open dialog is reported through Errors() instead.
    ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;  // no modal action queued
    std::vector<std::string> trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), P + ".willShow=2"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), D + ".CMSaveValues(1)"), trace.end());
    ASSERT_EQ(dialog->Errors().size(), 1u);
    EXPECT_NE(dialog->Errors()[0].find("Trace:Dialog 1M was left open"), std::string::npos) << dialog->Errors()[0];
}

TEST_F(DialogTest, ASheetAlertEndsAfterTheHookThatRaisedIt) {
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0);
    TakeTrace();
    // Answers are queued ahead like modal actions. Here 1 reaches the view as CMAlertEnd(NO).
    driver.answers.push_back(1);  // Cancel
    ASSERT_EQ(dialog->Press(Pane(), 1009, &error), 0) << error;
    // The alert is raised inside CMActEvent, but its end hook runs after that event and before the
    // update pass, so the pass already sees what the answer changed.
    EXPECT_EQ(TakeTrace(),
              Joined({{P + ".CMActEvent(1009)", P + ".alert raised", P + ".CMAlertEnd(NO)"}, UpdatePassOf(P),
                      {P + ".CMIsCommomSaveJobTicket"}}));
    EXPECT_EQ(driver.alerts, std::vector<std::string>{"Trace alert"});
    EXPECT_TRUE(dialog->Errors().empty());

    // Nobody answers: the cancelling answer, and the dialog reports it.
    ASSERT_EQ(dialog->Press(Pane(), 1009, &error), 0) << error;
    std::vector<std::string> trace = TakeTrace();
    // Entry 0 is the event and entry 1 the raised alert, so entry 2 is the end hook, the same one
    // as after a cancelling answer.
    EXPECT_EQ(trace[2], P + ".CMAlertEnd(NO)");
    ASSERT_EQ(dialog->Errors().size(), 1u);
    EXPECT_EQ(dialog->Errors()[0], "1 alert(s) got no answer");
}

TEST_F(DialogTest, RulesAndPPDConstraintsActOnlyWhileTheyHold) {
    ASSERT_EQ(Open(), 1);
    pde::ViewRecord* pane = Pane();
    ASSERT_EQ(dialog->ShowPane(pane, &error), 0);
    // The view's rule greys the text field while the box is off.
    EXPECT_FALSE(ControlOf(pane, 1006)->enabled);
    // A greyed control refuses the edit with a non-zero result and a reason, as it would refuse a
    // person.
    EXPECT_NE(dialog->SetControl(pane, 1006, "x", &error), 0);
    EXPECT_NE(error.find("greyed out"), std::string::npos) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1003, "on", &error), 0) << error;
    EXPECT_TRUE(ControlOf(pane, 1006)->enabled);

    // The PPD's constraint: manual feed takes no transparency, and back.
    ASSERT_EQ(dialog->SetControl(pane, 1001, "Manual", &error), 0) << error;
    // The constraint greys a single choice, not the whole control 1002, so the message names both
    // the choice and the control.
    EXPECT_NE(dialog->SetControl(pane, 1002, "OHP", &error), 0);
    EXPECT_NE(error.find("\"OHP\" of control 1002 is greyed out"), std::string::npos) << error;
    ASSERT_EQ(dialog->SetControl(pane, 1001, "Auto Select", &error), 0) << error;  // by its title
    EXPECT_EQ(dialog->SetControl(pane, 1002, "OHP", &error), 0) << error;
    // OHP is now chosen, so the same constraint greys Manual instead. Whichever side is set first
    // blocks the other.
    EXPECT_NE(dialog->SetControl(pane, 1001, "Manual", &error), 0) << "and the other way round";

    // Controls a person cannot reach.
    EXPECT_NE(dialog->SetControl(pane, 4711, "on", &error), 0);
    EXPECT_NE(dialog->SetControl(pane, 1003, "maybe", &error), 0);
    EXPECT_NE(dialog->Press(pane, 1003, &error), 0) << "a check box is set, not pressed";
    EXPECT_NE(dialog->SetControl(pane, 1004, "on", &error), 0) << "a button is pressed, not set";
}

TEST_F(DialogTest, LoadsBoundControlsFromTheTicketAndStoresEncodedKeysEncoded) {
    cf::MutableDictionary entry;
    // Names the keys whose ticket values are held encoded. The file must exist before Open for
    // both loading and storing to follow it.
    entry.set("JobTicketEncodeType", Strings({"TraceText"}));
    WritePlist(paths.entryPlistPath, entry.build());
    cf::MutableDictionary settings;
    settings.set("ZRInputSlot", Str("Tray1"));
    settings.set("MediaType", Str("Nonsense"));
    // Turns the box on, which the view's rule needs; otherwise the text field 1006 would be greyed
    // and the edit below refused.
    settings.set("TraceBox", Str("True"));
    settings.set("TraceText", Str("68656C6C6F"));  // "hello"
    ASSERT_EQ(Open(settings.build()), 1);
    pde::ViewRecord* pane = Pane();
    // For a pop-up, state is the index of the choice: Tray1 gives 1 here, and Manual gives 2 in
    // the preset test.
    EXPECT_EQ(ControlOf(pane, 1001)->state, 1);
    EXPECT_EQ(ControlOf(pane, 1002)->state, 0) << "an unknown choice leaves the PPD default";
    EXPECT_EQ(ControlOf(pane, 1003)->state, 1);
    EXPECT_EQ(ControlOf(pane, 1006)->text, "hello");

    ASSERT_EQ(dialog->ShowPane(pane, &error), 0);
    ASSERT_EQ(dialog->SetControl(pane, 1006, "bye", &error), 0) << error;
    ASSERT_EQ(dialog->Print(), 1);
    // Each byte becomes two hex digits: "bye" is 62, 79, 65.
    EXPECT_EQ(Ticket("TraceText"), "627965");
    // The unknown choice does not survive: saving stores the default that the control fell back
    // to.
    EXPECT_EQ(Ticket("MediaType"), "Plain");
}

TEST_F(DialogTest, APresetLoadsControlByControlWhereTheViewLetsIt) {
    ASSERT_EQ(Open(), 1);
    pde::ViewRecord* pane = Pane();
    // Opening also calls CMIsLoadPreference, so the record is emptied first; otherwise the check
    // that a preset does not ask it would fail.
    TakeTrace();
    cf::MutableDictionary preset;
    preset.set("ZRInputSlot", Str("Manual"));
    preset.set("TraceText", Str("from preset"));
    dialog->LoadPreset(preset.build());
    std::vector<std::string> trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), P + ".CMLoadValues(1,preset)"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), P + ".CMIsLoadPreference"), trace.end());
    EXPECT_EQ(ControlOf(pane, 1001)->state, 2);
    EXPECT_EQ(ControlOf(pane, 1006)->text, "") << "the view keeps its text out of presets";
}

TEST_F(DialogTest, SummaryLinesWithTheViewsOwnChangeToACustomRow) {
    ASSERT_EQ(Open(), 1);
    std::vector<pde::SummaryLine> lines = dialog->Summary(Pane());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].label, "Paper Source");
    // The summary shows the title of the choice, while the ticket holds its keyword, "Auto".
    EXPECT_EQ(lines[0].value, "Auto Select");
    EXPECT_EQ(lines[1].label, "Box");
    // "Off" is the row's plain value, and the view's hook has changed it by adding "(custom)".
    EXPECT_EQ(lines[1].value, "Off (custom)");
    EXPECT_EQ(lines[2].label, "Text");
    EXPECT_EQ(dialog->Title(Pane()), "Trace Pane");
}

TEST_F(DialogTest, TheCustomInformationChoosesTheVariantOfEachKind) {
    cf::MutableDictionary trace, info;
    // Each kind is chosen separately: "2M" swaps the pane's variant, and "None" leaves the dialog
    // kind out altogether.
    trace.set("Main", cf::Value::dictionary({{"DialogType", Str("2M")}}));
    trace.set("Dialog", cf::Value::dictionary({{"DialogType", Str("None")}}));
    info.set("Trace", trace.build());
    WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(dialog->Panes().size(), 1u);
    EXPECT_EQ(dialog->Info(Pane()).variant, "2M");
    EXPECT_EQ(dialog->Info(Pane()).outlet, "oPane2M");
    EXPECT_TRUE(dialog->SubWindows().empty());
    std::vector<std::string> calls = TakeTrace();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TracePane2M.CMMakeCTLtable"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), P + ".CMMakeCTLtable"), calls.end());
    // With no sub-dialog there is nothing to hand over, so the pane must not get this hook at all.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "TracePane2M.CMSetSubWindow(Dialog)"), calls.end());
}

TEST_F(DialogTest, APlugInThatSaysNoAtPrintKeepsTheDialogOpen) {
    cf::MutableDictionary settings;
    settings.set("TraceNoPrint", Str("True"));
    ASSERT_EQ(Open(settings.build()), 1);
    // 0 means that a plug-in refused. The dialog then stays usable, and the caller has to close
    // it, as the test does below.
    EXPECT_EQ(dialog->Print(), 0);
    EXPECT_FALSE(dialog->IsClosed());
    EXPECT_EQ(Ticket("ZRInputSlot"), "Auto") << "the panes were saved before the plug-ins were asked";
    dialog->Close();
    EXPECT_TRUE(dialog->IsClosed());
}

TEST_F(DialogTest, TheDetailViewListsWhatItsDataSourceGives) {
    cf::MutableDictionary settings;
    settings.set("ZRInputSlot", Str("Tray1"));
    ASSERT_EQ(Open(settings.build()), 1);
    ASSERT_EQ(dialog->DetailViews().size(), 1u);
    EXPECT_EQ(dialog->DetailRows(dialog->DetailViews().front()), std::vector<std::string>{"slot=Tray1"});

    // After an event on the shown pane, the detail view shows the pane's
    // choice, before the pane is left.
    std::string error;
    ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0) << error;
    ASSERT_EQ(dialog->SetControl(Pane(), 1001, "Manual", &error), 0) << error;
    // Setting 1001 has stored the choice in the ticket and the detail view follows it, so the row
    // changes from slot=Tray1 to slot=Manual without a Print.
    EXPECT_EQ(dialog->DetailRows(dialog->DetailViews().front()), std::vector<std::string>{"slot=Manual"});
    EXPECT_EQ(Ticket("ZRInputSlot"), "Manual");
}

TEST_F(DialogTest, AnOutlineOfTwoColumnsShowsTheLabelAndTheValueEachInItsOwn) {
    ASSERT_EQ(Open(), 1);
    // The outline works on the plug-in's own window object, which is reached through the view
    // record.
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(dialog->SubWindows().front()).view);
    ZRSubWindow* const windows[] = {window};
    struct Case {
        std::vector<std::string> columns;
        bool joined;  // one column: "label: value"
    } cases[] = {{{"Label", "Value"}, false}, {{"data"}, true}};
    for (const Case& c : cases) {
        pde::TableView list;
        list.columns = c.columns;
        ZROutlineView outline;
        // Queued once per case, because each DoubleAction opens one modal dialog and uses up one
        // action.
        QueueOK("Gil");
        outline.initialize(&list, nullptr, windows, 1);
        outline.DoubleAction(0);  // the dialog's summary now has a value
        // Rebuilds the list's rows, so that they and the item copied next show the same summary.
        outline.reloadData();
        const ZROutlineView::Item item = outline.Items().at(0);
        ASSERT_FALSE(item.labels.empty());
        ASSERT_EQ(list.Rows().size(), item.labels.size() + 1);
        // The title row has one cell per column. For an item with label "Text" and value "Gil",
        // two columns give {title, ""} and {"Text", "Gil"}, while one column gives {title} and
        // {"Text: Gil"}.
        std::vector<std::vector<std::string>> expected = {c.joined ? std::vector<std::string>{item.title}
                                                                   : std::vector<std::string>{item.title, ""}};
        for (size_t i = 0; i < item.labels.size(); ++i) {
            if (c.joined) expected.push_back({item.labels[i] + ": " + item.values[i]});
            else expected.push_back({item.labels[i], item.values[i]});
        }
        std::vector<std::vector<std::string>> shown;
        for (const auto& row : list.Rows()) {
            std::vector<std::string> cells;
            for (const pde::Cell& cell : row.cells) cells.push_back(cell.text);
            shown.push_back(cells);
        }
        EXPECT_EQ(shown, expected) << c.columns.front();
        EXPECT_NE(std::find(item.values.begin(), item.values.end(), "Gil"), item.values.end());
        outline.terminate();
    }
}

TEST_F(DialogTest, ValidatingAFieldTellsTheUserWithItsLabel) {
    ASSERT_EQ(Open(), 1);
    pde::ViewRecord* sub = dialog->SubWindows().front();
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(sub).view);
    PDEControlDataRef name = PDEControlDataGetByID(dialog->Info(sub).table, 2005);
    // The last number is the greatest length: "abc" with 3 characters passes the limit of 4, and
    // "abcdef" with 6 does not.
    PDEControlDataSetTextInfo(name, ControlTextInfo{kTextRuleAlphanumeric, 0, 4});
    PDEControlDataSetStringValue(name, Str("abc"));
    EXPECT_TRUE(window->SpValidateEdit(2005, Str("Trace_Text"), cf::Value()));
    EXPECT_TRUE(driver.alerts.empty());
    PDEControlDataSetStringValue(name, Str("abcdef"));
    // Queued only now, because the valid text raised no alert that would have used it.
    driver.answers.push_back(0);
    EXPECT_FALSE(window->SpValidateEdit(2005, Str("Trace_Text"), cf::Value()));
    // The message uses the field's label "Text", not the key "Trace_Text" that was passed in.
    EXPECT_EQ(driver.alerts, std::vector<std::string>{"\"Text\" is too long."});
}

TEST_F(DialogTest, TheOutlineListsSubDialogsAndOpensOneOnADoubleClick) {
    ASSERT_EQ(Open(), 1);
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(dialog->SubWindows().front()).view);
    ZROutlineView outline;
    ZRSubWindow* const windows[] = {window};
    outline.initialize(nullptr, windows, 1);
    ASSERT_EQ(outline.Items().size(), 1u);
    EXPECT_EQ(outline.Items()[0].title, "Trace Dialog");
    // Collapsing changes the outline's own state, so that the later Reset has something to put
    // back.
    outline.allCollapseItem();
    EXPECT_FALSE(outline.Items()[0].expanded);

    QueueOK("Eve");
    TakeTrace();
    outline.DoubleAction(0);
    std::vector<std::string> trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), D + ".CMSaveValues(1)"), trace.end());
    EXPECT_EQ(Ticket("TraceName"), "Eve");
    // Reset undoes the collapsing but not the name: the values belong to the sub-dialog, not to
    // the outline.
    outline.Reset();
    EXPECT_TRUE(outline.Items()[0].expanded) << "the outline's own state back";
    EXPECT_EQ(PDEControlDataControl(PDEControlDataGetByID(dialog->Info(dialog->SubWindows().front()).table, 2005))->text,
              "Eve")
        << "what the user chose stays";
    outline.terminate();
    EXPECT_TRUE(outline.Items().empty());
}

TEST_F(DialogTest, AnOutlineWithAListOpensTheDialogOfTheSelectedRow) {
    ASSERT_EQ(Open(), 1);
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(dialog->SubWindows().front()).view);
    pde::TableView list;
    ZROutlineView outline;
    ZRSubWindow* const windows[] = {window};
    outline.initialize(&list, nullptr, windows, 1);
    ASSERT_GE(list.Rows().size(), 1u);
    EXPECT_EQ(list.Rows()[0].cells[0].text, "Trace Dialog");
    // Passing false goes by the list's selected row, unlike the number 0 in the tests above, which
    // opens the first item without any selection. QueueOK comes after this line, so its action is
    // kept for the next call.
    outline.DoubleAction(false);  // no row selected: nothing opens
    QueueOK("Fay");
    // Picks the last row, which lies under the title, to show that a summary line opens the dialog
    // of the item it belongs to.
    ASSERT_TRUE(list.selectRow(static_cast<int32_t>(list.Rows().size()) - 1)) << "a summary line of the item";
    outline.DoubleAction(false);
    EXPECT_EQ(Ticket("TraceName"), "Fay");
    outline.allCollapseItem();
    EXPECT_EQ(list.Rows().size(), 1u) << "only the title row";
    outline.Reset();
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_TRUE(outline.Items()[0].expanded);
    outline.terminate();
    // The list is declared before the outline and so outlives it. Clearing dataSource keeps the
    // list from pointing at a destroyed outline.
    EXPECT_EQ(list.dataSource, nullptr);
}

}  // namespace

namespace {

TEST_F(DialogTest, CancelInASubDialogLeavesItAsItWasForTheNextOpening) {
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0);
    // A first OK gives the later Cancel a saved state to return to.
    QueueOK("Bob");
    ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;
    ASSERT_EQ(Ticket("TraceName"), "Bob");

    // Edits that end in Cancel: typed and pushed, and only typed.
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        EXPECT_EQ(dialog->SetControl(run.View(), 2005, "Carol", &error), 0) << error;
        EXPECT_EQ(dialog->SetControl(run.View(), 2003, "on", &error), 0) << error;
        EXPECT_EQ(dialog->Press(run.View(), 2002, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;
    EXPECT_EQ(Ticket("TraceName"), "Bob");

    // Opened again, it shows what was saved, and a plain OK saves that.
    driver.modalActions.push_back([this](pde::ModalRun& run) {
        // Checked inside the modal run, where the reopened dialog shows its controls: Bob instead
        // of Carol, and the save box off.
        EXPECT_EQ(ControlOf(run.View(), 2005)->text, "Bob");
        EXPECT_EQ(ControlOf(run.View(), 2003)->state, 0);
        EXPECT_EQ(dialog->Press(run.View(), 2001, &error), 0) << error;
    });
    ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;
    EXPECT_EQ(Ticket("TraceName"), "Bob");
    EXPECT_TRUE(UserPList().get("TraceName").isNull()) << "the save box stayed off";
}

TEST_F(DialogTest, TheAdministratorsKeyNeverComesInThroughStartingSettingsOrAPreset) {
    cf::MutableDictionary settings;
    settings.set("CustomAESKeyInfo", Str("start-key"));
    settings.set("ZRInputSlot", Str("Tray1"));
    ASSERT_EQ(Open(settings.build()), 1);
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>");
    // The other key of the same settings arrives, so just the one key is filtered and not the
    // whole dictionary.
    EXPECT_EQ(Ticket("ZRInputSlot"), "Tray1");

    cf::MutableDictionary preset;
    preset.set("CustomAESKeyInfo", Str("preset-key"));
    preset.set("ZRInputSlot", Str("Manual"));
    dialog->LoadPreset(preset.build());
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>");
    EXPECT_EQ(Ticket("ZRInputSlot"), "Manual");
    // The common setter knows no containers: Print takes it out again.
    ZRDictionarySetValue(dialog->PrintSettings(), "CustomAESKeyInfo", Str("set-key"));
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>");
}

TEST_F(DialogTest, AUserSettingsFileThatCannotBeUsedIsAWarningAndTheJobStillPrints) {
    // One folder per printer and one file per queue. Each case puts something unusable at exactly
    // this place.
    const std::string file = paths.userPreferencesDir + "/VELORAN 48Q-5t/Office.plist";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* named;
    };
    const Case cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(file); }, "is a folder"},
        {"garbage", [&] { WriteTextFile(file, "not a property list"); }, "is not a property list"},
        {"a link",
         [&] {
             // The link gets an existing target, so the warning is about the link itself and not
             // about a missing file.
             WriteTextFile(dir.path() + "/elsewhere.plist", "<plist/>");
             std::filesystem::create_directories(paths.userPreferencesDir + "/VELORAN 48Q-5t");
             std::filesystem::create_symlink(dir.path() + "/elsewhere.plist", file);
         },
         "is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. A symbolic link is removed as a link, without
        // touching its target.
        std::filesystem::remove_all(paths.userPreferencesDir);
        c.make();
        ASSERT_EQ(Open(), 1);
        ASSERT_EQ(dialog->ShowPane(Pane(), &error), 0);
        // The save box is on, so the dialog has cause both to read this file and to write it.
        QueueOK("Bob", true);
        ASSERT_EQ(dialog->Press(Pane(), 1004, &error), 0) << error;
        ASSERT_EQ(dialog->Print(), 1);
        // The text after << is evaluated only when the check fails, so Errors()[0] is not reached
        // while the list is empty.
        EXPECT_TRUE(dialog->Errors().empty()) << dialog->Errors()[0];
        // ASSERT rather than EXPECT, because the next lines index the first warning.
        ASSERT_FALSE(dialog->Warnings().empty());
        EXPECT_NE(dialog->Warnings()[0].find(c.named), std::string::npos) << dialog->Warnings()[0];
        EXPECT_NE(dialog->Warnings()[0].find(file), std::string::npos) << dialog->Warnings()[0];
        EXPECT_EQ(Ticket("TraceName"), "Bob");
        // Closes the dialog before the next case removes the folder and opens another one.
        dialog->Close();
    }
}

}  // namespace
