// The profile manager driven by pde-host against a net-snmp agent in a
// private network namespace: the device's list, adding, a new entry by hand,
// deleting, OK and Cancel, a cancelled read and a device of another model.
#include <gtest/gtest.h>

#include <string>

#include "StoreSession.h"
#include "testsupport/SnmpAgentSuite.h"
#include "TestSupport.h"
#include "pde/Device.h"
#include "zr_paths.h"

namespace {

// Drives the profile manager from outside: a test sends pde-host a script of presses, typed texts
// and shows, then checks the printed dump and the preferences file. The agent answers from the
// shell branches built by agentCases, while the fixture writes the custom information and the
// model rule into a temporary home before the host starts. manage() opens the manager and runs the
// test's lines in it. Runs within one test share that home, so a later run starts from what an
// earlier one saved.
const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kBundle = std::string(ZR_PDE_BUNDLE_DIR) + "/Tonality.pde";
const std::string kPpd = ZR_PPD_DIR "/VELORAN-48Q-5t.ppd";
const std::string kArc = "1.3.6.1.4.1.99999.2";

// Two input profiles on the disk and an output profile in flash, at kArc.10;
// model texts at kArc.1.0 (ours), kArc.2.0 (another maker's) and kArc.3.0
// (ours, slow to answer, for the cancelled read), kArc.4.0 (ours once, then
// another maker's).
std::string agentCases() {
    // The text is a run of shell case branches. A matching branch prints three lines, the OID from
    // $2, the type and the value, which is the reply net-snmp expects from a pass command. The
    // doubled backslashes leave the line ends for the shell's printf to make.
    std::string out;
    // For column 4 and row 1 this writes the branch $A.10.4.1.1, which answers string and Scanner
    // A. The value lands in printf's format inside single quotes, so it must hold neither a
    // percent sign nor a quote.
    auto cell = [&](int column, int r, const std::string& type, const std::string& value) {
        out += "$A.10." + std::to_string(column) + ".1." + std::to_string(r) + ") printf '%s\\n" + type + "\\n" +
               value + "\\n' \"$2\";;\n";
    };
    // The numbers follow the store's key tables: class 3 is PRTR, source 5 is downloadflashrom and
    // colour space 10 is cmyk, so Press is the output profile in flash.
    struct Row {
        int cls, source, space;
        const char *name, *file;
    } rows[] = {{1, 2, 6, "Scanner A", "inA.icc"}, {1, 2, 6, "Scanner B", "inB.icc"}, {3, 5, 10, "Press", "out.icc"}};
    // Table rows count from 1 and the array from 0, hence r - 1. Column 7, the store's
    // availability column, is 1 in each row.
    for (int r = 1; r <= 3; ++r) {
        const Row& row = rows[r - 1];
        cell(1, r, "integer", std::to_string(r));
        cell(2, r, "integer", std::to_string(row.cls));
        cell(3, r, "integer", std::to_string(row.source));
        cell(4, r, "string", row.name);
        cell(5, r, "string", row.file);
        cell(6, r, "integer", std::to_string(row.space));
        cell(7, r, "integer", "1");
    }
    out += "$A.1.0) printf '%s\\nstring\\nVELORAN 48Q-5t\\n' \"$2\";;\n";
    out += "$A.2.0) printf '%s\\nstring\\nOther Printer\\n' \"$2\";;\n";
    // Ours at the first read, another model's after it.
    out += "$A.4.0) if [ -e \"$0.seen\" ]; then printf '%s\\nstring\\nOther Printer\\n' \"$2\"; else touch \"$0.seen\"; "
           "printf '%s\\nstring\\nVELORAN 48Q-5t\\n' \"$2\"; fi;;\n";
    out += "$A.3.0) sleep 3; printf '%s\\nstring\\nVELORAN 48Q-5t\\n' \"$2\";;\n";
    return out;
}

// The base gets this class as its template argument, so it can reach the two static functions
// without an object. GoogleTest builds a new fixture for each test, so home and ownCustomInfo
// start afresh.
class ProfileManager : public SnmpAgentSuite<ProfileManager> {
public:
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        // Neither the device URI nor the probe below names a port, so the agent has to listen on
        // 161, the standard SNMP port.
        return StartSnmpAgent(agentDir, agentCases(), "rocommunity public 127.0.0.1\n", "udp:127.0.0.1:161");
    }
    // Readiness probe, true once MibGet returns 0. It asks for .1.0 because that branch answers at
    // once and alike each time: .3.0 would outlast the 500 ms limit, and .4.0 would use up its one
    // matching answer.
    static bool AgentAnswers() {
        char buffer[kPDEMibBufferSize] = {};
        pde::DeviceSettings s;
        s.timeoutMs = 500;
        return pde::MibGet("127.0.0.1", s, kPDEMibOctetString, (kArc + ".1.0").c_str(), buffer, nullptr) == 0;
    }

protected:
    void SetUp() override {
        SnmpAgentSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        cf::Value rules = cf::Value::dictionary({{"FixedCST", cf::Value::array({
            rule("Condition_002", {"GrayOut_005", "GrayOut_006"}),
            rule("Condition_009", {"LimitFocus_004", "Hint_009"}),
        })}});
        customInfo(tonalitytest::MibSection(kArc + ".10"), rules);
        model(".1.0");
    }
    void customInfo(const cf::Value& mib, const cf::Value& rules) {
        pdetest::WritePlist(
            home.path() + "/custom/VELORAN 48Q-5t.plist",
            cf::Value::dictionary({{"Tonality", cf::Value::dictionary({
                {"Main", cf::Value::dictionary({{"DialogType", pdetest::Str("3M")}})},
                {"QualityAdjustment", cf::Value::dictionary({{"DialogType", pdetest::Str("2M")}})},
                {"MIB", mib},
                {"ProfileManage", rules},
            })}}));
    }

