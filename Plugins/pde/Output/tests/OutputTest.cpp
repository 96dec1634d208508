// The Output bundle in the framework: identity, the pane and its rules with
// the administrator settings, the user-box, e-mail and job-name dialogs,
// the detail view and the detail-settings dialog, and the pop-ups at Print.
#include "output/OutputPlugin.h"
#include "output/OutputUtil.h"
#include "OutputFixture.h"
#include "pde/Encoding.h"
#include "pde/Constraints.h"
#include "pde/Focus.h"
#include "pde/PlugIn.h"

using namespace outputtest;

namespace {

// Exercises the Output bundle inside the framework, with no print system behind it. Tests set a
// pane control by its ID, which may open a dialog at once; the queued action answers it, and OK or
// Cancel decides whether the pane's choice stands. Confirmed texts go into the job settings as
// hex, and the summary and the detail view turn them back into readable lines. The PrintTimeTest
// cases further down call the plug-in's print check directly, after placing other dialogs of the
// bundle in its context, to pin down which dialog opens and when printing stops.
class OutputTest : public OutputFixture {};

TEST_F(OutputTest, IdentityPaneTableAndSupportedKeys) {
    Open();
    pde::PluginInfo info = dialog->Plugins().front();
    EXPECT_EQ(info.bundle.identifier, "jp.zr-VELORAN.print.pde.48Q-5t.Output");
    EXPECT_EQ(*info.mainPlugin->CMPluginName().asString(), "OutputPlugin4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(*info.mainPlugin->CMCommViewName().asString(), "OutputCoreView4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7");
    EXPECT_EQ(info.nibName, "Output");
    EXPECT_EQ(info.pluginName, "Output");
    EXPECT_EQ(info.panelKind, "jp.zr-VELORAN.print.pde.48Q-5t.Output");
    EXPECT_TRUE(info.plugin->CMDoCleanJobticketAndPlist());
    // The comparison is exact, order and repeats included: JobNameType stands in the list twice
    // and SectionKey three times, so removing the repeats would fail here.
    const std::vector<std::string> keys = {
        "ZRCollate", "Offset", "OutputMethod", "SendEMail", "ZRAuthentication", "ZRSection", "SecureName",
        "SecureKey", "EasySecureName", "EasySecureKey", "SecureHidePass", "BoxName", "BoxNumber", "JobNameType",
        "JobName", "EmailAddress", "UserType", "JobNameType", "UserName", "UserKey", "SectionName", "SectionKey",
        "CertServerType", "SectionKey", "CertServerNum", "SectionKey", "CertDomainName", "CertDeptCode",
        "CertDeptKey", "CertServerNames", "NameServerEnable", "NameServerPublic", "PopupSecureMode",
        "NameCertServerType"};
    EXPECT_EQ(info.ppdKeys, keys);

    // The 2MP pane has no view of its own in the nib: its row names no outlet.
    const pde::PaneRow want[] = {
        {"Main", "1MP", "oOutput1MP", 1},        {"Main", "2MP", "", 1},
        {"SecurePrint", "1M", "oSecure1M", 2},   {"SecurePrint", "2M", "oSecure2M", 2},
        {"SecurePrint", "1P", "oSecure1P", 2},   {"AccountTrack", "1M", "oAccount1M", 2},
        {"AccountTrack", "1P", "oAccount1P", 2}, {"StoreInBox", "1M", "oBox1M", 2},
        {"JobName", "1P", "oJobname1P", 2},      {"Authentication", "1M", "oAuthentic1M", 2},
        {"NameServer", "1M", "oIntermediate1M", 2}, {"NameServer", "2M", "oIntermediate2M", 2},
        {"NameServer", "3M", "oIntermediate3M", 2}, {"SendEmail", "1MP", "oEmail1", 2},
        {"Admin", "1M", "oAdmin1M", 2},          {"Admin", "2M", "oAdmin2M", 2},
        {"Admin", "3M", "oAdmin3M", 2},          {"Admin", "4M", "oAdmin4M", 2},
        {"Admin", "5M", "oAdmin5M", 2},          {"ServerSet", "1M", "oServerSet1M", 2},
        {"Popup", "1M", "oPopup1M", 2},          {"DetailSet", "", "oDetailSet", 2},
        {"", "", "oDetailInfo", 3}};
    // Type 1 rows are panes, type 2 rows dialogs, and the one type 3 row is the detail view. The
    // counts must agree before the loop indexes both tables.
    ASSERT_EQ(info.paneTable.size(), std::size(want));
    // 23 rows of 32 bytes each make 736 bytes.
    EXPECT_EQ(info.paneTableBytes, 23u * 32u);
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(info.paneTable[i].kind, want[i].kind) << i;
        EXPECT_EQ(info.paneTable[i].variant, want[i].variant) << i;
        EXPECT_EQ(info.paneTable[i].outlet, want[i].outlet) << i;
        EXPECT_EQ(info.paneTable[i].type, want[i].type) << i;
    }
    // One dialog of each kind: the variant the product names.
    std::vector<std::string> kinds;
    // The table has 20 dialog rows, but only one variant of a kind becomes a sub-window, which
    // leaves 11 kinds in the order of the table.
    for (pde::ViewRecord* v : dialog->SubWindows()) kinds.push_back(dialog->Info(v).kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"SecurePrint", "AccountTrack", "StoreInBox", "JobName", "Authentication",
                                               "NameServer", "SendEmail", "Admin", "ServerSet", "Popup", "DetailSet"}));
    EXPECT_EQ(dialog->Title(pane), "Output");
    EXPECT_EQ(dialog->DetailViews().size(), 1u);
    ASSERT_EQ(dialog->Print(), 1);
    // The release list follows the table and includes the variants that were not chosen. It has 22
    // names for 23 rows, because the 2MP row names no outlet.
    EXPECT_EQ(dialog->ReleasedObjects(), (std::vector<std::string>{"oOutput1MP", "oSecure1M", "oSecure2M", "oSecure1P", "oAccount1M",
                                                                   "oAccount1P", "oBox1M", "oJobname1P", "oAuthentic1M", "oIntermediate1M",
                                                                   "oIntermediate2M", "oIntermediate3M", "oEmail1",
                                                                   "oAdmin1M", "oAdmin2M", "oAdmin3M", "oAdmin4M", "oAdmin5M",
                                                                   "oServerSet1M",
                                                                   "oPopup1M", "oDetailSet", "oDetailInfo"}));
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(OutputTest, PaneTablesAndTheirRuleVariant) {
    Open();
    pde::PDEView* view = dialog->Info(pane).view;
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = view->CMPPDKeyTable(&count);
    // The count includes the final row, keys[91], whose control ID is 0, so 91 rows carry a real
    // control.
    ASSERT_EQ(count, 92);
    EXPECT_STREQ(keys[0].key, "OutputMethod");
    EXPECT_EQ(keys[0].related->ids[0], 1001);
    EXPECT_STREQ(keys[88].key, "CertServerType");
    EXPECT_EQ(keys[89].controlID, 15012);
    EXPECT_EQ(keys[89].related->count, 7);
    EXPECT_EQ(keys[90].related->count, 6);
    EXPECT_EQ(keys[91].controlID, 0);
    // Every Output view answers with the pane's table.
    int32_t boxCount = 0;
    // The pointers are compared, not the contents: the dialog must hand out the very same table as
    // the pane.
    EXPECT_EQ(dialog->Info(Sub("StoreInBox")).view->CMPPDKeyTable(&boxCount), keys);
    EXPECT_EQ(boxCount, 92);

    PDEControlTableRef table = dialog->Info(pane).table;
    ASSERT_EQ(PDEControlDataTblGetCount(table), 15);
    EXPECT_EQ(PDEControlDataID(PDEControlDataGetByIndex(table, 1)), 1002) << "the method's icon shares its ID";
    EXPECT_EQ(PDEControlDataKind(PDEControlDataGetByIndex(table, 14)), kControlKindPushButton);

    const ConstraintRule* rules1M = view->CMCstTableSOLID();
    ASSERT_NE(rules1M, nullptr);
    EXPECT_EQ(ConstraintRuleCount(rules1M), 2);
    EXPECT_STREQ(rules1M[1].target.key, "ZRSection");
    // An account-track dialog of type 1P brings the 1P rule table.
    std::string entry = pdetest::ReadTextFile(paths.entryPlistPath);
    // A replace of length 0 inserts: the AccountTrack entry goes in front of the existing key and
    // nothing is removed.
    entry.replace(entry.find("<key>PDL_Compornents</key>"), 0,
                  "<key>AccountTrack</key><dict><key>DialogType</key><string>1P</string></dict>");
    pdetest::WriteTextFile(paths.entryPlistPath, entry);
    // The dialog is not reopened, so the view has to look at the changed file on this call. Both
    // rule tables have two rules, and only the address tells them apart.
    EXPECT_NE(view->CMCstTableSOLID(), rules1M);
    EXPECT_EQ(ConstraintRuleCount(view->CMCstTableSOLID()), 2);
}

