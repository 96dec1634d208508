// The Output helpers on a session of their own: the administrator tests,
// the administrator file with its moved credentials and the re-encoding when
// the custom key changes, the intermediate-server resets and the icons.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "output/OutputUtil.h"
#include "TestSupport.h"
#include "pde/Encoding.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

using pdetest::Str;

namespace {

// An administrator dialog that stores what the test gives it.
class FakeAdmin : public AdminDlg {
public:
    // Returned as the dialog's certificate state. The credential test changes it together with
    // CertSimpleAuthReq in values, so that the state and the saved string agree.
    int32_t cert = 0;
    std::map<std::string, std::string> values;
    int32_t isCertSimpleAuthReqState() override { return cert; }
    // Copies each pair into the settings as a string, ignores the container argument and reports
    // success with 0. values is left as it is, so a second save through the same object offers the
    // same settings again, which the "nothing changes" steps below depend on.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t) override {
        for (const auto& [key, value] : values) ZRDictionarySetValue(settings, key, Str(value.c_str()));
        return 0;
    }
};

// The write helpers put whole dictionaries on disk, and Admin() and User() read them back through
// the settings file functions. A test therefore checks what was really stored, not a copy held in
// memory.
class OutputUtilTest : public pdetest::SessionTest {
protected:
    // UserKey and SecureKey stand in both lists, and the tests below encode them with the custom
    // key. UserName is only in the first list and is encoded without one.
    void SetUp() override {
        WriteEntry({"UserName", "UserKey", "SecureKey", "NameServerPassword"}, {"UserKey", "SecureKey"});
    }
    // A failed ASSERT in a helper returns from the helper only. The test is marked as failed, but
    // it goes on with whatever the file held before.
    void WriteAdmin(const cf::Value& dict) { ASSERT_EQ(pde::WriteAdminPList(paths, product, queue, dict), 0); }
    void WriteUser(const cf::Value& dict) { ASSERT_EQ(pde::WriteUserPList(paths, product, queue, dict), 0); }
    cf::Value Admin() { return pde::ReadAdminPList(paths, product, queue); }
    cf::Value User() { return pde::ReadUserPList(paths, product, queue); }
    void CustomInfo(const cf::Value& output) {
        pdetest::WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"Output", output}}));
    }
    std::string Text(const cf::Value& v) { return v.asString() ? *v.asString() : "<none>"; }
    std::string TicketText(const char* key) { return Text(ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(session), key)); }
    // A null customKey is passed on as an empty value, not as an empty string. That is the way to
    // ask for the plain hexadecimal form, in which "ann" becomes 616E6E.
    cf::Value Encode(const char* key, const char* text, const char* customKey) {
        return MyCFStringCreateCopyWithEncodeArgument(key, Str(text), customKey ? Str(customKey) : cf::Value(), session);
    }
    std::string Decode(const cf::Value& stored, const char* key, const char* customKey) {
        return Text(MyCFStringCreateCopyWithDecodeArgument(key, stored, customKey ? Str(customKey) : cf::Value(), session));
    }
};

TEST_F(OutputUtilTest, PopupTestsFallBackToTheProductDefaultOnlyWhileTheFileExists) {
    // The default of true is set for PopupAuthentication alone. It makes the first check below
    // meaningful: with no administrator file the answer is false even though the product default
    // says true.
    CustomInfo(cf::Value::dictionary(
        {{"Admin", cf::Value::dictionary({{"PopupAuthentication", cf::Value::dictionary({{"Default", cf::Value::boolean(true)}})}})}}));
    Open();
    EXPECT_FALSE(IsPopupAuthenticationEnableArgument(session)) << "no administrator file";
    struct Case {
        const char* stored;  // null: the key is absent
        bool want;
    };
    // Only the absent key takes the default. "Yes" is present but is not a form of "true", so it
    // reads false and does not fall back. The session stays open through the loop, so each changed
    // answer has to come from the file just written.
    for (const Case& c : {Case{nullptr, true}, Case{"TRUE", true}, Case{"true", true}, Case{"False", false},
                          Case{"Yes", false}}) {
        cf::MutableDictionary admin;
        // The null case leaves the key out altogether; an empty string would be a stored value and
        // so a different case.
        if (c.stored) admin.set("PopupAuthentication", Str(c.stored));
        WriteAdmin(admin.build());
        EXPECT_EQ(IsPopupAuthenticationEnableArgument(session), c.want) << (c.stored ? c.stored : "absent");
    }
    // Account track has no product default here: absent reads false.
    EXPECT_FALSE(IsPopupAccountTrackEnableArgument(session));
    EXPECT_FALSE(IsPopupSecurePrintEnableArgument(session));
}