    static cf::Value rule(const char* condition, std::initializer_list<const char*> actions) {
        cf::MutableArray a;
        for (const char* n : actions) a.append(pdetest::Str(n));
        return cf::Value::dictionary({{"Condition", pdetest::Str(condition)}, {"Actions", a.build()}});
    }
    // Where the model check reads the device's model text.
    void model(const std::string& oid) {
        pdetest::WritePlist(home.path() + "/pde/VELORAN 48Q-5t.plist",
                            cf::Value::dictionary({{"Device", cf::Value::dictionary({
                                {"ModelOID", pdetest::Str((kArc + oid).c_str())},
                                {"ModelNames", cf::Value::array({pdetest::Str("VELORAN 48Q-5t")})},
                            })}}));
    }
    // Opens the manager from the quality sheet, runs the lines, and closes all with OK and Print.
    testsupport::RunResult manage(const std::string& lines) {
        // Only print is added at the end. The lines must therefore leave the manager themselves,
        // with enter for OK or escape for Cancel, and then the quality sheet with one more enter.
        testsupport::RunOptions ro;
        ro.env["HOME"] = home.path();
        ro.input = "pane Tonality\npress oQualityAdjustmentButton\npress oQualityAdjustment2MManageProfileButton\n" +
                   lines + "print\n";
        std::vector<std::string> args = {kHost, "--ppd", kPpd, "--bundle", kBundle, "--queue", "Office",
                                         "--device-uri", "socket://127.0.0.1", "--pde-plist", home.path() + "/pde",
                                         "--user-prefs", home.path() + "/prefs", "--admin-prefs", home.path() + "/admin",
                                         "--options", home.path() + "/options"};
        if (ownCustomInfo) args.insert(args.end(), {"--custom-info", home.path() + "/custom"});
        testsupport::RunResult r = testsupport::run(args, ro);
        // ASSERT needs a function returning void, so a failed run is only recorded here and its
        // output still goes back to the test.
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return r;
    }
    std::string saved() { return testsupport::readFile(home.path() + "/prefs/VELORAN 48Q-5t/Office.plist"); }