// The 1P account-track dialog is the nib's, with its outlets filled, when the product chooses it.
TEST_F(OutputTest, TheAccountTrack1PVariantComesFromTheNib) {
    // The whole custom information is replaced, so this one entry is all that the product says
    // about its dialogs.
    pdetest::WritePlist(customInfoPath(), cf::Value::dictionary({{"Output", cf::Value::dictionary({{"AccountTrack",
                                              cf::Value::dictionary({{"DialogType", Str("1P")}})}})}}));
    Open();
    pde::ViewRecord* account = Sub("AccountTrack");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(dialog->Info(account).variant, "1P");
    // Outlets are looked up by name through the object interface, so the view is cast to it first.
    auto* view = dynamic_cast<pde::Object*>(dialog->Info(account).view);
    ASSERT_NE(view, nullptr);
    for (const char* outlet : {"oSectionNumberLabelText", "oSectionNumberEditText", "oSaveConfigCheckBox",
                               "oDoNotShowDialogCheckBox", "oOKButton", "oCancelButton"}) {
        pde::OutletBase* o = view->FindOutlet(outlet);
        // Two things are checked: that the view declares the outlet, and that loading the nib
        // connected it to an object.
        ASSERT_NE(o, nullptr) << outlet;
        EXPECT_NE(o->Target(), nullptr) << outlet;
    }
    int32_t count = 0;
    EXPECT_EQ(dialog->Info(account).view->CMPPDKeyTable(&count), dialog->Info(pane).view->CMPPDKeyTable(&count));
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(OutputTest, StoreChoiceOpensTheUserBoxAndItsValuesGoEncoded) {
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* box) {
        Do(d.TypeText(box, 7002, "Quarterly report", &error), error);
        Do(d.TypeText(box, 7004, "42", &error), error);
        Do(d.PressKey(box, true, &error), error);
    });
    // The dialog opens and closes within this call, which is why the user's moves were queued
    // beforehand.
    Do(dialog->SetControl(pane, 1002, "Store", &error), error);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"StoreInBox"}));
    EXPECT_EQ(Choice(pane, 1002), "Store");
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("OutputMethod"), "Store");
    // Two digits for each byte, blank included: the 16 characters of "Quarterly report" give 32
    // digits, beginning with 51 for Q and 75 for u.
    EXPECT_EQ(Ticket("BoxName"), "517561727465726C79207265706F7274");
    EXPECT_EQ(Ticket("BoxNumber"), "3432");
    EXPECT_EQ(Ticket("BoxSaveConfig"), "<none>") << "the flags never reach the job";
    EXPECT_EQ(Ticket("BoxDoNotShowDialog"), "<none>");
    EXPECT_EQ(Ticket("UserPublicKey"), "5075626C6963") << "saved with the pane into the job, encoded";
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(OutputTest, CancelPutsTheMethodBackAndASkippedDialogKeepsTheChoice) {
    // This product shows no secure-print dialog.
    pdetest::WritePlist(customInfoPath(), cf::Value::dictionary({{"Output", cf::Value::dictionary({{"SecurePrint",
                                              cf::Value::dictionary({{"DialogType", Str("None")}})}})}}));
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* box) { Do(d.PressKey(box, false, &error), error); });
    Do(dialog->SetControl(pane, 1002, "StorePrint", &error), error);
    // The dialog had opened for StorePrint; its Cancel returns the pop-up to Print, the value it
    // had before.
    EXPECT_EQ(Choice(pane, 1002), "Print") << "back to the job's method";
    // A method without a dialog of its own stands: the last Cancel does not count for it.
    Do(dialog->SetControl(pane, 1002, "Secure", &error), error);
    EXPECT_EQ(Choice(pane, 1002), "Secure");

    // Do not show again: the dialog is skipped and counts as OK.
    dialog.reset();
    // The driver keeps its record across dialogs, so the list is emptied to make the check below
    // speak of the second session only.
    driver.runs.clear();
    WriteUser(cf::Value::dictionary({{"BoxSaveConfig", cf::Value::boolean(true)},
                                     {"BoxDoNotShowDialog", cf::Value::boolean(true)}}));
    Open();
    Do(dialog->SetControl(pane, 1002, "Store", &error), error);
    // No dialog opened, yet the choice stands: a dialog skipped by its flag must not be taken for
    // a cancelled one.
    EXPECT_TRUE(driver.runs.empty());
    EXPECT_EQ(Choice(pane, 1002), "Store");
}