TEST_F(OutputUtilTest, IntermediateServerOnIgnoresCaseAndOffIsExact) {
    Open();
    EXPECT_FALSE(IsNameServerEnableArgument(session));
    // "nameserver" and "DEVICENAME" show that case is ignored for the server kinds as well as for
    // "True". "Other" shows that an unknown word does not count as on.
    const std::pair<const char*, bool> on[] = {{"True", true}, {"nameserver", true}, {"DEVICENAME", true},
                                               {"None", false}, {"False", false}, {"Other", false}};
    for (const auto& [value, want] : on) {
        WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str(value)}}));
        EXPECT_EQ(IsNameServerEnableArgument(session), want) << value;
    }
    // The off test looks at a dictionary, not at the session's file, and answers 1 or 0. It is not
    // the reverse of the on test: with the key absent, both say no.
    const std::pair<const char*, int32_t> off[] = {{"False", 1}, {"None", 1}, {"none", 0}, {"True", 0}, {nullptr, 0}};
    for (const auto& [value, want] : off) {
        cf::MutableDictionary d;
        if (value) d.set("NameServerEnable", Str(value));
        EXPECT_EQ(UtilOutput_IsIntermediateServerOn2Off(&d), want) << (value ? value : "absent");
    }
}

TEST_F(OutputUtilTest, SecurePrintModeIsExact) {
    const std::pair<const char*, int32_t> cases[] = {{"ID", 0}, {"IDPW", 1}, {"id", -1}, {"", -1}};
    for (const auto& [value, want] : cases) {
        // The mode is taken from the job ticket, so each case opens the session again with a
        // ticket of its own.
        Open(cf::Value::dictionary({{"PopupSecureMode", Str(value)}}));
        EXPECT_EQ(UtilOutput_IsSecurePrintMode(session), want) << value;
    }
    // Opening without a ticket drops the last case's value, so -1 here stands for an absent mode;
    // the null session gives the same answer.
    Open();
    EXPECT_EQ(UtilOutput_IsSecurePrintMode(session), -1);
    EXPECT_EQ(UtilOutput_IsSecurePrintMode(nullptr), -1);
}

TEST_F(OutputUtilTest, IconsByKind) {
    Open();
    // The last two codes are written as numbers because their final bytes, 0x86 and 0x89, lie
    // above the ASCII range and cannot be spelled as plain characters.
    const std::tuple<int32_t, const char*, uint32_t> cases[] = {
        {0, "pv/JobManage/Jobmanagement_print", FourCharCode("ICNU")},
        {3, "pv/JobManage/Jobmanagement_p_HDD", FourCharCode("ICNT")},
        {6, "pv/Authentication/Authentication_on", 0x49434E86u},
        {9, "pv/AccountTrack/Account_off", 0x49434E89u},
    };
    for (const auto& [kind, name, code] : cases) {
        // A fresh control for each kind, so that an icon left by the previous round cannot satisfy
        // the checks.
        pde::Control control;
        DrawOutputIconArgument(session, &control, kind);
        // This has to be fatal, since the next two lines dereference the icon.
        ASSERT_NE(control.icon, nullptr) << kind;
        EXPECT_EQ(control.icon->name, name);
        EXPECT_EQ(control.icon->code, code);
    }
    // Kind 10 has no icon, and the control keeps its null pointer.
    pde::Control control;
    DrawOutputIconArgument(session, &control, 10);
    EXPECT_EQ(control.icon, nullptr);
}

TEST_F(OutputUtilTest, CertificateSimpleAuthenticationParksTheCredentialsInTheAdministratorFile) {
    WriteAdmin(cf::Value::dictionary({}));
    // The ticket starts with both credentials in hexadecimal, 616E6E for "ann" and 31 for "1". The
    // save below has to carry these strings into the file unchanged.
    Open(cf::Value::dictionary({{"UserName", Str("616E6E")}, {"UserKey", Str("31")}}));
    FakeAdmin admin;
    admin.cert = 1;
    admin.values = {{"CertSimpleAuthReq", "True"}};
    ASSERT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), 0);
    cf::Value file = Admin();
    EXPECT_EQ(Text(file.get("UserName")), "616E6E");
    EXPECT_EQ(Text(file.get("UserKey")), "31");
    EXPECT_FALSE(file.get("NameServerUserName").asString()) << "no value in ticket or PPD: no key";

    // Unchanged: nothing moves.
    ZRDictionarySetValue(PDECoreGetPrintSettingZRDictionary(session), "UserName", Str("626F62"));
    ASSERT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), 0);
    EXPECT_EQ(Text(Admin().get("UserName")), "616E6E");

    // Off again: back into the job ticket and out of the file.
    admin.cert = 0;
    admin.values = {{"CertSimpleAuthReq", "False"}};
    ASSERT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), 0);
    EXPECT_EQ(TicketText("UserName"), "616E6E");
    EXPECT_FALSE(Admin().get("UserName").asString());
    EXPECT_FALSE(Admin().get("UserKey").asString());
}

