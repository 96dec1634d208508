// The profile manager's fixed constraints: rules from the product's plist,
// each a condition from a closed set and a list of actions, re-run on every
// update and before each guarded action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tonality/ProfileManagerRecord.h"
#include "cf/Value.h"

struct FixedCSTItem {
    int64_t conditionID = 0;           // 1 to 13
    std::vector<int64_t> actionIDs;    // 1 to 28
};

struct FixedCSTTable {
    std::vector<FixedCSTItem> rules;
    uint8_t hintShown = 0;
    uint8_t focusLimited = 0;
    const int32_t* limitedIDs = nullptr;  // a static list
    int64_t limitedCount = 0;
    cf::Value limitMessage;
};

// The manager's controls the engine knows.
enum Profile1MControlID : int32_t {
    kProfile1MKindPopup = 5001,
    kProfile1MUsableList = 5003,
    kProfile1MUsableBodyButton = 5004,
    kProfile1MDriverList = 5101,
    kProfile1MNewButton = 5102,
    kProfile1MDeleteButton = 5103,
    kProfile1MOneAddButton = 5200,
    kProfile1MAllAddButton = 5201,
    kProfile1MHintIcon = 5203,
    kProfile1MHintText = 5204,
    kProfile1MEditGroupBox = 5300,
    kProfile1MFileNameLabel = 5301,
    kProfile1MFileNameEdit = 5302,
    kProfile1MBrowseButton = 5303,
    kProfile1MProfileNameLabel = 5304,
    kProfile1MProfileNameEdit = 5305,
    kProfile1MLocationLabel = 5306,
    kProfile1MLocationPopup = 5307,
    kProfile1MCancelButton = 5403,
    kProfile1MOKButton = 5404,
};

constexpr int32_t kProfile1MConditionCount = 13;
constexpr int32_t kProfile1MActionCount = 28;

// 0 when the dictionary has no FixedCST array (then no table is kept).
int Profile1MDlg_InitFixedCSTContext(_Profile1MDlg* dlg, const cf::Value& dialogDict);
void Profile1MDlg_FreeFixedCSTContext(_Profile1MDlg* dlg);
void Profile1MDlg_ClearFixedConstraints(_Profile1MDlg* dlg);
void Profile1MDlg_ApplyFixedConstraints(_Profile1MDlg* dlg);
void Profile1MDlg_ShowDefaultHint(_Profile1MDlg* dlg);
bool Profile1MDlg_IsHintShown(_Profile1MDlg* dlg);
// True when focus is limited and the ID is among the limited controls; message gets the kept one.
bool Profile1MDlg_IsFocusLimited(_Profile1MDlg* dlg, int32_t controlID, cf::Value* message);

// Name to ID, 0 when unknown (case ignored).
int64_t _Profile1MConditionKeyToID(const std::string& name);
int64_t _Profile1MActionKeyToID(const std::string& name);
// One condition or action by ID; IDs out of range are false or do nothing.
bool _Profile1MDlg_CheckCondition(_Profile1MDlg* dlg, int64_t conditionID);
void _Profile1MDlg_ExecuteAction(_Profile1MDlg* dlg, int64_t actionID);
const FixedCSTTable* _Profile1MDlg_GetFixeConstraints(_Profile1MDlg* dlg);
_MyUserProfile* _Profile1MDlgGetSelectedDriverProfile(_Profile1MDlg* dlg);

// Fills a hint's printf-style text with integer arguments (%d, %i, %u,
// %ld, %lld, %@ and %%); false for any other conversion or too few arguments.
bool FormatProfileHint(const std::string& format, const std::vector<int64_t>& args, std::string* out);
