// The secure-print dialog from the pane and at Print: its fields, the modes
// of the administrator's secure-print settings, the masked summary, easy
// secure print, and no secret in clear in the settings file.
#include <pwd.h>
#include <unistd.h>

#include "OutputFixture.h"
#include "pde/Focus.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

// Exercises the secure-print dialog along both ways it opens: choosing "Secure" in the pane's
// control 1002, and Print. The job, and where needed the custom-info or administrator's file, is
// written first; a handler queued with InDialog then works the fields while the dialog runs. What
// was typed is followed into the summary, the ticket and the settings file, where the ticket holds
// name and password as hexadecimal text but the easy-print key as typed.
class SecurePrintTest : public OutputFixture {
protected:
    pde::ViewRecord* Secure() { return Sub("SecurePrint"); }
    // Looked up anew on every call, since some tests open a second dialog. The cast gives null for
    // a view of another class, and callers that read the title do not check for it.
    ZRSubWindow* SecureWindow() { return dynamic_cast<ZRSubWindow*>(dialog->Info(Secure()).view); }
    std::string Field(int32_t id) { return *PDEControlDataGetEditTextString(Row(Secure(), id)); }
};

TEST_F(SecurePrintTest, IdAndPasswordGoEncodedAndTheSummaryMasksThePassword) {
    Open();
    EXPECT_EQ(dialog->Info(Secure()).variant, "1M");
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        Do(d.TypeText(s, 4002, "ann", &error), error);
        Do(d.TypeText(s, 4004, "1234", &error), error);
        // Ticks the save box, whose setting must reach the settings file but not the job ticket;
        // both are checked after Print.
        Do(d.SetControl(s, 4005, "on", &error), error);
        Do(d.PressKey(s, true, &error), error);
    });
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    EXPECT_EQ(Choice(pane, 1002), "Secure");
    std::vector<pde::SummaryLine> lines = dialog->Summary(Secure());
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, "Secure Print ID");
    EXPECT_EQ(lines[0].value, "ann");
    EXPECT_EQ(lines[1].label, "Password");
    EXPECT_EQ(lines[1].value.find("1234"), std::string::npos) << lines[1].value;
    // Together with the check above this tells masking from dropping: a value must be shown, but
    // not the typed one.
    EXPECT_FALSE(lines[1].value.empty());
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("SecureName"), "616E6E");
    EXPECT_EQ(Ticket("SecureKey"), "31323334");
    EXPECT_EQ(Ticket("SecureSaveConfig"), "<none>");
    // Saved for next time, but the password never stands in the file as the job has it.
    std::string file = pdetest::ReadTextFile(userPath());
    EXPECT_NE(file.find("SecureSaveConfig"), std::string::npos);
    // Two searches, because the password could leak in either form: "1234" as typed, or 31323334
    // as the ticket carries it.
    EXPECT_EQ(file.find("31323334"), std::string::npos) << file;
    EXPECT_EQ(file.find("1234"), std::string::npos) << file;
}

TEST_F(SecurePrintTest, TheModeOfTheJobDecidesWhetherThePasswordMayStayEmpty) {
    struct Case {
        const char* mode;
        bool passwordNeeded;
    };
    // With "ID" the handler sees one alert, types the ID and the next press is accepted. With
    // "IDPW" that press raises a second alert, and the password "9" lets the third one through.
    // Alerts are cleared per round so that the counts start from zero.
    for (const Case& c : {Case{"ID", false}, Case{"IDPW", true}}) {
        driver.alerts.clear();
        Open(cf::Value::dictionary({{"PopupSecureMode", Str(c.mode)}}));
        InDialog([&](pde::PrintDialog& d, pde::ViewRecord* s) {
            Do(d.Press(s, 4201, &error), error);  // no ID: always refused
            // A failed ASSERT here leaves the handler, not the whole test.
            ASSERT_EQ(driver.alerts.size(), 1u);
            EXPECT_NE(driver.alerts[0].find("Secure Print ID"), std::string::npos) << driver.alerts[0];
            // The refusal also puts the focus on the field that has to be filled.
            EXPECT_EQ(SpFirstResponder(SecureWindow()), PDEControlDataControl(Row(s, 4002)));
            Do(d.TypeText(s, 4002, "ann", &error), error);
            Do(d.Press(s, 4201, &error), error);
            if (c.passwordNeeded) {
                ASSERT_EQ(driver.alerts.size(), 2u) << c.mode;
                EXPECT_NE(driver.alerts[1].find("Password"), std::string::npos) << driver.alerts[1];
                Do(d.TypeText(s, 4004, "9", &error), error);
                Do(d.Press(s, 4201, &error), error);
            }
        });
        // Enough answers for the longer case; "ID" uses one of the two.
        driver.answers = {0, 0};
        Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
        EXPECT_EQ(Choice(pane, 1002), "Secure") << c.mode;
        EXPECT_TRUE(dialog->Errors().empty()) << c.mode;
        dialog.reset();
    }
}