// Reset gives a dialog's fields their defaults and leaves it open; the user's name defaults to the login name.
TEST_F(OutputTest, ResetGivesEachDialogItsDefaultsAndLeavesItOpen) {
    // One row for each dialog: the pane control and value that open it, the kind expected, the
    // field to type into, the dialog's Reset button, and the text the field must hold afterwards.
    struct Case {
        int32_t paneControl;
        const char* choice;
        const char* kind;
        int32_t field, reset;
        std::string defaultText;
    };
    const Case cases[] = {
        {1002, "Store", "StoreInBox", 7002, 7204, ""},
        {1003, "on", "SendEmail", 6002, 6204, ""},
        {1004, "on", "Authentication", 9003, 9204, UtilOutput_LoginName()},
        {1005, "on", "AccountTrack", 10002, 10204, ""},
    };
    Open();
    for (const Case& c : cases) {
        // Starts with a value no field would give, so a row without text cannot pass for one that
        // was reset to empty.
        std::string afterReset = "<none>";
        bool stillOpen = false;
        InDialog([&](pde::PrintDialog& d, pde::ViewRecord* v) {
            Do(d.TypeText(v, c.field, "typed", &error), error);
            Do(d.Press(v, c.reset, &error), error);
            if (std::string* text = PDEControlDataGetEditTextString(Row(v, c.field))) afterReset = *text;
            // Taken inside the action, while the dialog is still in front; after the Cancel below
            // it could no longer be seen.
            stillOpen = d.FrontView() == v;
            Do(d.PressKey(v, false, &error), error);
        });
        Do(dialog->SetControl(pane, c.paneControl, c.choice, &error), error);
        ASSERT_FALSE(driver.runs.empty());
        EXPECT_EQ(driver.runs.back(), c.kind);
        EXPECT_EQ(afterReset, c.defaultText) << c.kind;
        EXPECT_TRUE(stillOpen) << c.kind;
    }
    // One run for each case shows that neither Reset nor the Cancel that follows opened a dialog
    // again.
    EXPECT_EQ(driver.runs.size(), std::size(cases));
}

