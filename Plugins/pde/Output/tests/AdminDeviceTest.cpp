// The administrator dialog 2M against the web-service client's simulated
// device, over plain HTTP and TLS: what the device answers fills the
// dialog, and at OK the intermediate server's screen description is cached
// in AdminPList only when the device has a newer one.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "output/OutputContext.h"
#include "output/OutputUtil.h"
#include "OutputFixture.h"
#include "SimDevice.h"
#include "TestPeers.h"
#include "cf/PropertyList.h"
#include "pde/Encoding.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

// Global because the sink is a plain function pointer and cannot carry a fixture with it. SetUp
// empties it, but the loops over cases do not, so a later case also searches the lines of earlier
// ones.
std::vector<std::string> gLog;
void captureLog(const char* line) { gLog.emplace_back(line); }
using LogSinkSetter = void (*)(void (*)(const char*));

// The same text names the property list that SetUp writes; change them together.
const cf::Value kProduct = Str("VELORAN 48Q-5t");
const cf::Value kQueue = Str("Office");

// The parameter chooses the transport, true for TLS. A test first makes a Device, which sets the
// queue's address, then writes the administrator file, and only then calls OpenDialog, so that the
// dialog finds both when it opens.
class AdminDevice : public OutputFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Ports below 1024 normally need root. The skip returns before the base fixture is set up,
        // yet TearDown still runs, so that has to cope with members that were never filled.
        if (geteuid() != 0) GTEST_SKIP() << "the simulated device serves its description on port 80";
        OutputFixture::SetUp();
        UseAdminVariant("2M");
        pdetest::WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist",
                            cf::Value::dictionary({{"Quillet", cf::Value::dictionary({{"EntryType", Str("Enable")}})}}));
        gLog.clear();
    }
    void TearDown() override {
        // Null when the test was skipped or never got as far as OpenDialog. Taking the sink away
        // first keeps lines written while the dialog closes out of gLog.
        if (setSink) setSink(nullptr);
        dialog.reset();
        // The environment belongs to the whole process, so a certificate left here would still be
        // trusted in the next test.
        unsetenv("SSL_CERT_FILE");
    }

    // The device over the test's transport; trusted is false for a certificate nobody vouches for.
    std::unique_ptr<sim::Device> Device(sim::DeviceSetup setup = {}, bool trusted = true) {
        setup.tls = GetParam();
        // The callback is kept in the setup and may run after this function's arguments are gone,
        // so it captures trusted by value.
        setup.certificateFor = [this, trusted](const std::string& address, std::string* cert, std::string* key) {
            // The certificate names the device by IP address because the queue reaches it by
            // address and not by host name.
            sim::CertFiles files = sim::CertMaker(dir.path()).make("device", "zr-sim-device", "IP:" + address);
            *cert = files.cert;
            *key = files.key;
            // OpenSSL reads its trusted certificates from the file named here, so the device's own
            // certificate passes the check. Without it the certificate is unknown and the check
            // fails.
            if (trusted) setenv("SSL_CERT_FILE", files.cert.c_str(), 1);
            return !files.cert.empty();
        };
        auto d = std::make_unique<sim::Device>(setup);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the tests that need a
        // running device assert ok() again themselves.
        EXPECT_TRUE(d->ok());
        deviceUri = "socket://" + d->address();
        return d;
    }

    // Opens the dialog with the bundle's log lines captured.
    void OpenDialog(bool deviceDescribedServer = false) {
        Open();
        ASSERT_EQ(dialog->Info(Sub("Admin")).variant, "2M");
        // RTLD_NOLOAD gives a handle only if the bundle is already in the process, so Open() has
        // to come first. This way the sink is set in the very copy the dialog runs in. The dlclose
        // below gives back just the reference taken here.
        void* module = dlopen((kBundle + "/Contents/Linux/Output.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_TRUE(module);
        // The mangled name includes the parameter types, so a changed signature makes dlsym return
        // null and the assertion below stops the helper.
        setSink = reinterpret_cast<LogSinkSetter>(dlsym(module, "_Z13QLTSetLogSinkPFvPKcE"));
        dlclose(module);
        ASSERT_TRUE(setSink);
        // Lines written during Open() came before this and are not in gLog.
        setSink(captureLog);
        // The device-described intermediate-server dialog is not in this bundle:
        // say it was chosen, as the pane does when it is.
        auto* admin = static_cast<AdminDlg*>(static_cast<ZRSubWindow*>(dialog->Info(Sub("Admin")).view));
        // Borrowed from the open dialog: it must not be used after dialog.reset(), and the next
        // OpenDialog replaces it.
        outputContext = static_cast<_OutputPluginContextBlock*>(admin->mPluginContext);
        outputContext->isDinamicMidSrv = deviceDescribedServer;
    }


    // Dereferences the result unchecked, so the ID must be that of a control with an edit text.
    std::string Field(pde::ViewRecord* view, int32_t id) { return *PDEControlDataGetEditTextString(Row(view, id)); }
    bool Hidden(pde::ViewRecord* view, int32_t id) { return PDEControlDataIsHidden(Row(view, id)); }
    cf::Value Admin() { return pde::ReadAdminPList(paths, kProduct, kQueue); }
    bool LogHas(const std::string& piece) const {
        for (const std::string& line : gLog)
            if (line.find(piece) != std::string::npos) return true;
        return false;
    }
    static size_t Count(const std::vector<std::string>& actions, const std::string& action) {
        return static_cast<size_t>(std::count(actions.begin(), actions.end(), action));
    }

    LogSinkSetter setSink = nullptr;
    _OutputPluginContextBlock* outputContext = nullptr;
};

TEST_P(AdminDevice, AUserDefinedKeyAndTheServerTypeFillTheDialogAndTheKeyStaysSecret) {
    sim::DeviceSetup setup;
    // The file below starts with NameServerEnable True while the device says Server, so the change
    // to False can only come from the device's answer.
    setup.authType = "Server";
    setup.encryptionType = "UserDefined";
    setup.encryptionWord = "W0rd-Secret-91";
    auto device = Device(setup);
    ASSERT_TRUE(device->ok());
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    OpenDialog();
    InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_TRUE(Enabled(a, 12030)) << "the web service answered";
        EXPECT_TRUE(Hidden(a, 12018));
        EXPECT_EQ(Choice(a, 12017), "True");
        EXPECT_FALSE(Enabled(a, 12013));
        Do(d.Press(a, 12030, &error), error);
        EXPECT_EQ(Choice(a, 12017), "False") << "not an intermediate server";
        EXPECT_TRUE(On(a, 12012));
        EXPECT_TRUE(Enabled(a, 12013));
        EXPECT_EQ(Field(a, 12013), "W0rd-Secret-91");
        // Searches for the first four characters only, so a shortened key would be noticed too.
        for (const pde::SummaryLine& line : d.Summary(a))
            EXPECT_EQ(line.value.find("W0rd"), std::string::npos) << line.label << ": " << line.value;
        Do(d.PressKey(a, true, &error), error);
    });
    EXPECT_TRUE(dialog->Errors().empty());
    // Compares the whole list, so an extra question, another order or a login without its logout
    // fails the test.
    EXPECT_EQ(device->actions(), (std::vector<std::string>{"AppReqGetAuthCapability", "AppReqGetAuthCapability",
                                                           "AppReqLogin", "AppReqGetPrinterEncryptionSetting",
                                                           "AppReqLogout"}));
    EXPECT_EQ(*Admin().get("CustomAESEnable").asString(), "True");
    EXPECT_EQ(*Admin().get("NameServerEnable").asString(), "False");
    // Reads the file as raw text instead of one entry, so the key would be found under whatever
    // name it was stored.
    EXPECT_EQ(pdetest::ReadTextFile(adminPath()).find("W0rd-Secret-91"), std::string::npos) << "sealed at rest";
    EXPECT_EQ(*MyCopyCustomEncryptionKeyArgument(Session()).asString(), "W0rd-Secret-91");
    // Guards the two checks below, which an empty log would pass without proving anything.
    EXPECT_FALSE(gLog.empty());
    EXPECT_FALSE(LogHas("W0rd-Secret-91"));
    EXPECT_FALSE(LogHas(setup.authKey));
    dialog->Close();
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>");
}

