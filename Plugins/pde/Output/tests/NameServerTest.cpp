// The intermediate-server credentials dialogs with fixed fields: at Print
// (OK, Cancel, public user, print-time authentication), the 3M server-type
// rules, and summaries that never show a password.
#include <pwd.h>
#include <unistd.h>

#include "OutputFixture.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

// Plays the user in the intermediate-server credentials dialog and checks what reaches the job,
// the summary and the controls. Administrator and user settings are written first, Open builds the
// dialog over them, InDialog queues the user's moves, and Print then runs those moves inside the
// modal dialog. Results are read back with Ticket, where typed text appears as hex digits, or with
// Summary, where it is decoded or masked. UseVariant swaps the 1M dialog for the 3M one, which has
// control IDs of its own, so it too comes before Open.
class NameServerTest : public OutputFixture {
protected:
    pde::ViewRecord* Dlg() { return Sub("NameServer"); }
    // The pointer is dereferenced directly, so id must name a row of v's table that has an edit
    // text.
    std::string Field(pde::ViewRecord* v, int32_t id) { return *PDEControlDataGetEditTextString(Row(v, id)); }
    bool Hidden(pde::ViewRecord* v, int32_t id) { return PDEControlDataIsHidden(Row(v, id)); }
    // Edits the custom information as text: the match must agree with the file down to its tabs
    // and line breaks. It ends right after the DialogType value, so the rest of the NameServer
    // dictionary stays as it was.
    void UseVariant(const std::string& variant) {
        std::string info = pdetest::ReadTextFile(customInfoPath());
        const std::string from = "<key>NameServer</key>\n\t\t<dict>\n\t\t\t<key>DialogType</key>\n\t\t\t<string>1M</string>";
        size_t at = info.find(from);
        ASSERT_NE(at, std::string::npos);
        info.replace(at, from.size(), "<key>NameServer</key>\n\t\t<dict>\n\t\t\t<key>DialogType</key>\n\t\t\t<string>" +
                                          variant + "</string>");
        pdetest::WriteTextFile(customInfoPath(), info);
    }
    // getpwuid gives null when the user ID has no entry, and the result is then an empty string.
    // Otherwise the name is copied out of the library's own storage on return.
    static std::string login() {
        const passwd* pw = getpwuid(getuid());
        return pw ? pw->pw_name : "";
    }
};

TEST_F(NameServerTest, AtPrintOkStoresTheCredentialsEncodedWithoutTheDialogFlags) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) {
        // This has to be looked at before the public-user box 9702 goes off, because that step
        // enables the name field and fills it.
        EXPECT_FALSE(Enabled(v, 9704)) << "a public user gives no name";
        Do(d.SetControl(v, 9702, "off", &error), error);
        EXPECT_TRUE(Enabled(v, 9704));
        EXPECT_EQ(Field(v, 9704), login()) << "the login name to begin with";
        Do(d.TypeText(v, 9701, "ns1", &error), error);
        Do(d.TypeText(v, 9704, "ann", &error), error);
        Do(d.TypeText(v, 9706, "pw", &error), error);
        Do(d.TypeText(v, 9708, "P7", &error), error);
        Do(d.TypeText(v, 9721, "k", &error), error);
        // PressKey with true answers the dialog as OK does, with false as Cancel does; Print then
        // returns 1 or 0.
        Do(d.PressKey(v, true, &error), error);
    });
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"NameServer"}));
    EXPECT_EQ(Ticket("NameServerPublic"), "False");
    // Each byte of the typed text becomes two hex digits: "ns1" is 6E, 73, 31. The public-user
    // flag above is a plain word and is not encoded.
    EXPECT_EQ(Ticket("NameServerName"), "6E7331");
    EXPECT_EQ(Ticket("NameServerUserName"), "616E6E");
    EXPECT_EQ(Ticket("NameServerPassword"), "7077");
    EXPECT_EQ(Ticket("NameServerProjectCode"), "5037");
    EXPECT_EQ(Ticket("NameServerProjectPassword"), "6B");
    EXPECT_EQ(Ticket("NameServerSaveConfig"), "<none>");
    EXPECT_EQ(Ticket("NameServerPopupDontShow"), "<none>");
}

