// The user-authentication and authentication-server dialogs: from the pane,
// with the administrator's print-time question, with certificate simple
// authentication, and their summaries that never show the key.
#include <pwd.h>
#include <unistd.h>

#include "OutputFixture.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

class AuthenticationTest : public OutputFixture {
protected:
    pde::ViewRecord* Auth() { return Sub("Authentication"); }
    std::string Field(pde::ViewRecord* v, int32_t id) { return *PDEControlDataGetEditTextString(Row(v, id)); }
    // Looks up the account of the real user id, and gives an empty string when the system has no
    // entry for it, so the comparison does not depend on who runs the tests.
    std::string login() {
        const passwd* pw = getpwuid(getuid());
        return pw ? pw->pw_name : "";
    }
};

// Two scripts are queued before the box is ticked. Ticking 1004 opens the authentication dialog,
// whose script presses 9100; that opens the server dialog, which takes the second script and
// closes before the first script presses OK.
TEST_F(AuthenticationTest, ARecipientUserGoesEncodedWithTheServerAndAMaskedSummary) {
    Open();
    EXPECT_EQ(Field(Auth(), 9003), login()) << "the login name to begin with";
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        Do(d.TypeText(a, 9003, "ann", &error), error);
        Do(d.TypeText(a, 9005, "s3cret", &error), error);
        Do(d.Press(a, 9100, &error), error);  // the server dialog, inside
        Do(d.PressKey(a, true, &error), error);
    });
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        Do(d.SetControl(s, 14002, "LDAP", &error), error);
        Do(d.SetControl(s, 14012, "Server2", &error), error);
        Do(d.PressKey(s, true, &error), error);
    });
    Do(dialog->SetControl(pane, 1004, "on", &error), error);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"Authentication", "ServerSet"}));
    EXPECT_TRUE(On(pane, 1004));
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("ZRAuthentication"), "True");
    EXPECT_EQ(Ticket("UserType"), "Private");
    // Texts go into the job as the hexadecimal of their bytes: "ann" is 61 6E 6E, and "s3cret" is
    // 73 33 63 72 65 74.
    EXPECT_EQ(Ticket("UserName"), "616E6E");
    EXPECT_EQ(Ticket("UserKey"), "733363726574");
    EXPECT_EQ(Ticket("CertServerType"), "LDAP");
    EXPECT_EQ(Ticket("CertServerNum"), "Server2");
    // The choice to save the server settings belongs to the dialog and must not show up in the
    // job.
    EXPECT_EQ(Ticket("ServerSaveConfig"), "<none>");
}

TEST_F(AuthenticationTest, SummaryShowsTheUserAndTheServerButNeverTheKey) {
    // The stored values are in the encoded form, so the "ann" expected in the summary shows that
    // the name is decoded for display.
    Open(cf::Value::dictionary({{"UserType", Str("Private")}, {"UserName", Str("616E6E")},
                                {"UserKey", Str("733363726574")}, {"CertServerType", Str("none")}}));
    std::vector<pde::SummaryLine> lines = dialog->Summary(Auth());
    // The four lines are user type, name, password and server type. With a server there would be a
    // fifth for its number.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].label, "User");
    EXPECT_EQ(lines[0].value, "Recipient User");
    EXPECT_EQ(lines[1].value, "ann");
    EXPECT_EQ(lines[2].label, "Password");
    EXPECT_EQ(lines[2].value.find("s3cret"), std::string::npos) << lines[2].value;
    // The password line has to show something, so that the reader can tell a set password from a
    // missing one without seeing it.
    EXPECT_FALSE(lines[2].value.empty());
    EXPECT_EQ(lines[3].label, "Authentication Server Type") << "\"none\" in any case hides the server number";

    // The first dialog is destroyed before another is opened with different job settings.
    dialog.reset();
    Open(cf::Value::dictionary({{"UserType", Str("Public")}, {"CertServerType", Str("LDAP")}}));
    lines = dialog->Summary(Auth());
    // A public user has neither a name nor a password line, which leaves user type, server type
    // and server number. The job gives no number, so "Server 1" is the default.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].value, "Public User");
    EXPECT_EQ(lines[1].value, "LDAP");
    EXPECT_EQ(lines[2].value, "Server 1");
}

TEST_F(AuthenticationTest, APublicUserNeedsNoNameAndItsFieldsAreGreyed) {
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        Do(d.SetControl(a, 9001, "Public", &error), error);
        EXPECT_FALSE(Enabled(a, 9003));
        EXPECT_FALSE(Enabled(a, 9005));
        Do(d.PressKey(a, true, &error), error);
    });
    Do(dialog->SetControl(pane, 1004, "on", &error), error);
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_TRUE(On(pane, 1004));
}

// When the administrator wants the key asked at print time, the dialog must not offer the one
// already in the job. That key is set aside while the dialog is open and has to be restored if the
// user cancels.
TEST_F(AuthenticationTest, TheKeyAskedAtPrintIsPutAsideAndCancelBringsItBack) {
    WriteAdmin(cf::Value::dictionary({{"PopupAuthentication", Str("True")}}));
    Open(cf::Value::dictionary({{"UserName", Str("616E6E")}, {"UserKey", Str("733363726574")}}));
    // The cast reaches the window class that has willShow, so the test can call the print-time
    // step directly and check its result.
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(Auth()).view);
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_EQ(Field(a, 9005), "");
        EXPECT_FALSE(Enabled(a, 9005));
        // The third summary line is the password. It reads "Not Set" while the old key is set
        // aside, even though the job came with one.
        EXPECT_EQ(d.Summary(a).at(2).value, "Not Set");
        Do(d.PressKey(a, false, &error), error);
    });
    // This call opens the dialog and runs the script above, which cancels. The result 2 reports
    // that, and the next line finds the key back in its field, decoded.
    EXPECT_EQ(window->willShow(nullptr, false), 2);
    EXPECT_EQ(Field(Auth(), 9005), "s3cret");
}

TEST_F(AuthenticationTest, CertificateSimpleAuthenticationKeepsTheSavedCredentials) {
    // The file starts with "bob" (62 6F 62) and "old" (6F 6C 64), values that differ from the
    // login name shown in the dialog, so an unwanted save would be visible.
    WriteUser(cf::Value::dictionary({{"UserSaveConfig", cf::Value::boolean(true)}, {"UserName", Str("626F62")},
                                     {"UserKey", Str("6F6C64")}}));
    Open(cf::Value::dictionary({{"CertSimpleAuthReq", Str("True")}}));
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_FALSE(Enabled(a, 9003));
        EXPECT_EQ(Field(a, 9003), login()) << "reset to its default after the update pass";
        // The box is ticked and OK pressed, yet the stored name and key must stay, because the
        // fields hold defaults and not something the user entered.
        Do(d.SetControl(a, 9006, "on", &error), error);
        Do(d.PressKey(a, true, &error), error);
    });
    Do(dialog->SetControl(pane, 1004, "on", &error), error);
    cf::Value user = pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office"));
    EXPECT_EQ(*user.get("UserName").asString(), "626F62") << "the stored name stays";
    EXPECT_EQ(*user.get("UserKey").asString(), "6F6C64");
}

}  // namespace
