// The front end against the simulated device, and its cache in AdminPList.
#include "quillet/QLTFrontEnd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "SimDevice.h"
#include "TestPeers.h"
#include "cf/PropertyList.h"
#include "quillet/QLTDecoder.h"
#include "quillet/QLTLog.h"
#include "quillet/QLTText.h"
#include "quillet/QLTTypes.h"
#include "testsupport/Process.h"

namespace {

// Puts questions to the front end and compares the result code, the output value and the SOAP
// actions that a simulated device recorded. A QLTFrontEndContext carries what a call needs: the
// settings, the AdminPList file, and callbacks for the queue's address, alerts and wait messages.
// The FrontEnd cases run over both HTTP and TLS and need root, while the FrontEndEntry and Cache
// cases use no device. Log lines collect in the shared gLog, so a test that reads it has to start
// with it empty.
std::vector<std::string> gLog;
void captureLog(const char* line) { gLog.emplace_back(line); }

cf::Value dict(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::MutableDictionary d;
    for (const auto& [k, v] : entries) d.set(k, v);
    return d.build();
}

cf::Value str(const std::string& s) { return cf::Value::string(s); }

// The "Quillet" section of a PDE property list that the test writes.
cf::Value quilletSection(const std::string& folder, const cf::Value& quillet) {
    // The settings take the way through a real file, so the tests cover the reading too. The
    // second key stands for other content that must not get in the way.
    std::string path = folder + "/pde.plist";
    cf::writePropertyList(path, dict({{"Quillet", quillet}, {"Other", str("x")}}));
    return QLTReadQuilletSettings(path);
}

// The parameter chooses the transport: false for HTTP and true for TLS. The cases expect the same
// results from both.
class FrontEnd : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still follows, so it must
        // cope with a sink that was not set here.
        if (geteuid() != 0) GTEST_SKIP() << "the simulated device serves its description on port 80";
        gLog.clear();
        QLTSetLogSink(captureLog);
    }
    void TearDown() override { QLTSetLogSink(nullptr); }

    // A device over the test's transport: TLS with a certificate made for its
    // address and trusted for this test.
    std::unique_ptr<sim::Device> device(sim::DeviceSetup setup = {}) {
        setup.tls = GetParam();
        // The certificate has to name the device's address, which the test does not know
        // beforehand, so it is made on request. The callback uses the fixture's folder, and the
        // device must therefore not outlive the fixture.
        setup.certificateFor = [this](const std::string& address, std::string* cert, std::string* key) {
            sim::CertMaker maker(dir_.path());
            sim::CertFiles files = maker.make("device", "zr-sim-device", "IP:" + address);
            *cert = files.cert;
            *key = files.key;
            // The device's certificate is its own trust file. It has to be in place before a
            // client connects, and a later device replaces it.
            setenv("SSL_CERT_FILE", files.cert.c_str(), 1);
            return !files.cert.empty();
        };
        auto d = std::make_unique<sim::Device>(setup);
        EXPECT_TRUE(d->ok());
        return d;
    }
    // The port is stored as text, the form in which the front end reads SimPortNo. The AdminPList
    // file does not exist yet; the first save creates it.
    QLTFrontEndContext simulating(const sim::Device& d, const std::string& entry = "Simulate") {
        QLTFrontEndContext context;
        context.quillet = quilletSection(dir_.path(), dict({{"EntryType", str(entry)},
                                                            {"SimIPAddress", str(d.address())},
                                                            {"SimPortNo", str(std::to_string(d.soapPort()))}}));
        context.adminPList = QLTAdminPListFile(dir_.file("admin.plist"));
        return context;
    }
    bool logHas(const std::string& piece) const {
        for (const std::string& line : gLog)
            if (line.find(piece) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir dir_;
};

TEST_P(FrontEnd, FiveKindsOfInformation) {
    sim::DeviceSetup setup;
    // The description points to port 1, so an answer shows that the port of the settings was used
    // in its place.
    setup.describedPort = 1;  // only SimPortNo leads to the service
    auto d = device(setup);
    ASSERT_TRUE(d->ok());
    QLTFrontEndContext context = simulating(*d);

    // Each kind of information has an output type of its own, from uint8_t here to a unique_ptr
    // for the screen, and the two must be kept in step. The 9 is neither of the values 0 and 1
    // that the tests expect.
    uint8_t usable = 9;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoServiceUsable, &usable), 0);
    EXPECT_EQ(usable, 1);
    int16_t serverType = -1;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoServerType, &serverType), 0);
    EXPECT_EQ(serverType, kQLTServerMiddleServer);
    int32_t renewal = -1;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoRenewalFlag, &renewal), 0);
    EXPECT_EQ(renewal, 5);  // the low 32 bits of 4294967301
    // An intermediate server's public login goes out with its (empty) custom setting.
    PrinterEncryptionSetting encryption;
    // With no zero byte in the record beforehand, the string compare below works just if the call
    // itself ended the text.
    memset(&encryption, 0x5A, sizeof encryption);
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoEncryptionSetting, &encryption), 0);
    EXPECT_STREQ(encryption.Type, "AES256");
    std::unique_ptr<_MiddleServerSetting> screen;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoMiddleServerSetting, &screen), 0);
    ASSERT_TRUE(screen);
    EXPECT_STREQ(screen->Language, "en");
    EXPECT_EQ(screen->ControlList.ArraySize, 2);
    EXPECT_STREQ(screen->ControlList.Control[0].StringControl.Value, "p-1");
    EXPECT_EQ(screen->ControlList.Control[1].ToggleControl.Value, 1);
    // XML text cannot hold a bare ampersand, so finding one here shows that the reply's text was
    // decoded.
    EXPECT_STREQ(screen->Screen.Message, "Sign in & print");
    EXPECT_EQ(screen->Screen.LinkButtonList.ArraySize, 1);

    EXPECT_EQ(d->descriptionRequests().size(), 5u);  // every question checks the service first
    // The last six actions belong to two questions: four for the encryption setting, which are
    // capability, login, setting and logout, and two for the screen, which are capability and the
    // setting itself.
    std::vector<std::string> expected = {"AppReqGetAuthCapability", "AppReqGetAuthCapability",
                                         "AppReqGetAuthCapability", "AppReqLogin",
                                         "AppReqGetPrinterEncryptionSetting", "AppReqLogout",
                                         "AppReqGetAuthCapability", "AppReqGetMiddleServerSetting"};
    EXPECT_EQ(d->actions(), expected);
    auto requests = d->soapRequests();
    ASSERT_EQ(requests.size(), expected.size());
    // Index 7 is the screen request, the last of the eight. The size check above ends the test
    // before a shorter list could be read past its end.
    EXPECT_NE(requests[7].body.find("<Language>en</Language>"), std::string::npos);
}

