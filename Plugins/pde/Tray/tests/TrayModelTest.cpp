// The tray model built from the driver's PPD and custom information, its
// accessors, and its storage in the job options, ModelDictionary and UserPList.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "tray/TrayModel.h"
#include "cf/PropertyList.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

using namespace pdetest;

namespace {

// ZR_SOURCE_DIR has to expand to a string literal, since it is joined to the path by literal
// concatenation. The tests read the real resources, so the counts and keywords expected below (7
// sources, 8 key rows, "Thick1") change whenever the PPD or the plist does.
const std::string kDriverPPD = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";
const std::string kCustomInfo = ZR_SOURCE_DIR "/Resources/Plist/CustomInfo/VELORAN 48Q-5t.plist";

// A value without a string reads as "<null>", so a failed expectation prints something readable
// instead of dereferencing a null pointer, and a table of cases can spell an expected absence as
// plain text.
std::string text(const cf::Value& v) { return v.asString() ? *v.asString() : "<null>"; }

// The driver's PPD with only the input-slot choices kept.
std::string PPDWithSlots(const std::vector<std::string>& slots) {
    std::ifstream in(kDriverPPD);
    std::string out, line;
    while (std::getline(in, line)) {
        // The trailing space limits the test to the choice lines themselves. Lines that merely
        // mention the option further along, such as its OpenUI or CloseUI line, do not start with
        // this prefix and are kept.
        bool isSlot = line.rfind("*ZRInputSlot ", 0) == 0;
        bool keep = !isSlot;
        // The closing "/" makes the keyword match whole: asking for "Tray1" would not also keep a
        // "Tray10/..." line. A keyword that the PPD lacks simply adds nothing.
        for (const std::string& s : slots) keep = keep || line.rfind("*ZRInputSlot " + s + "/", 0) == 0;
        if (keep) out += line + "\n";
    }
    return out;
}

// Open creates the print session and the plug-in session on it, and Build then fills the model
// from that session and a custom-info section. Open has to come first because the model's trays
// and choices come from the session's PPD. Tests that care about the setup's return value call
// TrUtilSetupContext themselves, since Build drops it.
class TrayModelTest : public ::testing::Test {
protected:
    void Open(const std::string& ppdPath = kDriverPPD) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppdPath;
        setup.paths = paths;
        setup.driver = &driver;
        print = pde::CreatePrintSession(setup);
        // The plug-in session is made on top of the print session, so print has to be set first.
        // The plain session handle is borrowed from owner and is good only as long as owner holds
        // it.
        owner = pde::CreatePluginSession(print, "Tray", dir.path() + "/Resources");
        session = owner.get();
    }
    cf::Value DriverSection() { return cf::readPropertyList(kCustomInfo).get("Tray"); }
    void Build(const cf::Value& section) {
        // Clearing first lets a test call Build several times with different sections without
        // values from the previous one showing up in the next check.
        TrUtilClearContext(&model);
        TrUtilSetupContext(&model, session, section);
    }
    // The driver's section with MIB entries replaced.
    cf::Value SectionWith(const std::string& mibKey, const cf::Value& value) {
        // The nested MIB dictionary is edited as a separate copy, so it has to be set back into
        // the section before that is built. A null value removes the entry altogether, which the
        // model treats differently from an entry that is an empty dictionary.
        cf::MutableDictionary tray(DriverSection());
        cf::MutableDictionary mib(tray.get("MIB"));
        if (value.isNull()) mib.remove(mibKey);
        else mib.set(mibKey, value);
        tray.set("MIB", mib.build());
        return tray.build();
    }

    // The order of these members matters. Paths is computed from dir during initialisation, and
    // destruction runs backwards: the plug-in session goes before the print session, both go
    // before the driver whose address they were given, and the temporary directory goes last.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    ScriptedDriver driver;
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
    ZRSession session = nullptr;
    TrContext model;
};