TEST_F(SecurePrintTest, AtPrintTimeAnIdWithoutItsPasswordAsksAgainUnderTheQueuesName) {
    // The method is already "Secure" and the ID is stored, so the pane is not touched: the missing
    // password alone makes Print open the dialog.
    Open(cf::Value::dictionary({{"OutputMethod", Str("Secure")},
                                {"PopupSecureMode", Str("IDPW")},
                                {"SecureName", Str("616E6E")}}));
    std::string title;
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* s) {
        // Taken while the dialog runs, because the queue's name is a title for print time; after
        // the cancelled print below, the window is called "Secure Print" again.
        title = SecureWindow()->title;
        Do(d.TypeText(s, 4004, "77", &error), error);
        Do(d.PressKey(s, true, &error), error);
    });
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"SecurePrint"}));
    EXPECT_EQ(title, "VELORAN 48Q-5t PS");
    EXPECT_EQ(Ticket("SecureKey"), "3737");

    // Cancel at print time cancels the print.
    driver.runs.clear();
    Open(cf::Value::dictionary({{"OutputMethod", Str("Secure")}, {"PopupSecureMode", Str("IDPW")}}));
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) { Do(d.PressKey(s, false, &error), error); });
    EXPECT_EQ(dialog->Print(), 0);
    EXPECT_EQ(SecureWindow()->title, "Secure Print");
    EXPECT_FALSE(PDECoreIsPrintedArgument(Session()));

    // A password already given: no second question.
    driver.runs.clear();
    Open(cf::Value::dictionary({{"OutputMethod", Str("Secure")}, {"PopupSecureMode", Str("IDPW")},
                                {"SecureKey", Str("3737")}}));
    // No handler is queued for this print, and the empty run list proves that the dialog stayed
    // closed.
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_TRUE(driver.runs.empty());
}

TEST_F(SecurePrintTest, EasySecurePrintSwapsTheFieldsAndFillsTheLoginName) {
    Open(cf::Value::dictionary({{"EasySecurePrint", Str("True")}}));
    const passwd* pw = getpwuid(getuid());
    // getpwuid returns null when the account has no entry, and pw_name is read next. Using the
    // account that runs the test avoids a fixed name.
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(Field(4007), pw->pw_name) << "an empty easy ID is the login name";
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        EXPECT_TRUE(PDEControlDataIsHidden(Row(s, 4002)));
        EXPECT_TRUE(PDEControlDataIsHidden(Row(s, 4004)));
        EXPECT_FALSE(PDEControlDataIsHidden(Row(s, 4007)));
        // The key alone is typed; OK is accepted because the ID field already holds the login
        // name.
        Do(d.TypeText(s, 4008, "55", &error), error);
        Do(d.PressKey(s, true, &error), error);
    });
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    ASSERT_EQ(dialog->Print(), 1);
    // Encoded like the other password it would read 3535.
    EXPECT_EQ(Ticket("EasySecureKey"), "55") << "not on the driver's encode list";

    dialog.reset();
    // A value other than "True" must leave easy mode off, even one that reads like consent.
    Open(cf::Value::dictionary({{"EasySecurePrint", Str("Yes")}}));
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        EXPECT_TRUE(PDEControlDataIsHidden(Row(s, 4007)));
        EXPECT_FALSE(PDEControlDataIsHidden(Row(s, 4002)));
        Do(d.PressKey(s, false, &error), error);
    });
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    EXPECT_TRUE(Field(4007).empty()) << "no easy mode: no login name";
}

TEST_F(SecurePrintTest, TheDetailViewMasksThePassword) {
    Open(cf::Value::dictionary({{"OutputMethod", Str("Secure")}, {"SecureName", Str("616E6E")},
                                {"SecureKey", Str("31323334")}}));
    std::vector<std::string> rows = dialog->DetailRows(dialog->DetailViews().front());
    // Guards the fixed positions below, which go up to rows[4], the masked value under its label.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Secure Print");
    EXPECT_EQ(rows[2], "        ann");
    EXPECT_EQ(rows[3], "    Password:");
    EXPECT_EQ(rows[4].find("1234"), std::string::npos) << rows[4];
}

