// Container 1: the job's values with the PPD default behind them, encoded
// stores, numbers, the paper and the paper-type conversion.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/Encoding.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"
#include "pde/SettingsFiles.h"

namespace {

using pdetest::Str;

// Each test starts from a job whose settings cover the cases needed: a choice, a real integer, a
// number kept as text, and text that merely starts with digits.
class JobTicketTest : public pdetest::SessionTest {
protected:
    void SetUp() override {
        // The first list names the keys that are stored encoded, the second those that the custom
        // key also enciphers. It has to be written before Open so that the session starts with it.
        WriteEntry({"UserName", "UserKey"}, {"UserKey"});
        Open(cf::Value::dictionary({{"ZRInputSlot", Str("Tray2")},
                                    {"com.apple.print.PrintSettings.PMCopies..n.", cf::Value::integer(3)},
                                    {"Offset", Str("-12")},
                                    {"Odd", Str("12ab")}}));
        ticket = PDECoreGetPrintSettingZRDictionary(session);
    }
    // Fetched once from the session that SetUp opened. Nothing refreshes it when a test calls Open
    // again, as the paper-type test does, so fetch it anew before using it after such a call.
    PMPrintSettings ticket = nullptr;
};

TEST_F(JobTicketTest, TheJobsValueElseThePPDDefault) {
    cf::Value v;
    EXPECT_EQ(PDECustomGetJobTicketPPDDict(session, "ZRInputSlot", &v), 0);
    EXPECT_EQ(v, Str("Tray2"));
    EXPECT_EQ(PDECustomGetJobTicketPPDDict(session, "MediaType", &v), 0);
    EXPECT_EQ(v, Str("Plain"));  // the PPD default
    // v still holds "Plain" from the call before, so the null checked next proves that a failed
    // lookup clears the result instead of leaving the old value.
    EXPECT_EQ(PDECustomGetJobTicketPPDDict(session, "Nothing", &v), -1);
    EXPECT_EQ(v, cf::Value());

    EXPECT_TRUE(CoreJobTicketValueCompareArgument("ZRInputSlot", Str("Tray2"), session));
    EXPECT_FALSE(CoreJobTicketValueCompareArgument("ZRInputSlot", Str("tray2"), session));  // exact
    // The alias is found in two steps: the setting gives the job's choice, Tray2, and the PPD
    // gives that choice's text, "Tray 2". CertServerType is not among the job's settings, so its
    // text has to come from the PPD.
    EXPECT_EQ(CoreJobTicketGetPpdAliasArgument("ZRInputSlot", session), Str("Tray 2"));
    EXPECT_EQ(CoreJobTicketGetPpdAliasArgument("CertServerType", session), Str("Not Used"));

    EXPECT_EQ(PDECoreGetPPDProductNameArgument(session), Str("VELORAN 48Q-5t"));
    EXPECT_EQ(PDECoreGetPrintQueueNameArgument(session), Str("Office"));
    EXPECT_EQ(CreateNickNameCFStringFromPPDArgument(session), Str("VELORAN 48Q-5t PS"));
}

TEST_F(JobTicketTest, StoresAreEncodedOnRequestAndTheCustomKeyStaysOut) {
    // The flag only asks for encoding; the lists decide whether it happens. "AB" is the bytes 41
    // and 42, hence "4142" for the listed UserName, while JobName with the same flag keeps its
    // plain text.
    EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, kContainerJobTicket, "UserName", Str("AB"), true, session), 0);
    EXPECT_EQ(ZRDictionaryGetValue(ticket, "UserName"), Str("4142"));
    EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, kContainerJobTicket, "JobName", Str("AB"), true, session), 0);
    EXPECT_EQ(ZRDictionaryGetValue(ticket, "JobName"), Str("AB"));  // not listed

    // The store call takes no key argument, so the key must come from the session and has to be
    // set first. 7077 is the plain hexadecimal of "pw"; any other stored form that decodes with
    // "k1" shows that the key was applied.
    SetCustomKey("k1");
    EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, kContainerJobTicket, "UserKey", Str("pw"), true, session), 0);
    cf::Value stored = ZRDictionaryGetValue(ticket, "UserKey");
    EXPECT_NE(stored, Str("7077"));
    EXPECT_EQ(MyCFStringCreateCopyWithDecodeArgument("UserKey", stored, Str("k1"), session), Str("pw"));

    // The administrator's key itself never reaches the filter.
    EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, kContainerJobTicket, "CustomAESKeyInfo", Str("k1"), true, session), -1);
    // The second way into the job ticket has to refuse the key as well. Checking the dictionary
    // afterwards shows that neither refused call left an entry behind.
    EXPECT_EQ(PDECustomSetJobTicketPPDDict(session, "CustomAESKeyInfo", Str("k1")), -1);
    EXPECT_FALSE(ZRDictionaryContainsKey(ticket, "CustomAESKeyInfo"));
    cf::MutableDictionary admin;
    // The same key and flag succeed here because the container argument differs. The value is
    // stored as it is, since CustomAESKeyInfo is in neither list.
    EXPECT_EQ(MyTicketSetKeyValueArgument(&admin, kContainerAdminPList, "CustomAESKeyInfo", Str("k1"), true, session), 0);
    EXPECT_EQ(admin.get("CustomAESKeyInfo"), Str("k1"));  // other containers take it
    EXPECT_EQ(MyTicketSetKeyValueArgument(nullptr, kContainerJobTicket, "UserName", Str("A"), true, session), -1);
}

