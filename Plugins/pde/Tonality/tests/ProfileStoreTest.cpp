// The profile store: its tables, the driver profiles in UserPList, titles
// and the download manager.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "StoreSession.h"
#include "pde/ControlData.h"
#include "pde/SettingsFiles.h"

using namespace tonalitytest;
using pdetest::Str;

namespace {

// Calls the profile store directly, without pde-host: its key tables, the fixed records and tables
// that hold profiles, and the titles, pop-ups and program starts that go with them. The store
// tests build a StoreSession from custom information and then create the store in it, which works
// only with a MIB section. Profiles travel from a driver table through a settings dictionary and
// the user settings file back into the table. Kinds 1, 2 and 3 are input, output and simulation,
// saved under IQ-RGBColor, IQ-Destination and IQ-Simulation.
bool validUtf8(const char* s) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(s); *c;) {
        // The lead byte gives the length of the character. For 0xC3, shifting right by 5 gives 6,
        // so two bytes are expected. A stray continuation byte such as 0x80 matches no pattern,
        // gives 0 and fails the text.
        int n = *c < 0x80 ? 1 : (*c >> 5) == 6 ? 2 : (*c >> 4) == 14 ? 3 : (*c >> 3) == 30 ? 4 : 0;
        if (!n) return false;
        // A text cut inside a character has its terminating zero where a continuation byte
        // belongs. Zero fails this test, so the function returns before it could read past the
        // end.
        for (int i = 1; i < n; ++i)
            if ((c[i] & 0xC0) != 0x80) return false;
        c += n;
    }
    return true;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The lengths are not compared, so a test can pass arrays of unequal length on purpose.
cf::Value kindDict(std::vector<std::string> kinds, std::vector<std::string> files, std::vector<std::string> names,
                   std::vector<std::string> locations) {
    return cf::Value::dictionary({{"IQ-kind", pdetest::Strings(kinds)},
                                  {"IQ-FileName", pdetest::Strings(files)},
                                  {"IQ-ProfileName", pdetest::Strings(names)},
                                  {"OQ-Location", pdetest::Strings(locations)}});
}

std::vector<std::string> fileNames(const _UserProfileTable* table) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < UserProfileTableGetCount(table); ++i) out.push_back(table->items[i].fileName);
    return out;
}

}  // namespace

TEST(ProfileKeyTables, NamesAndIDsBothWaysCaseIgnored) {
    // The colour space numbers go on through the hex digits: Clr9 is 19, ClrA is 20 and ClrF is
    // 25. A name that is no key, such as printer, and a null name both give -1.
    struct Case {
        const ProfileKeyRow* table;
        const char* name;
        int32_t id;
    } cases[] = {
        {kProfileClassKeyTable, "PRTR", 3},        {kProfileClassKeyTable, "nmcl", 7},
        {kProfileClassKeyTable, "printer", -1},    {kProfileColorSpaceKeyTable, "cmyk", 10},
        {kProfileColorSpaceKeyTable, "Clr9", 19},  {kProfileColorSpaceKeyTable, "ClrA", 20},
        {kProfileColorSpaceKeyTable, "ClrF", 25},  {kProfileSourceKeyTable, "downloadflashrom", 5},
        {kProfileLocationKeyTable, "disk", 3},     {kProfileLocationKeyTable, nullptr, -1},
    };
    // A null name must not be streamed as a C string, so the message uses a word in its place.
    for (const Case& c : cases) EXPECT_EQ(ProfileKeyTableFindID(c.table, c.name), c.id) << (c.name ? c.name : "null");
    EXPECT_STREQ(ProfileKeyTableFindName(kProfileLocationKeyTable, 4), "Flash");
    EXPECT_EQ(ProfileKeyTableFindName(kProfileLocationKeyTable, 5), nullptr);
}