TEST_F(OutputUtilTest, ANewCustomKeyReencodesEveryStoredCopyAfterTheFileIsWritten) {
    SetCustomKey("old key");
    // Encode needs an open session, so this one serves to prepare the values. The session is
    // opened again below with the encoded UserKey in its ticket.
    Open();
    cf::Value ticketKey = Encode("UserKey", "1234", "old key");
    WriteUser(cf::Value::dictionary({{"SecureKey", Encode("SecureKey", "9876", "old key")},
                                     {"UserName", Encode("UserName", "ann", nullptr)}}));
    // Starts from the present file content, so that the keys already stored there survive the
    // rewrite.
    cf::MutableDictionary adminDict(Admin());
    adminDict.set("CertSimpleAuthReq", Str("True"));
    adminDict.set("UserKey", Encode("UserKey", "5555", "old key"));  // parked
    WriteAdmin(adminDict.build());
    Open(cf::Value::dictionary({{"UserKey", ticketKey}}));

    FakeAdmin admin;
    // Matches the "True" already in the file, so no credentials move and the custom key is the
    // only change this save has to handle.
    admin.cert = 1;
    admin.values = {{"CustomAESEnable", "True"}, {"CustomAESKeyInfo", "new key"}};
    ASSERT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), 0);
    EXPECT_EQ(Decode(ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(session), "UserKey"), "UserKey", "new key"), "1234");
    EXPECT_EQ(Decode(User().get("SecureKey"), "SecureKey", "new key"), "9876");
    EXPECT_EQ(Decode(User().get("UserName"), "UserName", nullptr), "ann") << "plain hexadecimal stays as it was";
    EXPECT_EQ(Decode(Admin().get("UserKey"), "UserKey", "new key"), "5555") << "the parked copy too";
    EXPECT_EQ(Text(MyCopyCustomEncryptionKeyArgument(session)), "new key");

    // The same key again changes nothing.
    cf::Value before = User();
    std::string ticketBefore = TicketText("UserKey");
    ASSERT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), 0);
    EXPECT_EQ(User().get("SecureKey").asString() ? *User().get("SecureKey").asString() : "",
              *before.get("SecureKey").asString());
    EXPECT_EQ(TicketText("UserKey"), ticketBefore);
    EXPECT_TRUE(driver.answers.empty());
}

TEST_F(OutputUtilTest, AFailedWriteLeavesEveryValueAsItWasAndSaysSo) {
    SetCustomKey("old key");
    Open();
    cf::Value ticketKey = Encode("UserKey", "1234", "old key");
    WriteUser(cf::Value::dictionary({{"SecureKey", Encode("SecureKey", "9876", "old key")}}));
    cf::MutableDictionary adminDict(Admin());
    adminDict.set("CertSimpleAuthReq", Str("True"));
    adminDict.set("UserName", Str("616E6E"));
    WriteAdmin(adminDict.build());
    // Taken after the last setup write, because the checks at the end compare the whole text of
    // both files.
    const std::string adminBefore = pdetest::ReadTextFile(paths.adminPreferencesDir + "/VELORAN 48Q-5t/Office.plist");
    const std::string userBefore = pdetest::ReadTextFile(paths.userPreferencesDir + "/VELORAN 48Q-5t/Office.plist");
    // A key file others may write is not used: no secret can be written.
    ASSERT_EQ(chmod(paths.adminSealKeyPath.c_str(), 0666), 0);
    Open(cf::Value::dictionary({{"UserKey", ticketKey}}));

    FakeAdmin admin;
    admin.cert = 0;  // would move the parked name back into the ticket
    admin.values = {{"CustomAESEnable", "True"}, {"CustomAESKeyInfo", "new key"}};
    // One queued answer for the message to the user; the save has to use it up, which the empty
    // queue shows afterwards.
    driver.answers = {0};
    EXPECT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), -1);
    EXPECT_TRUE(driver.answers.empty()) << "the user was told";
    // The ticket still has the old key's encoding and has not received the parked name.
    // Re-encoding or moving anything ahead of the failed write would show in these two checks.
    EXPECT_EQ(TicketText("UserKey"), *ticketKey.asString());
    EXPECT_EQ(TicketText("UserName"), "<none>");
    EXPECT_EQ(pdetest::ReadTextFile(paths.adminPreferencesDir + "/VELORAN 48Q-5t/Office.plist"), adminBefore);
    EXPECT_EQ(pdetest::ReadTextFile(paths.userPreferencesDir + "/VELORAN 48Q-5t/Office.plist"), userBefore);
}

