/*
 * Builds what a session test needs inside one folder: text and property-list files, a set of
 * framework paths and the session itself. PathsUnder derives each path from the folder it is
 * given, and WriteEntry and SetCustomKey write through the fixture's copy of those paths. Open
 * then joins the test PPD, the same paths and the scripted driver into a print session, and puts a
 * plug-in session on top of it.
 */
#include "TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cf/PropertyList.h"
#include "pde/SettingsFiles.h"

namespace pdetest {

void WriteTextFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A failed write is reported with its path, but ASSERT_EQ returns from this helper alone; the
// calling test goes on.
void WritePlist(const std::string& path, const cf::Value& value) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(cf::writePropertyList(path, value, 0644), 0) << path;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pde::Paths PathsUnder(const std::string& dir) {
    pde::Paths p;
    p.userPreferencesDir = dir + "/home/Library/Preferences/VELORAN/48Q-5t";
    p.userSealKeyPath = p.userPreferencesDir + "/.SettingsSealKey";
    p.adminPreferencesDir = dir + "/Library/Preferences/VELORAN/48Q-5t";
    p.adminSealKeyPath = p.adminPreferencesDir + "/.SettingsSealKey";
    p.customInfoDir = dir + "/Plist/CustomInfo";
    p.pdePlistDir = dir + "/Plist/PDE";
    p.pictureDir = dir + "/Pictures";
    p.entryPlistPath = dir + "/Plist/FilterCustomize.plist";
    return p;
}

std::string TestPPDPath() { return ZR_SOURCE_DIR "/Platform/pde/tests/fixtures/VELORAN-48Q-5t.ppd"; }

cf::Value Strings(const std::vector<std::string>& items) {
    cf::MutableArray a;
    for (const std::string& s : items) a.append(cf::Value::string(s));
    return a.build();
}

cf::Value Str(const char* s) { return cf::Value::string(s); }

int ScriptedDriver::answerAlert(const pde::AlertRequest&) {
    if (answers.empty()) return -1;
    int a = answers.front();
    answers.pop_front();
    return a;
}

void SessionTest::WriteEntry(const std::vector<std::string>& encoded, const std::vector<std::string>& aes) {
    cf::MutableDictionary entry;
    entry.set("PDL_Compornents", cf::Value::dictionary({}));
    entry.set("JobTicketEncodeType", Strings(encoded));
    entry.set("JobTicketAesType", Strings(aes));
    WritePlist(paths.entryPlistPath, entry.build());
}

void SessionTest::Open(const cf::Value& printSettings) {
    pde::PrintSessionSetup setup;
    setup.queueName = "Office";
    setup.ppdPath = TestPPDPath();
    setup.paths = paths;
    setup.driver = &driver;
    setup.printSettings = printSettings;
    print = pde::CreatePrintSession(setup);
    owner = pde::CreatePluginSession(print, "Output", resourcesDir());
    // A raw handle for the calls that take a ZRSession. The object belongs to owner, so the handle
    // has to be taken again after each Open.
    session = owner.get();
}

void SessionTest::WriteStrings(const std::string& language, const std::string& table, const cf::Value& texts) {
    // An empty language puts the table directly in Resources; "ja" with the table "Trace" gives
    // Resources/ja.lproj/Trace.strings.
    std::string folder = language.empty() ? resourcesDir() : resourcesDir() + "/" + language + ".lproj";
    WritePlist(folder + "/" + table + ".strings", texts);
}

void SessionTest::SetCustomKey(const char* keyText) {
    // Starts from the stored AdminPList so that its other keys survive. With a null keyText an
    // earlier CustomAESKeyInfo stays as well, and just the enable text turns to "False".
    cf::MutableDictionary admin(pde::ReadAdminPList(paths, product, queue));
    admin.set("CustomAESEnable", Str(keyText ? "True" : "False"));
    if (keyText) admin.set("CustomAESKeyInfo", Str(keyText));  // not on the encode list: stored as it is
    ASSERT_EQ(pde::WriteAdminPList(paths, product, queue, admin.build()), 0);
}

}  // namespace pdetest