TEST_F(JobTicketTest, NumbersOfThePrintSettingsAndThePageFormat) {
    int32_t n = 0;
    // A number may be held as an integer, like the copies, or as decimal text with a sign, like
    // "-12"; both are read into the same int32_t.
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, "com.apple.print.PrintSettings.PMCopies..n.", &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, "Offset", &n), 0);
    EXPECT_EQ(n, -12);
    // The whole text must be a number: "12ab" fails instead of being read as 12, just as "Tray2"
    // fails.
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, "Odd", &n), -1);
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, "ZRInputSlot", &n), -1);
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPageFormatRef(session, "PMOrientation", &n), -1);
    // Written through the session's page format dictionary and then read through the getter, so a
    // change made after Open is seen without reopening. The failure just before shows that the
    // value was not there already.
    ZRDictionarySetValue(PDECoreGetPageFormatZRDictionary(session), "PMOrientation", cf::Value::integer(2));
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPageFormatRef(session, "PMOrientation", &n), 0);
    EXPECT_EQ(n, 2);

    uint8_t release = 0;
    EXPECT_EQ(GetPaperNameByStandardTicketArgument(&release, session), Str("A4"));
    EXPECT_EQ(release, 1);
    EXPECT_EQ(CopyDocumentPaperNameArgument(session), cf::Value());
}

TEST_F(JobTicketTest, ThePaperTypeConversionComesFromUserPList) {
    // The nesting is setting name, then the user's own paper name, then its two conversions:
    // CSTValue for the PPD keyword and DeviceName for the name on the device.
    cf::Value media = cf::Value::dictionary(
        {{"Custom1", cf::Value::dictionary({{"CSTValue", Str("Thick")}, {"DeviceName", Str("Card 200g")}})}});
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue,
                                  cf::Value::dictionary({{"MIBCustom", cf::Value::dictionary({{"MediaType", media}})}})),
              0);
    // The session from SetUp was opened before this file existed, so a new one is opened with the
    // file in place.
    Open();
    EXPECT_TRUE(MyTicketIsConvertedKey(session, "MediaType"));
    // The setting name is matched exactly; a name that only begins with MediaType is not
    // converted.
    EXPECT_FALSE(MyTicketIsConvertedKey(session, "MediaType-Tray1"));
    EXPECT_EQ(MyTicketGetConvertedSetting(session, "MediaType", Str("Custom1"), kConvertToPPDKeyword), Str("Thick"));
    EXPECT_EQ(MyTicketGetConvertedSetting(session, "MediaType", Str("Custom1"), kConvertToDeviceName), Str("Card 200g"));
    // A paper without an entry and a conversion kind that is not known both give null, not the
    // name passed in, so a caller that wants a fallback must supply it.
    EXPECT_EQ(MyTicketGetConvertedSetting(session, "MediaType", Str("Custom2"), 1), cf::Value());
    EXPECT_EQ(MyTicketGetConvertedSetting(session, "MediaType", Str("Custom1"), 3), cf::Value());
    EXPECT_FALSE(CreateJobTicketConvertDictionary(session).isNull());
    // After the delete the session no longer knows MediaType as converted, although the file is
    // still there: asking about a key does not load the table again.
    DeleteJobTicketConvertDictionary(session);
    EXPECT_FALSE(MyTicketIsConvertedKey(session, "MediaType"));
}