TEST_F(OutputTest, UserBoxRefusesBadFieldsOneAtATimeAndKeepsTheFocus) {
    Open();
    pde::ViewRecord* box = Sub("StoreInBox");
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(box).view);
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* b) {
        // Both fields are made bad at once: 65 characters are refused as a file name and "12a" as
        // a box number. The first OK reports only the name, and the second, after the name is put
        // right, only the number.
        Do(d.TypeText(b, 7002, std::string(65, 'x'), &error), error);
        Do(d.TypeText(b, 7004, "12a", &error), error);
        Do(d.Press(b, 7201, &error), error);
        EXPECT_EQ(driver.alerts.size(), 1u) << "the box number is not checked after a bad file name";
        // The refused field takes the focus. Row 1 of the dialog's table is expected to be the
        // file name here, and after the second refusal the focus moves to 7004.
        EXPECT_EQ(SpFirstResponder(window), dialog->Info(b).table->rows[1]->control);
        Do(d.TypeText(b, 7002, "ok", &error), error);
        Do(d.Press(b, 7201, &error), error);
        EXPECT_EQ(driver.alerts.size(), 2u);
        EXPECT_EQ(SpFirstResponder(window), PDEControlDataControl(Row(b, 7004)));
        EXPECT_FALSE(d.FrontView() != b) << "still open";
        Do(d.PressKey(b, false, &error), error);
    });
    // One answer for each of the two alerts. They are queued in time because the action above does
    // not run until SetControl opens the dialog.
    driver.answers = {0, 0};
    Do(dialog->SetControl(pane, 1002, "Store", &error), error);
    EXPECT_NE(driver.alerts.at(0).find("File Name"), std::string::npos) << driver.alerts.at(0);
    EXPECT_NE(driver.alerts.at(1).find("User Box Number"), std::string::npos) << driver.alerts.at(1);
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(OutputTest, SaveBoxOffTurnsOffAndGreysDoNotShow) {
    Open();
    pde::ViewRecord* box = Sub("StoreInBox");
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* b) {
        // Saving goes on first, since "do not show" depends on it: with 7005 off, 7006 is cleared
        // and greyed, so a dialog cannot be skipped without saved values.
        Do(d.SetControl(b, 7005, "on", &error), error);
        Do(d.SetControl(b, 7006, "on", &error), error);
        EXPECT_TRUE(Enabled(b, 7006));
        Do(d.SetControl(b, 7005, "off", &error), error);
        EXPECT_FALSE(On(b, 7006));
        EXPECT_FALSE(Enabled(b, 7006));
        Do(d.PressKey(b, false, &error), error);
    });
    Do(dialog->SetControl(pane, 1002, "Store", &error), error);
    EXPECT_EQ(driver.runs.size(), 1u);
    (void)box;
}