TEST(UserProfiles, LongTextsAreCutWholeCharactersAndTerminated) {
    _UserProfile p;
    std::string name = repeat("\xC3\xA9", 40);  // 80 bytes of two-byte characters
    // The 80 bytes fit neither field. The file name keeps 31 characters of two bytes, 62 in all,
    // because a 63rd byte would be half of the next character. The profile name keeps 15
    // characters, 30 bytes.
    SetUserProfile(&p, 1, 7, name.c_str(), name.c_str(), "Disk");
    EXPECT_EQ(p.source, kProfileSourceUnknown) << "a source other than 1 or 2 is stored as 0";
    EXPECT_EQ(std::strlen(p.fileName), 62u) << "63 bytes would end inside a character";
    EXPECT_EQ(std::strlen(p.profileName), 30u);
    EXPECT_TRUE(validUtf8(p.fileName));
    EXPECT_TRUE(validUtf8(p.profileName));
    // The record still holds the long texts from above, so this also shows that null clears old
    // content. It counts as empty although its source is 2, so the source plays no part in that.
    SetUserProfile(&p, 1, 2, nullptr, nullptr, nullptr);
    EXPECT_TRUE(_IsEmptyUserProfile(&p)) << "null texts become empty";
    EXPECT_EQ(p.source, 2);
}

TEST(UserProfiles, SameProfileComparesNamesWithoutCaseAndLocationsExactly) {
    _UserProfile a, b;
    SetUserProfile(&a, 1, 2, "Press.icc", "Press", "Disk");
    // Each row after the first changes one thing against a: the source, the file name, or the case
    // of the location. A location is a key, so disk and Disk differ, while file and profile names
    // match in any case.
    struct Case {
        int32_t source;
        const char* file;
        const char* name;
        const char* location;
        bool same;
    } cases[] = {
        {2, "PRESS.ICC", "press", "Disk", true},
        {1, "Press.icc", "Press", "Disk", false},
        {2, "Press2.icc", "Press", "Disk", false},
        {2, "Press.icc", "Press", "disk", false},
    };
    for (const Case& c : cases) {
        SetUserProfile(&b, 1, c.source, c.file, c.name, c.location);
        EXPECT_EQ(IsSameProfile(&a, &b), c.same) << c.file << " " << c.location;
    }
}

TEST(UserProfileTables, ThirtyAtMostAndDeletionMovesTheRestUp) {
    _UserProfileTable t;
    // Adding returns the index of the new profile, so the thirty calls give 0 to 29.
    for (int i = 0; i < kUserProfileMax; ++i)
        EXPECT_EQ(UserProfileTableAddItemWithParam(&t, 2, ("p" + std::to_string(i)).c_str(), "", "Disk"), i);
    EXPECT_EQ(UserProfileTableAddItemWithParam(&t, 2, "p30", "", "Disk"), -1) << "a 31st profile is refused";
    EXPECT_EQ(UserProfileTableGetCount(&t), 30);
    // The function and the field are both checked, here and after each deletion, so that the two
    // cannot drift apart.
    EXPECT_EQ(t.count, 30);
    EXPECT_EQ(UserProfileTableGetItem(&t, 30), nullptr);

    // Deleting index 0 moves p1 to 0 and p29 from 29 to 28. The slot left over at 29 must be
    // emptied, or p29 would stand there twice.
    UserProfileTableDeleteItem(&t, 0);
    UserProfileTableDeleteItem(&t, 30);  // out of range: nothing
    EXPECT_EQ(UserProfileTableGetCount(&t), 29);
    EXPECT_EQ(t.count, 29);
    EXPECT_STREQ(t.items[0].fileName, "p1");
    EXPECT_STREQ(t.items[28].fileName, "p29");
    EXPECT_TRUE(_IsEmptyUserProfile(&t.items[29]));
    UserProfileTableDeleteAll(&t);
    EXPECT_EQ(UserProfileTableGetCount(&t), 0);
    EXPECT_EQ(t.count, 0);
}