TEST_F(TrayModelTest, TheDriversPPDAndCustomInfoGiveTraysSpecsAndKeyTables) {
    Open();
    ASSERT_EQ(TrUtilSetupContext(&model, session, DriverSection()), 1);
    ASSERT_EQ(model.trayCount, 7);
    const char* slots[] = {"Auto", "Tray1", "Tray2", "Tray3", "Tray4", "Tray5", "Manual"};
    // A source with no device index has -1, here the automatic source and manual feed. The other
    // entries come from the custom information's TrayIndex table.
    const int64_t indexes[] = {-1, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i) {
        const TrListItem& tray = model.trayList[static_cast<size_t>(i)];
        EXPECT_EQ(text(tray.key), slots[i]);
        EXPECT_EQ(tray.mibIndex, indexes[i]) << slots[i];
        EXPECT_EQ(tray.isEnabled, 1);
        EXPECT_EQ(text(tray.optMediaType.key), "Plain") << "the PPD default";
        EXPECT_EQ(text(tray.optMediaColor.key), "White");
        EXPECT_TRUE(tray.optSecondSide.key.isNull()) << "the PPD has no MediaPreprinted";
    }
    EXPECT_TRUE(model.trayList[0].optInputSlot.oid.empty()) << "the automatic source has no device index";
    const TrListItem& tray3 = model.trayList[3];
    // An OID is the option's base with the tray's device index appended. For Tray3 the index is 3,
    // so the input slot ends in 1.3 and the weight, with its own base, in 5.3.
    EXPECT_EQ(tray3.optInputSlot.oid, "1.3.6.1.4.1.55555.48.2.1.1.3");
    EXPECT_EQ(text(tray3.optInputSlot.key), "Tray3");
    EXPECT_EQ(tray3.optMediaWeight.oid, "1.3.6.1.4.1.55555.48.2.1.5.3");
    EXPECT_TRUE(tray3.optSecondSide.oid.empty()) << "no SecondSide base: it and the ones after it get no OID";
    EXPECT_TRUE(tray3.optCustomPSize.oid.empty());

    // The two flags are independent: isEnable is the first number of a pair, hasPPDKey the second.
    // The custom paper size shows the difference, with an option in the PPD but a spec that is not
    // enabled, while the second side has neither.
    const std::pair<TrSpec TrContext::*, std::pair<int, int>> specs[] = {
        {&TrContext::specInputSlot, {1, 1}}, {&TrContext::specMediaType, {1, 1}},   {&TrContext::specMediaColor, {1, 1}},
        {&TrContext::specMediaHole, {1, 1}}, {&TrContext::specMediaWeight, {1, 1}}, {&TrContext::specSecondSide, {0, 0}},
        {&TrContext::specCustomPSize, {0, 1}}};
    for (const auto& [spec, want] : specs) {
        EXPECT_EQ((model.*spec).isEnable, want.first);
        EXPECT_EQ((model.*spec).hasPPDKey, want.second);
    }
    // "Plain" and "Plain 2" both mean the PPD's Plain.
    ASSERT_EQ(model.specMediaType.keyCount, 8);
    // Several device values may lead to one PPD keyword, so the key table can be longer than the
    // list of choices: 8 rows here against 7 MediaType choices. Code that looks a keyword up must
    // not expect a single row.
    int plainRows = 0;
    for (const TrKeyItem& row : model.specMediaType.keyTable) {
        if (text(row.key) != "Plain") continue;
        ++plainRows;
        EXPECT_TRUE(row.mediaType == 1 || row.mediaType == 11);
        EXPECT_EQ(row.mediaColor, -1) << "a field the row does not give";
    }
    EXPECT_EQ(plainRows, 2);
    EXPECT_EQ(model.customMediaCount, 7) << "one per MediaType choice";
    EXPECT_EQ(model.defSaveState, 1);
    EXPECT_EQ(model.saveToPlist, 1);
}

// The index decides whether a tray can be queried at all. The number 3 gives an OID, while the two
// ways of having no index, 0 and -1, both leave it empty.
TEST_F(TrayModelTest, DeviceIndexesByTheirType) {
    Open();
    struct Case {
        const char* name;
        cf::Value value;
        int64_t want;
        bool hasOid;
    } cases[] = {
        {"number", cf::Value::integer(3), 3, true},
        {"numeric string", Str("3"), 0, false},
        {"conditions that give no tray", cf::Value::array({cf::Value::dictionary({})}), -1, false},
        {"absent", cf::Value(), -1, false},
    };
    for (const Case& c : cases) {
        // The absent case keeps an empty TrayIndex table, so the table exists but does not name
        // Tray3, which gives -1. Removing the whole table, as the last check does, gives 0
        // instead.
        cf::Value indexes = c.value.isNull() ? cf::Value::dictionary({})
                                             : cf::Value::dictionary({{"Tray3", c.value}});
        Build(SectionWith("TrayIndex", indexes));
        EXPECT_EQ(model.trayList[3].mibIndex, c.want) << c.name;
        EXPECT_EQ(!model.trayList[3].optInputSlot.oid.empty(), c.hasOid) << c.name;
    }
    Build(SectionWith("TrayIndex", cf::Value()));
    EXPECT_EQ(model.trayList[3].mibIndex, 0) << "no TrayIndex table";
}