TEST_F(JobTicketTest, SessionStateIsSharedByTheBundles) {
    // A second plug-in session on the same print session. State written through one is read
    // through the other in both directions, while the plug-in name stays with its own session.
    auto tray = pde::CreatePluginSession(print, "Tray", resourcesDir());
    PDECoreSetPrintedArgument(session, true);
    EXPECT_TRUE(PDECoreIsPrintedArgument(tray.get()));
    PDECoreSetModelDictionary(tray.get(), cf::Value::dictionary({{"TrayListSetting", cf::Value::dictionary({})}}));
    EXPECT_EQ(PDECoreGetModelDictionary(session).count(), 1u);
    // A value that is not a dictionary clears the shared model; the dictionary set before is not
    // kept.
    PDECoreSetModelDictionary(session, Str("not a dictionary"));
    EXPECT_EQ(PDECoreGetModelDictionary(tray.get()), cf::Value());
    EXPECT_EQ(PDECoreGetPluginNameArgument(tray.get()), Str("Tray"));
    EXPECT_EQ(PDECoreGetContextArgument(tray.get()), ZRPDECoreGetContextArgument(session));
    EXPECT_EQ(PDECoreGetPPDProductNameArgument(nullptr), cf::Value());
}

// Builds its sessions by hand, without the fixture, because the queue must lack the driver's PPD.
// The missing product then shows in each lookup: null, -1 or a null pointer, never a default.
TEST(NoDriverQueue, AQueueWithoutThePPDHasNoProduct) {
    pde::PrintSessionSetup setup;
    setup.queueName = "Other";
    auto print = pde::CreatePrintSession(setup);
    auto session = pde::CreatePluginSession(print, "Output", "");
    EXPECT_EQ(PDECoreGetPPDProductNameArgument(session.get()), cf::Value());
    PPDReference ppd;
    EXPECT_EQ(GetPPDReference(session.get(), &ppd, 0), -1);
    cf::Value v;
    EXPECT_EQ(PDECustomGetJobTicketPPDDict(session.get(), "MediaType", &v), -1);
    EXPECT_EQ(CreateUserPlistZRDictionaryArgument(session.get()), nullptr);  // no product: no file
}

TEST(PPDOptions, RecordsOfTheDriversPPD) {
    PPDReference ppd = pde::OpenPPDFile(pdetest::TestPPDPath());
    ASSERT_NE(ppd, nullptr);
    PPDUIOptionRef slot = CreatePPDUIOption(ppd, "ZRInputSlot", nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(PPDUIOptionGetItemCount(slot.get()), 3);
    // Indexes start at 0, so three items end at index 2. Index 3 gives null, and an unknown key
    // gives -1 in the other direction.
    EXPECT_EQ(PPDUIOptionIndexToKey(slot.get(), 1), Str("Tray1"));
    EXPECT_EQ(PPDUIOptionIndexToKey(slot.get(), 3), cf::Value());
    EXPECT_EQ(PPDUIOptionKeyToIndex(slot.get(), Str("Tray2")), 2);
    EXPECT_EQ(PPDUIOptionKeyToIndex(slot.get(), Str("Tray9")), -1);
    EXPECT_EQ(PPDUIOptionKeyToAlias(nullptr, slot.get(), Str("Tray1")), Str("Tray 1"));
    EXPECT_EQ(PPDUIOptionGetDefaultAlias(slot.get()), Str("Auto Select"));
    EXPECT_EQ(PPDUIOptionGetSelfKey(slot.get()), Str("ZRInputSlot"));
    EXPECT_EQ(PPDUIOptionGetSelfAlias(nullptr, slot.get()), Str("Paper Source"));
    EXPECT_EQ(CreatePPDUIOption(ppd, "NoSuchOption", nullptr), nullptr);
    // An overlong keyword gets the same null as an unknown one, so callers have one failure to
    // test for.
    EXPECT_EQ(CreatePPDUIOption(ppd, std::string(60, 'A').c_str(), nullptr), nullptr);
    EXPECT_EQ(PDECustomGetPPDDefaultItem(ppd, "StapleSet"), Str("False"));
    EXPECT_EQ(PDECustomGetPPDAliasItem("MediaType", Str("OHP"), ppd, nullptr), Str("Transparency"));
    EXPECT_EQ(pde::OpenPPDFile("/nonexistent.ppd"), nullptr);
    // Clears the caller's own handle as well, so take nothing from slot.get() across this call.
    DeletePPDUIOption(slot);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
