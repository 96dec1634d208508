// The device's profile table read through a real net-snmp agent in a
// private network namespace: a full table, a short one, one that breaks in
// mid-walk, one with a control byte in a name, and a silent device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "StoreSession.h"
#include "testsupport/SnmpAgentSuite.h"
#include "pde/Device.h"

using namespace tonalitytest;

namespace {

// Root of the test tables: a cell has the OID root.table.column.1.row, and the script's $A stands
// for this root.
const std::string kArc = "1.3.6.1.4.1.99999.2";

// Fills columns 2 to 6 of a device row; columns 1 and 7 are added by tableCases.
struct Row {
    int32_t profileClass, sourceType, colorSpace;
    std::string name, file;  // a file name "" is missing on the device
};

// The pass script's answers for the rows of one table at kArc.<table>.
std::string tableCases(int table, const std::vector<Row>& rows) {
    std::string out;
    auto cell = [&](int column, size_t r, const std::string& type, const std::string& value) {
        // Writes one shell case branch that prints the requested OID, the type and the value on
        // three lines, as net-snmp's pass protocol expects. Row 2, column 4 of table 10 becomes
        // $A.10.4.1.2 and answers with string and Profile 2. The value sits inside the printf
        // format, so an escape such as \001 in a name reaches the device table as a real control
        // byte.
        out += "$A." + std::to_string(table) + "." + std::to_string(column) + ".1." + std::to_string(r) +
               ") printf '%s\\n" + type + "\\n" + value + "\\n' \"$2\";;\n";
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Device rows count from 1, vector positions from 0.
        size_t r = i + 1;
        cell(1, r, "integer", std::to_string(r));
        cell(2, r, "integer", std::to_string(row.profileClass));
        cell(3, r, "integer", std::to_string(row.sourceType));
        cell(4, r, "string", row.name);
        // Without a branch the script has no answer for this cell, which is how a missing file
        // name is made.
        if (!row.file.empty()) cell(5, r, "string", row.file);
        cell(6, r, "integer", std::to_string(row.colorSpace));
        cell(7, r, "integer", "1");
    }
    return out;
}

// Twenty rows in turn: an input profile on the disk, an output profile in
// flash, a device link on the disk, a monitor profile in ROM (never usable).
std::vector<Row> fullTable() {
    std::vector<Row> rows;
    for (int r = 1; r <= 20; ++r) {
        std::string n = std::to_string(r);
        // Each remainder comes up five times in twenty rows: 1, 5, 9, 13 and 17 are the input
        // profiles, and 4, 8, 12, 16 and 20 the ROM ones. The expected lists in the tests follow
        // from this.
        switch (r % 4) {
            case 1: rows.push_back({1, 2, 6, "Profile " + n, "p" + n + ".icc"}); break;
            case 2: rows.push_back({3, 5, 10, "Profile " + n, "p" + n + ".icc"}); break;
            case 3: rows.push_back({4, 4, 10, "Profile " + n, "p" + n + ".icc"}); break;
            default: rows.push_back({2, 1, 6, "Profile " + n, "p" + n + ".icc"}); break;
        }
    }
    return rows;
}

// Keeps the table's order, so comparing the result checks the sorting as well as the content.
std::vector<std::string> fileNames(const _UserProfileTable* table) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < UserProfileTableGetCount(table); ++i) out.push_back(table->items[i].fileName);
    return out;
}

class ProfileDevice : public SnmpAgentSuite<ProfileDevice> {
public:
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        std::vector<Row> shortTable = {{1, 2, 6, "Short 1", "s1.icc"}, {3, 5, 10, "Short 2", "s2.icc"},
                                       {3, 6, 10, "Short 3", "s3.icc"}};
        std::vector<Row> broken = {{1, 2, 6, "Broken 1", "b1.icc"}, {1, 2, 6, "Broken 2", "b2.icc"},
                                   {1, 2, 6, "Broken 3", ""}, {1, 2, 6, "Broken 4", "b4.icc"}};
        std::vector<Row> control = {{1, 2, 6, "Clean 1", "c1.icc"}, {1, 2, 6, "Bad\\001Name", "c2.icc"},
                                    {1, 2, 6, "Clean 3", "c3.icc"}};
        // One agent serves all four tables, and a test chooses its table by number through
        // section().
        return StartSnmpAgent(agentDir,
                              tableCases(10, fullTable()) + tableCases(20, shortTable) + tableCases(30, broken) +
                                  tableCases(40, control),
                              "rocommunity public 127.0.0.1\n", "udp:127.0.0.1:161");
    }
    // Probes the index cell of row 1 in table 20. A result of 0 means that the agent is up and its
    // script answers.
    static bool AgentAnswers() {
        char buffer[kPDEMibBufferSize] = {};
        pde::DeviceSettings s;
        s.timeoutMs = 500;
        return pde::MibGet("127.0.0.1", s, kPDEMibInteger, (kArc + ".20.1.1.1").c_str(), buffer, nullptr) == 0;
    }

protected:
    struct Walk {
        bool read;
        uint8_t cancelled;
    };
    static Walk walk(StoreSession& s, std::atomic<int32_t>* cancel = nullptr) {
        Walk w{};
        // The two results are kept apart because a walk can fail without having been cancelled.
        w.read = ProfileContextGetMibProfilesArgument(s.store(), s.block.session, 1, cancel, &w.cancelled);
        return w;
    }
    static cf::Value section(int table, bool enable = true) {
        return cf::Value::dictionary({{"MIB", MibSection(kArc + "." + std::to_string(table), enable)}});
    }
    // A short time-out, for the device that does not answer.
    static cf::Value quickDevice() {
        return cf::Value::dictionary(
            {{"Device", cf::Value::dictionary({{"SNMPTimeout", cf::Value::integer(200)}})}});
    }
};

}  // namespace

