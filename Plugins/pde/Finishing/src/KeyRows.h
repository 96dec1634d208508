// The key-table rows of the sub-dialogs: every pane's key table carries
// them, and each image-shift dialog answers its own.
#pragma once

#include "pde/Tables.h"

namespace finishing {

// Related-ID lists of the key tables.
template <int32_t... Ids>
struct Related {
    // The array is a static member because list stores only a pointer to it. Give at least one ID:
    // a zero-length array is not valid C++. Related<25101> yields a count of 1 and the single ID
    // 25101.
    static constexpr int32_t ids[] = {Ids...};
    static constexpr _ST_RELATED_ID list = {sizeof...(Ids), ids};
};

// first, then first+1 .. last, for the image-shift groups.
template <int32_t First, int32_t Last>
struct Group {
    static constexpr auto make() {
        struct A {
            int32_t v[Last - First + 1];
        } a{};
        // Slot 0 takes the ID just below First, and the loop then fills First + 1 up to Last, so
        // First itself is not in its own list. Group<5102, 5121> holds 20 IDs: 5101, then 5103 to
        // 5121.
        a.v[0] = First - 1;
        for (int32_t i = 1; i <= Last - First; ++i) a.v[i] = First + i;
        return a;
    }
    // make() returns its array by value, so this static copy gives it a lasting address. list
    // points into it, and a constant expression may not hold the address of a local.
    static constexpr auto holder = make();
    static constexpr _ST_RELATED_ID list = {Last - First + 1, holder.v};
};

// The sub-dialogs' rows every pane's key table carries.
#define IMAGE_SHIFT_1M_ROWS                                                                                       \
    {"ShiftSettings", 5002, nullptr}, {"FrontUDShift", 5102, &Group<5102, 5121>::list},                         \
        {"FrontUDValue", 5103, nullptr}, {"FrontLRShift", 5107, nullptr}, {"FrontLRValue", 5108, nullptr},       \
        {"FrontPage", 5113, nullptr}, {"FrontCreap", 5118, nullptr}, {"BackAutoSetup", 5010, nullptr},           \
        {"BackUDShift", 5152, &Group<5152, 5171>::list}, {"BackUDValue", 5153, nullptr},                        \
        {"BackLRShift", 5157, nullptr}, {"BackLRValue", 5158, nullptr}, {"BackPage", 5163, nullptr},             \
        {"BackCreap", 5168, nullptr}, {"ImageShiftSaveSettings", 5302, nullptr},                                 \
        {"ImageShiftSaveSettingsDontShow", 5303, nullptr}
// The same key names as the 1M rows under IDs 10000 higher, without the page and creep rows. The
// macro ends without a comma, so the table that uses it must put one before the next row.
#define IMAGE_SHIFT_2M_ROWS                                                                                       \
    {"ShiftSettings", 15002, nullptr}, {"FrontUDShift", 15102, &Group<15102, 15111>::list},                     \
        {"FrontUDValue", 15103, nullptr}, {"FrontLRShift", 15107, nullptr}, {"FrontLRValue", 15108, nullptr},    \
        {"BackAutoSetup", 15010, nullptr}, {"BackUDShift", 15152, &Group<15152, 15161>::list},                  \
        {"BackUDValue", 15153, nullptr}, {"BackLRShift", 15157, nullptr}, {"BackLRValue", 15158, nullptr},       \
        {"ImageShiftSaveSettings", 15302, nullptr}, {"ImageShiftSaveSettingsDontShow", 15303, nullptr}
// No ShiftSettings row here. The front up-down row relates to 25101 alone, while the back one
// relates to 25151 and 25153 to 25161.
#define IMAGE_SHIFT_3M_ROWS                                                                                       \
    {"FrontUDShift", 25102, &Related<25101>::list}, {"FrontUDValue", 25103, nullptr},                           \
        {"FrontLRShift", 25107, nullptr}, {"FrontLRValue", 25108, nullptr}, {"BackAutoSetup", 25010, nullptr},   \
        {"BackUDShift", 25152, &Group<25152, 25161>::list}, {"BackUDValue", 25153, nullptr},                    \
        {"BackLRShift", 25157, nullptr}, {"BackLRValue", 25158, nullptr},                                        \
        {"ImageShiftSaveSettings", 25302, nullptr}, {"ImageShiftSaveSettingsDontShow", 25303, nullptr}
#define CHAPTER_ROWS                                                                                              \
    {"PageNumber", 6002, nullptr}, {"ChapterSaveSettings", 6702, nullptr}, {"ChapterSaveSettingsDontShow", 6703, nullptr}
#define DIVIDE_OUTPUT_ROWS                                                                                        \
    {"PageSection", 7002, nullptr}, {"DivideOutputSaveSettings", 7702, nullptr},                                 \
        {"DivideOutputSaveSettingsDontShow", 7703, nullptr}
// Control 8002 is the print-position radio group (bound to CustomPrintPosition).
#define PRINT_POSITION_AND_END_ROWS {"PrintPosition", 8002, nullptr}, {"", 0, nullptr}

}  // namespace finishing
