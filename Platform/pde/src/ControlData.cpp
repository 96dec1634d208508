/*
 * Keeps a table of dialog controls, where a row joins the live control with a stored setting, a
 * default and, for PPD options, the list of choices. valueOfControl and showOnControl translate
 * between the control and the setting's text form, and the setters read the control back so that
 * the two agree. A change made directly on a control reaches the setting through
 * PDEControlDataUpdateSetting, which also runs before a row is written to the job ticket. The
 * accessors accept a null row and then do nothing or return a neutral value.
 */
#include "pde/ControlData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "common/CFUtilities.h"
#include "common/TextUtil.h"
#include "pde/JobTicket.h"

namespace {

constexpr int32_t kMaxControlRows = 4096;  // a table without its end row stops here

const cf::Value kTrue = cf::Value::string("True");
const cf::Value kFalse = cf::Value::string("False");

bool isTextKind(uint32_t kind) { return kind == kControlKindEditText || kind == kControlKindStaticText; }

bool isTrue(const cf::Value& v) { return CFStringEqualTo(v, kTrue, 0); }

// Finds a choice by its keyword, not its title; with duplicates the first wins. A missing control,
// a non-string or an unknown keyword gives -1.
int32_t itemIndex(const pde::Control* control, const cf::Value& keyword) {
    const std::string* k = keyword.asString();
    if (!control || !k) return -1;
    for (size_t i = 0; i < control->items.size(); ++i) {
        if (control->items[i].keyword == *k) return static_cast<int32_t>(i);
    }
    return -1;
}

// A stepper's value as its setting: the shortest decimal form, "." as point.
std::string stepperText(double value) {
    char buffer[64];
    // to_chars ignores the locale and writes the fewest digits that read back as the same number:
    // 2.0 becomes "2" and 0.1 becomes "0.1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

double stepperNumber(const std::string& text) {
    double value = 0;
    const char* begin = text.c_str();
    // Reads the leading number and ignores what follows, so "12pt" gives 12. Text without a number
    // leaves the 0 in place.
    std::from_chars(begin, begin + text.size(), value);
    // from_chars also accepts words such as "inf" and "nan", which must not reach the stepper.
    return std::isfinite(value) ? value : 0;
}

// The control's current value in the setting's form.
cf::Value valueOfControl(const PDEControlData& data) {
    const pde::Control* c = data.control;
    if (!c) return {};
    if (data.kind == kControlKindCheckBox) return c->state ? kTrue : kFalse;
    if (ControlKindIsChoice(data.kind)) {
        // Nothing chosen, or a state left over from a longer item list, reads as null and not as a
        // keyword.
        if (c->state < 0 || c->state >= static_cast<int32_t>(c->items.size())) return {};
        return cf::Value::string(c->items[static_cast<size_t>(c->state)].keyword);
    }
    if (isTextKind(data.kind)) return cf::Value::string(c->text);
    if (data.kind == kControlKindLittleArrows) return cf::Value::string(stepperText(c->value));
    return {};
}

// Shows value on the control; -1 when a pop-up has no such choice.
int showOnControl(PDEControlData& data, const cf::Value& value) {
    pde::Control* c = data.control;
    if (!c) return -1;
    const std::string* text = value.asString();
    if (data.kind == kControlKindCheckBox) {
        c->state = isTrue(value) ? 1 : 0;
    } else if (ControlKindIsChoice(data.kind)) {
        int32_t i = itemIndex(c, value);
        // Null clears the selection, while an unknown keyword returns before the state is touched,
        // so a failed call leaves the old choice visible.
        if (value.isNull()) i = -1;
        else if (i < 0) return -1;
        c->state = i;
    } else if (isTextKind(data.kind)) {
        c->text = text ? *text : std::string();
    } else if (data.kind == kControlKindLittleArrows) {
        c->value = text ? stepperNumber(*text) : 0;
    }
    return 0;
}

// Replaces the items with the PPD's choices, which also drops their greying and icons. The
// selected position is not adjusted here, so the caller has to show a value afterwards, as both
// callers do.
void rebuildItems(PDEControlData& data) {
    if (!data.control || !data.ppd || !ControlKindIsChoice(data.kind)) return;
    data.control->items.clear();
    for (const _PPDUIChoice& choice : data.ppd->choices) data.control->items.push_back({choice.alias, choice.key, true, nullptr});
}

int32_t numberOf(const cf::Value& v) {
    const std::string* t = v.asString();
    return t ? str2num(t->c_str()) : 0;
}

// The default of a new row: the PPD's, else what the nib shows.
cf::Value initialDefault(const PDEControlData& data) {
    if (data.ppd && data.ppd->defaultIndex >= 0) {
        const std::string& keyword = data.ppd->choices[static_cast<size_t>(data.ppd->defaultIndex)].key;
        // The PPD's keyword is reduced to the two words used as check box settings; anything that
        // does not match "True" counts as off.
        if (data.kind == kControlKindCheckBox) return isTrue(cf::Value::string(keyword)) ? kTrue : kFalse;
        return cf::Value::string(keyword);
    }
    return valueOfControl(data);
}

}  // namespace

namespace pde {

// Builds one row per entry until an entry with ID 0. An entry is tied to the PPD only when its key
// is among ppdKeys; the others take their items and default from the control as it stands. The
// caller owns the table, but the controls are merely pointed to.
PDEControlTableOwner CreateControlTable(ZRSession session, const ControlTableEntry* rows,
                                        const std::vector<std::string>& ppdKeys) {
    auto table = std::make_unique<PDEControlTable>();
    PPDReference ppd;
    GetPPDReference(session, &ppd, 0);
    for (int32_t i = 0; rows && i < kMaxControlRows && rows[i].controlID != 0; ++i) {
        auto data = std::make_unique<PDEControlData>();
        data->controlID = rows[i].controlID;
        // Keeps the low 32 bits of the entry's kind.
        data->kind = static_cast<uint32_t>(rows[i].kind & 0xFFFFFFFFu);
        data->key = rows[i].key ? rows[i].key : "";
        data->control = rows[i].control;
        // Text fields and steppers do not get PPD data, even if their key is listed.
        bool ppdBound = !data->key.empty() && (ControlKindIsChoice(data->kind) || data->kind == kControlKindCheckBox) &&
                        std::find(ppdKeys.begin(), ppdKeys.end(), data->key) != ppdKeys.end();
        if (ppdBound) {
            _PPDUIOption option;
            if (SetupPPDUIOption(&option, ppd, data->key.c_str(), session)) data->ppd = std::move(option);
            // A control whose option the PPD lacks still gets a row but starts disabled, and
            // ConstraintPassUndo returns it to that state too.
            data->initEnabled = data->ppd.has_value();  // the model has the option
        }
        // The items must exist before the default is shown, since the keyword is looked up among
        // them. The default in turn must be read before PDEControlDataSetDefault writes to the
        // control.
        rebuildItems(*data);
        data->defaultValue = initialDefault(*data);
        PDEControlDataSetDefault(data.get());
        if (data->control) data->control->enabled = data->initEnabled;
        // Rows are held by pointer, so a PDEControlDataRef stays valid while the list grows.
        table->rows.push_back(std::move(data));
    }
    return table;
}

}  // namespace pde

PDEControlDataRef PDEControlDataGetByID(PDEControlTableRef table, int32_t controlID) {
    // ID 0 marks the end of the entry list, so it cannot name a row.
    if (!table || controlID == 0) return nullptr;
    for (auto& row : table->rows) {
        if (row->controlID == controlID) return row.get();
    }
    return nullptr;
}

PDEControlDataRef PDEControlDataGetByIndex(PDEControlTableRef table, int32_t index) {
    if (!table || index < 0 || index >= PDEControlDataTblGetCount(table)) return nullptr;
    return table->rows[static_cast<size_t>(index)].get();
}

int32_t PDEControlDataTblGetCount(PDEControlTableRef table) {
    return table ? static_cast<int32_t>(table->rows.size()) : 0;
}

bool PDEControlDataInitEnableByTblID(PDEControlTableRef table, int32_t controlID) {
    return PDEControlDataInitEnable(PDEControlDataGetByID(table, controlID));
}

void PDEControlDataSetHiddenByTblID(PDEControlTableRef table, int32_t controlID, bool hidden) {
    PDEControlDataSetHidden(PDEControlDataGetByID(table, controlID), hidden);
}

pde::Control* PDEControlDataControl(PDEControlDataRef data) { return data ? data->control : nullptr; }

cf::Value PDEControlDataKey(PDEControlDataRef data) {
    return data && !data->key.empty() ? cf::Value::string(data->key) : cf::Value();
}

int16_t PDEControlDataID(PDEControlDataRef data) { return data ? data->controlID : 0; }
uint32_t PDEControlDataKind(PDEControlDataRef data) { return data ? data->kind : 0; }

// With a nonzero alias a choice gives its display name. Other kinds return the setting whatever
// alias says.
cf::Value PDEControlDataGetPPDValueString(ZRSession session, PDEControlDataRef data, int32_t alias) {
    if (!data) return {};
    if (alias && ControlKindIsChoice(data->kind)) return PDEControlDataGetPPDAliasKey(session, data, data->setting);
    return data->setting;
}

int PDEControlDataSetPPDValueString(PDEControlDataRef data, const cf::Value& value) {
    if (!data || showOnControl(*data, value) != 0) return -1;
    // Read back instead of copied, so the setting has the control's own form: a check box given an
    // unknown word ends up with "False". After a failure the old setting stays.
    data->setting = valueOfControl(*data);
    return 0;
}

// Writes the control's text for whatever kind it has, but only text kinds take it over as their
// setting.
int PDEControlDataSetStringValue(PDEControlDataRef data, const cf::Value& text) {
    if (!data || !data->control) return -1;
    const std::string* t = text.asString();
    data->control->text = t ? *t : std::string();
    // A label's setting is what it shows.
    if (data->kind == kControlKindEditText || data->kind == kControlKindStaticText)
        data->setting = cf::Value::string(data->control->text);
    return 0;
}

// Points into the live control. Writing through it does not change the setting until
// PDEControlDataUpdateSetting is called.
std::string* PDEControlDataGetEditTextString(PDEControlDataRef data) {
    return data && data->control && isTextKind(data->kind) ? &data->control->text : nullptr;
}

// Reads the live control when fromControl is nonzero, otherwise the stored setting. A check box
// gives 0 or 1, a choice its position or -1, and other kinds the number in their text.
int32_t PDEControlDataGetIntValue(PDEControlDataRef data, int32_t fromControl) {
    if (!data) return 0;
    cf::Value value = fromControl ? valueOfControl(*data) : data->setting;
    if (data->kind == kControlKindCheckBox) return isTrue(value) ? 1 : 0;
    if (ControlKindIsChoice(data->kind)) return itemIndex(data->control, value);
    return numberOf(value);
}

// The kind decides what the number means: a position for a choice, on or off for a check box,
// digits for a text field, the value of a stepper. A position outside the items is refused before
// anything changes.
int PDEControlDataSetIntValue(PDEControlDataRef data, int32_t value, int32_t) {
    if (!data || !data->control) return -1;
    pde::Control* c = data->control;
    if (ControlKindIsChoice(data->kind)) {
        if (value < 0 || value >= static_cast<int32_t>(c->items.size())) return -1;
        c->state = value;
    } else if (data->kind == kControlKindCheckBox) {
        c->state = value ? 1 : 0;
    } else if (isTextKind(data->kind)) {
        c->text = std::to_string(value);
    } else if (data->kind == kControlKindLittleArrows) {
        c->value = value;
    } else {
        // valueOfControl has no text form for the remaining kinds, so their setting becomes null
        // below.
        c->state = value;
    }
    data->setting = valueOfControl(*data);
    return 0;
}

void PDEControlDataUpdateSetting(PDEControlDataRef data) {
    if (data) data->setting = valueOfControl(*data);
}

// Checks the stored setting, not what is being typed into the control. A row without a rule
// passes, and a null setting is checked as empty text.
int PDEControlDataCheckTextEx(PDEControlDataRef data, int32_t, int32_t, ZRSession, int32_t) {
    if (!data || !data->textInfo) return kTextCheckOK;
    const std::string* t = data->setting.asString();
    return CheckTextWithRule(t ? *t : std::string(), *data->textInfo);
}

bool PDEControlDataIsEnabled(PDEControlDataRef data) { return data && data->control && data->control->enabled; }

void PDEControlDataSetEnabled(PDEControlDataRef data, bool enabled) {
    if (data && data->control) data->control->enabled = enabled;
}

// The state the row was created with, not the current one; ConstraintPassUndo relies on that
// difference.
bool PDEControlDataInitEnable(PDEControlDataRef data) { return data && data->initEnabled; }

bool PDEControlDataIsHidden(PDEControlDataRef data) { return data && data->control && data->control->hidden; }

void PDEControlDataSetHidden(PDEControlDataRef data, bool hidden) {
    if (data && data->control) data->control->hidden = hidden;
}

void PDEControlDataSetIcon(PDEControlDataRef data, const pde::IconRef& icon) {
    if (data && data->control) data->control->icon = icon;
}

namespace {
// The shared bounds check for item access: a null row, a missing control or a bad position gives
// null, which the callers turn into a neutral result.
pde::ControlItem* itemAt(PDEControlDataRef data, int32_t index) {
    if (!data || !data->control || index < 0 || index >= static_cast<int32_t>(data->control->items.size()))
        return nullptr;
    return &data->control->items[static_cast<size_t>(index)];
}
}  // namespace

int32_t PDEControlDataItemGetCount(PDEControlDataRef data) {
    return data && data->control ? static_cast<int32_t>(data->control->items.size()) : 0;
}

bool PDEControlDataItemIsEnabled(PDEControlDataRef data, int32_t index) {
    pde::ControlItem* item = itemAt(data, index);
    return item && item->enabled;
}

void PDEControlDataItemSetEnabled(PDEControlDataRef data, int32_t index, bool enabled) {
    if (pde::ControlItem* item = itemAt(data, index)) item->enabled = enabled;
}

void PDEControlDataSetIconByIndex(PDEControlDataRef data, int32_t index, const pde::IconRef& icon) {
    if (pde::ControlItem* item = itemAt(data, index)) item->icon = icon;
}

const _PPDUIOption* PDEControlDataPPDInfo(PDEControlDataRef data) {
    return data && data->ppd ? &*data->ppd : nullptr;
}

// Gives a row a new set of choices. The items are rebuilt first, because the default and the
// current setting are then looked up in the new list.
void PDEControlDataSetPPDInfo(PDEControlDataRef data, const _PPDUIOption& option) {
    if (!data) return;
    data->ppd = option;
    rebuildItems(*data);
    // An option without a default leaves the row's earlier default in place.
    if (option.defaultIndex >= 0) data->defaultValue = initialDefault(*data);
    // Keep the chosen value where the new choices still have it.
    if (showOnControl(*data, data->setting) != 0) PDEControlDataSetDefault(data);
    data->setting = valueOfControl(*data);
}

int32_t PDEControlDataGetPPDItemCount(PDEControlDataRef data) { return PPDUIOptionGetItemCount(PDEControlDataPPDInfo(data)); }

cf::Value PDEControlDataGetPPDDefaultString(PDEControlDataRef data, int32_t alias) {
    const _PPDUIOption* option = PDEControlDataPPDInfo(data);
    // A negative defaultIndex means that the PPD names no default, so it must not be used as a
    // position.
    if (!option || option->defaultIndex < 0) return {};
    const _PPDUIChoice& choice = option->choices[static_cast<size_t>(option->defaultIndex)];
    return cf::Value::string(alias ? choice.alias : choice.key);
}

// Asks the PPD option first and falls back to the item's title, so choices that did not come from
// a PPD still get a display name. A choice unknown to both gives null.
cf::Value PDEControlDataGetPPDAliasKey(ZRSession session, PDEControlDataRef data, const cf::Value& choice) {
    if (const _PPDUIOption* option = PDEControlDataPPDInfo(data)) {
        cf::Value alias = PPDUIOptionKeyToAlias(session, option, choice);
        if (!alias.isNull()) return alias;
    }
    pde::ControlItem* item = itemAt(data, itemIndex(data ? data->control : nullptr, choice));
    return item ? cf::Value::string(item->title) : cf::Value();
}

// Same number form as PDEControlDataGetIntValue, but taken from the default. A choice gives -1
// when its default is not among the current items.
int32_t PDEControlDataDefValue(PDEControlDataRef data) {
    if (!data) return 0;
    if (data->kind == kControlKindCheckBox) return isTrue(data->defaultValue) ? 1 : 0;
    if (ControlKindIsChoice(data->kind)) return itemIndex(data->control, data->defaultValue);
    return numberOf(data->defaultValue);
}

// Changes the default alone; the control follows when PDEControlDataSetDefault is called. A
// position outside the items is ignored and the old default kept.
void PDEControlDataSetDefValue(PDEControlDataRef data, int32_t value) {
    if (!data) return;
    if (data->kind == kControlKindCheckBox) {
        data->defaultValue = value ? kTrue : kFalse;
    } else if (ControlKindIsChoice(data->kind)) {
        if (pde::ControlItem* item = itemAt(data, value)) data->defaultValue = cf::Value::string(item->keyword);
    } else {
        data->defaultValue = cf::Value::string(std::to_string(value));
    }
}

void PDEControlDataDefSetString(PDEControlDataRef data, const cf::Value& text) {
    // The text is not compared with the choices here; an unknown keyword shows its effect in
    // PDEControlDataSetDefault.
    if (data && text.is(cf::Type::String)) data->defaultValue = text;
}

void PDEControlDataSetDefault(PDEControlDataRef data) {
    if (!data) return;
    // A default that is not among the choices clears the selection, so the old choice does not
    // stay on show as if it were the default.
    if (showOnControl(*data, data->defaultValue) != 0) showOnControl(*data, cf::Value());
    data->setting = valueOfControl(*data);
}

void PDEControlDataSetDefaultSetting(PDEControlDataRef data) { PDEControlDataSetDefault(data); }

const ControlTextInfo* PDEControlDataTextInfo(PDEControlDataRef data) {
    return data && data->textInfo ? &*data->textInfo : nullptr;
}

void PDEControlDataSetTextInfo(PDEControlDataRef data, const ControlTextInfo& info) {
    if (data) data->textInfo = info;
}

int32_t PDEControlDataMinValue(PDEControlDataRef data) { return data ? data->minValue : 0; }
int32_t PDEControlDataMaxValue(PDEControlDataRef data) { return data ? data->maxValue : 0; }

// The current value is not adjusted. A range whose maximum is not above its minimum counts as no
// range when a stepper uses it.
void PDEControlDataSetMinMaxValue(PDEControlDataRef data, int32_t minValue, int32_t maxValue) {
    if (!data) return;
    data->minValue = minValue;
    data->maxValue = maxValue;
}

// Ties a stepper to the field that shows its value. The field is kept as a plain pointer, so its
// row must live as long as the stepper is used.
void PDEControlDataInitLittleArrow(PDEControlDataRef stepper, PDEControlDataRef field, int32_t step) {
    if (!stepper) return;
    stepper->littleArrowField = field;
    stepper->littleArrowIncrement = step;
}

// Gives the stepper a range of its own, which then takes priority over the range of its field.
void PDEControlDataSetLittleArrowIncrement(PDEControlDataRef stepper, double increment, double minValue,
                                           double maxValue) {
    if (!stepper) return;
    stepper->littleArrowIncrement = increment;
    stepper->littleArrowMin = minValue;
    stepper->littleArrowMax = maxValue;
}

double PDEControlDataGetLittleArrowValue(PDEControlDataRef stepper) {
    return stepper && stepper->control ? stepper->control->value : 0;
}

void PDEControlDataSetLittleArrowValue(PDEControlDataRef stepper, double value) {
    // Infinity and NaN are refused, leaving the control and the setting unchanged.
    if (!stepper || !stepper->control || !std::isfinite(value)) return;
    stepper->control->value = value;
    stepper->setting = valueOfControl(*stepper);
}

// Moves the stepper by one increment, limits the result and shows it in the linked field. With a
// range of 1 to 10, a step of 3 up from 9 reaches 12 and is cut to 10. Rounding to six decimals
// removes binary noise: 0.2 plus 0.1 gives 0.30000000000000004, which is stored and shown as 0.3.
void PDEControlDataLittleArrowStep(PDEControlDataRef stepper, bool up) {
    if (!stepper || !stepper->control) return;
    double value = stepper->control->value + (up ? stepper->littleArrowIncrement : -stepper->littleArrowIncrement);
    PDEControlData* field = stepper->littleArrowField;
    // The stepper's own range is used if it has one, then the field's; with neither, the value is
    // not limited.
    if (stepper->littleArrowMax > stepper->littleArrowMin)
        value = std::clamp(value, stepper->littleArrowMin, stepper->littleArrowMax);
    else if (field && field->maxValue > field->minValue)
        value = std::clamp(value, double(field->minValue), double(field->maxValue));
    // Whole steps of a decimal increment stay exact in the field's form.
    value = std::round(value * 1e6) / 1e6;
    PDEControlDataSetLittleArrowValue(stepper, value);
    // Writes the same text form as the stepper's setting, so the two read alike.
    if (field && field->control) PDEControlDataSetStringValue(field, cf::Value::string(stepperText(value)));
}

// Writes the row to the job ticket under its key. Rows without a key and kinds that carry no value
// are refused.
int PDECustomSetJobTicketWithArgument(PDEControlDataRef data, ZRSession session) {
    if (!data || data->key.empty() || !ControlKindHasValue(data->kind)) return -1;
    // Comes first so that a change made directly on the control is what gets written.
    PDEControlDataUpdateSetting(data);
    // A pop-up with nothing chosen stops here, so the ticket keeps the value it had.
    if (data->setting.isNull()) return -1;
    return MyTicketSetKeyValueArgument(PDECoreGetPrintSettingZRDictionary(session), kContainerJobTicket, data->key,
                                       data->setting, data->kind == kControlKindEditText, session);
}

int UpdateTicketWithPDEControl(PDEControlDataRef data, ZRSession session) {
    return PDECustomSetJobTicketWithArgument(data, session);
}