TEST_P(FrontEnd, EncryptionSettingThroughAPublicLogin) {
    sim::DeviceSetup setup;
    setup.authType = "Server";
    auto d = device(setup);
    ASSERT_TRUE(d->ok());
    QLTFrontEndContext context = simulating(*d);
    PrinterEncryptionSetting encryption;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoEncryptionSetting, &encryption), 0);
    EXPECT_STREQ(encryption.Type, "AES256");
    EXPECT_STREQ(encryption.EncryptionWord, "W0rd-Secret-91");
    std::vector<std::string> expected = {"AppReqGetAuthCapability", "AppReqLogin", "AppReqGetPrinterEncryptionSetting",
                                         "AppReqLogout"};
    EXPECT_EQ(d->actions(), expected);
    auto requests = d->soapRequests();
    ASSERT_EQ(requests.size(), expected.size());
    // The public login names no user, yet both elements are present and empty.
    EXPECT_NE(requests[1].body.find("<UserType>Public</UserType><UserName></UserName><Password></Password>"),
              std::string::npos);
    // Index 3 is the logout, which must carry the key so that the device can tell which login to
    // end.
    EXPECT_NE(requests[3].body.find("<AuthKey>K3y-7f3a9c</AuthKey>"), std::string::npos);
    // The key and the encryption word reach no log line.
    for (const std::string& line : gLog) {
        EXPECT_EQ(line.find("K3y-7f3a9c"), std::string::npos) << line;
        EXPECT_EQ(line.find("W0rd-Secret-91"), std::string::npos) << line;
    }
}

