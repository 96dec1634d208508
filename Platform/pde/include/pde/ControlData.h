// Control data: the framework's record of each registered control.
//
// Registering a view's control table makes one PDEControlData per row. It
// binds the nib's control (what the user sees) to the row's ID, kind and key,
// the key's PPD option, the control's default, its text rule and limits, and
// its setting: the value last pushed from the control, which is what the
// view saves. Setters change control and setting together; a user's typing
// changes only the control until PDEControlDataUpdateSetting pushes it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Objects.h"
#include "pde/PPD.h"
#include "pde/Session.h"
#include "pde/Tables.h"
#include "pde/Text.h"

struct PDEControlData {
    int16_t controlID = 0;
    uint32_t kind = 0;                 // a ControlKind
    std::string key;                   // empty for rows without a key
    pde::Control* control = nullptr;   // not owned
    std::optional<_PPDUIOption> ppd;   // the key's PPD option (pop-ups, radio groups, check boxes)
    bool initEnabled = true;           // available for this model (the PPD offers the option)
    cf::Value setting;                 // the pushed value: a keyword, "True"/"False" or a text
    cf::Value defaultValue;            // the same forms
    std::optional<ControlTextInfo> textInfo;
    int32_t minValue = 0;
    int32_t maxValue = 0;
    PDEControlData* littleArrowField = nullptr;  // the field a stepper moves
    double littleArrowIncrement = 0;             // a stepper's step, in the unit its field shows
    double littleArrowMin = 0, littleArrowMax = 0;  // its own range; none while max <= min
};
using PDEControlDataRef = PDEControlData*;

// A registered control table, in row order (the end row is not kept).
class PDEControlTable {
public:
    std::vector<std::unique_ptr<PDEControlData>> rows;
};
using PDEControlTableRef = PDEControlTable*;
using PDEControlTableOwner = std::unique_ptr<PDEControlTable>;

namespace pde {
// Registers a control table (up to its end row). Rows whose key is one of
// ppdKeys and whose kind is a pop-up, radio group or check box take the key's
// PPD option: the items and default come from it, and the control is
// available only when the PPD has it. Every row starts at its default.
PDEControlTableOwner CreateControlTable(ZRSession session, const ControlTableEntry* rows,
                                        const std::vector<std::string>& ppdKeys);
}  // namespace pde

// Table.
PDEControlDataRef PDEControlDataGetByID(PDEControlTableRef table, int32_t controlID);  // the first row with the ID
PDEControlDataRef PDEControlDataGetByIndex(PDEControlTableRef table, int32_t index);
int32_t PDEControlDataTblGetCount(PDEControlTableRef table);
bool PDEControlDataInitEnableByTblID(PDEControlTableRef table, int32_t controlID);
void PDEControlDataSetHiddenByTblID(PDEControlTableRef table, int32_t controlID, bool hidden);

// Identity.
pde::Control* PDEControlDataControl(PDEControlDataRef data);
cf::Value PDEControlDataKey(PDEControlDataRef data);  // null for rows without a key
int16_t PDEControlDataID(PDEControlDataRef data);
uint32_t PDEControlDataKind(PDEControlDataRef data);

// Value. The value string is the setting: a choice keyword, "True"/"False"
// or the text; alias non-zero gives a choice's display text instead.
cf::Value PDEControlDataGetPPDValueString(ZRSession session, PDEControlDataRef data, int32_t alias);
int PDEControlDataSetPPDValueString(PDEControlDataRef data, const cf::Value& value);  // -1: no such choice
int PDEControlDataSetStringValue(PDEControlDataRef data, const cf::Value& text);      // shows a text
std::string* PDEControlDataGetEditTextString(PDEControlDataRef data);                 // the field's own text
// Check box state, selected position or stepper value, or a field's number:
// from the control when fromControl is non-zero, else from the setting.
int32_t PDEControlDataGetIntValue(PDEControlDataRef data, int32_t fromControl);
// Sets state or position (control and setting); -1 for a position out of range.
// The last argument is kept for the callers and has no effect.
int PDEControlDataSetIntValue(PDEControlDataRef data, int32_t value, int32_t);
void PDEControlDataUpdateSetting(PDEControlDataRef data);  // pushes the control's value
// The first text rule the setting breaks (a TextCheckResult); the other
// arguments are kept for the callers.
int PDEControlDataCheckTextEx(PDEControlDataRef data, int32_t, int32_t, ZRSession, int32_t);

