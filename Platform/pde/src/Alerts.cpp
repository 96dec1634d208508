/*
 * Turns alert arguments into a request, has the session's driver answer it, and maps the chosen
 * button position to the caller's result code. Both entry points go through ask, which also stores
 * the request on the print session, so an alert is recorded there even when nobody answers it.
 */
#include "pde/Alerts.h"

#include "SessionRecord.h"
#include "pde/Localization.h"

namespace {

// Asks the driver; -1 when there is none or it gives no valid answer.
int ask(ZRSession session, pde::AlertRequest alert) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return -1;
    // Added before the driver is asked, so position 0 is a valid answer when the caller gave no
    // titles.
    if (alert.buttons.empty()) alert.buttons.push_back(pde::FrameworkText(session, "Alert_OK"));
    int answer = print->driver ? print->driver->answerAlert(alert) : -1;
    // With two buttons, only positions 0 and 1 count as answers; anything else becomes -1 and is
    // tallied.
    if (answer < 0 || answer >= static_cast<int>(alert.buttons.size())) {
        answer = -1;
        ++print->unansweredAlerts;
    }
    print->alerts.push_back(std::move(alert));
    return answer;
}

}  // namespace

int MyShowSimpleAlertArgument(int32_t style, const cf::Value& key, int32_t, ZRSession session) {
    pde::AlertRequest alert;
    alert.style = style;
    alert.message = ZRCopyLocalizedStringFromTableInBundle(session, key, "Localizable", nullptr).text();
    return ask(session, std::move(alert)) < 0 ? -1 : 0;
}

int MyShowAlertForActEvtArgument(int32_t style, const cf::Value& text, const cf::Value& informative, int32_t,
                                 int32_t, const cf::Value& firstTitle, const cf::Value& secondTitle,
                                 const cf::Value& thirdTitle, int32_t, ZRSession session) {
    pde::AlertRequest alert;
    alert.style = style;
    alert.message = text.text();
    alert.informative = informative.text();
    // Answers by the button's place among the titles given: first 1, second 0, third 2.
    constexpr int kAnswerOf[] = {1, 0, 2};
    std::vector<int> answers;
    const cf::Value* titles[] = {&firstTitle, &secondTitle, &thirdTitle};
    // Absent titles shift the later buttons forward, so answers grows in step with buttons. With
    // only the first and third titles given, position 1 maps to 2.
    for (int i = 0; i < 3; ++i) {
        if (!titles[i]->is(cf::Type::String)) continue;
        alert.buttons.push_back(*titles[i]->asString());
        answers.push_back(kAnswerOf[i]);
    }
    if (answers.empty()) answers.push_back(1);  // the single OK button
    int chosen = ask(session, std::move(alert));
    return chosen < 0 ? 0 : answers[static_cast<size_t>(chosen)];
}