TEST_P(FrontEnd, CacheFollowsTheRenewalFlag) {
    auto d = device();
    ASSERT_TRUE(d->ok());
    QLTFrontEndContext context = simulating(*d);
    // What the intermediate-server dialog does with the cache.
    int32_t cached = 0;
    // Nothing is stored yet, so the load reports 0 and the cached flag keeps its starting value of
    // 0.
    EXPECT_EQ(LoadCustomQuilletFlag(context, &cached), 0);
    int32_t current = 0;
    ASSERT_EQ(MyQLTGetInformartion(context, kQLTInfoRenewalFlag, &current), 0);
    // The device's flag is 5 and the cached one 0. This difference is what calls for a new fetch;
    // with equal flags the stored screen would do.
    ASSERT_NE(current, cached);
    std::unique_ptr<_MiddleServerSetting> fetched;
    ASSERT_EQ(MyQLTGetInformartion(context, kQLTInfoMiddleServerSetting, &fetched), 0);
    ASSERT_TRUE(fetched);
    // The screen is stored before the flag. A break between the two leaves the old flag behind, so
    // the next comparison still finds a difference and fetches again.
    EXPECT_EQ(SaveCustomQuilletStruct(context, fetched.get()), 1);
    SaveCustomQuilletFlag(context, current);

    ASSERT_EQ(LoadCustomQuilletFlag(context, &cached), 1);
    EXPECT_EQ(cached, current);
    // From here on the screen comes from the file alone, and the nested names show that the inner
    // lists survive the way there and back.
    std::unique_ptr<_MiddleServerSetting> loaded;
    ASSERT_EQ(LoadCustomQuilletStruct(context, &loaded), 1);
    EXPECT_STREQ(loaded->ControlList.Control[0].CustomName, "Project");
    EXPECT_STREQ(loaded->Screen.LinkButtonList.LinkButton[0].Name, "Help");
    EXPECT_EQ(loaded->ControlList.ArraySize, 2);
}

TEST_P(FrontEnd, EnabledEntryAsksTheQueuesAddressOnTheDescribedPort) {
    auto d = device();
    ASSERT_TRUE(d->ok());
    QLTFrontEndContext context;
    // There is no SimIPAddress or SimPortNo here, so the address can come just from the callback
    // and the port from the device's description.
    context.quillet = dict({{"EntryType", str("Enable")}});
    std::string address = d->address();
    context.copyConnectionAddress = [address] { return std::optional<std::string>(address); };
    int16_t serverType = -1;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoServerType, &serverType), 0);
    EXPECT_EQ(serverType, kQLTServerMiddleServer);
    EXPECT_EQ(d->actions(), std::vector<std::string>{"AppReqGetAuthCapability"});
}

TEST_P(FrontEnd, DeviceThatIsNoMiddleServerGivesNoScreen) {
    sim::DeviceSetup setup;
    setup.authType = "Device";
    auto d = device(setup);
    ASSERT_TRUE(d->ok());
    QLTFrontEndContext context = simulating(*d);
    std::unique_ptr<_MiddleServerSetting> screen;
    // Having no screen is not an error: the result is 0 and the pointer stays empty, so a caller
    // has to test both. The single action shows that the device was not asked for a screen.
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoMiddleServerSetting, &screen), 0);
    EXPECT_FALSE(screen);
    EXPECT_EQ(d->actions(), std::vector<std::string>{"AppReqGetAuthCapability"});
}

TEST_P(FrontEnd, FailuresAreResultCodes) {
    sim::DeviceSetup setup;
    setup.errorDetails = "Busy";
    auto d = device(setup);
    ASSERT_TRUE(d->ok());
    QLTFrontEndContext context = simulating(*d);
    int16_t serverType = -1;
    EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoServerType, &serverType), kQLTQuilletErr);
    // On failure the output keeps the value it had, here the -1 set above.
    EXPECT_EQ(serverType, -1);
    EXPECT_TRUE(logHas("QLT:ErrorDetails:Busy"));

    // Without a port nothing can be opened: a failure, not a success.
    QLTFrontEndContext noPort = context;
    // The copied context keeps its AdminPList file; just the settings are replaced, with the
    // address present and SimPortNo left out.
    noPort.quillet = dict({{"EntryType", str("Simulate")}, {"SimIPAddress", str(d->address())}});
    EXPECT_EQ(MyQLTGetInformartion(noPort, kQLTInfoServerType, &serverType), kQLTUnknownErr);
    EXPECT_EQ(serverType, -1);
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, FrontEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "Http"; });