TEST(ProfileStore, BuiltOnlyFromAMibSection) {
    {
        StoreSession s(cf::Value::dictionary({{"QualityAdjustment", cf::Value::dictionary({})}}));
        EXPECT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 0);
        EXPECT_EQ(s.store(), nullptr) << "no MIB dictionary: no store";
    }
    {
        // The braces matter: with round brackets this line would declare a function named s
        // instead of a session.
        StoreSession s{cf::Value()};
        EXPECT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 0) << "no custom information at all";
        EXPECT_EQ(ImagePluginCreateProfileContextArgument(nullptr), 0);
    }
    StoreSession s(cf::Value::dictionary({{"MIB", MibSection("1.3.6.1.4.1.99999.2.10")}}));
    ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
    _ProfileContext* store = s.store();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->enable, 1);
    // A base OID is the section's OID with the column number appended, 3 for the source type and 7
    // for the availability. The agent in the profile manager tests answers the same columns.
    EXPECT_STREQ(store->baseOids[kOidSourceType], "1.3.6.1.4.1.99999.2.10.3");
    EXPECT_STREQ(store->baseOids[kOidAvailability], "1.3.6.1.4.1.99999.2.10.7");
    // typeSpecs counts from 0 and kinds from 1, so index 0 belongs to the input kind and index 2
    // to simulation.
    EXPECT_EQ(store->typeSpecs[0].classCount, 2) << "an unknown class name is skipped";
    EXPECT_EQ(store->typeSpecs[2].colorSpaceIDs[0], 10) << "names are matched without case";
    EXPECT_STREQ(store->sourceNames[5], "Flash");
    EXPECT_EQ(store->UserProfileType.count(), 3u);
    EXPECT_EQ(ProfileContextGetDriverProfileTable(store, 7)->kind, kProfileKindInput) << "other kinds choose kind 1";
    EXPECT_EQ(ProfileContextGetUsableProfileTable(store, 3)->kind, kProfileKindSimulation);
    // Takes the address of the session's pointer, so that it can be set to null as well; store()
    // then finds nothing.
    ImagePluginDeleteProfileContext(&s.block.ProfileTableData);
    EXPECT_EQ(s.store(), nullptr);
}

TEST(ProfileStore, DriverProfilesSavedAsRegisteredAndReadBack) {
    StoreSession s(cf::Value::dictionary({{"MIB", MibSection("1.3.6.1.4.1.99999.2.10")}}));
    ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
    _ProfileContext* store = s.store();
    // This profile is added with source 1 and the next with 2, yet both are saved as 2 below. The
    // source therefore does not survive saving: a profile from the driver's list comes back as
    // registered.
    UserProfileTableAddItemWithParam(ProfileContextGetDriverProfileTable(store, 1), 1, "Scan.icc", "Scanner", "Disk");
    UserProfileTableAddItemWithParam(ProfileContextGetDriverProfileTable(store, 1), 2, "Web.icc", "", "ROM");
    UserProfileTableAddItemWithParam(ProfileContextGetDriverProfileTable(store, 3), 1, "Press.icc", "Press", "Flash");

    cf::MutableDictionary settings;
    // A value of the wrong type under the key, to show that saving replaces the entry and does not
    // try to merge with it.
    settings.set("IQ-ProfileList", Str("stale"));
    ImagePluginSaveProfileContext(store, &settings);
    cf::Value list = settings.get("IQ-ProfileList");
    EXPECT_EQ(list.get("IQ-RGBColor").get("IQ-kind"), pdetest::Strings({"2", "2"})) << "saved as registered";
    EXPECT_EQ(list.get("IQ-RGBColor").get("IQ-FileName"), pdetest::Strings({"Scan.icc", "Web.icc"}));
    EXPECT_EQ(list.get("IQ-RGBColor").get("OQ-Location"), pdetest::Strings({"Disk", "ROM"}));
    EXPECT_EQ(list.get("IQ-Destination").get("IQ-FileName").count(), 0u) << "a kind without profiles: empty arrays";
    EXPECT_EQ(list.get("IQ-Simulation").get("IQ-ProfileName"), pdetest::Strings({"Press"}));

    // Through the user settings file, as the panes load it.
    ASSERT_EQ(pde::WriteUserPList(s.paths, PDECoreGetPPDProductNameArgument(s.block.session), Str("Office"),
                                  settings.build()),
              0);
    // Empties the tables first, so whatever they hold after the load must have come from the file.
    ProfileContextResetDriverProfiles(store);
    EXPECT_EQ(ImagePluginLoadProfileContext(&s.block), 0);
    EXPECT_EQ(fileNames(ProfileContextGetDriverProfileTable(store, 1)), (std::vector<std::string>{"Scan.icc", "Web.icc"}));
    EXPECT_EQ(ProfileContextGetDriverProfileTable(store, 1)->items[0].source, 2);
    EXPECT_EQ(fileNames(ProfileContextGetDriverProfileTable(store, 3)), (std::vector<std::string>{"Press.icc"}));
}