    testsupport::TempDir home;
    bool ownCustomInfo = true;  // false: the product's own rules
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// In the dump 5003 is the device's list, 5101 the driver's, and a star marks the selected row.
// Adding device row 1 puts inB.icc at driver row 0; adding all then appends inA.icc as row 1. The
// driver list thus keeps the order of adding, not the agent's.
TEST_F(ProfileManager, TheDevicesProfilesAreAddedOneByOneOrAllAndSavedWithOK) {
    testsupport::RunResult r = manage(
        "press oProfileUsableBodyButton\nshow\n"
        "set oProfileUsableListView 1\npress oProfileOneAddButton\nshow\n"
        "press oProfileAllAddButton\nshow\nset oProfileListPopupList Destination\nshow\nenter\nenter\n");
    EXPECT_TRUE(has(r.out, "wait: ")) << r.out;
    // The read lists the input profiles; the second is added, then the rest.
    EXPECT_TRUE(has(r.out, "   0: [inA.icc] [Scanner A] [(Hard Disk)]\n   1: [inB.icc] [Scanner B] [(Hard Disk)]")) << r.out;
    EXPECT_TRUE(has(r.out, "5101 datb\n  *0: [inB.icc] [Scanner B] [(Hard Disk)]")) << r.out;
    EXPECT_TRUE(has(r.out, "5003 datb\n5101 datb\n  *0: [inB.icc]") || has(r.out, "5101 datb\n   0: [inB.icc]")) << r.out;
    EXPECT_TRUE(has(r.out, "1: [inA.icc] [Scanner A] [(Hard Disk)]")) << r.out;
    // The output kind offers its own profile and has no driver entries yet.
    size_t output = r.out.rfind("== Tonality:ProfileManage 1M");
    // Each show prints the same heading, so rfind picked the last dump, made after the switch to
    // Destination. With 5102 right after 5101, the driver list has no rows.
    EXPECT_TRUE(has(r.out.substr(output), "5003 datb\n   0: [out.icc] [Press] [(Flash Memory)]\n5101 datb\n5102"))
        << r.out.substr(output);
    std::string file = saved();
    EXPECT_TRUE(has(file, "inB.icc") && has(file, "inA.icc")) << file;
    EXPECT_FALSE(has(file, "out.icc")) << "offered, never added";
}

// Adding all gives inA.icc and inB.icc as rows 0 and 1, and the new entry becomes row 2. Deleting
// row 1 moves Hand.icc up into it, and the selection stays at index 1.
TEST_F(ProfileManager, ANewEntryByHandIsKeptAndDeletingSelectsTheRowAbove) {
    testsupport::RunResult r = manage(
        "press oProfileUsableBodyButton\npress oProfileAllAddButton\n"
        "press oProfileDriverNewButton\ntype oProfileEditFileNameEdit Hand.icc\n"
        "type oProfileEditProfileNameEdit By Hand\nshow\n"
        "set oProfileDriverListView 1\npress oProfileDriverDeleteButton\nshow\nenter\nenter\n");
    // The location pop-up's first entry, as it stands.
    EXPECT_TRUE(has(r.out, "*2: [Hand.icc] [By Hand] [(ROM)]")) << r.out;
    // inB deleted: it is offered again, and the row that took its place is selected.
    EXPECT_TRUE(has(r.out, "5003 datb\n   0: [inB.icc]")) << r.out;
    EXPECT_TRUE(has(r.out, "*1: [Hand.icc] [By Hand]")) << r.out;
    std::string file = saved();
    EXPECT_TRUE(has(file, "Hand.icc") && has(file, "inA.icc")) << file;
    EXPECT_FALSE(has(file, "inB.icc")) << file;
}

TEST_F(ProfileManager, ANewEntryWithoutAProfileNameRefusesOK) {
    testsupport::RunResult r = manage(
        "press oProfileDriverNewButton\ntype oProfileEditFileNameEdit Hand.icc\nenter\nalert 0\nshow\nescape\nenter\n");
    EXPECT_TRUE(has(r.out, "Enter a profile name for the new profile first.")) << r.out;
    EXPECT_TRUE(has(r.out, "== Tonality:ProfileManage 1M")) << "the manager stayed open";
    EXPECT_FALSE(has(saved(), "Hand.icc"));
}

TEST_F(ProfileManager, CancelLeavesTheSavedProfilesAsTheyWere) {
    manage("press oProfileUsableBodyButton\npress oProfileAllAddButton\nenter\nenter\n");
    // The manager opens with the profiles saved by the first run. After escape the quality sheet
    // is still confirmed and printed, so a change that outlived the Cancel would show up in the
    // file.
    manage("set oProfileDriverListView 0\npress oProfileDriverDeleteButton\n"
           "press oProfileDriverNewButton\ntype oProfileEditFileNameEdit Gone.icc\n"
           "type oProfileEditProfileNameEdit Gone\nescape\nenter\n");
    std::string file = saved();
    EXPECT_TRUE(has(file, "inA.icc") && has(file, "inB.icc")) << file;
    EXPECT_FALSE(has(file, "Gone.icc")) << file;
}

TEST_F(ProfileManager, ACancelledReadKeepsTheButtonAndAnotherModelDisablesIt) {
    model(".3.0");
    testsupport::RunResult r = manage("press oProfileUsableBodyButton\nwait cancel\nshow\nescape\nenter\n");
    // The line end is part of the check: a disabled button has [greyed] after its title.
    EXPECT_TRUE(has(r.out, "5004 push AcquireInfoSetting\n")) << r.out;
    EXPECT_TRUE(has(r.out, "5003 datb\n5101 datb")) << "no device profiles: " << r.out;
    model(".2.0");
    r = manage("press oProfileUsableBodyButton\nshow\nescape\nenter\n");
    EXPECT_TRUE(has(r.out, "5004 push AcquireInfoSetting [greyed]")) << r.out;
    EXPECT_TRUE(has(r.out, "5003 datb\n5101 datb")) << r.out;
}

TEST_F(ProfileManager, AReadThatFindsAnotherModelDropsTheEarlierList) {
    // The agent's .4.0 branch creates a marker file at its first answer and names the other model
    // while that file exists. The test therefore relies on one model read per press and on no
    // earlier read of this OID.
    model(".4.0");
    testsupport::RunResult r = manage("press oProfileUsableBodyButton\nshow\npress oProfileUsableBodyButton\nshow\nescape\nenter\n");
    size_t second = r.out.rfind("== Tonality:ProfileManage 1M");
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_TRUE(has(r.out.substr(0, second), "   0: [inA.icc]")) << r.out;
    std::string after = r.out.substr(second);
    EXPECT_TRUE(has(after, "5003 datb\n5101 datb")) << "no stale list: " << after;
    EXPECT_TRUE(has(after, "5004 push AcquireInfoSetting [greyed]")) << after;
}

TEST_F(ProfileManager, TheProductsRulesAskForTheNamesOfANewEntry) {
    // Without --custom-info the product's own rules apply. Each refused enter leaves the manager
    // open, so the script can mend one field at a time.
    ownCustomInfo = false;
    testsupport::RunResult r = manage(
        "press oProfileDriverNewButton\nenter\nalert 0\n"
        "type oProfileEditFileNameEdit Hand.icc\nenter\nalert 0\n"
        "type oProfileEditProfileNameEdit By Hand\nshow\nenter\nenter\n");
    EXPECT_TRUE(has(r.out, "Enter a file name for the new profile first.")) << r.out;
    EXPECT_TRUE(has(r.out, "Enter a profile name for the new profile first.")) << r.out;
    EXPECT_TRUE(has(r.out, "5103 push\n")) << "a selected entry may be deleted: " << r.out;
    EXPECT_TRUE(has(saved(), "Hand.icc"));
}

namespace {

// One kind in the shape the store saves: parallel arrays in which the same index describes the
// same profile.
cf::Value storedKind(const char* file, const char* name) {
    return cf::Value::dictionary({{"IQ-kind", pdetest::Strings({"2"})},
                                  {"IQ-FileName", pdetest::Strings({file})},
                                  {"IQ-ProfileName", pdetest::Strings({name})},
                                  {"OQ-Location", pdetest::Strings({"Disk"})}});
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// A product that lists fewer kinds than the manager has slots: the missing
// slots stay empty, and the kinds not listed keep their profiles.
TEST_F(ProfileManager, AShortKindListLeavesTheOtherKindsAlone) {
    // One kind, and one kind named twice: one slot either way.
    for (const std::vector<std::string>& kinds : {std::vector<std::string>{"RGBColor"}, {"RGBColor", "rgbcolor"}}) {
        SCOPED_TRACE(kinds.size());
        // Takes the usual section and replaces only its kind list; the second round repeats
        // RGBColor in another case.
        cf::MutableDictionary mib(tonalitytest::MibSection(kArc + ".10"));
        mib.set("UserProfileType", pdetest::Strings(kinds));
        customInfo(mib.build(), cf::Value::dictionary({}));
        pdetest::WritePlist(home.path() + "/prefs/VELORAN 48Q-5t/Office.plist",
                            cf::Value::dictionary({{"IQ-ProfileList", cf::Value::dictionary({
                                {"IQ-RGBColor", storedKind("a.icc", "Alpha")},
                                {"IQ-Destination", storedKind("d.icc", "Delta")},
                                {"IQ-Simulation", storedKind("s.icc", "Sigma")},
                            })}}));
        testsupport::RunResult r = manage("show\nenter\nenter\n");
        EXPECT_TRUE(has(r.out, "5001 popb ProfileList = RGBColor {*RGBColor}")) << r.out;
        const std::string file = saved();
        // A count of exactly 1 catches both a lost profile and one written twice. The string tags
        // make the whole value match.
        EXPECT_EQ(countOf(file, "<string>a.icc</string>"), 1) << file;
        EXPECT_EQ(countOf(file, "<string>d.icc</string>"), 1) << file;
        EXPECT_EQ(countOf(file, "<string>s.icc</string>"), 1) << file;
    }
}

// A new entry takes the location chosen for it, shown in the location pop-up.
TEST_F(ProfileManager, TheLocationOfANewEntryIsTheOneChosen) {
    ownCustomInfo = false;
    testsupport::RunResult r = manage(
        "press oProfileDriverNewButton\nshow\nset oProfileEditLocationPopupList RAM\n"
        "type oProfileEditFileNameEdit Hand.icc\ntype oProfileEditProfileNameEdit By Hand\nshow\nenter\nenter\n");
    EXPECT_TRUE(has(r.out, "5307 popb ProfileLocation = ROM {*ROM RAM Disk Flash}")) << r.out;
    EXPECT_TRUE(has(r.out, "*0: [Hand.icc] [By Hand] [(RAM)]")) << r.out;
    const std::string file = saved();
    EXPECT_TRUE(has(file, "<string>RAM</string>")) << file;
}

// A control byte in a file name is refused at the field with the rule's
// hint; once mended, the entry is saved.
TEST_F(ProfileManager, AControlByteInAFileNameIsRefusedAtTheField) {
    ownCustomInfo = false;
    // The literal is split after the control byte because c and d are hex digits and would be read
    // into the escape. Typing again replaces the field's text, so the same entry is mended.
    testsupport::RunResult r = manage(
        "press oProfileDriverNewButton\ntype oProfileEditFileNameEdit ab\x01" "cd.icc\n"
        "type oProfileEditProfileNameEdit Bad\nshow\nenter\nalert 0\n"
        "type oProfileEditFileNameEdit abcd.icc\nenter\nenter\n");
    EXPECT_TRUE(has(r.out, "Enter a file name of 1 to 63 characters.")) << r.out;
    EXPECT_FALSE(has(r.err, "seal")) << r.err;
    const std::string file = saved();
    EXPECT_TRUE(has(file, "<string>abcd.icc</string>")) << file;
    EXPECT_FALSE(has(file, "\x01")) << file;
}
