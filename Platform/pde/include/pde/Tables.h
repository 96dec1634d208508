// Description tables that every plug-in hands to the framework: control
// tables, pane tables, PPD key tables, summary tables and constraint rules.
//
// The records keep the 64-bit layouts the plug-ins are written against
// (checked below), so a plug-in can declare its tables as constexpr data.
// Texts that the platform keeps as string objects are plain C strings here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pde {
class View;
class Control;
}  // namespace pde

// A four-character code read as a big-endian 32-bit number: 'popb' is 0x706F7062.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// ---------------------------------------------------------------------------
// Control kinds

enum ControlKind : uint32_t {
    kControlKindStaticText = FourCharCode("stxt"),   // no value
    kControlKindEditText = FourCharCode("eutx"),     // the text, encoded when its key is listed
    kControlKindCheckBox = FourCharCode("cbox"),     // "True" or "False"
    kControlKindPopupButton = FourCharCode("popb"),  // the selected PPD choice keyword
    kControlKindRadioGroup = FourCharCode("rgrp"),   // the selected PPD choice keyword
    kControlKindGroupBox = FourCharCode("grpb"),
    kControlKindPushButton = FourCharCode("push"),
    kControlKindRoundButton = FourCharCode("rndb"),
    kControlKindIcon = FourCharCode("icon"),
    kControlKindPicture = FourCharCode("pict"),
    kControlKindDataBrowser = FourCharCode("datb"),
    kControlKindLittleArrows = FourCharCode("larr"),
    kControlKindSeparator = FourCharCode("sepa"),
};

// True for the kinds whose control stores a value under its key.
constexpr bool ControlKindHasValue(uint32_t kind) {
    return kind == kControlKindEditText || kind == kControlKindCheckBox || kind == kControlKindPopupButton ||
           kind == kControlKindRadioGroup;
}

// True for the kinds whose value is one of a PPD option's choices.
constexpr bool ControlKindIsChoice(uint32_t kind) {
    return kind == kControlKindPopupButton || kind == kControlKindRadioGroup;
}

// ---------------------------------------------------------------------------
// Records

// One control of a view. A table ends with a row whose ID is 0.
struct ControlTableEntry {
    int16_t controlID;
    pde::Control* control;  // the control from the nib
    uint64_t kind;          // a ControlKind in the low half
    const char* key;        // settings key, or null for labels, icons, groups and buttons
};

// View types of a pane table row.
enum PaneType : int32_t {
    kPaneTypePane = 1,
    kPaneTypeSubWindow = 2,
    kPaneTypeDetailView = 3,
};

// One view of a plug-in. The table has no end row; it travels with its size in bytes.
struct PaneTableEntry {
    const char* kind;     // "Main", "SecurePrint", ...; null for the detail view
    const char* variant;  // "1M", "2MP", ...; null for a detail-settings dialog and the detail view
    pde::View* outlet;    // null where the nib has no view of that variant
    int32_t type;         // a PaneType
};

// Controls that go with a control (labels, companions), greyed out with it.
struct _ST_RELATED_ID {
    int32_t count;
    const int32_t* ids;
};

constexpr size_t kPPDKeyLength = 41;  // PPD keywords hold at most 40 characters

// One settings key bound to a control. The table ends with an empty key and ID 0.
struct _KEYTABLE_UICST_PPD {
    char key[kPPDKeyLength];
    int32_t controlID;
    const _ST_RELATED_ID* related;
};

// One line of a view's summary. The table ends with ID 0 and a null label;
// the single row {0, null, 1} means the view writes its summary itself.
struct _SummaryKeyTable {
    int32_t controlID;
    const char* labelKey;
    char custom;  // 1: the view may edit the line the framework added
};

constexpr size_t kConstraintTextLength = 64;

// One condition or one target of a rule.
struct ConstraintItem {
    char key[kConstraintTextLength];
    char value[kConstraintTextLength];  // choice keyword, "True"/"False", "Checked"/"UnChecked", or empty
    int32_t index;                      // item index, 1/0 for a check box, a number; -1 when only text applies
    int32_t op;                         // a ConstraintCode: comparison or action on the value
};

