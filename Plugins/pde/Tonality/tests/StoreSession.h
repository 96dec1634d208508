// A Tonality session over private folders: the test PPD, the product's
// custom information (the "Tonality" section given), a device URI, and the
// context block a plug-in object would hand its views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tonality/ImageContext.h"
#include "tonality/ProfileStore.h"
#include "TestSupport.h"
#include "pde/Session.h"

namespace tonalitytest {

// The string tables the titles are made from.
inline cf::Value LocationTexts() {
    // Keys are the source names that ProfileSourceTable in MibSection uses; values are the
    // bracketed text that ends a pop-up title, so "Disk" gives "Scan.icc (Scanner) (Hard Disk)".
    // "RAM", named there for downLoadRAM, has no entry here.
    return cf::Value::dictionary({{"---", pdetest::Str("---")},
                                  {"ROM", pdetest::Str("(ROM)")},
                                  {"Disk", pdetest::Str("(Hard Disk)")},
                                  {"Flash", pdetest::Str("(Flash Memory)")}});
}

// Answers alerts from its queue and keeps the files the dialog showed.
struct RecordingDriver : pdetest::ScriptedDriver {
    // In call order, with repeated paths kept.
    std::vector<std::string> shownFiles;
    // Reports success without opening anything, so the caller goes on as if the folder had been
    // shown.
    bool showFileInFolder(const std::string& path) override {
        shownFiles.push_back(path);
        return true;
    }
};

// Member order matters: paths is built from dir, print holds a pointer to driver, and block
// borrows the session that owner holds. Destruction runs the other way, so keep a member below
// whatever it depends on.
class StoreSession {
public:
    // Files go to disk first and the sessions are created last, so that they can find them. An
    // empty section or pdePlist leaves its file out.
    explicit StoreSession(const cf::Value& tonalitySection, const std::string& deviceUri = "socket://127.0.0.1",
                          const cf::Value& pdePlist = cf::Value()) {
        if (tonalitySection)
            pdetest::WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist",
                                cf::Value::dictionary({{"Tonality", tonalitySection}}));
        if (pdePlist) pdetest::WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", pdePlist);
        pdetest::WritePlist(resources() + "/en.lproj/Localizable.strings", LocationTexts());
        // The same folders go in twice, process-wide here and for this one session in setup.paths.
        // Both must point under dir, or the test would mix its own files with the machine's.
        pde::Paths::SetProcess(paths);
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = pdetest::TestPPDPath();
        setup.paths = paths;
        // A plain pointer to the member, so tests can read shownFiles from driver after a call.
        setup.driver = &driver;
        setup.deviceUri = deviceUri;
        print = pde::CreatePrintSession(setup);
        owner = pde::CreatePluginSession(print, "Tonality", resources());
        // The block only borrows the session; owner keeps it alive.
        block.session = owner.get();
    }
    // Runs before the members are destroyed, so the session that the block points to still exists
    // while the profile context is deleted.
    ~StoreSession() { ImagePluginDeleteProfileContext(&block.ProfileTableData); }

    std::string resources() const { return dir.path() + "/Resources"; }
    // The file name repeats the queue name set in the constructor, so change "Office" in both
    // places.
    std::string userPList() const { return paths.userPreferencesDir + "/VELORAN 48Q-5t/Office.plist"; }
    // Borrowed: the destructor deletes it, so callers must not.
    _ProfileContext* store() const { return block.ProfileTableData; }

    pdetest::TempDir dir;
    pde::Paths paths = pdetest::PathsUnder(dir.path());
    RecordingDriver driver;
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
    _ImagePluginContextBlock block;
};

// A MIB section whose base OIDs are arc.<column> (column 1 to 7 in the order
// index, class, source type, name, file name, colour space, availability).
inline cf::Value MibSection(const std::string& arc, bool enable = true) {
    // With arc "1.3.6.1.4.1.99999.2.10" the ProfileIndex base is that OID followed by ".1" and the
    // ProfileAvailability base ends in ".7". Passing enable as false changes the Enable entry
    // alone; the tables stay complete.
    auto s = [](const std::string& t) { return cf::Value::string(t); };
    auto names = [&](std::initializer_list<const char*> l) {
        cf::MutableArray a;
        for (const char* n : l) a.append(s(n));
        return a.build();
    };
    cf::Value base = cf::Value::dictionary({{"ProfileIndex", s(arc + ".1")},
                                            {"ProfileClass", s(arc + ".2")},
                                            {"SourceType", s(arc + ".3")},
                                            {"ProfileName", s(arc + ".4")},
                                            {"ProfileFileName", s(arc + ".5")},
                                            {"ProfileColorSpace", s(arc + ".6")},
                                            {"ProfileAvailability", s(arc + ".7")}});
    // scnr, mntr, prtr and link are ICC profile class signatures, while "bogus" is not one. The
    // colour spaces also vary in case ("Rgb", "Cmyk", "CMYK"), so code reading this table meets an
    // unknown class and mixed spelling.
    cf::Value types = cf::Value::dictionary(
        {{"RGBColor", cf::Value::dictionary({{"ProfileClass", names({"scnr", "mntr", "bogus"})},
                                             {"ProfileColorSpace", names({"Rgb"})}})},
         {"Destination",
          cf::Value::dictionary({{"ProfileClass", names({"prtr"})}, {"ProfileColorSpace", names({"Cmyk"})}})},
         {"Simulation", cf::Value::dictionary({{"ProfileClass", names({"prtr", "link"})},
                                               {"ProfileColorSpace", names({"CMYK"})}})}});
    auto named = [&](const char* n) { return cf::Value::dictionary({{"Name", s(n)}}); };
    // internalHD and downLoadHD share the name "Disk", so a name does not lead back to one source
    // key.
    cf::Value sources = cf::Value::dictionary({{"unknown", named("---")},
                                               {"internalROM", named("ROM")},
                                               {"internalHD", named("Disk")},
                                               {"downLoadRAM", named("RAM")},
                                               {"downLoadHD", named("Disk")},
                                               {"downLoadFlashROM", named("Flash")}});
    return cf::Value::dictionary({{"Enable", cf::Value::boolean(enable)},
                                  {"BaseOid", base},
                                  {"ProfileTypeTable", types},
                                  {"ProfileSourceTable", sources},
                                  {"UserProfileType", names({"RGBColor", "Destination", "Simulation"})},
                                  {"UserProfileSource", names({"ROM", "Disk"})}});
}

}  // namespace tonalitytest