// What the acquire button makes of the device's answers. A key the device
// gives is taken as it is, however short; a question that fails is alerted.
struct AcquireCase {
    const char* name;
    const char* authType;
    const char* encryptionType;
    const char* word;
    // Null when no action is made to fail.
    const char* failingAction;  // answered by closing the connection
    const char* server;         // 12017 afterwards
    const char* key;            // 12013 afterwards ("" untouched), and the stored key after OK
    size_t alerts;
};

// In the third row the device has a word but reports AES256, so the key field must stay empty. In
// the last row the login breaks off: the server type, learned before it, is still filled in as
// False, the key is not, and one alert appears.
const AcquireCase kAcquireCases[] = {
    {"intermediate server, its own key", "MiddleServer", "UserDefined", "K3y", nullptr, "True", "K3y", 0},
    {"server, a short key", "Server", "UserDefined", "K3y", nullptr, "False", "K3y", 0},
    {"intermediate server, no key of its own", "MiddleServer", "AES256", "W0rd-Secret-91", nullptr, "True", "", 0},
    {"the public login fails", "Server", "UserDefined", "K3y", "AppReqLogin", "False", "", 1},
};

TEST_P(AdminDevice, TheAcquireButtonFillsWhatTheDeviceGivesOrSaysWhyNot) {
    for (const AcquireCase& c : kAcquireCases) {
        SCOPED_TRACE(c.name);
        sim::DeviceSetup setup;
        setup.authType = c.authType;
        setup.encryptionType = c.encryptionType;
        setup.encryptionWord = c.word;
        if (c.failingAction) setup.styles[c.failingAction] = sim::Style::CloseAtOnce;
        auto device = Device(setup);
        ASSERT_TRUE(device->ok());
        // Starts with the account-track pop-up on, so finding 12004 off further down shows that
        // acquiring switched it off.
        WriteAdmin(cf::Value::dictionary({{"PopupAccountTrack", Str("True")}}));
        // A fresh driver drops the alerts and runs of the previous case, which the counts below
        // would otherwise include.
        driver = Driver();
        OpenDialog();
        InAdmin([&](pde::PrintDialog& d, pde::ViewRecord* a) {
            Do(d.Press(a, 12030, &error), error);
            EXPECT_EQ(Choice(a, 12017), c.server);
            // An empty key in the table means that the custom-key box 12012 stays off.
            EXPECT_EQ(On(a, 12012), *c.key != '\0');
            EXPECT_EQ(Field(a, 12013), c.key);
            // Made a std::string because comparing two char pointers would compare addresses.
            if (std::string(c.server) == "True") {
                EXPECT_FALSE(On(a, 12004)) << "with the intermediate server the account-track pop-up is off";
                EXPECT_FALSE(Enabled(a, 12004));
            }
            Do(d.PressKey(a, true, &error), error);
        });
        EXPECT_EQ(driver.alerts.size(), c.alerts);
        if (c.alerts) {
            EXPECT_NE(driver.alerts[0], "") << "why not";
            EXPECT_EQ(driver.alerts[0].find("kQLT"), std::string::npos) << "a sentence, not its key: " << driver.alerts[0];
        }
        // The failing row counts 1 as well: the device notes the request before it closes the
        // connection.
        EXPECT_EQ(Count(device->actions(), "AppReqLogin"), 1u) << "the public login goes out for every kind of server";
        cf::Value admin = Admin();
        EXPECT_EQ(admin.get("NameServerEnable"), Str(c.server)) << "OK closed the dialog";
        if (*c.key) {
            EXPECT_EQ(admin.get("CustomAESEnable"), Str("True"));
            EXPECT_EQ(*MyCopyCustomEncryptionKeyArgument(Session()).asString(), c.key);
            // Shown again, the key the device gave still passes.
            InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* a) {
                // Written out because both rows that have a key use K3y; a row with a different
                // key needs this line changed.
                EXPECT_EQ(Field(a, 12013), "K3y");
                Do(d.PressKey(a, true, &error), error);
            });
            EXPECT_TRUE(driver.alerts.empty()) << "OK does not refuse the key";
            // One run for acquiring the key and one for showing it again; a refused OK would have
            // left an alert.
            EXPECT_EQ(Count(driver.runs, "Admin"), 2u);
        }
        EXPECT_FALSE(LogHas(c.word));
        dialog.reset();
        if (setSink) setSink(nullptr);
        // Cleared so that TearDown does not call the sink setter again after the last case.
        setSink = nullptr;
    }
}