TEST(ProfileStore, HandEditedSettingsGiveDefinedTables) {
    StoreSession s(cf::Value::dictionary({{"MIB", MibSection("1.3.6.1.4.1.99999.2.10")}}));
    ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
    _ProfileContext* store = s.store();

    // Two more than a table holds, so the simulation kind must stop at 30.
    std::vector<std::string> many;
    for (int i = 0; i < 32; ++i) many.push_back("p" + std::to_string(i) + ".icc");
    cf::Value list = cf::Value::dictionary({
        // Unequal arrays: the shortest (two) decides.
        {"IQ-RGBColor", kindDict({"2", "1", "2"}, {"A.icc", "B.icc", "C.icc"}, {"A", "B"}, {"Disk", "ROM", "Disk"})},
        // A control byte, names that are no UTF-8, a repeated entry (refilled, not added) and a source that is no number.
        {"IQ-Destination", kindDict({"2", "2", "2", "2", "1", "x"},
                                    {"Bad\n.icc", "Raw\xFF.icc", "Name.icc", "D.icc", "D.icc", "E.icc"},
                                    {"", "", "N\xC3(", "D", "D", "E"}, {"Disk", "Disk", "Disk", "Disk", "Disk", "Disk"})},
        {"IQ-Simulation", kindDict(std::vector<std::string>(32, "2"), many, std::vector<std::string>(32, ""),
                                   std::vector<std::string>(32, "Disk"))},
    });
    // Bad entries do not fail the read: the result is 1 as long as the list itself is a
    // dictionary.
    EXPECT_EQ(ProfileContextReadDictionary(store, cf::Value::dictionary({{"IQ-ProfileList", list}})), 1);
    EXPECT_EQ(fileNames(ProfileContextGetDriverProfileTable(store, 1)), (std::vector<std::string>{"A.icc", "B.icc"}));
    const _UserProfileTable* out = ProfileContextGetDriverProfileTable(store, 2);
    // Of six entries two remain. The first falls for its line feed, the second for the byte 0xFF,
    // and the third because 0xC3 in its profile name is not followed by a continuation byte. The
    // two D.icc entries differ only in source, which IsSameProfile would call different, yet here
    // they become one.
    EXPECT_EQ(fileNames(out), (std::vector<std::string>{"D.icc", "E.icc"}));
    EXPECT_EQ(out->items[0].source, 1) << "the repeated entry refilled the first";
    EXPECT_EQ(out->items[1].source, 0) << "a source that is no number reads as unknown";
    EXPECT_EQ(UserProfileTableGetCount(ProfileContextGetDriverProfileTable(store, 3)), 30);

    // The tables were filled by the read above, so this also shows that a refused list clears them
    // and does not leave the old profiles.
    EXPECT_EQ(ProfileContextReadDictionary(store, cf::Value::dictionary({{"IQ-ProfileList", Str("broken")}})), 0);
    EXPECT_EQ(UserProfileTableGetCount(ProfileContextGetDriverProfileTable(store, 1)), 0) << "tables left empty";

    // A settings file that is no property list cannot be read.
    pdetest::WriteTextFile(s.userPList(), "not a property list");
    EXPECT_EQ(ImagePluginLoadProfileContext(&s.block), kProfileLoadFailed);
    ImagePluginDeleteProfileContext(&s.block.ProfileTableData);
    EXPECT_EQ(ImagePluginLoadProfileContext(&s.block), kProfileLoadFailed) << "no store";
}