// Names and defaults come from the PPD, OIDs and key tables from the section. A section that is
// missing or of the wrong type therefore costs only the second half: setup still returns 1 with 7
// trays, but the key table has 0 rows.
TEST_F(TrayModelTest, MissingOrBrokenSectionsStillGiveThePPDsTrays) {
    Open();
    const std::pair<const char*, cf::Value> sections[] = {
        {"no section", cf::Value()},
        {"a section that is not a dictionary", Str("Tray")},
        {"no MIB", cf::Value::dictionary({{"PaperTypeSet", cf::Value::dictionary({})}})},
        {"a MIB that is not a dictionary", cf::Value::dictionary({{"MIB", cf::Value::integer(1)}})},
    };
    for (const auto& [name, section] : sections) {
        TrUtilClearContext(&model);
        EXPECT_EQ(TrUtilSetupContext(&model, session, section), 1) << name;
        ASSERT_EQ(model.trayCount, 7) << name;
        EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 2, kTrPropType)), "Plain") << name;
        EXPECT_TRUE(model.trayList[3].optInputSlot.oid.empty()) << name;
        EXPECT_EQ(model.specMediaType.keyCount, 0) << name;
        EXPECT_EQ(model.specMediaType.hasPPDKey, 1) << name;
    }
}

// Position in the list and device index are different things. With Auto and Tray2 kept, Tray2 sits
// at position 1 but still has device index 2, because the index is found by the slot's keyword.
TEST_F(TrayModelTest, APPDWithFewerTraysThanTheCustomInfoGivesTheTraysThatExist) {
    WriteTextFile(dir.path() + "/two.ppd", PPDWithSlots({"Auto", "Tray2"}));
    Open(dir.path() + "/two.ppd");
    Build(DriverSection());
    ASSERT_EQ(model.trayCount, 2);
    EXPECT_EQ(model.trayList[1].mibIndex, 2);
    // Position 2 is the first one past the end of this two-tray list. Reads there give null or -1
    // rather than the value of a tray the custom information knows but the PPD does not offer.
    EXPECT_TRUE(TrUtilGetTrayKey(session, &model, 2, kTrPropName).isNull());
    EXPECT_EQ(TrUtilGetTrayIndex(&model, 5, kTrPropType), -1);
}

TEST_F(TrayModelTest, DebugSettingsOfTheDeviceQuery) {
    Open();
    Build(SectionWith("DEBUG", cf::Value::dictionary({{"LoopBackEnable", cf::Value::boolean(true)}})));
    EXPECT_EQ(model.debug.bLoopBackEnable, 1);
    EXPECT_EQ(model.debug.bDispEnable, 0);
    EXPECT_EQ(model.debug.mibMediaType, 0) << "without Values the loop-back values stay 0";
    // Once a Values dictionary exists, a value missing from it becomes -1, meaning not given,
    // while the custom paper size falls back to 0. Without the dictionary the numbers stay 0, as
    // the check above shows.
    Build(SectionWith("DEBUG", cf::Value::dictionary({{"Values", cf::Value::dictionary({{"MediaType", cf::Value::integer(4)}})}})));
    EXPECT_EQ(model.debug.mibMediaType, 4);
    EXPECT_EQ(model.debug.mibMediaColor, -1);
    EXPECT_EQ(model.debug.mibCustomPSize, 0);
}