TEST(FrontEndEntry, NoEntryContactsNothing) {
    testsupport::TempDir dir;
    // The entry name must match exactly, so lower-case "simulate" counts as no entry, and so does
    // a number. An empty address is treated like a missing one.
    struct Case {
        const char* name;
        cf::Value quillet;
    } cases[] = {
        {"Disable", dict({{"EntryType", str("Disable")}, {"SimIPAddress", str("127.0.0.1")}, {"SimPortNo", str("1")}})},
        {"no Quillet section", cf::Value()},
        {"unknown entry", dict({{"EntryType", str("simulate")}, {"SimIPAddress", str("127.0.0.1")}})},
        {"entry of another type", dict({{"EntryType", cf::Value::integer(2)}, {"SimIPAddress", str("127.0.0.1")}})},
        {"simulated without address", dict({{"EntryType", str("Simulate")}})},
        {"simulated with an empty address", dict({{"EntryType", str("Simulate")}, {"SimIPAddress", str("")}})},
    };
    gLog.clear();
    QLTSetLogSink(captureLog);
    for (const Case& c : cases) {
        QLTFrontEndContext context;
        context.quillet = c.quillet;
        bool asked = false;
        // The callback would give a usable address, so the flag shows whether the front end even
        // looked for one.
        context.copyConnectionAddress = [&asked] {
            asked = true;
            return std::optional<std::string>("127.0.0.1");
        };
        uint8_t usable = 9;
        EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoServiceUsable, &usable), kQLTUnknownErr) << c.name;
        // The two outputs differ on failure: the usable flag is set to 0, while the server type
        // below keeps its old value.
        EXPECT_EQ(usable, 0) << c.name;
        int16_t type = -1;
        EXPECT_EQ(MyQLTGetInformartion(context, kQLTInfoServerType, &type), kQLTUnknownErr) << c.name;
        EXPECT_EQ(type, -1) << c.name;
        EXPECT_FALSE(asked) << c.name;
    }
    EXPECT_TRUE(gLog.empty());  // no check ran
    QLTSetLogSink(nullptr);
}

TEST(FrontEndEntry, SettingsOfThePdePropertyList) {
    testsupport::TempDir dir;
    QLTFrontEndContext context;
    context.quillet = quilletSection(dir.path(), dict({{"EntryType", str("Simulate")},
                                                       {"SimIPAddress", str("192.0.2.7")},
                                                       {"SimPortNo", str("8080")}}));
    EXPECT_EQ(CustomQuilletEntryCheck(context), kQLTEntrySimulate);
    EXPECT_EQ(GetCutomQuilletIPAddress(context, kQLTEntrySimulate), "192.0.2.7");
    // The entry passed as argument decides, not the section: the settings still say Simulate and
    // hold an address, yet Disable gives none.
    EXPECT_EQ(GetCutomQuilletIPAddress(context, kQLTEntryDisable), std::nullopt);
    EXPECT_EQ(MyGetSimuratorPortNo(context), 8080);
    // 0 means no usable port. The texts are empty, end in a letter, lie one above the limit of
    // 65535, carry a sign or have too many digits.
    for (const char* bad : {"", "80a", "65536", "-1", "123456"}) {
        context.quillet = dict({{"SimPortNo", str(bad)}});
        EXPECT_EQ(MyGetSimuratorPortNo(context), 0) << bad;
    }
    context.quillet = dict({{"EntryType", str("Simulate")}, {"SimIPAddress", str("pr\xc3\xa9nter")}});
    EXPECT_EQ(GetCutomQuilletIPAddress(context, kQLTEntrySimulate), std::nullopt);  // not ASCII

    // A missing file and a section that is not a dictionary both read as no settings, so a caller
    // needs a single test for them.
    EXPECT_FALSE(QLTReadQuilletSettings(dir.file("missing.plist")));
    cf::writePropertyList(dir.file("other.plist"), dict({{"Quillet", str("not a dictionary")}}));
    EXPECT_FALSE(QLTReadQuilletSettings(dir.file("other.plist")));
}

