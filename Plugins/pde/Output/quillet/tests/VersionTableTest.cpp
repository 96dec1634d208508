/*
 * Checks the table that says which operation is available in which interface version, through its
 * lookup function and by walking its rows.
 */
#include "quillet/QLTVersionTable.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    uint32_t operation;
    double version;
    int supported;
};

TEST(InterfaceVersionTable, AnswersPerOperationAndVersion) {
    const VersionCase cases[] = {
        {kQLTOpConfigurationCheck, 3.0, 1},
        {kQLTOpConfigurationCheck, 3.1, 1},
        {kQLTOpGetAuthCapability, 3.0, 1},
        {kQLTOpGetFileInfo, 3.1, 1},
        {kQLTOpGetMiddleServerSetting, 3.0, 0},  // only from 3.1 on
        {kQLTOpGetMiddleServerSetting, 3.1, 1},
        {kQLTOpLogin, 3.05, 0},                  // exact versions only
        {kQLTOpLogin, 3.2, 0},
        {kQLTOpLogin, 0.0, 0},                   // the list's end mark is no version
        {kQLTOpLogin, 3.1 + 1e-12, 0},
        {999, 3.1, 0},
        {1013, 3.1, 0},
        {0, 3.1, 0},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(mCheckQLTVersion(c.operation, c.version), c.supported) << c.operation << " " << c.version;
    }
}

TEST(InterfaceVersionTable, EveryOperationOfTheClientHasARow) {
    int rows = 0;
    for (const QLTSupportEntry* r = QLTSupportTable; r->operationID != 0; ++r) {
        // Rows must be gapless and in order from 1000, with operation 0 as the end mark; a new row
        // therefore takes the next number.
        EXPECT_EQ(r->operationID, 1000u + rows);
        ++rows;
    }
    EXPECT_EQ(rows, 13);
    // 1012, the thirteenth row, is left out because it is the operation that needs 3.1.
    for (uint32_t id = 1000; id <= 1011; ++id) EXPECT_EQ(mCheckQLTVersion(id, 3.0), 1) << id;
}

}  // namespace