TEST_F(TrayModelTest, AccessorsAreBoundsCheckedAndNameTheSpecs) {
    Open();
    Build(DriverSection());
    // With 7 trays, -1 and 7 are the nearest indexes outside the list on either side, and 1000 is
    // far beyond it. Reads give null, -1 or 0 there, and the write has to leave the model alone.
    for (int64_t index : {int64_t{-1}, int64_t{7}, int64_t{1000}}) {
        EXPECT_TRUE(TrUtilGetTrayOption(&model, index, kTrPropType).isNull()) << index;
        EXPECT_TRUE(TrUtilGetTrayAlias(session, &model, index, kTrPropType).isNull()) << index;
        EXPECT_EQ(TrUtilGetTrayIndex(&model, index, kTrPropType), -1) << index;
        EXPECT_EQ(TrUtilGetTrayIsEnabled(&model, index), 0) << index;
        TrUtilSetTrayKey(&model, index, kTrPropType, Str("Thick1"));  // nothing to change
    }
    EXPECT_TRUE(TrUtilGetTrayOption(&model, 1, FourCharCode("none")).isNull());
    // The index counts the PPD's choices for the property. Setting 1 stores the keyword "Thick1",
    // from which the alias "Thick 1" and the index 1 are then read back.
    TrUtilSetTrayIndex(&model, 2, kTrPropType, 1);
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 2, kTrPropType)), "Thick1");
    EXPECT_EQ(text(TrUtilGetTrayAlias(session, &model, 2, kTrPropType)), "Thick 1");
    EXPECT_EQ(TrUtilGetTrayIndex(&model, 2, kTrPropType), 1);
    // For a spec, -1 stands for the option itself instead of one of its choices, so it gives the
    // option's title and keyword. A choice number past the end, such as 99, gives null.
    EXPECT_EQ(text(TrUtilGetTraySpecAlias(session, &model, kTrPropName, -1)), "Paper Tray");
    EXPECT_EQ(text(TrUtilGetTraySpecKey(session, &model, kTrPropName, -1)), "ZRInputSlot");
    EXPECT_EQ(text(TrUtilGetTraySpecAlias(session, &model, kTrPropType, 3)), "Transparency");
    EXPECT_TRUE(TrUtilGetTraySpecKey(session, &model, kTrPropType, 99).isNull());
    EXPECT_EQ(text(TrUtilGetTraySpecDefaultKey(&model, kTrPropWeight)), "Normal");

    // Reset keeps the automatic source's values with the skip-first flag.
    TrUtilSetTrayKey(&model, 0, kTrPropType, Str("Label"));
    model.saveToPlist = 0;
    // By now tray 0 holds "Label" and tray 2 holds "Thick1", set above. The skip-first flag spares
    // tray 0 while tray 2 falls back to the PPD default, and the save flag goes from 0 back to 1.
    TrUtilResetContext(&model, true);
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 0, kTrPropType)), "Label");
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 2, kTrPropType)), "Plain");
    EXPECT_EQ(model.saveToPlist, 1);
}

// When the automatic source is the sole entry, skipping the first one leaves no tray to reset. The
// save flag still has to come back, so a reset must not return early on a short list.
TEST_F(TrayModelTest, ResetOfAOneTrayModelChangesOnlyTheSaveFlag) {
    WriteTextFile(dir.path() + "/one.ppd", PPDWithSlots({"Auto"}));
    Open(dir.path() + "/one.ppd");
    Build(DriverSection());
    ASSERT_EQ(model.trayCount, 1);
    TrUtilSetTrayKey(&model, 0, kTrPropType, Str("Label"));
    model.saveToPlist = 0;
    TrUtilResetContext(&model, true);
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 0, kTrPropType)), "Label");
    EXPECT_EQ(model.saveToPlist, 1);
}