TEST_F(OutputTest, SavedUserBoxSettingsComeBackOnlyWithTheSaveFlag) {
    const std::string name = "4E616D65", number = "37";  // "Name", "7"
    WriteUser(cf::Value::dictionary({{"BoxSaveConfig", cf::Value::boolean(true)},
                                     {"BoxName", Str(name.c_str())},
                                     {"BoxNumber", Str(number.c_str())}}));
    Open();
    pde::ViewRecord* box = Sub("StoreInBox");
    EXPECT_TRUE(On(box, 7005));
    EXPECT_EQ(*PDEControlDataGetEditTextString(Row(box, 7002)), "Name");
    EXPECT_EQ(*PDEControlDataGetEditTextString(Row(box, 7004)), "7");

    dialog.reset();
    // The name is still in the file, so the empty field below shows that the flag, not a missing
    // value, kept it from loading.
    WriteUser(cf::Value::dictionary({{"BoxSaveConfig", cf::Value::boolean(false)}, {"BoxName", Str(name.c_str())}}));
    Open();
    // The old record went with the old dialog, so the new one has to be looked up.
    box = Sub("StoreInBox");
    EXPECT_FALSE(On(box, 7005));
    EXPECT_EQ(*PDEControlDataGetEditTextString(Row(box, 7002)), "") << "the fields stay as they are";
}

TEST_F(OutputTest, EmailBoxOpensItsDialogAndCancelUnticksIt) {
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* mail) { Do(d.PressKey(mail, false, &error), error); });
    Do(dialog->SetControl(pane, 1003, "on", &error), error);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"SendEmail"}));
    // The count of runs stays at one from here on: the box is already off after Cancel, and
    // setting it to off once more opens nothing.
    EXPECT_FALSE(On(pane, 1003));
    Do(dialog->SetControl(pane, 1003, "off", &error), error);
    EXPECT_EQ(driver.runs.size(), 1u) << "unticking opens nothing";

    // An empty address reads "Not Set" in the dialog's summary.
    std::vector<pde::SummaryLine> lines = dialog->Summary(Sub("SendEmail"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, "E-mail Address");
    EXPECT_EQ(lines[0].value, "Not Set");

    // The second pass confirms the dialog instead. Only then does the box stay ticked, and the job
    // receives both the flag and the encoded address.
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* mail) {
        Do(d.TypeText(mail, 6002, "ann@example.com", &error), error);
        Do(d.PressKey(mail, true, &error), error);
    });
    Do(dialog->SetControl(pane, 1003, "on", &error), error);
    EXPECT_TRUE(On(pane, 1003));
    EXPECT_EQ(dialog->Summary(Sub("SendEmail"))[0].value, "ann@example.com");
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("SendEMail"), "True");
    EXPECT_EQ(Ticket("EmailAddress"), "616E6E406578616D706C652E636F6D");
}

TEST_F(OutputTest, JobNameAutoGreysTheFieldAndTheSummarySaysAutomatic) {
    Open();
    pde::ViewRecord* job = Sub("JobName");
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(job).view);
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* j) {
        EXPECT_EQ(Choice(j, 8002), "Auto");
        EXPECT_FALSE(Enabled(j, 8003));
        Do(d.PressKey(j, true, &error), error);  // nothing to validate
    });
    // The window is shown directly, without a pane control. The result 1 means OK; a later test
    // gets 2 for Cancel.
    EXPECT_EQ(window->willShow(nullptr, false), 1);
    EXPECT_TRUE(driver.alerts.empty());
    std::vector<pde::SummaryLine> lines = dialog->Summary(pane);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().label, "Job Name");
    EXPECT_EQ(lines.back().value, "Automatic");

    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* j) {
        Do(d.SetControl(j, 8002, "Manual", &error), error);
        EXPECT_TRUE(Enabled(j, 8003));
        // The dialog must stay open after this refusal, because the typing and the second OK below
        // go to the same run.
        Do(d.Press(j, 8201, &error), error);  // an empty name is refused
        EXPECT_EQ(driver.alerts.size(), 1u);
        Do(d.TypeText(j, 8003, "Budget 2027", &error), error);
        Do(d.Press(j, 8201, &error), error);
    });
    driver.answers = {0};
    EXPECT_EQ(window->willShow(nullptr, false), 1);
    // Nothing has been printed yet: OK in the dialog is enough to put the type and the encoded
    // name into the job settings.
    EXPECT_EQ(Ticket("JobNameType"), "Manual");
    EXPECT_EQ(Ticket("JobName"), "4275646765742032303237");
    EXPECT_EQ(dialog->Summary(pane).back().value, "Budget 2027");
}

TEST_F(OutputTest, TheIntermediateServerForcesAuthenticationOnAndAccountTrackOff) {
    // The lower-case spelling switches the server on too. The job and the administrator both ask
    // for account track as well, and the server still has to win over them.
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("nameserver")}, {"PopupAccountTrack", Str("True")}}));
    Open(cf::Value::dictionary({{"ZRSection", Str("True")}}));
    EXPECT_TRUE(On(pane, 1004));
    EXPECT_FALSE(On(pane, 1005));
    EXPECT_FALSE(Enabled(pane, 1004));
    EXPECT_FALSE(Enabled(pane, 1005));
    // The forced values are in the job settings as soon as the pane is open, not just on screen.
    EXPECT_EQ(Ticket("ZRAuthentication"), "True");
    EXPECT_EQ(Ticket("ZRSection"), "False");
}

