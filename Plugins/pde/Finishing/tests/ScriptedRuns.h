// A UI driver for the Finishing tests: answers alerts with their first
// button and runs one queued action per modal run, recording both.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pde/Dialog.h"

namespace finishingtest {

class Driver : public pde::UiDriver {
public:
    std::deque<std::function<void(pde::ModalRun&)>> modal;
    std::vector<std::string> alerts;  // the message, else the informative text
    std::vector<std::string> shown;   // the dialogs run, as kind/variant

    int answerAlert(const pde::AlertRequest& alert) override {
        alerts.push_back(alert.message.empty() ? alert.informative : alert.message);
        return 0;
    }
    void runModal(pde::ModalRun& run) override {
        pde::ViewInfo info = run.Dialog().Info(run.View());
        shown.push_back(info.kind + "/" + info.variant);
        if (modal.empty()) return;
        auto action = std::move(modal.front());
        modal.pop_front();
        action(run);
    }
};

}  // namespace finishingtest