TEST_F(NameServerTest, CancelAtPrintCancelsThePrint) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("NameServer")}}));
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) { Do(d.PressKey(v, false, &error), error); });
    EXPECT_EQ(dialog->Print(), 0);
    // One run shows that the dialog did open and that its Cancel, not a skipped dialog, made Print
    // return 0.
    EXPECT_EQ(driver.runs.size(), 1u);
}

// "Do not show again" skips the dialog at Print, unless the administrator asks every time.
TEST_F(NameServerTest, DoNotShowAgainSkipsTheDialogUnlessAskedEveryTime) {
    // Both flags are set because saved values come back only under NameServerSaveConfig, as
    // SavedCredentialsLoadOnlyWhenTheUserSavedThem shows for the user name.
    WriteUser(cf::Value::dictionary({{"NameServerSaveConfig", cf::Value::boolean(true)},
                                     {"NameServerPopupDontShow", cf::Value::boolean(true)}}));
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_TRUE(driver.runs.empty());
    // The user's file stays in place for the second half, so the only thing that changes is the
    // administrator's PopupAuthentication.
    dialog->Close();

    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}, {"PopupAuthentication", Str("True")}}));
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) { Do(d.PressKey(v, true, &error), error); });
    ASSERT_EQ(dialog->Print(), 1);
    // The driver outlives the dialog and keeps counting; the first half added nothing, so this one
    // run belongs to the second Print.
    EXPECT_EQ(driver.runs.size(), 1u);
}

TEST_F(NameServerTest, OffTheDialogIsNotShownAtPrint) {
    Open();
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_TRUE(driver.runs.empty());
}

TEST_F(NameServerTest, AnEmptyUserNameKeepsTheDialogOpenUntilItIsGiven) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) {
        Do(d.SetControl(v, 9702, "off", &error), error);
        // The field starts with the login name once the public user is off, so it has to be
        // emptied by hand to reach the refusal.
        Do(d.TypeText(v, 9704, "", &error), error);
        Do(d.PressKey(v, true, &error), error);
        EXPECT_EQ(driver.alerts.size(), 1u) << "the framework tells the user";
        Do(d.TypeText(v, 9704, "bob", &error), error);
        Do(d.PressKey(v, true, &error), error);
    });
    // One refusal means one alert, so one answer is queued. With an empty queue the driver would
    // answer -1.
    driver.answers.push_back(1);
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("NameServerUserName"), "626F62");
}

TEST_F(NameServerTest, PrintTimeAuthenticationEmptiesThePasswordsAndAlwaysShows) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}, {"PopupAuthentication", Str("True")}}));
    // The job arrives with a stored password, 7077, so the empty field seen in the dialog proves
    // that it was cleared and not merely never set.
    Open(cf::Value::dictionary({{"NameServerPublic", Str("False")}, {"NameServerPassword", Str("7077")}}));
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) {
        EXPECT_EQ(Field(v, 9706), "");
        EXPECT_TRUE(Enabled(v, 9706)) << "asked now, at Print";
        EXPECT_TRUE(Hidden(v, 9716)) << "no way to skip the question";
        EXPECT_FALSE(On(v, 9715));
        Do(d.TypeText(v, 9706, "now", &error), error);
        Do(d.PressKey(v, true, &error), error);
    });
    ASSERT_EQ(dialog->Print(), 1);
    // "now" is 6E, 6F, 77: the answer typed at Print has replaced the job's 7077.
    EXPECT_EQ(Ticket("NameServerPassword"), "6E6F77");
    EXPECT_FALSE(Hidden(Dlg(), 9716)) << "the group comes back after Print";
}

TEST_F(NameServerTest, SummaryShowsThePublicUserOnlyOrMasksEverySecret) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    std::vector<pde::SummaryLine> lines = dialog->Summary(Dlg());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, "Public User");

    dialog->Close();
    Open(cf::Value::dictionary({{"NameServerPublic", Str("False")}, {"NameServerUserName", Str("616E6E")},
                                {"NameServerPassword", Str("7077")}, {"NameServerName", Str("6E7331")}}));
    lines = dialog->Summary(Dlg());
    // A failed count ends the test here, before the loop and the checks below index into the
    // lines.
    ASSERT_EQ(lines.size(), 6u);
    const std::vector<std::string> labels = {"Public User", "User Name", "Password", "Project Code",
                                             "Project Password", "Server Name"};
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(lines[i].label, labels[i]);
    EXPECT_EQ(lines[1].value, "ann");
    // The text of the mask is left open; it is enough that the clear password does not occur in
    // it.
    EXPECT_EQ(lines[2].value.find("pw"), std::string::npos);
    EXPECT_EQ(lines[3].value, lines[4].value) << "an empty project code shows as a mask, like a password";
    EXPECT_EQ(lines[5].value, "ns1");
}

