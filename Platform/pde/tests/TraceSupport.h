// The trace bundle of the framework's tests: where it is, the calls its
// hooks recorded, and a UI driver whose modal runs the test scripts.
#pragma once

#include <dlfcn.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pde/Dialog.h"

namespace pdetest {

inline const std::string kTraceBundle = std::string(PDE_TEST_BUNDLES) + "/Trace.pde";
inline const std::string kTraceModule = kTraceBundle + "/Contents/Linux/Trace.so";
inline const std::string kTracePPD = std::string(ZR_SOURCE_DIR) + "/Platform/pde/tests/fixtures/trace.ppd";

// The hooks recorded since the last call (empty before the module is loaded).
inline std::vector<std::string> TakeTrace() {
    void* handle = dlopen(kTraceModule.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {};
    auto log = reinterpret_cast<std::vector<std::string>* (*)()>(dlsym(handle, "TraceBundleLog"));
    dlclose(handle);
    if (!log) return {};
    std::vector<std::string> taken = *log();
    log()->clear();
    return taken;
}

// The six calls of an update pass of a view of the trace bundle.
inline std::vector<std::string> UpdatePassOf(const std::string& view) {
    return {view + ".CMPreUIUpdate",    view + ".CMIsPPDConstraint",
            view + ".CMIsPlistConstraint", view + ".CMPostUpdateUIConstraintsPLISTArgument",
            view + ".CMUIUpdate(YES)",  view + ".CMPostUIUpdate"};
}

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Answers alerts from a queue and runs one queued action per modal run.
class TestDriver : public pde::UiDriver {
public:
    std::deque<int> answers;
    std::deque<std::function<void(pde::ModalRun&)>> modalActions;
    std::vector<std::string> alerts;

    int answerAlert(const pde::AlertRequest& alert) override {
        alerts.push_back(alert.message);
        if (answers.empty()) return -1;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void runModal(pde::ModalRun& run) override {
        if (modalActions.empty()) return;
        auto action = std::move(modalActions.front());
        modalActions.pop_front();
        action(run);
    }
};

}  // namespace pdetest
