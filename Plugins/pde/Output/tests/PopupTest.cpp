// The pop-up at Print, shown by the plug-in object when the administrator
// asks for authentication or account track at print time.
#include "OutputFixture.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

// Drives the pop-up that Print opens on top of the output pane. Each test writes the
// administrator's settings, opens a dialog on a prepared job and queues a handler with InDialog
// before it calls Print, since the handler acts while the pop-up is up. The outcome is then read
// from Print's result, the alerts, the job ticket or the fields.
class PopupTest : public OutputFixture {
protected:
    pde::ViewRecord* Popup() { return Sub("Popup"); }
    std::string Field(int32_t id) { return *PDEControlDataGetEditTextString(Row(Popup(), id)); }
};

TEST_F(PopupTest, OkStoresTheCredentialsEncodedAndPrints) {
    WriteAdmin(cf::Value::dictionary({{"PopupAuthentication", Str("True")}, {"PopupAccountTrack", Str("True")}}));
    Open(cf::Value::dictionary({{"UserType", Str("Private")}, {"UserName", Str("616E6E")},
                                {"UserKey", Str("6F6C64")}, {"SectionName", Str("73616C6573")}}));
    // Filled inside the handler, because the title under test is the one the pop-up has while it
    // runs.
    std::string title;
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* p) {
        title = dialog->Info(p).view->title;
        EXPECT_TRUE(On(p, 13001));
        EXPECT_TRUE(On(p, 13011));
        EXPECT_FALSE(Enabled(p, 13001)) << "the administrator decides, not the user";
        EXPECT_EQ(Field(13007), "") << "the key is asked every time";
        EXPECT_EQ(Field(13005), "ann");
        // The refused press leaves the pop-up open, so the same handler can go on typing.
        Do(d.Press(p, 9201, &error), error);  // no key yet
        EXPECT_EQ(driver.alerts.size(), 1u);
        Do(d.TypeText(p, 13007, "s3cret", &error), error);
        Do(d.TypeText(p, 13016, "4711", &error), error);
        Do(d.PressKey(p, true, &error), error);
    });
    // One answer for the one alert the handler provokes; it has to be queued before Print, which
    // runs the handler.
    driver.answers = {0};
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"Popup"}));
    EXPECT_EQ(title, "VELORAN 48Q-5t PS");
    EXPECT_EQ(Ticket("ZRAuthentication"), "True");
    EXPECT_EQ(Ticket("UserName"), "616E6E");
    // Two hexadecimal digits per character: "s" is 73 and "3" is 33, so six characters give twelve
    // digits.
    EXPECT_EQ(Ticket("UserKey"), "733363726574");
    EXPECT_EQ(Ticket("SectionName"), "73616C6573");
    EXPECT_EQ(Ticket("SectionKey"), "34373131");
    EXPECT_FALSE(pdetest::ReadTextFile(userPath()).find("733363726574") != std::string::npos)
        << "nothing of the pop-up goes to the settings file";
}

TEST_F(PopupTest, CancelStopsThePrintAndRestoresWhatTheOpeningTookAway) {
    WriteAdmin(cf::Value::dictionary({{"PopupAuthentication", Str("True")}}));
    Open(cf::Value::dictionary({{"UserType", Str("Private")}, {"UserName", Str("616E6E")}, {"UserKey", Str("6F6C64")},
                                {"SectionName", Str("73616C6573")}}));
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* p) {
        EXPECT_FALSE(On(p, 13011)) << "account track not asked for";
        EXPECT_FALSE(Enabled(p, 13014));
        // Read before any button is pressed: opening the pop-up already takes the value out of the
        // ticket, so Cancel has to put it back.
        EXPECT_EQ(Ticket("SectionName"), "<none>") << "an unticked part leaves the job";
        // An edit that Cancel must undo, besides restoring the emptied key.
        Do(d.TypeText(p, 13005, "bob", &error), error);
        Do(d.PressKey(p, false, &error), error);
    });
    EXPECT_EQ(dialog->Print(), 0);
    EXPECT_FALSE(PDECoreIsPrintedArgument(Session()));
    EXPECT_EQ(Field(13005), "ann");
    EXPECT_EQ(Field(13007), "old");
    EXPECT_EQ(Ticket("UserKey"), "6F6C64");
    EXPECT_EQ(Ticket("SectionName"), "73616C6573");
}

TEST_F(PopupTest, APublicUserPassesWithoutNameOrKey) {
    WriteAdmin(cf::Value::dictionary({{"PopupAuthentication", Str("True")}}));
    Open(cf::Value::dictionary({{"UserType", Str("Public")}}));
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* p) {
        Do(d.SetControl(p, 13003, "Public", &error), error);
        Do(d.PressKey(p, true, &error), error);
    });
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_TRUE(driver.alerts.empty());
}

}  // namespace