// Not usable: nobody at the queue's address.
TEST_P(AdminDevice, AServiceThatCannotBeUsedGreysTheButtonAndWarnsWithTheServerChosen) {
    Device();  // gone at once; its address stays the queue's
    OpenDialog(true);
    InAdmin([&](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_FALSE(Enabled(a, 12030));
        EXPECT_TRUE(Hidden(a, 12018));
        // Choosing the server by hand is what brings up 12018 and the caution in 12019, since the
        // button cannot ask the device.
        Do(d.SetControl(a, 12017, "True", &error), error);
        EXPECT_FALSE(Hidden(a, 12018));
        EXPECT_FALSE(Hidden(a, 12019));
        EXPECT_NE(Field(a, 12019), "") << "the caution text";
        Do(d.PressKey(a, true, &error), error);  // nothing to ask: OK closes
    });
    // The Admin dialog is reached through DetailSet, so that run is recorded first.
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"DetailSet", "Admin"}));
    EXPECT_EQ(*Admin().get("NameServerEnable").asString(), "True");
    // Nothing was fetched, so no renewal flag may be stored that would later pass for a cached
    // description.
    EXPECT_TRUE(Admin().get("IntermediateFlag").isNull());
}

// A certificate nobody vouches for: the service is described, but no
// request reaches it and nothing in the dialog changes.
TEST_P(AdminDevice, NoRequestGoesToADeviceWhoseCertificateFailsItsCheck) {
    // Plain HTTP has no certificate to fail.
    if (!GetParam()) GTEST_SKIP() << "TLS only";
    sim::DeviceSetup setup;
    setup.authType = "Server";
    setup.encryptionType = "UserDefined";
    auto device = Device(setup, /*trusted=*/false);
    ASSERT_TRUE(device->ok());
    OpenDialog();
    InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* a) {
        Do(d.Press(a, 12030, &error), error);
        EXPECT_FALSE(On(a, 12012));
        EXPECT_EQ(Field(a, 12013), "");
        // The button could be pressed just before, so it is the failed check that turned it off.
        EXPECT_FALSE(Enabled(a, 12030)) << "the failed question counts as no service";
        Do(d.PressKey(a, false, &error), error);
    });
    // Counts what arrived at the device, so it shows that the connection was given up before a
    // request was sent.
    EXPECT_TRUE(device->soapRequests().empty());
    // An assertion, because the next line reads the first alert.
    ASSERT_EQ(driver.alerts.size(), 1u) << "the administrator is told why nothing came";
    EXPECT_NE(driver.alerts[0], "");
}

