// The Output bundle as the framework loads it, over private settings folders
// that hold the driver's own filter rules and custom information.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cf/PropertyList.h"
#include "pde/ControlData.h"
#include "pde/Dialog.h"
#include "pde/Session.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

namespace outputtest {

using pdetest::Str;

// Loads the Output bundle into a print dialog over a temporary folder and lets a test act as its
// user. SetUp copies the driver's filter rules and custom information there, a test may add
// administrator or user settings, and Open starts a session on the same paths. When a dialog runs
// modally, Driver notes its kind and hands it to the next queued action, so actions must be queued
// before the call that opens the dialog. The small helpers then read controls by ID and job
// settings by key.
inline const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Output.pde";
inline const std::string kDriverPPD = ZR_PPD_DIR "/VELORAN-48Q-5t.ppd";

// Answers alerts from a queue and acts in each modal run with the next queued action.
class Driver : public pde::UiDriver {
public:
    using Action = std::function<void(pde::PrintDialog&, pde::ViewRecord*)>;
    std::deque<int> answers;
    std::deque<Action> actions;
    std::vector<std::string> alerts;
    std::vector<std::string> runs;  // the kind of each dialog run, in order

    int answerAlert(const pde::AlertRequest& alert) override {
        alerts.push_back(alert.message);
        // The alert is already recorded at this point, so tests can count alerts for which they
        // queued no answer.
        if (answers.empty()) return -1;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void runModal(pde::ModalRun& run) override {
        // The kind is noted before the action runs, so a dialog opened from within another one is
        // listed after its parent, as in DetailSet, SendEmail.
        runs.push_back(run.Dialog().Info(run.View()).kind);
        // With nothing queued the dialog is left unanswered, which the print-time tests count as
        // Cancel.
        if (actions.empty()) return;
        // The action leaves the queue before it runs, because it may open a further dialog and so
        // enter runModal again; that inner run must find the next action, not this one.
        Action action = std::move(actions.front());
        actions.pop_front();
        action(run.Dialog(), run.View());
    }
};

class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pdetest::WriteTextFile(paths.entryPlistPath,
                               pdetest::ReadTextFile(ZR_FILTER_CUSTOMIZE_DIR "/FilterCustomize.plist"));
        pdetest::WriteTextFile(customInfoPath(),
                               pdetest::ReadTextFile(ZR_CUSTOM_INFO_DIR "/VELORAN 48Q-5t.plist"));
    }
    std::string customInfoPath() const { return paths.customInfoDir + "/VELORAN 48Q-5t.plist"; }
    std::string adminPath() const { return paths.adminPreferencesDir + "/VELORAN 48Q-5t/Office.plist"; }
    std::string userPath() const { return paths.userPreferencesDir + "/VELORAN 48Q-5t/Office.plist"; }

    // The product name picks the folder and "Office" the file, and Open uses the same queue name.
    // A different name here would leave the session without these settings.
    void WriteAdmin(const cf::Value& dict) {
        ASSERT_EQ(pde::WriteAdminPList(paths, Str("VELORAN 48Q-5t"), Str("Office"), dict), 0);
    }
    void WriteUser(const cf::Value& dict) {
        ASSERT_EQ(pde::WriteUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"), dict), 0);
    }

    // The new dialog is built before the old one is released, so a test that opens again closes or
    // resets the old one first. The pane and any record from Sub must then be fetched anew.
    void Open(const cf::Value& settings = cf::Value(), const std::string& ppd = kDriverPPD) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppd;
        setup.paths = paths;
        setup.driver = &driver;
        setup.printSettings = settings;
        setup.deviceUri = deviceUri;
        dialog = std::make_unique<pde::PrintDialog>(setup);
        std::string why;
        // LoadBundle reports success with 1, ShowPane below with 0.
        ASSERT_EQ(dialog->LoadBundle(kBundle, &why), 1) << why;
        ASSERT_EQ(dialog->Panes().size(), 1u);
        pane = dialog->Panes().front();
        ASSERT_EQ(dialog->ShowPane(pane, &why), 0) << why;
    }

    // Null when the open dialog has no sub-window of that kind.
    pde::ViewRecord* Sub(const std::string& kind) {
        for (pde::ViewRecord* v : dialog->SubWindows())
            if (dialog->Info(v).kind == kind) return v;
        return nullptr;
    }
    PDEControlDataRef Row(pde::ViewRecord* view, int32_t id) {
        return PDEControlDataGetByID(dialog->Info(view).table, id);
    }
    bool On(pde::ViewRecord* view, int32_t id) { return PDEControlDataGetIntValue(Row(view, id), 1) == 1; }
    bool Enabled(pde::ViewRecord* view, int32_t id) { return PDEControlDataIsEnabled(Row(view, id)); }
    std::string Choice(pde::ViewRecord* view, int32_t id) {
        cf::Value v = PDEControlDataGetPPDValueString(nullptr, Row(view, id), 0);
        return v.asString() ? *v.asString() : "<none>";
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    ZRSession Session() { return dialog->SessionOf(pane); }

    // Queues what the user does in the next dialog that opens.
    void InDialog(Driver::Action action) { driver.actions.push_back(std::move(action)); }
    // Opens the administrator dialog from the detail settings and runs action in it.
    void InAdmin(Driver::Action action) {
        // Two actions are queued in the order the dialogs open. The first selects the
        // administrator row and presses Change, which runs the second inside it, and then closes
        // the detail settings with OK.
        InDialog([this](pde::PrintDialog& d, pde::ViewRecord* set) {
            Do(d.SetControl(set, 3002, "Administrator Settings", &error), error);
            Do(d.Press(set, 3003, &error), error);
            Do(d.PressKey(set, true, &error), error);
        });
        InDialog(std::move(action));
        Do(dialog->Press(pane, 1201, &error), error);
    }
    // The product's administrator dialog becomes the given variant.
    void UseAdminVariant(const char* variant) {
        cf::MutableDictionary info(cf::readDictionary(customInfoPath()));
        // This works on its own dictionary, so it has to be set back into info below. Only the
        // Admin entry is replaced; the other entries of Output are kept.
        cf::MutableDictionary output(info.get("Output"));
        output.set("Admin", cf::Value::dictionary({{"DialogType", Str(variant)}}));
        info.set("Output", output.build());
        pdetest::WritePlist(customInfoPath(), info.build());
    }
    // The message is taken by reference, so it is read after the call that fills it. A failure
    // returns from Do only, and the caller's next step still runs.
    static void Do(int rc, const std::string& error) { ASSERT_EQ(rc, 0) << error; }

    // The order of the members counts: paths is built from dir, and the dialog holds a pointer to
    // driver, so driver is declared before it and outlives it.
    pdetest::TempDir dir;
    pde::Paths paths = pdetest::PathsUnder(dir.path());
    Driver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    std::string error;
    std::string deviceUri;  // the queue's device, for the dialogs that ask it
};

}  // namespace outputtest
