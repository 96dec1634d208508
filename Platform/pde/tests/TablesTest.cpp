// The description tables as the plug-ins write them: constexpr data with the
// codes of the platform.
#include <gtest/gtest.h>

#include "pde/Constraints.h"
#include "pde/Tables.h"

namespace {

// The pattern of every do-not-show-again box: while the save box X is off,
// Y is off and greyed out.
constexpr ConstraintItem kSaveOff[] = {
    {"X", "UnChecked", 0, kCstOpEqual},
    {"", "", -1, kCstTerminator},
};
constexpr int32_t kSaveOffTokens[] = {0, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
constexpr ConstraintRule kDoNotShowRules[] = {
    {kCstKindControl, 0, 1, kSaveOff, 1, kSaveOffTokens, {"Y", "UnChecked", 0, kCstOpSetValue},
     {"Y", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};

constexpr int32_t kRelatedIDs[] = {1003, 1004};
constexpr _ST_RELATED_ID kRelated = {2, kRelatedIDs};
constexpr _KEYTABLE_UICST_PPD kKeyTable[] = {
    {"OutputMethod", 1002, &kRelated},
    {"", 0, nullptr},
};
constexpr _SummaryKeyTable kSelfSummary[] = {{0, nullptr, 1}};

TEST(Tables, KindCodesAreTheirFourCharactersBigEndian) {
    EXPECT_EQ(kControlKindPopupButton, 0x706F7062u);
    EXPECT_EQ(kControlKindStaticText, 0x73747874u);
    EXPECT_EQ(FourCharCode("ICNC"), 0x49434E43u);
    constexpr ControlTableEntry row = {1002, nullptr, kControlKindPopupButton, "OutputMethod"};
    EXPECT_EQ(row.kind >> 32, 0u);  // the code stands in the low half
    EXPECT_TRUE(ControlKindHasValue(kControlKindCheckBox));
    EXPECT_FALSE(ControlKindHasValue(kControlKindPushButton));
}

TEST(Tables, ConstantTablesReadAsWritten) {
    EXPECT_EQ(ConstraintRuleCount(kDoNotShowRules), 1);
    EXPECT_EQ(ConstraintRuleCount(kDoNotShowRules + 1), 0);  // only the end rule
    EXPECT_EQ(kKeyTable[0].related->ids[1], 1004);
    EXPECT_EQ(kKeyTable[1].key[0], '\0');
    EXPECT_EQ(kSelfSummary[0].custom, 1);
    EXPECT_EQ(kDoNotShowRules[0].conditions[1].op, kCstTerminator);
}

}  // namespace
