/*
 * Makes records and forces their element counts into the bounds of their fixed arrays, so that
 * code looping up to a count stays inside the array.
 */
#include "quillet/QLTRecords.h"

#include <new>

namespace {

template <class T>
void clampTo(T& count, int limit) {
    if (count > limit) count = static_cast<T>(limit);
}

void clampSelections(_SelectionList& list) { clampTo(list.ArraySize, kQLTMaxSelections); }

}  // namespace

void QLTClampCounts(_MiddleServerSetting* record) {
    if (!record) return;
    // Going through uint16_t turns a negative count into a large one, so -1 becomes 65535 and is
    // then cut to kQLTMaxControls.
    auto count = static_cast<uint16_t>(record->ControlList.ArraySize);
    if (count > kQLTMaxControls) count = kQLTMaxControls;
    record->ControlList.ArraySize = static_cast<int16_t>(count);
    // Walks the whole array, not just the counted part, so entries past the count are bounded too.
    for (_Control& c : record->ControlList.Control) {
        clampSelections(c.StaticSelectionControl.SelectionList);
        clampSelections(c.StaticMultipleSelectionControl.SelectionList);
        clampTo(c.StaticMultipleSelectionControl.ValueList.ArraySize, kQLTMaxValues);
    }
    clampTo(record->Screen.LinkButtonList.ArraySize, kQLTMaxLinkButtons);
}

void QLTClampCounts(AuthCapability* record) {
    if (!record) return;
    clampTo(record->AuthenticationServerInfoList.ArraySize, kQLTMaxAuthServers);
}

std::unique_ptr<_MiddleServerSetting> QLTCreateMiddleServerSetting() {
    // With nothrow, lack of memory gives a null pointer that the caller has to test for.
    return std::unique_ptr<_MiddleServerSetting>(new (std::nothrow) _MiddleServerSetting());
}
