// The per-tray dialog reads the trays from net-snmp's agent on a loopback
// address of a network namespace of the test, at the OIDs the driver's
// custom information builds; a silent address stands for a lost device.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "testsupport/Peers.h"
#include "TestSupport.h"
#include "TraceSupport.h"
#include "TrayModel.h"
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
const std::string kBase = "1.3.6.1.4.1.55555.48.2.1";

// Presses Cancel of the waiting window when asked to.
struct Driver : TestDriver {
    bool cancel = false;
    int waits = 0;
    void waitShown(pde::WaitingRun& run) override {
        ++waits;
        if (!cancel) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.Cancel();
    }
};

class TrayDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!EnterPrivateNetwork()) return;
        dir_ = new TempDir;
        // Tray 1: Thick 1, blue, pre-punched, heavy 1. Tray 2: unusable. Tray 3: the second Plain row.
        // Tray 5 and the manual feed: no values at all.
        std::string conf = "rocommunity public 127.0.0.1\n";
        auto value = [&](int column, int tray, int v) {
            conf += "override ." + kBase + "." + std::to_string(column) + "." + std::to_string(tray) + " integer " +
                    std::to_string(v) + "\n";
        };
        for (int tray : {1, 2, 3, 4}) value(1, tray, tray == 2 ? 0x00100000 : 0);
        value(2, 1, 2), value(3, 1, 3), value(4, 1, 1), value(5, 1, 2);
        value(2, 2, 1);
        value(2, 3, 11), value(3, 3, 1), value(4, 3, 0), value(5, 3, 1);
        // Tray 4: its paper type answers slowly, its weight is a text where a number belongs.
        conf += "override ." + kBase + ".5.4 octet_str \"heavy\"\n";
        testsupport::writeFile(dir_->file("slow.sh"),
                  "#!/bin/sh\n"
                  "[ \"$1\" = \"-g\" ] || exit 0\n"
                  "[ \"$2\" = \"." + kBase + ".2.4\" ] || exit 0\n"
                  "sleep 2; printf '%s\\ninteger\\n5\\n' \"$2\"\n",
                  0755);
        conf += "pass ." + kBase + ".2.4 " + dir_->file("slow.sh") + "\n";
        agent_ = StartSnmpAgentWithConfig(*dir_, conf, "udp:127.0.0.1:161");
        ready_ = WaitFor([] {
            char buffer[kPDEMibBufferSize] = {};
            pde::DeviceSettings s;
            s.timeoutMs = 500;
            return pde::MibGet("127.0.0.1", s, kPDEMibInteger, (kBase + ".2.1").c_str(), buffer, nullptr) == 0;
        });
    }
    static void TearDownTestSuite() {
        delete agent_;
        delete dir_;
        agent_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!dir_) GTEST_SKIP() << "no network namespace (needs root)";
        ASSERT_TRUE(ready_) << testsupport::readFile(dir_->file("snmpd.log"));
        WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
        WritePlist(paths.entryPlistPath, cf::readPropertyList(kPlists + "FilterCustomize.plist"));
    }
    void Open(const std::string& uri, int timeoutMs) {
        cf::MutableDictionary pde(cf::readPropertyList(kPlists + "PDE/VELORAN 48Q-5t.plist"));
        pde.set("Device", cf::Value::dictionary({{"SNMPTimeout", cf::Value::integer(timeoutMs)}}));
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
        driver.modalActions.push_back([this, ok, rows](pde::ModalRun& run) {
            EXPECT_EQ(dialog->Press(run.View(), 3003, &error), 0) << error;
            if (rows) *rows = ListRows(run.View());
            EXPECT_EQ(dialog->PressKey(run.View(), ok, &error), 0) << error;
        });
        ASSERT_EQ(dialog->Press(pane, 1005, &error), 0) << error;
    }
    std::vector<std::string> ListRows(pde::ViewRecord* view) {
        auto* object = dynamic_cast<pde::Object*>(dialog->Info(view).view);
        auto* list = dynamic_cast<pde::TableView*>(object->FindOutlet("oMainList")->Target());
        list->reloadData();
        std::vector<std::string> out;
        for (const auto& row : list->Rows()) out.push_back(row.cells[0].text + "|" + row.cells[1].text);
        return out;
    }
    std::string Ticket(const char* key) {
        cf::Value v = dialog->PrintSettings()->get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    cf::Value UserPList() { return pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }

    static inline TempDir* dir_ = nullptr;
    static inline ChildProcess* agent_ = nullptr;
    static inline bool ready_ = false;
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    Driver driver;
    std::unique_ptr<pde::PrintDialog> dialog;
    pde::ViewRecord* pane = nullptr;
    std::string error;
};