// OK with the device-described intermediate server: the renewal flag decides.
struct CacheCase {
    const char* name;
    long long deviceFlag;
    // No value means the administrator file has neither flag nor data, which is different from a
    // stored 0.
    std::optional<int64_t> cachedFlag;
    bool fetchFails;
    bool fetched;     // the screen description was asked for
    bool closes;      // OK closed the dialog
    std::optional<int64_t> flagAfter;  // IntermediateFlag afterwards
};

// The flag is compared and stored by its low 32 bits. 4294967301 is 2^32 + 5, which gives 5 and
// matches the cached 5; 4294967302 gives 6, so the description is fetched and 6 is stored. A
// device flag of 0 with nothing cached still fetches. When the fetch fails, the old flag and data
// are gone afterwards.
const CacheCase kCacheCases[] = {
    {"hit", 4294967301LL, 5, false, false, true, 5},
    {"miss", 4294967302LL, 5, false, true, true, 6},
    {"nothing cached, device flag 0", 0, std::nullopt, false, true, true, 0},
    {"failed fetch", 7, 5, true, true, false, std::nullopt},
};

TEST_P(AdminDevice, TheRenewalFlagDecidesWhetherTheScreenDescriptionIsFetched) {
    for (const CacheCase& c : kCacheCases) {
        SCOPED_TRACE(c.name);
        sim::DeviceSetup setup;
        setup.renewalFlag = c.deviceFlag;
        if (c.fetchFails) setup.styles["AppReqGetMiddleServerSetting"] = sim::Style::CloseAtOnce;
        auto device = Device(setup);
        ASSERT_TRUE(device->ok());
        cf::MutableDictionary admin;
        admin.set("NameServerEnable", Str("True"));
        if (c.cachedFlag) {
            admin.set("IntermediateFlag", cf::Value::integer(*c.cachedFlag));
            // Has no controlList, so finding one afterwards proves that the fetched description
            // took this one's place.
            admin.set("IntermediateData", cf::Value::dictionary({{"Language", Str("en")}}));
        }
        WriteAdmin(admin.build());
        driver = Driver();
        OpenDialog(true);
        bool stayedOpen = false;
        InAdmin([&](pde::PrintDialog& d, pde::ViewRecord* a) {
            driver.answers = {0};
            // Reset first, so that a 1 read after the key press comes from this OK.
            outputContext->onOKFlag = 0;
            Do(d.PressKey(a, true, &error), error);
            stayedOpen = outputContext->onOKFlag != 1;
            // A refused OK leaves the dialog open, so it has to be cancelled before the case can
            // go on.
            if (stayedOpen) Do(d.PressKey(a, false, &error), error);
        });
        EXPECT_EQ(Count(device->actions(), "AppReqGetMiddleServerSetting"), c.fetched ? 1u : 0u);
        EXPECT_EQ(!stayedOpen, c.closes);
        EXPECT_EQ(driver.alerts.size(), c.closes ? 0u : 1u);
        cf::Value after = Admin();
        // Both sides are optionals, so a missing entry equals the table's nullopt and a stored 0
        // does not.
        EXPECT_EQ(after.get("IntermediateFlag").asInteger(), c.flagAfter);
        // Flag and data must be present or absent together; a flag without data would count as a
        // hit with nothing to show.
        EXPECT_EQ(after.get("IntermediateData").is(cf::Type::Dictionary), c.flagAfter.has_value());
        if (c.fetched && c.closes) {
            EXPECT_TRUE(after.get("IntermediateData").get("controlList").is(cf::Type::Dictionary));
        }
        EXPECT_FALSE(LogHas(setup.authKey));
        dialog.reset();
        if (setSink) setSink(nullptr);
        setSink = nullptr;
    }
}

// Runs each test twice, first over HTTP and then over TLS, with the transport at the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Transports, AdminDevice, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "TLS" : "HTTP"; });

}  // namespace