TEST_F(TrayModelTest, TheJobOptionsAndModelDictionaryRoundTrip) {
    Open();
    Build(DriverSection());
    TrUtilSetTrayKey(&model, 0, kTrPropType, Str("Recycled"));
    TrUtilSetTrayKey(&model, 3, kTrPropType, Str("Thick2"));
    TrUtilSetTrayKey(&model, 3, kTrPropColor, Str("Blue"));
    // The current index picks the tray whose values become the plain job options. Tray 0 was given
    // "Recycled" on purpose: if the wrong tray were written, MediaType would show that instead of
    // "Thick2".
    TrUtilSetCurrentIndex(&model, 3);
    PMPrintSettings job = PDECoreGetPrintSettingZRDictionary(session);
    ASSERT_EQ(TrUtilSaveContext(&model, job, kContainerJobTicket, session), 1);
    const std::pair<const char*, const char*> want[] = {
        {"ZRInputSlot", "Tray3"}, {"MediaType", "Thick2"}, {"ZRMediaColor", "Blue"}, {"Prepunched", "False"},
        {"ZRMediaWeight", "Normal"}, {"TrayListSaveConfig", "True"}};
    for (const auto& [key, value] : want) EXPECT_EQ(text(job->get(key)), value) << key;
    EXPECT_FALSE(job->contains("MediaPreprinted")) << "not an option of the PPD";
    cf::Value list = PDECoreGetModelDictionary(session).get("TrayListSetting");
    EXPECT_EQ(list.count(), 7u) << "the ModelDictionary keeps the automatic source too";
    EXPECT_EQ(text(list.get("Auto").get("MediaType")), "Recycled");

    // Loading fills in a model that setup has already built, so setup runs first. The fresh
    // context starts with the PPD defaults, which means "Blue", "Recycled" and index 3 can only
    // have come from the storage.
    TrContext loaded;
    TrUtilSetupContext(&loaded, session, DriverSection());
    ASSERT_EQ(TrUtilLoadContext(&loaded, job, kContainerJobTicket, session), 1);
    EXPECT_EQ(loaded.trayIndex, 3);
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &loaded, 3, kTrPropColor)), "Blue");
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &loaded, 0, kTrPropType)), "Recycled");

    // An index outside the list saves nothing.
    cf::MutableDictionary other;
    // Index 7 equals the tray count and is the first invalid one. The save reports 0 and leaves
    // the target dictionary empty, so a bad index cannot produce a half-written job.
    TrUtilSetCurrentIndex(&model, 7);
    EXPECT_EQ(TrUtilSaveContext(&model, &other, kContainerJobTicket, session), 0);
    EXPECT_EQ(other.count(), 0u);
}

TEST_F(TrayModelTest, UserPListKeepsTheTraysOnlyWhenAsked) {
    Open();
    Build(DriverSection());
    TrUtilSetTrayKey(&model, 4, kTrPropWeight, Str("Heavy1"));
    // UserPList takes the per-tray list and the save flag, but not the plain option of the current
    // tray. The stale MediaType put in here has to be removed by the save, not merely left
    // unwritten.
    cf::MutableDictionary user;
    user.set("MediaType", Str("Thick1"));  // a tray key that never belongs in UserPList
    ASSERT_EQ(TrUtilSaveContext(&model, &user, kContainerUserPList, session), 1);
    EXPECT_FALSE(user.contains("MediaType"));
    EXPECT_EQ(text(user.get("TrayListSaveConfig")), "True");
    cf::Value list = user.get("TrayListSetting");
    EXPECT_EQ(list.count(), 6u) << "never the automatic source";
    EXPECT_TRUE(list.get("Auto").isNull());
    EXPECT_EQ(text(list.get("Tray4").get("ZRMediaWeight")), "Heavy1");

    // Loaded back, "TRUE" counts as set; a keyword the PPD no longer offers gives the default.
    cf::MutableDictionary stored(list.get("Tray4"));
    stored.set("ZRMediaColor", Str("Purple"));
    cf::MutableDictionary storedList(list);
    storedList.set("Tray4", stored.build());
    // A tray stored for another configuration, which this PPD does not have, must not disturb the
    // loading of the trays that do exist.
    storedList.set("Gone", cf::Value::dictionary({}));
    user.set("TrayListSetting", storedList.build());
    user.set("TrayListSaveConfig", Str("TRUE"));
    TrContext loaded;
    TrUtilSetupContext(&loaded, session, DriverSection());
    // The color is set to "Pink" and the flag to 0 before loading so that the load has to change
    // both. Ending up with "White" shows that the unknown "Purple" is replaced by the default and
    // does not just leave the old value standing.
    TrUtilSetTrayKey(&loaded, 4, kTrPropColor, Str("Pink"));
    loaded.saveToPlist = 0;
    TrUtilLoadContext(&loaded, &user, kContainerUserPList, session);
    EXPECT_EQ(loaded.saveToPlist, 1);
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &loaded, 4, kTrPropWeight)), "Heavy1");
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &loaded, 4, kTrPropColor)), "White");

    // Turned off: the list goes, and the flag says so.
    model.saveToPlist = 0;
    TrUtilSaveContext(&model, &user, kContainerUserPList, session);
    EXPECT_FALSE(user.contains("TrayListSetting"));
    EXPECT_EQ(text(user.get("TrayListSaveConfig")), "False");
    TrUtilSetTrayKey(&loaded, 4, kTrPropWeight, Str("Heavy2"));
    // The list with "Heavy1" is put back while the flag still says "False". The load has to obey
    // the flag before it looks at the list, so the "Heavy2" set a moment ago stays.
    user.set("TrayListSetting", list);
    TrUtilLoadContext(&loaded, &user, kContainerUserPList, session);
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &loaded, 4, kTrPropWeight)), "Heavy2") << "not loaded while off";
}