TEST_F(TrayDevice, TheTraysPaperComesFromTheDevice) {
    Open("socket://127.0.0.1", 8000);  // the slow answer comes in time
    driver.answers = {0};
    std::vector<std::string> rows;
    ReadInTheDialog(true, &rows);
    EXPECT_EQ(driver.waits, 1) << "the waiting window ran";
    EXPECT_EQ(rows, (std::vector<std::string>{"Tray 1 (Bypass)|Thick 1", "Tray 2|Plain Paper", "Tray 3|Plain Paper",
                                              "Tray 4|Recycled", "Tray 5 (LCT)|Plain Paper", "Manual Feed|Plain Paper"}));
    ASSERT_EQ(driver.alerts.size(), 1u) << "trays 2 and 5 gave no usable paper";
    EXPECT_EQ(driver.alerts[0], "");
    cf::Value list = UserPList().get("TrayListSetting");
    EXPECT_EQ(list.get("Tray1").get("MediaType"), Str("Thick1"));
    EXPECT_EQ(list.get("Tray1").get("ZRMediaColor"), Str("Blue"));
    EXPECT_EQ(list.get("Tray1").get("Prepunched"), Str("True"));
    EXPECT_EQ(list.get("Tray1").get("ZRMediaWeight"), Str("Heavy1"));
    EXPECT_EQ(list.get("Tray2").get("MediaType"), Str("Plain")) << "the unusable tray is left as it was";
    EXPECT_TRUE(UserPList().get("MIBCustom").is(cf::Type::Dictionary)) << "a read that reached the device";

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
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(driver.alerts.empty()) << "no alert after a cancel";
    EXPECT_TRUE(UserPList().get("MIBCustom").isNull());
    EXPECT_EQ(UserPList().get("TrayListSetting").get("Tray1").get("MediaType"), Str("Plain"));
}

TEST_F(TrayDevice, ALostDeviceShowsItsAlertAndChangesNothing) {
    Open("socket://127.0.0.2", 300);
    driver.answers = {0};
    ReadInTheDialog(false, nullptr);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_TRUE(UserPList().get("MIBCustom").isNull());
}

TEST_F(TrayDevice, LoopBackModeAsksNothingAndGivesEveryTrayTheSectionsValues) {
    cf::MutableDictionary info(cf::readPropertyList(kPlists + "CustomInfo/VELORAN 48Q-5t.plist"));
    cf::MutableDictionary tray(info.get("Tray"));
    cf::MutableDictionary mib(tray.get("MIB"));
    mib.set("DEBUG", cf::Value::dictionary({{"DispEnable", cf::Value::boolean(true)},
                                            {"LoopBackEnable", cf::Value::boolean(true)},
                                            {"Values", cf::Value::dictionary({{"MediaType", cf::Value::integer(4)}})}}));
    tray.set("MIB", mib.build());
    info.set("Tray", tray.build());
    WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", info.build());
    Open("socket://127.0.0.2", 300);  // a request would find no agent and end as a lost device
    std::vector<std::string> rows;
    ReadInTheDialog(true, &rows);
    EXPECT_TRUE(driver.alerts.empty()) << "no request went out";
    ASSERT_EQ(rows.size(), 6u);
    for (const std::string& row : rows) EXPECT_NE(row.find("|Transparency"), std::string::npos) << row;
}

}  // namespace
