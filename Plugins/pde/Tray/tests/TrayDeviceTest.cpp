// The per-tray dialog reads the trays from net-snmp's agent on a loopback
// address of a network namespace of the test, at the OIDs the driver's
// custom information builds; a silent address stands for a lost device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "testsupport/SnmpAgentSuite.h"
#include "TestSupport.h"
#include "TraceSupport.h"
#include "tray/TrayModel.h"
#include "cf/PropertyList.h"
#include "pde/Device.h"
#include "pde/Dialog.h"
#include "pde/Views.h"
#include "pde/SettingsFiles.h"
#include "pde/Waiting.h"
#include "zr_paths.h"

using pdetest::PathsUnder;
using pdetest::Str;
using pdetest::TestDriver;
using pdetest::WritePlist;

namespace {

using Clock = std::chrono::steady_clock;
const std::string kBundle = ZR_PDE_BUNDLE_DIR "/Tray.pde";
const std::string kDriverPPD = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";
const std::string kPlists = ZR_SOURCE_DIR "/Resources/Plist/";
// Root of the tray rows, followed by column and tray: kBase.2.1 is the paper type of tray 1.
const std::string kBase = "1.3.6.1.4.1.55555.48.2.1";

// Root of the custom media rows: column 7 holds a medium's name, column 2 its paper type, and the
// last number is the medium.
const std::string kMediaBase = "1.3.6.1.4.1.55555.48.3.1";

// Presses Cancel of the waiting window when asked to; keeps each alert's text.
struct Driver : TestDriver {
    // Set before the dialog is run; waitShown looks at it after whileWaiting has returned.
    bool cancel = false;
    int waits = 0;
    std::function<void()> whileWaiting;  // runs while the device is read
    std::vector<std::string> texts;      // the informative text of each alert
    void waitShown(pde::WaitingRun& run) override {
        ++waits;
        if (whileWaiting) whileWaiting();
        if (!cancel) return;
        // The read goes on for a while before it is cancelled, so the cancel meets a device read
        // that is waiting for an answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.Cancel();
    }
    int answerAlert(const pde::AlertRequest& alert) override {
        // Kept before the base class picks the answer, so the texts stand in the order in which
        // the alerts came up.
        texts.push_back(alert.informative);
        return TestDriver::answerAlert(alert);
    }
};

// A UDP port on the loopback address that only counts what reaches it.
class SilentPort {
public:
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname tells
    // which. On failure port_ stays 0, which the test asserts against before using it.
    SilentPort() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }
    bool reached() const {
        char byte;
        // MSG_DONTWAIT makes an empty queue return -1 at once. A waiting datagram gives 0 or more,
        // so even an empty one counts; it is also taken off the queue by this call.
        return recv(fd_, &byte, 1, MSG_DONTWAIT) >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The fixture runs the real Tray bundle against the agent. SetUp lays out the product's files,
// ChangeMIB edits them where a test needs it, Open then builds the dialog from them, and
// ReadInTheDialog drives the read. The agent's data is the same for every test, so a test varies
// only the driver's settings.
class TrayDevice : public SnmpAgentSuite<TrayDevice> {
public:
    // Tray 1: Thick 1, blue, pre-punched, heavy 1. Tray 2: unusable. Tray 3: the second Plain row.
    // Tray 5: yellow, its paper type a text where a number belongs. The manual feed has no row.
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        std::string conf = "rocommunity public 127.0.0.1\n";
        // Adds one agent line: value(2, 1, 2) makes kBase.2.1 answer the integer 2.
        auto value = [&](int column, int tray, int v) {
            conf += "override ." + kBase + "." + std::to_string(column) + "." + std::to_string(tray) + " integer " +
                    std::to_string(v) + "\n";
        };
        // Column 1 is filled for trays 1 to 4, and only tray 2 gets a value other than 0, which is
        // what makes the plug-in count it as unusable.
        for (int tray : {1, 2, 3, 4}) value(1, tray, tray == 2 ? 0x00100000 : 0);
        // Columns 2 to 5 are paper type, colour, pre-punched and weight, so 2, 3, 1, 2 reads back
        // as Thick1, Blue, True and Heavy1.
        value(2, 1, 2), value(3, 1, 3), value(4, 1, 1), value(5, 1, 2);
        value(2, 2, 1);
        value(2, 3, 11), value(3, 3, 1), value(4, 3, 0), value(5, 3, 1);
        value(3, 5, 2);
        conf += "override ." + kBase + ".2.5 octet_str \"plain\"\n";
        // Tray 4: its paper type answers slowly, its weight is a text where a number belongs.
        conf += "override ." + kBase + ".5.4 octet_str \"heavy\"\n";
        // Three custom media; the second one's name carries control bytes.
        conf += "override ." + kMediaBase + ".7.1 octet_str \"Heavy Board\"\n";
        conf += "override ." + kMediaBase + ".7.3 octet_str \"Eco Sheet\"\n";
        // Types use the same numbers as the trays' column 2: 2 is Thick1, 3 is Thick2 and 5 is
        // Recycled.
        for (auto [medium, type] : {std::pair{1, 2}, {2, 3}, {3, 5}})
            conf += "override ." + kMediaBase + ".2." + std::to_string(medium) + " integer " + std::to_string(type) + "\n";
        // The agent's pass protocol calls the script with -g and an OID and expects the OID, the
        // type and the value on three lines. The doubled backslashes leave the octal escapes for
        // the shell's printf, which turns them into control bytes.
        testsupport::writeFile(agentDir.file("name.sh"),
                  "#!/bin/sh\n"
                  "[ \"$1\" = \"-g\" ] || exit 0\n"
                  "printf '%s\\nstring\\nGlossy\\007 Coat\\033\\001\\n' \"$2\"\n",
                  0755);
        conf += "pass ." + kMediaBase + ".7.2 " + agentDir.file("name.sh") + "\n";
        // Answers 5, Recycled, after two seconds, and only for tray 4's paper type. The other
        // requests end at once with no output, so they do not add to the delay.
        testsupport::writeFile(agentDir.file("slow.sh"),
                  "#!/bin/sh\n"
                  "[ \"$1\" = \"-g\" ] || exit 0\n"
                  "[ \"$2\" = \"." + kBase + ".2.4\" ] || exit 0\n"
                  "sleep 2; printf '%s\\ninteger\\n5\\n' \"$2\"\n",
                  0755);
        conf += "pass ." + kBase + ".2.4 " + agentDir.file("slow.sh") + "\n";
        return StartSnmpAgentWithConfig(agentDir, conf, "udp:127.0.0.1:161");
    }
    // Asks for tray 1's paper type, which comes from the configuration above, so a good answer
    // shows that the overrides are in force as well. The short timeout keeps a failed try brief.
    static bool AgentAnswers() {
        char buffer[kPDEMibBufferSize] = {};
        pde::DeviceSettings s;
        s.timeoutMs = 500;
        return pde::MibGet("127.0.0.1", s, kPDEMibInteger, (kBase + ".2.1").c_str(), buffer, nullptr) == 0;
    }

protected:
    void SetUp() override {
        SnmpAgentSuite::SetUp();
        // A skip or a fatal failure in the base class only leaves the base's own SetUp, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        // The product's file is copied into the test's folder, where ChangeMIB can edit it without
        // touching the source tree.
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
        WritePlist(paths.entryPlistPath, cf::readPropertyList(kPlists + "FilterCustomize.plist"));
    }
    // Writes the timeout and port into the product's plist before the dialog is built on it. The
    // assertions end only this function, not the calling test.
    void Open(const std::string& uri, int timeoutMs, int port = 161) {
        cf::MutableDictionary pde(cf::readPropertyList(kPlists + "PDE/VELORAN 48Q-5t.plist"));
        pde.set("Device", cf::Value::dictionary({{"SNMPTimeout", cf::Value::integer(timeoutMs)},
                                                 {"SNMPPort", cf::Value::integer(port)}}));
        WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", pde.build());
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = kDriverPPD;
        setup.paths = paths;
        setup.driver = &driver;
        setup.deviceUri = uri;
        dialog = std::make_unique<pde::PrintDialog>(setup);
        ASSERT_EQ(dialog->LoadBundle(kBundle, &error), 1) << error;
        pane = dialog->Panes().front();
        ASSERT_EQ(dialog->ShowPane(pane, &error), 0) << error;
    }
    // Opens the per-tray dialog, reads the device and ends the dialog with OK or Cancel.
    void ReadInTheDialog(bool ok, std::vector<std::string>* rows) {
        // The action is queued before the press below, because that press runs the dialog modally
        // and returns only after the action has ended it. The rows are taken before OK or Cancel,
        // while the list still exists.
        driver.modalActions.push_back([this, ok, rows](pde::ModalRun& run) {
            EXPECT_EQ(dialog->Press(run.View(), 3003, &error), 0) << error;
            if (rows) *rows = ListRows(run.View());
            EXPECT_EQ(dialog->PressKey(run.View(), ok, &error), 0) << error;
        });
        ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    }
    // Changes the product's Tray/MIB section.
    void ChangeMIB(const std::function<void(cf::MutableDictionary&)>& change) {
        // Each level starts from the stored dictionary and is put back into its parent, from MIB
        // to Tray to the file, so keys the change does not touch survive.
        cf::MutableDictionary info(cf::readPropertyList(paths.customInfoDir + "/VELORAN 48Q-5t.plist"));
        cf::MutableDictionary tray(info.get("Tray"));
        cf::MutableDictionary mib(tray.get("MIB"));
        change(mib);
        tray.set("MIB", mib.build());
        info.set("Tray", tray.build());
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    }
    std::vector<std::string> ListRows(pde::ViewRecord* view) {
        auto* object = dynamic_cast<pde::Object*>(dialog->Info(view).view);
        auto* list = dynamic_cast<pde::TableView*>(object->FindOutlet("oMainList")->Target());
        // Reloads first so that the rows show the model as it is after the read. Each row comes
        // out as tray and paper, for example "Tray 4|Recycled".
        list->reloadData();
        std::vector<std::string> out;
        for (const auto& row : list->Rows()) out.push_back(row.cells[0].text + "|" + row.cells[1].text);
        return out;
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    // Reads the saved settings anew at each call, for the same queue name that Open sets.
    cf::Value UserPList() { return pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }

    // Members are destroyed in reverse order: the dialog goes before the driver it points to, and
    // the folder with the files goes last.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    Driver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    std::string error;
};

TEST_F(TrayDevice, TheTraysPaperComesFromTheDevice) {
    Open("socket://127.0.0.1", 8000);  // the slow answer comes in time
    // One answer for the one alert this read raises.
    driver.answers = {0};
    std::vector<std::string> rows;
    ReadInTheDialog(true, &rows);
    EXPECT_EQ(driver.waits, 1) << "the waiting window ran";
    // The manual feed has no row at the agent and tray 2 is unusable, so both still show the Plain
    // Paper they began with.
    EXPECT_EQ(rows, (std::vector<std::string>{"Tray 1 (Bypass)|Thick 1", "Tray 2|Plain Paper", "Tray 3|Plain Paper",
                                              "Tray 4|Recycled", "Tray 5 (LCT)|Plain Paper", "Manual Feed|Plain Paper"}));
    ASSERT_EQ(driver.alerts.size(), 1u) << "tray 2 cannot be used";
    EXPECT_EQ(driver.alerts[0], "");
    EXPECT_EQ(driver.texts[0], "The paper of some trays could not be read from the printer. Check those trays' settings.");
    cf::Value list = UserPList().get("TrayListSetting");
    EXPECT_EQ(list.get("Tray1").get("MediaType"), Str("Thick1"));
    EXPECT_EQ(list.get("Tray1").get("ZRMediaColor"), Str("Blue"));
    EXPECT_EQ(list.get("Tray1").get("Prepunched"), Str("True"));
    EXPECT_EQ(list.get("Tray1").get("ZRMediaWeight"), Str("Heavy1"));
    EXPECT_EQ(list.get("Tray2").get("MediaType"), Str("Plain")) << "the unusable tray is left as it was";
    // A value that is no number leaves its property as it was; the tray's other values still count.
    EXPECT_EQ(list.get("Tray5").get("MediaType"), Str("Plain"));
    EXPECT_EQ(list.get("Tray5").get("ZRMediaColor"), Str("Yellow"));
    EXPECT_EQ(list.get("Tray4").get("MediaType"), Str("Recycled"));
    // The agent's weight for this tray is the text "heavy", so the weight stays Normal although
    // the paper type was taken.
    EXPECT_EQ(list.get("Tray4").get("ZRMediaWeight"), Str("Normal"));
    EXPECT_TRUE(UserPList().get("MIBCustom").is(cf::Type::Dictionary)) << "a read that reached the device";

    // Choosing the tray after the dialog shows that the job takes the paper just read, not only
    // that the user's list was saved.
    ASSERT_EQ(dialog->SetControl(pane, 1002, "Tray1", &error), 0) << error;
    ASSERT_EQ(dialog->Print(), 1);
    EXPECT_EQ(Ticket("ZRInputSlot"), "Tray1");
    EXPECT_EQ(Ticket("MediaType"), "Thick1");
    EXPECT_EQ(Ticket("ZRMediaColor"), "Blue");
}

TEST_F(TrayDevice, ACancelledReadEndsSoonAndChangesNothing) {
    Open("socket://127.0.0.1", 20000);  // trays 1 to 3 answer at once, tray 4 slowly
    driver.cancel = true;
    const auto start = Clock::now();
    ReadInTheDialog(true, nullptr);
    // The timeout is 20 seconds and the slow answer takes 2, so a bound of 3 fails if the cancel
    // waits for the timeout.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(driver.alerts.empty()) << "no alert after a cancel";
    EXPECT_TRUE(UserPList().get("MIBCustom").isNull());
    // The dialog was ended with OK and tray 1 had already answered Thick1, so Plain here means
    // that the values of a cancelled read are dropped, not partly kept.
    EXPECT_EQ(UserPList().get("TrayListSetting").get("Tray1").get("MediaType"), Str("Plain"));
}

TEST_F(TrayDevice, ALostDeviceShowsItsAlertAndChangesNothing) {
    // The agent does not listen on this address, so the read can only run into the timeout, kept
    // at 300 ms to make the test quick.
    Open("socket://127.0.0.2", 300);
    driver.answers = {0};
    ReadInTheDialog(false, nullptr);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_TRUE(UserPList().get("MIBCustom").isNull());
}

TEST_F(TrayDevice, LoopBackModeSendsNothingAndGivesEveryTrayTheSectionsValues) {
    ChangeMIB([](cf::MutableDictionary& mib) {
        // With a medium listed here there would be a name to ask for too, so the silence checked
        // below covers the media as well as the trays.
        mib.set("CMIndex", cf::Value::dictionary({{"Thick1", cf::Value::integer(1)}}));
        mib.set("DEBUG", cf::Value::dictionary({{"DispEnable", cf::Value::boolean(true)},
                                                {"LoopBackEnable", cf::Value::boolean(true)},
                                                {"Values", cf::Value::dictionary({{"MediaType", cf::Value::integer(4)}})}}));
    });
    // Takes the agent's place: its port goes into the settings, and a request sent there would
    // wait in the socket's queue for reached() to find.
    SilentPort device;
    ASSERT_NE(device.port(), 0);
    Open("socket://127.0.0.1", 300, device.port());
    std::vector<std::string> rows;
    ReadInTheDialog(true, &rows);
    EXPECT_FALSE(device.reached()) << "not even the wake-up's request went out";
    EXPECT_TRUE(driver.alerts.empty());
    ASSERT_EQ(rows.size(), 6u);
    // The value 4 from the section stands for Transparency and has to show in all six rows, the
    // manual feed included.
    for (const std::string& row : rows) EXPECT_NE(row.find("|Transparency"), std::string::npos) << row;
}

// Only the trays the device has a row for are asked: a read of good trays is no failure.
TEST_F(TrayDevice, AReadOfTheTraysTheDeviceHasShowsNoAlert) {
    ChangeMIB([](cf::MutableDictionary& mib) {
        // Leaves out tray 2, which is unusable, and trays 4 and 5, which hold text where numbers
        // belong. Those are the trays that could raise the alert, and no answer is queued for one.
        mib.set("TrayIndex", cf::Value::dictionary({{"Tray1", cf::Value::integer(1)}, {"Tray3", cf::Value::integer(3)}}));
    });
    Open("socket://127.0.0.1", 8000);
    std::vector<std::string> rows;
    ReadInTheDialog(true, &rows);
    EXPECT_TRUE(driver.alerts.empty()) << (driver.texts.empty() ? "" : driver.texts[0]);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "Tray 1 (Bypass)|Thick 1");
    EXPECT_EQ(rows[5], "Manual Feed|Plain Paper");
}

// The device's names for its media: a name with control bytes is cleaned and
// the others kept; a later dialog that is cancelled leaves them as they are.
TEST_F(TrayDevice, TheDevicesMediaNamesAreKeptCleanAndCancelLeavesThem) {
    ChangeMIB([](cf::MutableDictionary& mib) {
        // Maps a paper keyword to the number of the medium at the device: Thick2 is medium 2, the
        // one whose name carries control bytes.
        mib.set("CMIndex", cf::Value::dictionary({{"Thick1", cf::Value::integer(1)},
                                                  {"Thick2", cf::Value::integer(2)},
                                                  {"Recycled", cf::Value::integer(3)}}));
    });
    Open("socket://127.0.0.1", 8000);
    driver.answers = {0};
    ReadInTheDialog(true, nullptr);
    cf::Value names = UserPList().get("MIBCustom");
    const std::pair<const char*, const char*> want[] = {
        {"Thick1", "Heavy Board"}, {"Thick2", "Glossy Coat"}, {"Recycled", "Eco Sheet"}};
    for (const auto& [medium, name] : want) {
        EXPECT_EQ(names.get("MediaType").get(medium).get("DeviceName"), Str(name)) << medium;
        EXPECT_EQ(names.get("MediaType").get(medium).get("CSTValue"), Str(medium)) << medium;
        // One slot stands for the per-slot copies of the table that TrUtilSavePrtCustom writes.
        EXPECT_EQ(names.get("MediaType-Tray3").get(medium).get("DeviceName"), Str(name)) << medium;
    }

    // A new dialog, its per-tray dialog opened and cancelled twice without a read.
    dialog.reset();
    Open("socket://127.0.0.1", 8000);
    // Opened twice so that a change made by the first cancel and one that needs a second opening
    // would both be seen.
    for (int i = 0; i < 2; ++i) {
        driver.modalActions.push_back([this](pde::ModalRun& run) {
            EXPECT_EQ(dialog->PressKey(run.View(), false, &error), 0) << error;
        });
        ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
        // Compares the whole dictionary, so a lost medium or slot would fail as well as a changed
        // name.
        EXPECT_EQ(UserPList().get("MIBCustom"), names) << "cancel " << i + 1;
    }
}

// A read whose names cannot be written says so.
TEST_F(TrayDevice, NamesThatCannotBeWrittenAreReported) {
    ChangeMIB([](cf::MutableDictionary& mib) {
        mib.set("CMIndex", cf::Value::dictionary({{"Thick1", cf::Value::integer(1)}}));
    });
    Open("socket://127.0.0.1", 8000);
    // While the device is read, the user's settings folder becomes a file.
    driver.whileWaiting = [this] {
        namespace fs = std::filesystem;
        const fs::path folder = paths.userPreferencesDir;
        // The folder may not exist yet, and renaming it would then throw.
        fs::create_directories(folder);
        fs::rename(folder, folder.string() + ".gone");
        // With a plain file at the folder's path nothing can be created below it. This holds for
        // root too, whom permission bits would not stop.
        testsupport::writeFile(folder.string(), "");
    };
    // Two answers, as the alert about tray 2 can follow the one about the names.
    driver.answers = {0, 0};
    // The dialog ends with Cancel and the alert is still expected, so the names are written as
    // part of the read and not at OK.
    ReadInTheDialog(false, nullptr);
    ASSERT_FALSE(driver.texts.empty());
    EXPECT_EQ(driver.texts[0], "The paper names read from the printer could not be saved. Check that your settings "
                               "can be written, then read the printer again.");
}

}  // namespace