TEST_F(OutputUtilTest, ABrokenAdministratorFileIsNeverOverwritten) {
    Open();
    const std::string path = paths.adminPreferencesDir + "/VELORAN 48Q-5t/Office.plist";
    // The text breaks off inside a key element and cannot be parsed. The save has to give up with
    // -1, since writing a new file would lose whatever the old one held.
    pdetest::WriteTextFile(path, "<plist><dict><key>x");
    FakeAdmin admin;
    admin.values = {{"PopupAuthentication", "True"}};
    EXPECT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), -1);
    EXPECT_EQ(pdetest::ReadTextFile(path), "<plist><dict><key>x");
}

TEST_F(OutputUtilTest, SwitchingTheIntermediateServerOffResetsItsCredentials) {
    WriteAdmin(cf::Value::dictionary({}));
    WriteUser(cf::Value::dictionary({{"NameServerName", Str("srv")}, {"NameServerPassword", Str("70")},
                                     {"NameServerPassword_2", Str("71")}, {"Other", Str("kept")}}));
    Open(cf::Value::dictionary({{"NameServerName", Str("srv")}, {"NameServerUserName_2", Str("x")},
                                {"NameServerProjectCode", Str("p")}}));
    FakeAdmin admin;
    admin.values = {{"NameServerEnable", "False"}};
    // The administrator dialog's own save does it, as the real ones do.
    cf::MutableDictionary dict;
    dict.set("NameServerEnable", Str("False"));
    PDEControlTable empty;
    const int32_t ids[] = {1};
    // The dictionary being saved is the administrator's, yet the call also changes the job ticket
    // and the user's settings file, which the checks below read.
    UtilOutput_AdminSaveValues(&dict, kContainerAdminPList, &empty, ids, 1, session);
    EXPECT_EQ(TicketText("NameServerName"), "<none>");
    // In the ticket the _2 twin goes too, unlike the twin in the settings file further down.
    EXPECT_EQ(TicketText("NameServerUserName_2"), "<none>");
    EXPECT_EQ(TicketText("NameServerProjectCode"), "<none>");
    EXPECT_EQ(TicketText("NameServerPublic"), "True") << "the PPD default";
    cf::Value user = User();
    EXPECT_FALSE(user.get("NameServerName").asString());
    EXPECT_FALSE(user.get("NameServerPassword").asString());
    EXPECT_TRUE(user.get("NameServerPassword_2").asString()) << "the settings file keeps the twins";
    EXPECT_EQ(Text(user.get("NameServerPublic")), "True");
    EXPECT_EQ(Text(user.get("Other")), "kept");

    // Server on with pop-up authentication: every server key back to its PPD default, or gone.
    ZRDictionarySetValue(PDECoreGetPrintSettingZRDictionary(session), "NameServerPublic", Str("False"));
    WriteAdmin(cf::Value::dictionary({{"PopupAuthentication", Str("True")}}));
    // This replaces the whole user file, so NameServerPublic is no longer in it and has to be put
    // back by the save.
    WriteUser(cf::Value::dictionary({{"NameServerName", Str("srv")}, {"NameServerSaveConfig", cf::Value::boolean(true)}}));
    admin.values = {{"NameServerEnable", "NameServer"}};
    ASSERT_EQ(UtilOutput_AdminSaveToAdminPlist(&admin, session), 0);
    EXPECT_FALSE(User().get("NameServerName").asString());
    EXPECT_FALSE(User().get("NameServerSaveConfig").asBoolean()) << "no value is no key";
    EXPECT_EQ(TicketText("NameServerPublic"), "True");
    EXPECT_EQ(Text(User().get("NameServerPublic")), "True");
    EXPECT_EQ(TicketText("NameServerProjectCode"), "<none>");
}

TEST_F(OutputUtilTest, APopupDialogSavesNothingWhilePrinting) {
    Open();
    pde::Control field;
    field.text = "ann";
    SubWindowData record;
    UtilOutput_SubWindowTypePW(nullptr, {}, {}, {&field, "UserName"}, {}, &record);
    cf::MutableDictionary settings;
    // The printed state stays set for the rest of the test. The first save passes true as its last
    // argument and stores nothing; the next passes false and stores the name in spite of that
    // state.
    PDECoreSetPrintedArgument(session, true);
    UtilOutput_CMSaveValues(nullptr, &settings, kContainerJobTicket, &record, session, true);
    EXPECT_EQ(settings.count(), 0u);
    UtilOutput_CMSaveValues(nullptr, &settings, kContainerJobTicket, &record, session, false);
    EXPECT_EQ(Text(settings.get("UserName")), "616E6E");
    // Any other container needs the save box.
    cf::MutableDictionary user;
    // The same record and arguments as the save that worked, apart from the container, so the
    // container alone accounts for the empty result.
    UtilOutput_CMSaveValues(nullptr, &user, kContainerUserPList, &record, session, false);
    EXPECT_EQ(user.count(), 0u);
}

}  // namespace