TEST_F(SecurePrintTest, ThePasswordOnlyVariantKeepsItsMaskedAndPlainFieldsEqual) {
    // Written before Open so that the dialog comes up as "1P" instead of the "1M" it has without
    // this entry.
    pdetest::WritePlist(customInfoPath(), cf::Value::dictionary({{"Output", cf::Value::dictionary({{"SecurePrint",
                                              cf::Value::dictionary({{"DialogType", Str("1P")}})}})}}));
    Open(cf::Value::dictionary({{"PopupSecureMode", Str("IDPW")}}));
    ASSERT_EQ(dialog->Info(Secure()).variant, "1P");
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        EXPECT_TRUE(On(s, 5003)) << "hidden by default";
        EXPECT_TRUE(PDEControlDataIsHidden(Row(s, 5002)));
        EXPECT_EQ(d.Summary(s).at(0).value, "Not Set");
        Do(d.Press(s, 5201, &error), error);  // the job wants a password
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_NE(driver.alerts[0].find("Password"), std::string::npos);
        Do(d.TypeText(s, 5006, "4321", &error), error);
        // The text was typed into the masked field 5006; unticking 5003 reveals 5002, which must
        // already hold it. The summary goes on masking it.
        Do(d.SetControl(s, 5003, "off", &error), error);
        EXPECT_FALSE(PDEControlDataIsHidden(Row(s, 5002)));
        EXPECT_EQ(*PDEControlDataGetEditTextString(Row(s, 5002)), "4321") << "the plain field shows the same text";
        EXPECT_EQ(d.Summary(s).at(0).value.find("4321"), std::string::npos);
        Do(d.PressKey(s, true, &error), error);
    });
    driver.answers = {0};
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("SecureKey"), "34333231");
    EXPECT_EQ(Ticket("SecureHidePass"), "False");
}

class SecurePrint2MTest : public SecurePrintTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the file is written, so it is in place before a test
        // body calls Open.
        SecurePrintTest::SetUp();
        pdetest::WritePlist(customInfoPath(), cf::Value::dictionary({{"Output", cf::Value::dictionary({{"SecurePrint",
                                                  cf::Value::dictionary({{"DialogType", Str("2M")}})}})}}));
    }
};

TEST_F(SecurePrint2MTest, FromThePaneWithTheAdministratorsQuestionThePasswordWaitsForPrint) {
    WriteAdmin(cf::Value::dictionary({{"PopupSecurePrint", Str("True")}}));
    Open(cf::Value::dictionary({{"SecureName", Str("616E6E")}, {"SecureKey", Str("3737")}}));
    ASSERT_EQ(dialog->Info(Secure()).variant, "2M");
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        // The job came with 3737, that is "77", yet the field is empty and disabled while the
        // dialog is opened from the pane.
        EXPECT_EQ(Field(16004), "") << "mode 2: the password is put aside";
        EXPECT_FALSE(Enabled(s, 16004));
        EXPECT_EQ(d.Summary(s).at(1).value, "Not Set");
        Do(d.PressKey(s, false, &error), error);
    });
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    EXPECT_EQ(Field(16004), "77") << "Cancel gives it back";
    EXPECT_EQ(Choice(pane, 1002), "Print");

    // OK does not check the password in mode 2; at Print the dialog asks for it (mode 4).
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) { Do(d.PressKey(s, true, &error), error); });
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    // The choice is taken although no password was entered, and the next handler has to supply it.
    EXPECT_EQ(Choice(pane, 1002), "Secure");
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) {
        EXPECT_TRUE(PDEControlDataIsHidden(Row(s, 16005))) << "mode 4: no save box";
        EXPECT_TRUE(Enabled(s, 16004));
        EXPECT_FALSE(PDEControlDataIsHidden(Row(s, 16101)));
        Do(d.TypeText(s, 16004, "88", &error), error);
        Do(d.PressKey(s, true, &error), error);
    });
    ASSERT_EQ(dialog->Print(), 1);
    // The last run is checked, since the pane has already opened the same dialog twice in this
    // test.
    EXPECT_EQ(driver.runs.back(), "SecurePrint");
    // "88" typed at Print replaces the job's earlier 3737.
    EXPECT_EQ(Ticket("SecureKey"), "3838");
}

TEST_F(SecurePrint2MTest, TheAdministratorsQuestionPopsUpWhateverTheMethod) {
    WriteAdmin(cf::Value::dictionary({{"PopupSecurePrint", Str("True")}}));
    // No output method is given and the pane is left alone, so the administrator's setting is what
    // opens the dialog.
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* s) { Do(d.PressKey(s, false, &error), error); });
    EXPECT_EQ(dialog->Print(), 0) << "Cancel at Print cancels the print";
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"SecurePrint"}));
}

}  // namespace
