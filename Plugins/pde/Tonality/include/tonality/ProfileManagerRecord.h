// The profile manager's record: the driver lists it edits, one per kind
// slot, and what the fixed-constraint engine reads of the dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "tonality/ProfileStore.h"
#include "pde/ControlData.h"
#include "pde/Session.h"

struct FixedCSTTable;

// One node of a kind's driver list.
struct _MyUserProfile {
    _UserProfile profile;
    _MyUserProfile* next = nullptr;
};

constexpr int32_t kProfile1MKindSlots = 3;

// One kind's lists: the driver list and the device's profiles (1 offered,
// 0 already in the driver list).
struct Profile1MKindSlot {
    _MyUserProfile* driverProfileStart = nullptr;
    _MyUserProfile* driverProfileLast = nullptr;
    int32_t driverProfileCount = 0;
    std::vector<int32_t> usableProfileStatus;
    int32_t usableProfileCount = 0;
    _UserProfileTable* usableProfileTable = nullptr;  // the store's, not owned
};

struct _ImagePluginContextBlock;

struct _Profile1MDlg {
    _ImagePluginContextBlock* PluginContext = nullptr;
    _ProfileContext* profileContext = nullptr;
    PDEControlTableRef CTLtableRef = nullptr;
    uint8_t mibConnected = 0;
    FixedCSTTable* fixedCSTContext = nullptr;
    pde::Control* focusedControl = nullptr;
    uint8_t duringFocusEvent = 0;
    ZRSession session = nullptr;
    Profile1MKindSlot slots[kProfile1MKindSlots];
    int32_t curProfileID = 0;
};

// The current kind's slot, or null when the index is out of range.
Profile1MKindSlot* Profile1MDlgCurrentSlot(_Profile1MDlg* dlg);
// The node at a row of a slot's driver list, or null.
_MyUserProfile* Profile1MDlgDriverNodeAt(Profile1MKindSlot* slot, int32_t row);
// The usable profile shown at a row (the row-th one still offered), or null; index gets its table index.
_UserProfile* Profile1MDlgOfferedUsableAt(Profile1MKindSlot* slot, int32_t row, int32_t* index = nullptr);
int32_t Profile1MDlgOfferedUsableCount(const Profile1MKindSlot* slot);