TEST_F(OutputTest, PopupAuthenticationForcesOnlyItsOwnBox) {
    WriteAdmin(cf::Value::dictionary({{"PopupAuthentication", Str("true")}}));
    Open();
    EXPECT_TRUE(On(pane, 1004));
    EXPECT_FALSE(Enabled(pane, 1004));
    // Account track keeps its own state and stays free to change, unlike under the intermediate
    // server, which locks both boxes.
    EXPECT_FALSE(On(pane, 1005));
    EXPECT_TRUE(Enabled(pane, 1005));
}

TEST_F(OutputTest, DetailViewListsTheDialogsInUse) {
    // The texts are given in their job form and must appear decoded. Secure print, authentication
    // and account track are not in use, so the list has no block of their own for them.
    Open(cf::Value::dictionary({{"OutputMethod", Str("Store")},
                                {"BoxName", Str("4E616D65")},
                                {"BoxNumber", Str("37")},
                                {"SendEMail", Str("True")},
                                {"EmailAddress", Str("6140622E63")}}));
    // Labels are indented by four blanks and values by eight, and a dashed row closes each block.
    EXPECT_EQ(dialog->DetailRows(dialog->DetailViews().front()),
              (std::vector<std::string>{"Save in User Box", "    File Name:", "        Name", "    User Box Number:",
                                        "        7", "----------------", "Job Name", "    Automatic",
                                        "----------------", "E-mail Notice", "    E-mail Address:", "        a@b.c",
                                        "----------------", "Administrator Settings", "    Show at Print:",
                                        "        User Authentication:", "        Off", "        Account Track:",
                                        "        Off", "        Secure Print:", "        Off",
                                        "    Certificate Simple Authentication:", "        Off",
                                        "    Custom Encryption Key:", "        Off", "        Key:",
                                        "----------------"}));
    pde::TableView* list = dynamic_cast<pde::TableView*>(
        dynamic_cast<pde::Object*>(dialog->Info(dialog->DetailViews().front()).detail)
            ->FindOutlet("oDetailInfoListView")
            ->Target());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Rows()[0].cells[0].fontSize, 11.0);
    // The list is for reading only, so it refuses a selection.
    EXPECT_FALSE(list->selectRow(0));

    // Without the custom information's job-name type the block goes.
    dialog.reset();
    pdetest::WritePlist(customInfoPath(), cf::Value::dictionary({}));
    // No store method is chosen either, so with the job-name block gone the e-mail block comes
    // first.
    Open(cf::Value::dictionary({{"SendEMail", Str("True")}, {"EmailAddress", Str("6140622E63")}}));
    EXPECT_EQ(dialog->DetailRows(dialog->DetailViews().front()).front(), "E-mail Notice");
}

TEST_F(OutputTest, DetailSettingsOutlineFollowsThePPDsStoreMethods) {
    // Opens the pane with the given PPD, gathers the titles while the detail settings are up, and
    // drops the dialog at the end so that the next call starts afresh.
    auto titlesOfOutline = [this](const std::string& ppd) {
        Open(cf::Value(), ppd);
        std::vector<std::string> rows;
        InDialog([&](pde::PrintDialog& d, pde::ViewRecord* set) {
            auto* view = dynamic_cast<pde::Object*>(d.Info(set).view);
            auto* list = dynamic_cast<pde::TableView*>(view->FindOutlet("oStatusListView")->Target());
            Do(d.Press(set, 3206, &error), error);  // close all: titles only
            // The rows are copied while the dialog is open, after closing all groups has left just
            // the titles.
            for (const auto& row : list->Rows()) rows.push_back(row.cells[0].text);
            EXPECT_FALSE(PDEControlDataIsEnabled(Row(set, 3003))) << "nothing selected";
            Do(d.PressKey(set, true, &error), error);
        });
        Do(dialog->Press(pane, 1201, &error), error);
        dialog.reset();
        return rows;
    };
    EXPECT_EQ(titlesOfOutline(kDriverPPD),
              (std::vector<std::string>{"Secure Print", "Save in User Box", "Job Name", "E-mail Notice",
                                        "User Authentication", "Intermediate Server", "Account Track", "Administrator Settings"}));
    std::string ppd = pdetest::ReadTextFile(kDriverPPD);
    // Both store methods have to go before the user-box title disappears. A line not found in the
    // PPD makes erase throw, so the test cannot go on with an unchanged file.
    for (const char* line : {"*OutputMethod Store/Save in User Box: \"\"\n", "*OutputMethod StorePrint/Save and Print: \"\"\n"})
        ppd.erase(ppd.find(line), std::string(line).size());
    pdetest::WriteTextFile(dir.path() + "/nostore.ppd", ppd);
    EXPECT_EQ(titlesOfOutline(dir.path() + "/nostore.ppd"),
              (std::vector<std::string>{"Secure Print", "Job Name", "E-mail Notice", "User Authentication", "Intermediate Server",
                                        "Account Track", "Administrator Settings"}));
}

