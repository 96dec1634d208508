// The administrator settings dialog (3M, the product's choice): what is
// asked at Print, and the custom key that re-encodes every stored text.
#include "OutputFixture.h"
#include "output/AdminDlg.h"
#include "pde/Encoding.h"
#include "pde/Focus.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

using AdminTest = OutputFixture;

// The scripted steps passed to InAdmin run inside the administrator dialog, which is itself opened
// from DetailSet. The test then looks at four places in turn: the file on disk, the session, the
// job's stored key, and the closed job's ticket.
TEST_F(AdminTest, TheCustomKeyIsSealedInTheFileNeverInTheJobAndReencodesTheJob) {
    WriteAdmin(cf::Value::dictionary({}));
    Open(cf::Value::dictionary({{"UserKey", Str("733363726574")}}));  // "s3cret", plain hexadecimal
    EXPECT_EQ(dialog->Info(Sub("Admin")).variant, "3M");
    InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_FALSE(Enabled(a, 12013)) << "no custom key: its field is greyed";
        Do(d.SetControl(a, 12003, "on", &error), error);
        Do(d.SetControl(a, 12012, "on", &error), error);
        // Five characters are refused when the button is pressed, and the one alert counted below
        // is that refusal. The dialog stays open, so the longer key can be typed into the same
        // field.
        Do(d.TypeText(a, 12013, "short", &error), error);
        Do(d.Press(a, 9201, &error), error);  // too short: refused
        EXPECT_EQ(driver.alerts.size(), 1u);
        Do(d.TypeText(a, 12013, "office-key-2027", &error), error);
        // The summary is taken while the dialog is still open, with the new key typed but not yet
        // confirmed, so masking has to work on the pending text as well.
        std::vector<pde::SummaryLine> lines = d.Summary(a);
        for (const auto& line : lines) EXPECT_EQ(line.value.find("office-key"), std::string::npos) << line.value;
        Do(d.PressKey(a, true, &error), error);
    });
    driver.answers = {0};
    // DetailSet comes first because the administrator dialog is reached through it. The order of
    // the two names is part of the check.
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"DetailSet", "Admin"}));
    std::string file = pdetest::ReadTextFile(adminPath());
    // The setting's name is readable in the file while the key's text is not. This first check
    // also shows that the file was really written, without which the next one would pass on an
    // empty file.
    EXPECT_NE(file.find("PopupAuthentication"), std::string::npos);
    EXPECT_EQ(file.find("office-key-2027"), std::string::npos) << "sealed at rest: " << file;
    EXPECT_EQ(*MyCopyCustomEncryptionKeyArgument(Session()).asString(), "office-key-2027");
    // The job's key was re-encoded with the new custom key.
    cf::Value stored = dialog->PrintSettings()->get("UserKey");
    // The job opened with the bare hexadecimal form of "s3cret" (73 33 63 72 65 74). A different
    // stored text shows that OK rewrote it, and the decode that follows shows that the password
    // underneath is unchanged.
    EXPECT_NE(*stored.asString(), "733363726574");
    EXPECT_EQ(*MyCFStringCreateCopyWithDecodeArgument("UserKey", stored, Str("office-key-2027"), Session()).asString(),
              "s3cret");
    // Authentication at print time now: the pane's box is forced on.
    EXPECT_TRUE(On(pane, 1004));
    // The box is on and also greyed, so the user cannot untick what the administrator demands.
    EXPECT_FALSE(Enabled(pane, 1004));
    dialog->Close();
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>") << "the key never reaches the job";
    EXPECT_EQ(Ticket("PopupAuthentication"), "True");
}

TEST_F(AdminTest, CancelWritesNothing) {
    WriteAdmin(cf::Value::dictionary({{"PopupSecurePrint", Str("False")}}));
    // The bytes are read before the dialog opens, so a write made by opening would be caught as
    // well as one made by Cancel.
    const std::string before = pdetest::ReadTextFile(adminPath());
    Open();
    InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        // A real change is made first. Without it, Cancel and OK could leave the same file and the
        // comparison would prove nothing.
        Do(d.SetControl(a, 12005, "on", &error), error);
        Do(d.PressKey(a, false, &error), error);
    });
    EXPECT_EQ(pdetest::ReadTextFile(adminPath()), before);
}

TEST_F(AdminTest, TheFirstVariantWritesThePopupChoices) {
    cf::MutableDictionary info(cf::Value::dictionary({}));
    // The dialog type is written before Open, which then reports variant 1M instead of the 3M seen
    // in the first test.
    pdetest::WritePlist(customInfoPath(),
                        cf::Value::dictionary({{"Output", cf::Value::dictionary({{"Admin", cf::Value::dictionary(
                                                   {{"DialogType", Str("1M")}})}})}}));
    Open();
    EXPECT_EQ(dialog->Info(Sub("Admin")).variant, "1M");
    InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        Do(d.SetControl(a, 12004, "on", &error), error);
        Do(d.PressKey(a, true, &error), error);
    });
    cf::Value admin = pde::ReadAdminPList(paths, Str("VELORAN 48Q-5t"), Str("Office"));
    EXPECT_EQ(*admin.get("PopupAccountTrack").asString(), "True");
    // A choice nobody touched is still written, as the text "False". Both values are strings, not
    // property-list booleans.
    EXPECT_EQ(*admin.get("PopupAuthentication").asString(), "False");
    EXPECT_TRUE(On(pane, 1005)) << "account track at print time: the box is on";
}

// 3M's own line writer: the label as the bundle's strings give it, indented when asked, beside its value.
TEST_F(AdminTest, TheSummaryLineWriterAddsTheLocalisedLabelAndTheValue) {
    Open();
    AdminDlg3M admin;
    admin.mZRSession = Session();
    cf::MutableArray labels, values;
    // The two lists are parallel: entry n of one belongs to entry n of the other. Of the four
    // calls, the last two must leave both lists alone, so a value without a label can't shift the
    // pairs.
    admin.mSummaryAdminDlg(&labels, &values, "Admin3M_CustomAES", Str("On"), false);
    admin.mSummaryAdminDlg(&labels, &values, "Admin3M_CustomAESKey", Str("********"), true);
    admin.mSummaryAdminDlg(&labels, &values, "Admin3M_Popup", cf::Value(), true);  // no value: no line
    admin.mSummaryAdminDlg(nullptr, &values, "Admin3M_Popup", Str("On"), true);    // no label list: nothing
    ASSERT_EQ(labels.count(), 2u);
    ASSERT_EQ(values.count(), 2u);
    EXPECT_EQ(*labels.at(0).asString(), "Custom Encryption Key");
    EXPECT_EQ(*values.at(0).asString(), "On");
    // The last argument asks for indentation, which shows up as four leading spaces in the label
    // itself. The value beside it is passed through unchanged.
    EXPECT_EQ(*labels.at(1).asString(), "    Key");
    EXPECT_EQ(*values.at(1).asString(), "********");
}

}  // namespace