TEST_F(TrayModelTest, CustomMediaGoToMIBCustomAndTheConversion) {
    Open();
    Build(DriverSection());
    ASSERT_GE(model.customMediaList.size(), 3u);
    // An entry is written out when it has both a media type and a device name. Entry 1 has both,
    // entry 2 has an empty name, and the entries not touched here add nothing, which leaves one
    // item in the result.
    model.customMediaList[1].optMediaType.key = Str("Thick1");
    model.customMediaList[1].optMediaTypeName.key = Str("Card 200");
    model.customMediaList[2].optMediaType.key = Str("Plain");
    model.customMediaList[2].optMediaTypeName.key = Str("");  // no device name: left out
    // The conversion dictionary is emptied first, so the comparison at the end can succeed only if
    // the save itself replaced it.
    ZRPDECoreGetContextArgument(session)->convertDictionary = cf::Value::dictionary({});
    EXPECT_EQ(TrUtilSavePrtCustom(&model, session), 0);
    cf::Value custom = pde::ReadUserPList(paths, Str("VELORAN 48Q-5t"), Str("Office")).get("MIBCustom");
    cf::Value media = custom.get("MediaType");
    ASSERT_EQ(media.count(), 1u);
    std::string thick = text(model.customMediaList[1].key);
    EXPECT_EQ(text(media.get(thick).get("CSTValue")), "Thick1");
    EXPECT_EQ(text(media.get(thick).get("DeviceName")), "Card 200");
    EXPECT_EQ(custom.get("MediaType-Tray3"), media);
    // The same media are stored once under MediaType and once for each of the 7 input slots, as
    // "MediaType-Tray3" and so on: 1 + 7 = 8 entries.
    EXPECT_EQ(custom.count(), 8u) << "MediaType and one per input slot";
    EXPECT_EQ(ZRPDECoreGetContextArgument(session)->convertDictionary, custom) << "the conversion uses it at once";
}

}  // namespace