TEST_F(OutputTest, DetailSettingsChangeOpensTheSelectedDialog) {
    Open();
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* set) {
        auto* view = dynamic_cast<pde::Object*>(d.Info(set).view);
        auto* list = dynamic_cast<pde::TableView*>(view->FindOutlet("oStatusListView")->Target());
        ASSERT_GE(list->Rows().size(), 3u);
        // The row is found by its title, since its position depends on which groups are open and
        // what they list. The assertion after the loop catches a title that is not there.
        size_t mail = 0;
        while (mail < list->Rows().size() && list->Rows()[mail].cells[0].text != "E-mail Notice") ++mail;
        ASSERT_LT(mail, list->Rows().size());
        EXPECT_TRUE(list->selectRow(static_cast<int32_t>(mail)));
        Do(d.Press(set, 3205, &error), error);  // an event: the update pass enables Change
        EXPECT_TRUE(PDEControlDataIsEnabled(Row(set, 3003)));
        // The e-mail dialog runs inside this press and uses up the second queued action; control
        // then returns here, and the next line closes the detail settings.
        Do(d.Press(set, 3003, &error), error);
        Do(d.PressKey(set, true, &error), error);
    });
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* mail) { Do(d.PressKey(mail, false, &error), error); });
    Do(dialog->Press(pane, 1201, &error), error);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"DetailSet", "SendEmail"}));
    EXPECT_TRUE(dialog->Errors().empty());
}

TEST_F(OutputTest, AccountTrackFromThePaneStoresNameAndKeyEncoded) {
    Open();
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* a) { Do(d.PressKey(a, false, &error), error); });
    Do(dialog->SetControl(pane, 1005, "on", &error), error);
    EXPECT_FALSE(On(pane, 1005)) << "Cancel unticks the box";
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        // The name is still empty, so OK is refused with one alert and the dialog stays open for
        // the typing that follows.
        Do(d.Press(a, 10201, &error), error);  // no name: refused
        EXPECT_EQ(driver.alerts.size(), 1u);
        Do(d.TypeText(a, 10002, "sales", &error), error);
        Do(d.TypeText(a, 10004, "4711", &error), error);
        Do(d.PressKey(a, true, &error), error);
    });
    driver.answers = {0};
    Do(dialog->SetControl(pane, 1005, "on", &error), error);
    EXPECT_TRUE(On(pane, 1005));
    std::vector<pde::SummaryLine> lines = dialog->Summary(Sub("AccountTrack"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value, "sales");
    EXPECT_EQ(lines[1].label, "Account Password");
    // The account name may be read in the summary, but the password must not occur there; the job
    // below still receives it as hex.
    EXPECT_EQ(lines[1].value.find("4711"), std::string::npos) << lines[1].value;
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("ZRSection"), "True");
    EXPECT_EQ(Ticket("SectionName"), "73616C6573");
    EXPECT_EQ(Ticket("SectionKey"), "34373131");
}

TEST_F(OutputTest, AccountKeyAskedAtPrintIsPutAsideAndComesBackOnCancel) {
    WriteAdmin(cf::Value::dictionary({{"PopupAccountTrack", Str("True")}}));
    // The job already carries the key 4711 (34373131). Because it will be asked at Print, the
    // dialog shows the field empty and greyed in the meantime.
    Open(cf::Value::dictionary({{"SectionName", Str("73616C6573")}, {"SectionKey", Str("34373131")}}));
    pde::ViewRecord* account = Sub("AccountTrack");
    auto* window = dynamic_cast<ZRSubWindow*>(dialog->Info(account).view);
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_EQ(*PDEControlDataGetEditTextString(Row(a, 10004)), "");
        EXPECT_FALSE(Enabled(a, 10004));
        EXPECT_FALSE(Enabled(a, 10003));
        EXPECT_EQ(d.Summary(a).at(1).value, "Not Set");
        Do(d.PressKey(a, false, &error), error);
    });
    // 2 is the result for Cancel. After it the field must hold the job's key again; otherwise just
    // looking at the dialog would lose it.
    EXPECT_EQ(window->willShow(nullptr, false), 2);
    EXPECT_EQ(*PDEControlDataGetEditTextString(Row(account, 10004)), "4711");
}