// Saved settings load only when the user saved them; settings never saved
// leave the job's credentials as they are.
TEST_F(NameServerTest, SavedCredentialsLoadOnlyWhenTheUserSavedThem) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    // The job says "ann" (616E6E) and the user's file says "bob" (626F62), so the name shown tells
    // which source won: "bob" with the save flag on, "ann" with it off.
    const cf::Value job = cf::Value::dictionary({{"NameServerPublic", Str("False")}, {"NameServerUserName", Str("616E6E")}});
    struct Case {
        bool saved;
        std::string shown;
    } cases[] = {{true, "bob"}, {false, "ann"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        WriteUser(cf::Value::dictionary({{"NameServerSaveConfig", cf::Value::boolean(c.saved)},
                                         {"NameServerUserName", Str("626F62")}}));
        Open(job);
        EXPECT_EQ(Field(Dlg(), 9704), c.shown);
        EXPECT_EQ(On(Dlg(), 9710), c.saved);
        // Closing ends this session, so that the next case opens over the user file it has just
        // rewritten.
        dialog->Close();
    }
}

// The administrator's choice of server narrows the server-type pop-up; the
// chosen type greys what the server does not ask.
TEST_F(NameServerTest, ThreeMServerTypesFollowTheAdministrator) {
    UseVariant("3M");
    struct Case {
        const char* enable;
        // The index is the position in pop-up 18002. With "NameServer" only item 1 can be chosen,
        // with "DeviceName" items 1 to 3; item 0 is greyed in both cases.
        std::vector<bool> items;  // None, NameServer, Device, DeviceSection
    } cases[] = {{"NameServer", {false, true, false, false}}, {"DeviceName", {false, true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enable);
        WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str(c.enable)}}));
        Open();
        InDialog([this, &c](pde::PrintDialog& d, pde::ViewRecord* v) {
            for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(PDEControlDataItemIsEnabled(Row(v, 18002), i), c.items[i]) << i;
            Do(d.PressKey(v, false, &error), error);
        });
        EXPECT_EQ(dialog->Print(), 0);
        dialog->Close();
    }
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("DeviceName")}}));
    Open(cf::Value::dictionary({{"NameCertServerType", Str("Device")}, {"NameServerPublic", Str("False")}}));
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) {
        // These stay greyed although the job turns the public user off. The type decides: under
        // DeviceSection the next test can type into 18011.
        for (int32_t id : {18011, 18013, 18004}) EXPECT_FALSE(Enabled(v, id)) << id;
        EXPECT_TRUE(Enabled(v, 18007));
        Do(d.PressKey(v, false, &error), error);
    });
    EXPECT_EQ(dialog->Print(), 0);
    // The print was cancelled, and the summary still shows the type the job came with.
    std::vector<pde::SummaryLine> lines = dialog->Summary(Dlg());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].label, "Authentication Server Type");
    EXPECT_EQ(lines[0].value, "Device");
}

TEST_F(NameServerTest, ThreeMAtPrintWritesTheServerType) {
    UseVariant("3M");
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("DeviceName")}}));
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) {
        Do(d.SetControl(v, 18002, "DeviceSection", &error), error);
        Do(d.SetControl(v, 18005, "off", &error), error);
        EXPECT_FALSE(Enabled(v, 18004)) << "the device knows the server";
        Do(d.TypeText(v, 18007, "ann", &error), error);
        Do(d.TypeText(v, 18011, "P7", &error), error);
        Do(d.PressKey(v, true, &error), error);
    });
    ASSERT_EQ(dialog->Print(), 1);
    // The server type is a fixed choice and is stored as its plain keyword, while the typed texts
    // below it are stored as hex.
    EXPECT_EQ(Ticket("NameCertServerType"), "DeviceSection");
    EXPECT_EQ(Ticket("NameServerUserName"), "616E6E");
    EXPECT_EQ(Ticket("NameServerProjectCode"), "5037");
}

}  // namespace