namespace {

// Device values become PPD choices by scoring the key-table rows.
TEST_F(TrayModelTest, DeviceValuesScoreTheKeyTableRows) {
    // A matching value speaks for a row and a differing one against it. For device type 7 and
    // color 2, "Label" matches the type but has color 1, so "Envelope", which gives no color, wins
    // although it comes later.
    Open();
    Build(DriverSection());
    TrSpec spec;
    spec.ppd = CreatePPDUIOption(model.ppd, "MediaType", session);
    // The color defaults to -1, the mark for a value the row does not give. Such a field is not
    // held against the row when the device reports something.
    auto row = [](const char* key, int32_t type, int32_t color = -1) {
        TrKeyItem r;
        r.key = Str(key);
        r.mediaType = type;
        r.mediaColor = color;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<TrKeyItem> rows;
        int32_t device[5];
        int found;
        const char* want;
    } cases[] = {
        {"a row with one value matches on it alone", {row("Thick2", 3)}, {3, 0, 0, 0, 0}, 1, "Thick2"},
        {"equal scores keep the earlier row", {row("Thick1", 2), row("Thick2", 2)}, {2, 0, 0, 0, 0}, 1, "Thick1"},
        {"a differing value counts against a row", {row("Label", 7, 1), row("Envelope", 7)}, {7, 2, 0, 0, 0}, 1, "Envelope"},
        {"the best row is no choice: nothing", {row("Thick1", 2), row("Cardboard", 2, 5)}, {2, 5, 0, 0, 0}, 1, "<null>"},
        {"no rows", {}, {1, 0, 0, 0, 0}, 0, "<null>"},
    };
    for (const Case& c : cases) {
        spec.keyTable = c.rows;
        spec.keyCount = static_cast<int64_t>(c.rows.size());
        // The starting text tells a result that was set to null from one that was not written. The
        // "Cardboard" case returns 1 with null, because the row matches best but is no choice of
        // the PPD; no rows at all return 0, also with null.
        cf::Value key = Str("untouched");
        EXPECT_EQ(TrUtilFindOptionKey(&spec, c.device[0], c.device[1], c.device[2], c.device[3], c.device[4], &key, false),
                  c.found)
            << c.name;
        EXPECT_EQ(text(key), c.want) << c.name;
    }
    TrSpec noOption;
    cf::Value key = Str("untouched");
    EXPECT_EQ(TrUtilFindOptionKey(&noOption, 1, 0, 0, 0, 0, &key, false), 0);
    EXPECT_EQ(text(key), "untouched") << "a spec without its PPD option leaves the result";
}

TEST_F(TrayModelTest, LoopBackReadsTakeTheSectionsValuesAndLogThem) {
    Open();
    Build(SectionWith("DEBUG", cf::Value::dictionary({{"DispEnable", cf::Value::boolean(true)},
                                                      {"LoopBackEnable", cf::Value::boolean(true)},
                                                      {"Values", cf::Value::dictionary({{"MediaType", cf::Value::integer(5)},
                                                                                        {"MediaColor", cf::Value::integer(2)}})}})));
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be taken out again before the
    // vector goes away. It is removed right after the read, ahead of the checks, which could leave
    // the test early.
    TrUtilSetDebugSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(TrUtilGetTrayMIBOptionArgument(&model, 3, session, nullptr), 0);
    TrUtilSetDebugSink(nullptr);
    // The loop-back numbers go through the same key tables as values from a device: type 5 becomes
    // "Recycled" and color 2 becomes "Yellow".
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 3, kTrPropType)), "Recycled");
    EXPECT_EQ(text(TrUtilGetTrayKey(session, &model, 3, kTrPropColor)), "Yellow");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Tray-Mib-Debug]Debug mode(read from plist data)");
    EXPECT_EQ(lines[1], "[Tray-Mib-Debug]MediaType = 5,MediaColor = 2,MediaHole = -1,MediaWeight = -1,"
                        "SecondSide = -1,CustomPSize=0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Tray-Mib-Debug]----------found Option >>>Recycled<<<----------"),
              lines.end());
    EXPECT_EQ(TrUtilGetTrayMIBOptionArgument(&model, 7, session, nullptr), kTrReadIndexOutOfRange);

    // Hole, weight and second side were already -1, as the log line above shows. With type and
    // color at -1 too, nothing is left to match, and the read reports that instead of success.
    model.debug.mibMediaType = model.debug.mibMediaColor = -1;
    EXPECT_EQ(TrUtilGetTrayMIBOptionArgument(&model, 3, session, nullptr), kTrReadNoUsableValue);
}

TEST_F(TrayModelTest, SecondSideMediaGetSecondSideKeys) {
    WriteTextFile(dir.path() + "/second.ppd", [] {
        std::string ppd = PPDWithSlots({"Auto", "Tray1"});
        std::string marker = "*CloseUI: *MediaType";
        // The extra choice has to stand inside the MediaType block, hence the insertion just
        // before its closing line. If the marker were not found, insert would throw, so a changed
        // PPD shows up at once.
        ppd.insert(ppd.find(marker), "*MediaType Thick1_2nd/Thick 1 (Second Side): \"\"\n");
        return ppd;
    }());
    Open(dir.path() + "/second.ppd");
    Build(DriverSection());
    const TrSpec* spec = &model.specMediaType;
    // The first argument decides by its "_2nd" ending whether a second-side keyword is wanted, and
    // the second one supplies the base. "Thick1_2nd" is a choice of this PPD and is returned;
    // "Plain_2nd" is not, so "NoSetting" is. Without the ending the base comes back unchanged.
    EXPECT_EQ(text(CreateSecondSideAddValueStr(Str("Custom1_2nd"), Str("Thick1"), spec)), "Thick1_2nd");
    EXPECT_EQ(text(CreateSecondSideAddValueStr(Str("Custom1_2nd"), Str("Plain"), spec)), "NoSetting");
    EXPECT_EQ(text(CreateSecondSideAddValueStr(Str("Custom1"), Str("Plain"), spec)), "Plain");
    EXPECT_TRUE(CreateSecondSideAddValueStr(cf::Value(), Str("Plain"), spec).isNull());
}

}  // namespace
