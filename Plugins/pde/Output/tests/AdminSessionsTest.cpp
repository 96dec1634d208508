// The administrator's settings act in every later session, not only in the
// one whose dialog set them; an administrator file that cannot be used is
// said, at the start and at OK.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "OutputFixture.h"

namespace outputtest {
namespace {

using AdminSessions = OutputFixture;

bool Holds(const std::vector<std::string>& all, const std::string& part) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

TEST_F(AdminSessions, WhatTheAdministratorSavedIsInTheJobOfANewSession) {
    UseAdminVariant("4M");
    // As an earlier session's Admin OK left it.
    WriteAdmin(cf::Value::dictionary({{"PopupSecureMode", Str("IDPW")},
                                      {"PopupSecurePrint", Str("False")},
                                      {"CustomAESEnable", Str("True")},
                                      {"CustomAESKeyInfo", Str("6B6579")}}));
    // A secure job with an ID and no password.
    Open(cf::Value::dictionary({{"OutputMethod", Str("Secure")}, {"SecureName", Str("616E6E")}}));
    EXPECT_EQ(Ticket("PopupSecureMode"), "IDPW");
    EXPECT_EQ(Ticket("CustomAESEnable"), "True");
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>") << "the key itself never goes into the job";
    bool keyOn = false;
    for (const pde::SummaryLine& line : dialog->Summary(pane)) keyOn |= line.label == "Custom Encryption Key" && line.value == "On";
    for (const pde::SummaryLine& line : dialog->Summary(Sub("Admin")))
        keyOn |= line.label.find("Custom Encryption Key") != std::string::npos && line.value == "On";
    EXPECT_TRUE(keyOn) << "the summary shows the administrator's key on";

    // The password the mode asks for is asked at Print: the pop-up shows, and left open it cancels.
    EXPECT_EQ(dialog->Print(), 0);
    EXPECT_EQ(driver.runs, std::vector<std::string>{"SecurePrint"});
}

TEST_F(AdminSessions, AnAdministratorFileThatCannotBeUsedIsAWarningAndOKAlerts) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* named;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& p) { pdetest::WriteTextFile(p, "garbage"); }, "is not a property list"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "is not a regular file"},
        {"a link", [](const std::string& p) { ASSERT_EQ(symlink("/etc/hostname", p.c_str()), 0); }, "is a symbolic link"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(paths.adminPreferencesDir);
        std::filesystem::create_directories(paths.adminPreferencesDir + "/VELORAN 48Q-5t");
        c.make(adminPath());
        driver = Driver();
        Open();
        std::vector<std::string> warnings = dialog->Warnings();
        EXPECT_TRUE(Holds(warnings, "the administrator's settings are not used")) << ::testing::PrintToString(warnings);
        EXPECT_TRUE(Holds(warnings, c.named)) << ::testing::PrintToString(warnings);
        InAdmin([this](pde::PrintDialog& d, pde::ViewRecord* admin) {
            Do(d.Press(admin, 9201, &error), error);
        });
        EXPECT_TRUE(Holds(driver.alerts, "The administrator settings could not be saved"))
            << ::testing::PrintToString(driver.alerts);
        dialog.reset();
    }
}

TEST_F(AdminSessions, ACustomKeyThatCannotBeOpenedIsAWarning) {
    WriteAdmin(cf::Value::dictionary({{"CustomAESEnable", Str("True")}, {"CustomAESKeyInfo", Str("6B6579")}}));
    ASSERT_EQ(chmod(paths.adminSealKeyPath.c_str(), 0666), 0);  // writable by all: not used
    Open();
    EXPECT_TRUE(Holds(dialog->Warnings(), "custom key")) << ::testing::PrintToString(dialog->Warnings());
}

}  // namespace
}  // namespace outputtest