TEST(ProfileTitles, FileNameProfileNameAndTheLocalizedLocation) {
    StoreSession s(cf::Value::dictionary({}));
    // An empty profile name drops its brackets too. Disk and Flash are keys with a localized
    // title, while Attic is not a known key and appears as it stands, without brackets.
    struct Case {
        const char* file;
        const char* name;
        const char* location;
        const char* title;
    } cases[] = {
        {"Scan.icc", "Scanner", "Disk", "Scan.icc (Scanner) (Hard Disk)"},
        {"Press.icc", "", "Flash", "Press.icc (Flash Memory)"},
        {"Proof.icc", "Proof", "ROM", "Proof.icc (Proof) (ROM)"},
        {"Odd.icc", "", "Attic", "Odd.icc Attic"},
    };
    for (const Case& c : cases) {
        _UserProfile p;
        SetUserProfile(&p, 1, 2, c.file, c.name, c.location);
        EXPECT_EQ(ProfileContextCreateAliasArgument(&p, s.block.session), Str(c.title));
    }
    EXPECT_EQ(ProfileContextCreateAliasArgument(nullptr, s.block.session), Str("---"));
}

// A profile pop-up: the PPD's choices first, then the kind's driver profiles.
TEST(ProfilePopups, PPDChoicesThenTheKindsDriverProfilesKeepingTheSelection) {
    StoreSession s(cf::Value::dictionary({{"MIB", MibSection("1.3.6.1.4.1.99999.2.10")}}));
    ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
    _UserProfileTable* output = ProfileContextGetDriverProfileTable(s.store(), kProfileKindOutput);
    UserProfileTableAddItemWithParam(output, 2, "Press.icc", "", "Flash");
    UserProfileTableAddItemWithParam(output, 2, "Proof.icc", "Proof", "Disk");
    UserProfileTableAddItemWithParam(ProfileContextGetDriverProfileTable(s.store(), kProfileKindInput), 2,
                                     "Scan.icc", "", "Disk");
    pde::Control popup(kControlKindPopupButton), box(kControlKindCheckBox);
    // The row of zeros ends the table. The check box shares the pop-up's option, so its refusal
    // below can only come from the kind of control.
    const ControlTableEntry rows[] = {{4012, &popup, kControlKindPopupButton, "MediaType"},
                                      {4013, &box, kControlKindCheckBox, "MediaType"},
                                      {0, nullptr, 0, nullptr}};
    PDEControlTableOwner table = pde::CreateControlTable(s.block.session, rows, {"MediaType"});
    PDEControlDataRef d = PDEControlDataGetByID(table.get(), 4012);
    // The number of PPD choices depends on the PPD, so the later counts and indexes are given
    // relative to it.
    const int32_t ppdItems = PDEControlDataItemGetCount(d);
    ASSERT_GT(ppdItems, 0);
    const std::string ppdDefault = *PDEControlDataGetPPDValueString(s.block.session, d, 0).asString();

    ASSERT_TRUE(ProfileContextExtendPopupButtonArgument(s.store(), kProfileKindOutput, d, s.block.session));
    ASSERT_EQ(PDEControlDataItemGetCount(d), ppdItems + 2) << "only the kind's own profiles";
    EXPECT_EQ(popup.items[ppdItems].title, "Press.icc (Flash Memory)");
    EXPECT_EQ(popup.items[ppdItems + 1].title, "Proof.icc (Proof) (Hard Disk)");
    EXPECT_EQ(PDEControlDataGetPPDValueString(s.block.session, d, 0), Str(ppdDefault.c_str())) << "the PPD choice stays";

    ASSERT_EQ(PDEControlDataSetPPDValueString(d, Str("Proof.icc")), 0) << "a profile's keyword is its file name";
    // With Press.icc gone, Proof.icc moves from index ppdItems + 1 to ppdItems. The selection must
    // follow the keyword and not the old index, which would now lie past the end.
    UserProfileTableDeleteItem(output, 0);
    ASSERT_TRUE(ProfileContextExtendPopupButtonArgument(s.store(), kProfileKindOutput, d, s.block.session));
    EXPECT_EQ(PDEControlDataItemGetCount(d), ppdItems + 1) << "rebuilt, not appended twice";
    EXPECT_EQ(PDEControlDataGetPPDValueString(s.block.session, d, 0), Str("Proof.icc")) << "the selection stays";
    EXPECT_EQ(popup.state, ppdItems);

    UserProfileTableDeleteItem(output, 0);
    ASSERT_TRUE(ProfileContextExtendPopupButtonArgument(s.store(), kProfileKindOutput, d, s.block.session));
    EXPECT_EQ(PDEControlDataGetPPDValueString(s.block.session, d, 0), Str(ppdDefault.c_str()))
        << "a profile no longer listed gives way to the default";

    // Refused: the pop-up is left as it is.
    EXPECT_FALSE(ProfileContextExtendPopupButtonArgument(nullptr, kProfileKindOutput, d, s.block.session));
    EXPECT_FALSE(ProfileContextExtendPopupButtonArgument(s.store(), kProfileKindOutput,
                                                         PDEControlDataGetByID(table.get(), 4013), s.block.session));
    EXPECT_FALSE(ProfileContextExtendPopupButtonArgument(s.store(), kProfileKindOutput, nullptr, s.block.session));
    // The PPD has no such option, so there are no choices to put the profiles after, and the
    // pop-up must stay empty.
    pde::Control unknown(kControlKindPopupButton);
    const ControlTableEntry odd[] = {{4014, &unknown, kControlKindPopupButton, "NoSuchOption"}, {0, nullptr, 0, nullptr}};
    PDEControlTableOwner oddTable = pde::CreateControlTable(s.block.session, odd, {});
    PDEControlDataRef none = PDEControlDataGetByID(oddTable.get(), 4014);
    EXPECT_FALSE(ProfileContextExtendPopupButtonArgument(s.store(), kProfileKindOutput, none, s.block.session));
    EXPECT_EQ(PDEControlDataItemGetCount(none), 0);
}

