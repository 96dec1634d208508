// Alerts are answered by the UI driver; nothing waits when nobody answers.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/Alerts.h"

namespace {

using pdetest::Str;

class AlertsTest : public pdetest::SessionTest {
protected:
    void SetUp() override {
        WriteStrings("en", "Localizable", cf::Value::dictionary({{"MIB_ConnectionAlert", Str("The printer does not answer.")}}));
        Open();
    }
    // The first button is "OK" in each request; leaving third out gives an alert with two buttons.
    int Ask(const cf::Value& second, const cf::Value& third = {}) {
        return MyShowAlertForActEvtArgument(2, Str("Print anyway?"), cf::Value(), 2, 1, Str("OK"), second, third, 0,
                                            session);
    }
};

TEST_F(AlertsTest, AnswersMapToTheButtonsGiven) {
    // Answers are positions among the buttons shown, while results name the title's slot: position
    // 0 gives 1, 1 gives 0, 2 gives 2. In the fourth call the second title is missing, so
    // "Details" moves up to position 1 but still returns 2.
    driver.answers = {0, 1, 2, 1};
    EXPECT_EQ(Ask(Str("Cancel")), 1);                 // first button
    EXPECT_EQ(Ask(Str("Cancel")), 0);                 // second
    EXPECT_EQ(Ask(Str("Cancel"), Str("Details")), 2);  // third
    EXPECT_EQ(Ask(cf::Value(), Str("Details")), 2);    // a missing title leaves no button
    ASSERT_EQ(pde::SessionAlerts(session).size(), 4u);
    EXPECT_EQ(pde::SessionAlerts(session)[3].buttons, (std::vector<std::string>{"OK", "Details"}));
    EXPECT_EQ(pde::SessionUnansweredAlerts(session), 0);
}

TEST_F(AlertsTest, AnUnansweredAlertCancelsAndIsCounted) {
    EXPECT_EQ(Ask(Str("Cancel")), 0);
    driver.answers = {5};  // no such button
    // Position 5 does not exist among two buttons, so this counts like no answer and brings the
    // total to 2.
    EXPECT_EQ(Ask(Str("Cancel")), 0);
    EXPECT_EQ(pde::SessionUnansweredAlerts(session), 2);

    // Unlike the call above, a simple alert reports a missing answer as -1, because 0 is its
    // result for the first button.
    EXPECT_EQ(MyShowSimpleAlertArgument(2, Str("MIB_ConnectionAlert"), 0, session), -1);
    driver.answers = {0};
    EXPECT_EQ(MyShowSimpleAlertArgument(2, Str("MIB_ConnectionAlert"), 0, session), 0);
    const pde::AlertRequest& shown = pde::SessionAlerts(session).back();
    EXPECT_EQ(shown.message, "The printer does not answer.");
    EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
}

}  // namespace