TEST_F(ProfileDevice, AFullTableIsSortedIntoTheKindsItSuits) {
    StoreSession s(section(10));
    ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
    // A registered profile the device also holds.
    UserProfileTableAddItemWithParam(ProfileContextGetDriverProfileTable(s.store(), 1), 2, "p5.icc", "Profile 5", "Disk");
    // Both profiles must be registered before the walk, because the walk compares them with the
    // device: p5.icc is in the full table and mine.icc is not.
    UserProfileTableAddItemWithParam(ProfileContextGetDriverProfileTable(s.store(), 1), 2, "mine.icc", "Mine", "Disk");

    Walk w = walk(s);
    EXPECT_TRUE(w.read);
    EXPECT_EQ(w.cancelled, 0);
    ASSERT_EQ(s.store()->mibProfileCount, 20);
    // Index 1 is device row 2, where the remainder is 2: class 3, source type 5, which reads as
    // Flash, and colour space 10.
    const MibProfileEntry& row2 = s.store()->mibProfiles[1];
    EXPECT_EQ(row2.index, 2);
    EXPECT_EQ(row2.profileClass, 3);
    EXPECT_EQ(row2.colorSpace, 10);
    EXPECT_STREQ(row2.name, "Profile 2");
    EXPECT_STREQ(row2.locationKey, "Flash");
    EXPECT_EQ(row2.fileNameString, cf::Value::string("p2.icc"));

    // p5.icc appears once and in its place, although it is registered with the driver as well.
    EXPECT_EQ(fileNames(ProfileContextGetUsableProfileTable(s.store(), 1)),
              (std::vector<std::string>{"p1.icc", "p5.icc", "p9.icc", "p13.icc", "p17.icc"}))
        << "input profiles; the ROM monitor profiles are not offered";
    EXPECT_EQ(fileNames(ProfileContextGetUsableProfileTable(s.store(), 2)),
              (std::vector<std::string>{"p2.icc", "p6.icc", "p10.icc", "p14.icc", "p18.icc"}));
    // Five rows of class 3 and five of class 4 make the ten.
    EXPECT_EQ(UserProfileTableGetCount(ProfileContextGetUsableProfileTable(s.store(), 3)), 10)
        << "printer and link classes both simulate";
    const _UserProfileTable* driver = ProfileContextGetDriverProfileTable(s.store(), 1);
    EXPECT_EQ(driver->items[0].source, kProfileSourceDevice) << "found on the device";
    EXPECT_EQ(driver->items[1].source, kProfileSourceDriver) << "the driver's own stays as it was";
}

TEST_F(ProfileDevice, ShorterBrokenAndUncleanTablesKeepWhatWasRead) {
    // A missing cell and an unclean name act differently. In table 30 the walk stops at row 3, so
    // b4.icc is never listed; in table 40 only row 2 is dropped and the walk goes on to c3.icc.
    // The read counts as successful in all three cases.
    struct Case {
        int table;
        int32_t rows;
        std::vector<std::string> input;
    } cases[] = {
        {20, 3, {"s1.icc"}},            // three rows: the fourth's read ends the walk
        {30, 2, {"b1.icc", "b2.icc"}},  // row 3 lacks its file name: rows 1 and 2 stand
        {40, 2, {"c1.icc", "c3.icc"}},  // row 2's name holds a control byte: dropped
    };
    for (const Case& c : cases) {
        // A new session for each table, so no count or list carries over from the one before.
        StoreSession s(section(c.table));
        ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
        Walk w = walk(s);
        EXPECT_TRUE(w.read) << c.table;
        EXPECT_EQ(w.cancelled, 0) << c.table;
        EXPECT_EQ(s.store()->mibProfileCount, c.rows) << c.table;
        EXPECT_EQ(fileNames(ProfileContextGetUsableProfileTable(s.store(), 1)), c.input) << c.table;
    }
}

TEST_F(ProfileDevice, ASilentCancelledOrDisabledDeviceListsNothing) {
    {
        StoreSession s(section(10), "socket://127.0.0.2", quickDevice());
        ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
        // Planted so that the empty list below proves clearing, and not just that nothing was
        // added.
        UserProfileTableAddItemWithParam(ProfileContextGetUsableProfileTable(s.store(), 1), 1, "old.icc", "", "Disk");
        Walk w = walk(s);
        EXPECT_FALSE(w.read);
        EXPECT_EQ(w.cancelled, 0) << "no answer is no cancel";
        EXPECT_EQ(s.store()->mibProfileCount, 0);
        EXPECT_EQ(UserProfileTableGetCount(ProfileContextGetUsableProfileTable(s.store(), 1)), 0)
            << "an earlier list does not survive a failed walk";
    }
    {
        StoreSession s(section(10));
        ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
        // The flag is set before the walk starts, on a device that would answer. The walk must
        // give up and report the cancel, unlike the silent device above.
        std::atomic<int32_t> cancel{1};
        Walk w = walk(s, &cancel);
        EXPECT_FALSE(w.read);
        EXPECT_EQ(w.cancelled, 1);
    }
    {
        // This is the table that the first test reads in full; only the enable flag differs, so
        // the flag alone stops the walk.
        StoreSession s(section(10, false));
        ASSERT_EQ(ImagePluginCreateProfileContextArgument(&s.block), 1);
        EXPECT_FALSE(walk(s).read) << "the device is read only when enabled";
    }
}