// The download manager is started from its path as one argument, never by a shell.
TEST(DownloadManager, APathWithSpacesAndShellCharactersRunsOnceAndNothingElse) {
    pdetest::TempDir place;
    std::string folder = place.path() + "/Profile Tools";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string runs = place.path() + "/runs", pwned = place.path() + "/pwned";
    // A shell would end the command at the semicolon and then create the pwned file. Taken as one
    // path, the slashes inside pwned turn the text after the semicolon into folders, with the
    // script itself at the end of them.
    std::string program = folder + "/Download Manager; touch " + pwned;
    // Each start appends a line with its argument count, so a second start or a path split at its
    // spaces would change the text compared below.
    pdetest::WriteTextFile(program, "#!/bin/sh\necho \"run $#\" >> '" + runs + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);

    StoreSession s(cf::Value::dictionary(
        {{"QualityAdjustment", cf::Value::dictionary({{"ApplicationPath", cf::Value::string(program)}})}}));
    EXPECT_TRUE(QualityAdjustmentIsDownloadManagerEnable(s.block.session));
    QualityAdjustmentDownloadManagerArgument(s.block.session);
    // The program runs on its own after the call returns, so the test polls for its output, 500
    // times 20 ms or about ten seconds at most.
    for (int i = 0; i < 500 && pdetest::ReadTextFile(runs).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pdetest::ReadTextFile(runs), "run 0\n") << "started once, with no arguments";
    EXPECT_NE(access(pwned.c_str(), F_OK), 0) << "nothing of the path ran as a command";
    EXPECT_TRUE(s.driver.shownFiles.empty());
}

TEST(DownloadManager, WhatCannotBeStartedIsShownOrLeftAlone) {
    pdetest::TempDir place;
    std::string plain = place.path() + "/manager.txt";
    pdetest::WriteTextFile(plain, "no program");
    struct Case {
        std::string path;
        bool enabled;
        bool shown;
    } cases[] = {
        {plain, false, true},                     // there but not a program: its folder is shown
        {place.path() + "/missing", false, false},  // nothing there: nothing happens
        {"manager.txt", false, false},            // relative: never looked up
        {"", false, false},
    };
    for (const Case& c : cases) {
        // A new session for each row, so the list of shown files starts empty and a count belongs
        // to one path.
        StoreSession s(cf::Value::dictionary(
            {{"QualityAdjustment", cf::Value::dictionary({{"ApplicationPath", cf::Value::string(c.path)}})}}));
        EXPECT_EQ(QualityAdjustmentIsDownloadManagerEnable(s.block.session), c.enabled) << c.path;
        // Called even though the check above says the manager is not enabled: the call has to cope
        // with such a path by itself, by showing the folder or doing nothing.
        QualityAdjustmentDownloadManagerArgument(s.block.session);
        EXPECT_EQ(s.driver.shownFiles.size(), c.shown ? 1u : 0u) << c.path;
    }
}