// State.
bool PDEControlDataIsEnabled(PDEControlDataRef data);
void PDEControlDataSetEnabled(PDEControlDataRef data, bool enabled);
bool PDEControlDataInitEnable(PDEControlDataRef data);
bool PDEControlDataIsHidden(PDEControlDataRef data);
void PDEControlDataSetHidden(PDEControlDataRef data, bool hidden);
void PDEControlDataSetIcon(PDEControlDataRef data, const pde::IconRef& icon);

// Items of a pop-up or radio group.
int32_t PDEControlDataItemGetCount(PDEControlDataRef data);
bool PDEControlDataItemIsEnabled(PDEControlDataRef data, int32_t index);
void PDEControlDataItemSetEnabled(PDEControlDataRef data, int32_t index, bool enabled);
void PDEControlDataSetIconByIndex(PDEControlDataRef data, int32_t index, const pde::IconRef& icon);

// PPD option.
const _PPDUIOption* PDEControlDataPPDInfo(PDEControlDataRef data);  // null without one
// Replaces the option and rebuilds the items from it (the old record is dropped).
void PDEControlDataSetPPDInfo(PDEControlDataRef data, const _PPDUIOption& option);
int32_t PDEControlDataGetPPDItemCount(PDEControlDataRef data);
cf::Value PDEControlDataGetPPDDefaultString(PDEControlDataRef data, int32_t alias);
cf::Value PDEControlDataGetPPDAliasKey(ZRSession session, PDEControlDataRef data, const cf::Value& choice);

// Defaults.
int32_t PDEControlDataDefValue(PDEControlDataRef data);                 // default state or position
void PDEControlDataSetDefValue(PDEControlDataRef data, int32_t value);  // by state or position
void PDEControlDataDefSetString(PDEControlDataRef data, const cf::Value& text);  // a field's default text
void PDEControlDataSetDefault(PDEControlDataRef data);                  // control and setting to the default
void PDEControlDataSetDefaultSetting(PDEControlDataRef data);

// Limits.
const ControlTextInfo* PDEControlDataTextInfo(PDEControlDataRef data);  // null without a rule
void PDEControlDataSetTextInfo(PDEControlDataRef data, const ControlTextInfo& info);
int32_t PDEControlDataMinValue(PDEControlDataRef data);
int32_t PDEControlDataMaxValue(PDEControlDataRef data);
void PDEControlDataSetMinMaxValue(PDEControlDataRef data, int32_t minValue, int32_t maxValue);
// Binds a stepper to a field. The stepper holds its own value; each step
// moves that value by the increment (step until set otherwise) within the
// stepper's own range, else the field's limits, and shows it in the field.
void PDEControlDataInitLittleArrow(PDEControlDataRef stepper, PDEControlDataRef field, int32_t step);
// The stepper's increment and range, in the unit its field shows (max <= min: the field's limits).
void PDEControlDataSetLittleArrowIncrement(PDEControlDataRef stepper, double increment, double minValue,
                                           double maxValue);
double PDEControlDataGetLittleArrowValue(PDEControlDataRef stepper);
void PDEControlDataSetLittleArrowValue(PDEControlDataRef stepper, double value);  // control and setting
void PDEControlDataLittleArrowStep(PDEControlDataRef stepper, bool up);

// The control's setting into the job's print settings, encoded as its key needs.
int PDECustomSetJobTicketWithArgument(PDEControlDataRef data, ZRSession session);
int UpdateTicketWithPDEControl(PDEControlDataRef data, ZRSession session);