// {action code, parameter}
struct ConstraintAction {
    int32_t code;
    int32_t parameter;
};

struct ConstraintRule {
    int32_t kind;       // 1026 to 1029; 1023 ends the table
    int32_t ruleIndex;  // 0 in the tables of the views
    char nConditions;
    const ConstraintItem* conditions;  // followed by the terminator item {"", "", -1, 1021}
    int32_t nTokens;                   // tokens ahead of the terminator
    const int32_t* tokens;             // expression over the conditions, ended by 1021
    ConstraintItem target;
    ConstraintItem target2;            // a copy of the target
    char nActions;
    const ConstraintAction* actions;
};

// Codes of conditions, targets, tokens, rule kinds and actions.
enum ConstraintCode : int32_t {
    kCstOpEqual = 1005,
    kCstOpNotEqual = 1006,
    kCstOpLess = 1011,
    kCstOpGreater = 1012,
    kCstOpLessOrEqual = 1013,
    kCstOpLessOrEqual2 = 1014,
    kCstOpGreaterOrEqual = 1015,
    kCstOpGreaterOrEqual2 = 1016,
    kCstOpSetValue = 1008,    // target: set the control to the target's value
    kCstTerminator = 1021,    // target: no change; end of an item or token list
    kCstTokenAnd = 1003,
    kCstTokenOr = 1004,
    kCstTokenPush = 1017,
    kCstTokenPop = 1018,
    kCstTokenNot = 1019,
    kCstKindEnd = 1023,
    kCstKindControl = 1026,   // acts on the target control
    kCstKindPopupItem = 1027, // acts on the target pop-up's item named by the target value
    kCstKindWarningIcon = 1028,
    kCstKindHint = 1029,
    kCstActionGrayOut = 1032,
    kCstActionHint = 1036,    // shows "HINT_%03d" of the parameter
};

constexpr int32_t kCstMaxConditionPosition = 999;  // tokens 0 to 999 name conditions

// The 64-bit layouts the plug-ins are compiled against.
static_assert(sizeof(void*) == 8, "the description tables have 64-bit layouts");
static_assert(sizeof(ControlTableEntry) == 32 && offsetof(ControlTableEntry, control) == 8 &&
              offsetof(ControlTableEntry, kind) == 16 && offsetof(ControlTableEntry, key) == 24);
static_assert(sizeof(PaneTableEntry) == 32 && offsetof(PaneTableEntry, variant) == 8 &&
              offsetof(PaneTableEntry, outlet) == 16 && offsetof(PaneTableEntry, type) == 24);
static_assert(sizeof(_ST_RELATED_ID) == 16 && offsetof(_ST_RELATED_ID, ids) == 8);
static_assert(sizeof(_KEYTABLE_UICST_PPD) == 56 && offsetof(_KEYTABLE_UICST_PPD, controlID) == 44 &&
              offsetof(_KEYTABLE_UICST_PPD, related) == 48);
static_assert(sizeof(_SummaryKeyTable) == 24 && offsetof(_SummaryKeyTable, labelKey) == 8 &&
              offsetof(_SummaryKeyTable, custom) == 16);
static_assert(sizeof(ConstraintItem) == 136 && offsetof(ConstraintItem, index) == 128 &&
              offsetof(ConstraintItem, op) == 132);
static_assert(sizeof(ConstraintAction) == 8);
static_assert(sizeof(ConstraintRule) == 328 && offsetof(ConstraintRule, nConditions) == 8 &&
              offsetof(ConstraintRule, conditions) == 16 && offsetof(ConstraintRule, nTokens) == 24 &&
              offsetof(ConstraintRule, tokens) == 32 && offsetof(ConstraintRule, target) == 40 &&
              offsetof(ConstraintRule, target2) == 176 && offsetof(ConstraintRule, nActions) == 312 &&
              offsetof(ConstraintRule, actions) == 320);