TEST(FrontEndEntry, ServerTypesAndLanguage) {
    struct {
        const char* text;
        int16_t type;
    } types[] = {{"None", 0},         {"Server", 1}, {"Device", 2}, {"MiddleServer", 3}, {"Unidentified", 4},
                 {"middleserver", 0}, {"", 0},       {"Server ", 0}};
    // The compare is exact: a trailing blank or lower case gives 0, the same number as "None". A
    // null text does so as well.
    for (const auto& t : types) EXPECT_EQ(MyQLTConvertIntServerType(t.text), t.type) << t.text;
    EXPECT_EQ(MyQLTConvertIntServerType(nullptr), 0);

    struct {
        const char* lang;
        const char* code;
    } languages[] = {{"ja_JP.UTF-8", "ja"}, {"de", "de"}, {"C", "en"}, {"POSIX", "en"}, {"", "en"}};
    const char* saved[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string keep[3];
    // The locale variables that rank above LANG must be out of the way, or the values set in the
    // loop would have no effect.
    for (int i = 0; i < 3; ++i) {
        saved[i] = getenv(names[i]);
        // The text is copied because changing the environment may invalidate the pointer from
        // getenv. After that the pointer just tells whether the variable existed.
        if (saved[i]) keep[i] = saved[i];
        unsetenv(names[i]);
    }
    for (const auto& l : languages) {
        setenv("LANG", l.lang, 1);
        // The buffer is full of letters, so "ja" compares equal just if the call also wrote the
        // end of the string.
        char buffer[8] = "xxxxxxx";
        CustomQuilletGetLanguage(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, l.code) << l.lang;
    }
    // The loop left LANG empty, so "fr" has to come from LC_ALL. The part from the underscore on
    // is cut off.
    setenv("LC_ALL", "fr_FR", 1);
    char buffer[8] = "";
    CustomQuilletGetLanguage(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "fr");
    // "fr" and its end would fit into three bytes, but a buffer of four is still below the size
    // the call accepts.
    char small[4] = "abc";
    CustomQuilletGetLanguage(small, sizeof small);
    EXPECT_STREQ(small, "abc");  // too small: left alone
    for (int i = 0; i < 3; ++i) {
        // A variable that was absent is removed again and not set to an empty text, which would be
        // a different state.
        if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}

TEST(FrontEndEntry, AlertsAndWaitMessages) {
    QLTFrontEndContext context;
    std::vector<std::string> alerts;
    context.showSimpleAlert = [&alerts](const char* key) { alerts.emplace_back(key); };
    EXPECT_EQ(CustomQuilletErrCheck(context, 0), 0);
    EXPECT_EQ(CustomQuilletErrCheck(context, 8), -1);
    EXPECT_EQ(CustomQuilletErrCheck(context, 11), -1);
    EXPECT_EQ(CustomQuilletErrCheck(context, -3), -1);
    EXPECT_EQ(alerts, (std::vector<std::string>{"kQLTInternetCannotConnect\n", "????\n", "????\n"}));
    EXPECT_STREQ(QLTAlertKey(1), "kQLTUnknownErr\n");
    EXPECT_STREQ(QLTAlertKey(10), "kQLTVersionNotSupported\n");

    int starts = 0, ends = 0;
    context.waitMessageStart = [&] { ++starts; };
    context.waitMessageEnd = [&] { ++ends; };
    {
        // The object calls the start in its constructor and the end in its destructor, so the
        // message ends with the block however it is left.
        QLTWaitMessage wait(context);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 0);
    }
    EXPECT_EQ(ends, 1);
}

// The cache on its own, in an AdminPList file of the test.
class Cache : public ::testing::Test {
protected:
    void SetUp() override { context.adminPList = QLTAdminPListFile(dir.file("admin.plist")); }

    // The record is decoded from a simulated reply, so the cache is tested with the nested lists a
    // device would send, but without a network or root.
    static std::unique_ptr<_MiddleServerSetting> screen() {
        auto record = QLTCreateMiddleServerSetting();
        std::string reply = sim::SoapReply("m:AppResGetMiddleServerSetting", sim::ScreenDescriptionBody());
        GetStructFromRes(reply, "m:AppResGetMiddleServerSetting", kQLTReqItemAny, record.get());
        return record;
    }

    testsupport::TempDir dir;
    QLTFrontEndContext context;
};

TEST_F(Cache, SaveLoadAndClear) {
    // The file exists beforehand with a foreign key and mode 0644, so the saves below have
    // something to preserve.
    cf::writePropertyList(dir.file("admin.plist"), dict({{"CustomAESEnable", cf::Value::boolean(true)}}), 0644);
    auto record = screen();
    EXPECT_EQ(SaveCustomQuilletStruct(context, record.get()), 1);
    SaveCustomQuilletFlag(context, -7);

    int32_t flag = 0;
    ASSERT_EQ(LoadCustomQuilletFlag(context, &flag), 1);
    EXPECT_EQ(flag, -7);
    std::unique_ptr<_MiddleServerSetting> loaded;
    ASSERT_EQ(LoadCustomQuilletStruct(context, &loaded), 1);
    EXPECT_STREQ(loaded->Language, "en");
    EXPECT_STREQ(loaded->ControlList.Control[1].ToggleControl.TrueButtonName, "On");
    EXPECT_STREQ(loaded->Screen.Authentication.Title, "Server");

    cf::Value file = cf::readDictionary(dir.file("admin.plist"));
    // The screen is stored as a dictionary and the flag as a number, under two separate keys of
    // the same file.
    EXPECT_TRUE(file.get("IntermediateData").is(cf::Type::Dictionary));
    EXPECT_EQ(file.get("IntermediateFlag").asInteger(), -7);
    EXPECT_EQ(file.get("CustomAESEnable").asBoolean(), true);  // the file's other keys stay
    struct stat st {};
    ASSERT_EQ(stat(dir.file("admin.plist").c_str(), &st), 0);
    // A save that creates the file anew must give it back its mode, or other readers of the file
    // could lose access.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Clearing removes the two cache keys and leaves the file in place, so a count of 1 below
    // means that just the foreign key is left.
    ClearCustomQuilletSaveData(context);
    EXPECT_EQ(LoadCustomQuilletFlag(context, &flag), 0);
    EXPECT_EQ(LoadCustomQuilletStruct(context, &loaded), 0);
    file = cf::readDictionary(dir.file("admin.plist"));
    EXPECT_EQ(file.get("CustomAESEnable").asBoolean(), true);
    EXPECT_EQ(file.count(), 1u);
}

TEST_F(Cache, NothingToReadOrWrite) {
    auto record = screen();
    // The 3 is compared at the very end, after four failed loads, and shows that none of them
    // wrote to the flag.
    int32_t flag = 3;
    std::unique_ptr<_MiddleServerSetting> loaded;

    // A missing file reads as empty and is made by the first save.
    EXPECT_EQ(LoadCustomQuilletFlag(context, &flag), 0);
    EXPECT_EQ(LoadCustomQuilletStruct(context, &loaded), 0);

    // A file object with an empty path and a context without a file object are two separate cases,
    // and both must end quietly with 0.
    QLTFrontEndContext noPath;
    noPath.adminPList = QLTAdminPListFile("");
    EXPECT_EQ(SaveCustomQuilletStruct(noPath, record.get()), 0);
    SaveCustomQuilletFlag(noPath, 1);
    ClearCustomQuilletSaveData(noPath);
    EXPECT_EQ(LoadCustomQuilletFlag(noPath, &flag), 0);
    QLTFrontEndContext none;  // no AdminPList access at all
    EXPECT_EQ(SaveCustomQuilletStruct(none, record.get()), 0);
    EXPECT_EQ(LoadCustomQuilletStruct(none, &loaded), 0);
    EXPECT_EQ(SaveCustomQuilletStruct(context, nullptr), 0);

    // A broken file is neither read nor overwritten.
    testsupport::writeFile(dir.file("admin.plist"), "<plist><dict><key>x");
    EXPECT_EQ(SaveCustomQuilletStruct(context, record.get()), 0);
    SaveCustomQuilletFlag(context, 1);
    // The saves read the file first and give up when it cannot be parsed, so its bytes stay
    // exactly as they were.
    EXPECT_EQ(testsupport::readFile(dir.file("admin.plist")), "<plist><dict><key>x");

    // A write that fails is no success.
    QLTFrontEndContext unwritable;
    // A save does not create missing folders, so this path cannot be written.
    unwritable.adminPList = QLTAdminPListFile(dir.file("no-such-folder/admin.plist"));
    EXPECT_EQ(SaveCustomQuilletStruct(unwritable, record.get()), 0);

    // Entries of the wrong type count as missing.
    cf::writePropertyList(dir.file("admin.plist"),
                          dict({{"IntermediateData", str("x")}, {"IntermediateFlag", str("5")}}));
    EXPECT_EQ(LoadCustomQuilletStruct(context, &loaded), 0);
    // The text "5" is not converted to a number, so the flag counts as absent.
    EXPECT_EQ(LoadCustomQuilletFlag(context, &flag), 0);
    EXPECT_EQ(flag, 3);
}

}  // namespace