TEST_F(OutputTest, WithTheIntermediateServerOnTheOutlineDoesNotOpenAccountTrack) {
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    InDialog([&](pde::PrintDialog& d, pde::ViewRecord* set) {
        // Change must do nothing for this row. If the account dialog did open, it would use up the
        // action queued for the e-mail dialog and appear in the list of runs.
        Do(d.SetControl(set, 3002, "Account Track", &error), error);
        Do(d.Press(set, 3003, &error), error);
        Do(d.SetControl(set, 3002, "E-mail Notice", &error), error);
        Do(d.Press(set, 3003, &error), error);
        Do(d.PressKey(set, true, &error), error);
    });
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* mail) { Do(d.PressKey(mail, false, &error), error); });
    Do(dialog->Press(pane, 1201, &error), error);
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"DetailSet", "SendEmail"}));
}

// The print-time sequence, with the bundle's own dialogs standing in for
// the intermediate-server and pop-up dialogs of the administrator's choice.
class PrintTimeTest : public OutputFixture {
protected:
    // The plug-in object's class lives in the bundle, so no type check can run here.
    __attribute__((no_sanitize("vptr"))) _OutputPluginContextBlock& Context() {
        return static_cast<OutputPlugin*>(dialog->Plugins().front().plugin)->mOutputContext;
    }
    // The kind has to exist in the open dialog, since the record is used without a check. The
    // result is null if the view is no ZRSubWindow.
    ZRSubWindow* Window(const char* kind) { return dynamic_cast<ZRSubWindow*>(dialog->Info(Sub(kind)).view); }
};

TEST_F(PrintTimeTest, TheIntermediateServerDialogHonoursItsFlagOnlyWithoutPopupAuthentication) {
    WriteUser(cf::Value::dictionary({{"BoxSaveConfig", cf::Value::boolean(true)},
                                     {"BoxDoNotShowDialog", cf::Value::boolean(true)}}));
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    ZRSubWindow* server = Window("StoreInBox");
    // Both places in the context are filled, so the absence of runs below comes from the rules and
    // not from a dialog that was never set.
    Context().oIntermediate = server;
    Context().oPopup = Window("SendEmail");
    EXPECT_TRUE(dialog->Plugins().front().plugin->CMShouldPrint()) << "skipped by its flag: printing goes on";
    EXPECT_TRUE(driver.runs.empty()) << "neither the server dialog nor the pop-up";
    // The mark is set when printing may go on and, as the end of this test shows, is off again
    // after a cancelled dialog.
    EXPECT_TRUE(PDECoreIsPrintedArgument(Session()));

    // Written while the dialog stays open: the print check has to take up the new settings at its
    // next call, without another Open.
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}, {"PopupAuthentication", Str("True")}}));
    std::string titleSeen;
    // The title is noted during the run because it is changed only while the window is up. No key
    // is pressed, and a dialog left open counts as Cancel.
    InDialog([&](pde::PrintDialog&, pde::ViewRecord*) { titleSeen = server->title; });  // left open: Cancel
    EXPECT_FALSE(dialog->Plugins().front().plugin->CMShouldPrint());
    // Only the server dialog ran: after its Cancel the pop-up must not follow.
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"StoreInBox"}));
    EXPECT_EQ(titleSeen, "VELORAN 48Q-5t PS") << "shown under the queue's nickname";
    EXPECT_EQ(server->title, "Save in User Box") << "its own title again";
    EXPECT_FALSE(PDECoreIsPrintedArgument(Session()));
}

TEST_F(PrintTimeTest, PopupAccountTrackAloneShowsThePrintTimeDialog) {
    WriteAdmin(cf::Value::dictionary({{"PopupAccountTrack", Str("True")}}));
    Open();
    Context().oPopup = Window("SendEmail");
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) {
        // The context already holds 1 while the dialog is up, before the user has answered.
        EXPECT_EQ(Context().popResult, 1);
        Do(d.TypeText(v, 6002, "a@b.c", &error), error);
        Do(d.PressKey(v, true, &error), error);
    });
    EXPECT_TRUE(dialog->Plugins().front().plugin->CMShouldPrint());
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"SendEmail"}));

    // The second round uses the same open dialog and settings, so the different outcome is due to
    // Cancel alone.
    InDialog([this](pde::PrintDialog& d, pde::ViewRecord* v) { Do(d.PressKey(v, false, &error), error); });
    EXPECT_FALSE(dialog->Plugins().front().plugin->CMShouldPrint()) << "Cancel stops the print";
    EXPECT_FALSE(PDECoreIsPrintedArgument(Session()));
}

TEST_F(PrintTimeTest, NoAdministratorSettingsNoPopups) {
    Open();
    // The dialogs are supplied although none should open, so the empty list of runs is due to the
    // missing administrator settings.
    Context().oPopup = Window("SendEmail");
    Context().oSecurePrint = Window("JobName");  // no popupable answer: counts as NO
    EXPECT_TRUE(dialog->Plugins().front().plugin->CMShouldPrint());
    EXPECT_TRUE(driver.runs.empty());
}

}  // namespace
