/*
 * Runs the image-shift dialog in its 1M, 2M and 3M forms from one list of rows and one set of
 * ImageShiftDlg3M methods. A variant supplies a base ID, a text prefix and two flags, and each
 * control's ID is the base plus an offset. Amounts live as text in the fields, with a stepper kept
 * in step; when the back-auto box is on, mSynchronizeBackAutoValue copies the front side to the
 * back and saves to the job at once. CMWillShow therefore has to take a backup before the user
 * edits, and Cancel restores from it. Amounts are converted on the way into and out of the
 * settings.
 */
#include "finishing/Finishing.h"
#include "finishing/ImageShiftValues.h"
#include "KeyRows.h"

#include <strings.h>

#include <cmath>

#include "pde/JobTicket.h"
#include "pde/Text.h"
#include "pde/Units.h"

using finishing::Group;
using finishing::Related;

namespace {

// One bit each, so that a row can belong to several variants and RegisterImageShiftTable can test
// it with a single mask.
enum Variant : uint8_t { k3M = 1, k1M = 2, k2M = 4, kAll = k3M | k1M | k2M };

// One row of the image-shift family: the ID is the variant's base plus the offset.
struct ShiftRow {
    // Added to the variant's base: offset 201 is control 5201 in 1M, 15201 in 2M and 25201 in 3M.
    int16_t offset;
    // The outlet names are the same in the three forms, each dialog being searched for its own.
    const char* outlet;
    uint32_t kind;
    // Null for controls without a setting, such as captions and steppers.
    const char* key;
    // A mask of Variant bits; a row whose bits do not include the dialog's variant never enters
    // its table.
    uint8_t variants;
};

constexpr uint32_t kStxt = kControlKindStaticText, kEdit = kControlKindEditText, kLarr = kControlKindLittleArrows,
                   kRgrp = kControlKindRadioGroup, kGrpb = kControlKindGroupBox, kCbox = kControlKindCheckBox,
                   kIcon = kControlKindIcon, kPush = kControlKindPushButton, kRndb = kControlKindRoundButton;

// Makes the 21 rows of one side. Side must be a string literal, because it is joined with its
// neighbours at compile time: with 100 and "Front", the third row is offset 103, outlet
// "oImageShiftFrontUDEditText" and key "FrontUDValue". The page and creep rows, from 12 on, exist
// in 1M alone.
#define SIDE_ROWS(O, Side)                                                                                         \
    {O + 1, "oImageShift" Side "GroupBox", kGrpb, nullptr, kAll},                                                  \
        {O + 2, "oImageShift" Side "UDRadioGroup", kRgrp, Side "UDShift", kAll},                                   \
        {O + 3, "oImageShift" Side "UDEditText", kEdit, Side "UDValue", kAll},                                     \
        {O + 4, "oImageShift" Side "UDLittleArrows", kLarr, nullptr, kAll},                                        \
        {O + 5, "oImageShift" Side "UDUnitText", kStxt, nullptr, kAll},                                            \
        {O + 6, "oImageShift" Side "UDRangeText", kStxt, nullptr, kAll},                                           \
        {O + 7, "oImageShift" Side "LRRadioGroup", kRgrp, Side "LRShift", kAll},                                   \
        {O + 8, "oImageShift" Side "LREditText", kEdit, Side "LRValue", kAll},                                     \
        {O + 9, "oImageShift" Side "LRLittleArrows", kLarr, nullptr, kAll},                                        \
        {O + 10, "oImageShift" Side "LRUnitText", kStxt, nullptr, kAll},                                           \
        {O + 11, "oImageShift" Side "LRRangeText", kStxt, nullptr, kAll},                                          \
        {O + 12, "oImageShift" Side "PageLabelText", kStxt, nullptr, k1M},                                         \
        {O + 13, "oImageShift" Side "PageEditText", kEdit, Side "Page", k1M},                                      \
        {O + 14, "oImageShift" Side "PageLittleArrows", kLarr, nullptr, k1M},                                      \
        {O + 15, "oImageShift" Side "PageUnitText", kStxt, nullptr, k1M},                                          \
        {O + 16, "oImageShift" Side "PageRangeText", kStxt, nullptr, k1M},                                         \
        {O + 17, "oImageShift" Side "CreapLabelText", kStxt, nullptr, k1M},                                        \
        {O + 18, "oImageShift" Side "CreapEditText", kEdit, Side "Creap", k1M},                                    \
        {O + 19, "oImageShift" Side "CreapLittleArrows", kLarr, nullptr, k1M},                                     \
        {O + 20, "oImageShift" Side "CreapUnitText", kStxt, nullptr, k1M},                                         \
        {O + 21, "oImageShift" Side "CreapRangeText", kStxt, nullptr, k1M}

// The rows, from the dialog's base; a side's rows from the side's offset.
constexpr int32_t kBackAutoOffset = 10, kFrontOffset = 100, kBackOffset = 150;
// Offsets that the event code compares with; they must agree with the rows of kShiftRows, which
// use the same names.
constexpr int32_t kOKOffset = 201, kCancelOffset = 202, kResetOffset = 204;
constexpr int32_t kSaveOffset = 302, kDontShowOffset = 303, kHintIconOffset = 402, kHintTextOffset = 403;
// Within a side: the up-down and left-right radio groups and fields, the page and creep fields.
constexpr int32_t kUDRadio = 2, kUDField = 3, kLRRadio = 7, kLRField = 8, kPageField = 13, kCreepField = 18;
// The distance of 50 between a front control and its back twin: the field 103 has its partner at
// 153. Both sides come from the same macro, so this holds for each row.
constexpr int32_t kFrontToBack = kBackOffset - kFrontOffset;

// Offsets 203 and 204 appear twice with different kinds of button. Their variant masks do not
// overlap, so a dialog still gets each ID once; keep it so when changing a mask.
constexpr ShiftRow kShiftRows[] = {
    {2, "oImageShiftSetupRadioGroup", kRgrp, "ShiftSettings", k1M | k2M},
    SIDE_ROWS(kFrontOffset, "Front"),
    SIDE_ROWS(kBackOffset, "Back"),
    {kBackAutoOffset, "oImageShiftBackAutoCheckBox", kCbox, "BackAutoSetup", kAll},
    {401, "oImageShiftHintGroup", kGrpb, nullptr, k3M},
    {kHintIconOffset, "oImageShiftHintIcon", kIcon, nullptr, k3M},
    {kHintTextOffset, "oImageShiftHintText", kStxt, nullptr, k3M},
    {kOKOffset, "oOKButton", kPush, nullptr, kAll},
    {kCancelOffset, "oCancelButton", kPush, nullptr, kAll},
    {203, "oHelpButton", kPush, nullptr, k3M},
    {203, "oHelpButton", kRndb, nullptr, k1M | k2M},
    {kResetOffset, "oResetButton", kPush, nullptr, k3M | k1M},
    {kResetOffset, "oResetButton", kRndb, nullptr, k2M},
    {301, "oImageShiftSaveConfigGroupBox", kGrpb, nullptr, k3M},
    {kSaveOffset, "oImageShiftSaveConfigCheckBox", kCbox, "ImageShiftSaveSettings", kAll},
    {kDontShowOffset, "oImageShiftSaveConfigDontShowCheckBox", kCbox, "ImageShiftSaveSettingsDontShow", kAll},
    {304, "oImageShiftSaveConfigDontShowIcon", kIcon, nullptr, kAll},
};

// A base other than 5000 or 15000 is taken as 3M.
uint8_t variantOf(int32_t base) { return base == 5000 ? k1M : base == 15000 ? k2M : k3M; }

// The values are the base ID, the prefix of the text keys, whether there are page and creep
// fields, and whether the user chooses between the printer's and the driver's settings.
constexpr ImageShiftVariant k3MVariant = {25000, "ImageShift3M_", false, false};
constexpr ImageShiftVariant k1MVariant = {5000, "ImageShift1M_", true, true};
constexpr ImageShiftVariant k2MVariant = {15000, "ImageShift2M_", false, true};

// One amount field: its offset (stepper +1, unit +2, range +3), key, label
// suffix, the direction radio that goes with it, and its limits in mm.
struct Amount {
    // The stepper, unit and range rows are reached by adding 1, 2 and 3 to this, so these four
    // must stay adjacent.
    int16_t offset;
    // Serves as the key in the settings and as the key the value is encoded with.
    const char* key;
    const char* label;      // after the variant's prefix
    int16_t radio;          // 0: none
    // Null for page and creep, which have no direction.
    const char* directionKey;
    // Always in millimetres, also when the dialog shows inches; bindStepper converts them.
    int32_t minimum, maximum;
};

// In the order of saving and loading; page and creep only in 1M.
constexpr Amount kFrontAmounts[] = {
    {103, "FrontUDValue", "FrontSideUD", 102, "FrontUDShift", 0, 20},
    {108, "FrontLRValue", "FrontSideLR", 107, "FrontLRShift", 0, 20},
    {113, "FrontPage", "FrontSidePageInterval", 0, nullptr, 0, 20},
    {118, "FrontCreap", "FrontSideCreepAdjustment", 0, nullptr, 0, 5},
};
// Must keep the order of the front table, with up-down and left-right first: eachAmount cuts the
// list after two where page and creep are missing, and the summary counts on the same places.
constexpr Amount kBackAmounts[] = {
    {153, "BackUDValue", "BackSideUD", 152, "BackUDShift", 0, 20},
    {158, "BackLRValue", "BackSideLR", 157, "BackLRShift", 0, 20},
    {163, "BackPage", "BackSidePageInterval", 0, nullptr, 0, 20},
    {168, "BackCreap", "BackSideCreepAdjustment", 0, nullptr, 0, 5},
};
constexpr ControlTextInfo kAmountRule = {kTextRuleNumeric, 1, 6};

// Calls f for the front amounts, then for the back ones: 8 calls in 1M and 4 in the other
// variants. The fixed order is relied on, since CMWillShow and mEventOK_Cancel match backup values
// to fields by position alone.
template <class F>
void eachAmount(const ImageShiftVariant& v, F f) {
    for (const Amount* side : {kFrontAmounts, kBackAmounts}) {
        for (size_t i = 0; i < (v.pageAndCreep ? 4u : 2u); ++i) f(side[i]);
    }
}

// The closing row with an empty key is part of the count that CMPPDKeyTable gives out; CMWillShow
// leaves it off.
constexpr _KEYTABLE_UICST_PPD kKeys1M[] = {IMAGE_SHIFT_1M_ROWS, {"", 0, nullptr}};
constexpr _KEYTABLE_UICST_PPD kKeys2M[] = {IMAGE_SHIFT_2M_ROWS, {"", 0, nullptr}};
constexpr _KEYTABLE_UICST_PPD kKeys3M[] = {IMAGE_SHIFT_3M_ROWS, {"", 0, nullptr}};

// The rules: back-auto greys the back group; without the save box the
// do-not-show box is off and grey; the printer's settings grey both sides.
constexpr int32_t kOnly[] = {kCstTerminator};
// The one action that the rules below share.
constexpr ConstraintAction kGreyOut[] = {{kCstActionGrayOut, 0}};
// Conditions and targets name settings by key, and each condition list closes with a terminator
// entry.
constexpr ConstraintItem kBackAutoOn[] = {{"BackAutoSetup", "Checked", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kSaveOff[] = {{"ImageShiftSaveSettings", "UnChecked", 0, kCstOpEqual},
                                       {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kPrinter[] = {{"ShiftSettings", "Printer", -1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kBackGroup = {"BackUDShift", "", -1, kCstTerminator};
constexpr ConstraintItem kFrontGroup = {"FrontUDShift", "", -1, kCstTerminator};
constexpr ConstraintItem kBackAutoBox = {"BackAutoSetup", "", -1, kCstTerminator};
// Has a value to set besides the greying: the do-not-show box goes to 0 when the save box is off.
constexpr ConstraintItem kDontShowOff = {"ImageShiftSaveSettingsDontShow", "UnChecked", 0, kCstOpSetValue};
constexpr ConstraintItem kEnd = {"", "", -1, kCstTerminator};
// Contains the end row of a rule table, so it has to be the last thing in any table that uses it.
#define BACK_AND_SAVE_RULES                                                                                  \
    {kCstKindControl, 0, 1, kBackAutoOn, 0, kOnly, kBackGroup, kBackGroup, 1, kGreyOut},                    \
        {kCstKindControl, 0, 1, kSaveOff, 0, kOnly, kDontShowOff, kDontShowOff, 1, kGreyOut},               \
        {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kEnd, kEnd, 0, nullptr}
constexpr ConstraintRule kRules3M[] = {BACK_AND_SAVE_RULES};
// With the printer's settings chosen, the front group, the back group and the back-auto box are
// greyed by three rules of their own, ahead of the common ones.
constexpr ConstraintRule kRulesWithPrinter[] = {
    {kCstKindControl, 0, 1, kPrinter, 0, kOnly, kFrontGroup, kFrontGroup, 1, kGreyOut},
    {kCstKindControl, 0, 1, kPrinter, 0, kOnly, kBackGroup, kBackGroup, 1, kGreyOut},
    {kCstKindControl, 0, 1, kPrinter, 0, kOnly, kBackAutoBox, kBackAutoBox, 1, kGreyOut},
    BACK_AND_SAVE_RULES,
};

const char kSeparator[] = "----------------";

double numberIn(const std::string& text) { return finishing::ReadNumber(text); }

// One decimal for millimetres, two for inches, where a single step is just 0.04.
std::string shown(double value) { return finishing::FormatFixed(value, IsMetric() ? 1 : 2); }

// Ignores case; a value that is not a string counts as not true.
bool isTrueText(const cf::Value& v) { return v.asString() && strcasecmp(v.asString()->c_str(), "True") == 0; }

// A stepper moves its amount by a millimetre, in inches by the nearest
// hundredths (0.04 in), within the field's range in the shown unit.
void bindStepper(PDEControlDataRef stepper, PDEControlDataRef field) {
    // Runs at set-up and again at each showing, because the unit may change between them. The
    // field's limits must already be set, as they are read here.
    if (!stepper || !field) return;
    PDEControlDataInitLittleArrow(stepper, field, 1);
    // These limits are in millimetres, as CMInitialize stored them.
    double lower = PDEControlDataMinValue(field), upper = PDEControlDataMaxValue(field);
    if (IsMetric()) {
        PDEControlDataSetLittleArrowIncrement(stepper, 1.0, lower, upper);
        return;
    }
    // Rounds to the nearest hundredth: 1 mm is 3.94 hundredths and becomes 0.04, an upper limit of
    // 20 mm becomes 0.79 and one of 5 mm becomes 0.20.
    auto inches = [](double mm) { return std::floor(mm / 25.4 * 100 + 0.5) / 100; };
    PDEControlDataSetLittleArrowIncrement(stepper, inches(1.0), inches(lower), inches(upper));
}

bool isTheSettingsOfThePrinter(const cf::Value& choice) {
    return choice.asString() && strcasecmp(choice.asString()->c_str(), "Printer") == 0;
}

}  // namespace

// Builds the dialog's control table from the rows of its variant. The base must be one of the
// three known ones, as it picks the variant and numbers the controls.
PDEControlTableRef RegisterImageShiftTable(ZRSubWindow* dialog, int32_t base) {
    uint8_t variant = variantOf(base);
    std::vector<ControlTableEntry> table;
    for (const ShiftRow& row : kShiftRows) {
        if (!(row.variants & variant)) continue;
        pde::OutletBase* outlet = dialog->FindOutlet(row.outlet);
        // A missing outlet or a target of another type gives a null control, but the row stays in
        // the table.
        auto* control = outlet ? dynamic_cast<pde::Control*>(outlet->Target()) : nullptr;
        // The ID has to fit 16 bits. The highest one is 25000 + 403 = 25403, below the limit of
        // 32767; a larger base would need this checked again.
        table.push_back({static_cast<int16_t>(base + row.offset), control, row.kind, row.key});
    }
    table.push_back({0, nullptr, 0, nullptr});
    // OK and Cancel are named by their full IDs, base included, because the framework knows
    // nothing of offsets.
    return dialog->SpInitControls(table.data(), base + kOKOffset, base + kCancelOffset);
}


// The variants differ by these descriptors; the shared methods ask variant() and branch on its
// flags, so they need no copy for each dialog.
const ImageShiftVariant& ImageShiftDlg3M::variant() const { return k3MVariant; }
const ImageShiftVariant& ImageShiftDlg1M::variant() const { return k1MVariant; }
const ImageShiftVariant& ImageShiftDlg2M::variant() const { return k2MVariant; }

// The table has to exist before mRelatedItemHidden, which looks up its controls there. Hiding is
// done for the variant with page and creep fields, 1M.
void ImageShiftDlg3M::CMMakeCTLtable() {
    mCTLtableRef = RegisterImageShiftTable(this, base());
    if (variant().pageAndCreep) mRelatedItemHidden();
}

// A page or creep field the PPD does not offer: its label, stepper, unit and range go.
void ImageShiftDlg3M::mRelatedItemHidden() {
    // For up-down and left-right the whole row is hidden, the radio group and field included:
    // offsets 2 to 6 and 7 to 11 of the side.
    for (int32_t side : {kFrontOffset, kBackOffset}) {
        if (!PDEControlDataInitEnableByTblID(mCTLtableRef, base() + side + kUDField))
            for (int32_t o = 2; o <= 6; ++o) PDEControlDataSetHiddenByTblID(mCTLtableRef, base() + side + o, true);
        if (!PDEControlDataInitEnableByTblID(mCTLtableRef, base() + side + kLRField))
            for (int32_t o = 7; o <= 11; ++o) PDEControlDataSetHiddenByTblID(mCTLtableRef, base() + side + o, true);
        // Here the neighbours are hidden one by one. For the page field 13 these are the label 12,
        // the stepper 14, the unit 15 and the range 16; for creep 18 they are 17, 19, 20 and 21.
        for (int32_t field : {kPageField, kCreepField}) {
            if (PDEControlDataInitEnableByTblID(mCTLtableRef, base() + side + field)) continue;
            for (int32_t o : {field - 1, field + 1, field + 2, field + 3})
                PDEControlDataSetHiddenByTblID(mCTLtableRef, base() + side + o, true);
        }
    }
}

// Gives each amount field its limits, its input rule and its captions, and ties the stepper to it.
void ImageShiftDlg3M::CMInitialize(void* context) {
    mDialogData = static_cast<_FinishingPluginContextBlock*>(context);
    eachAmount(variant(), [&](const Amount& a) {
        PDEControlDataRef field = row(a.offset);
        // Must come before bindStepper, which reads these limits back from the field.
        PDEControlDataSetMinMaxValue(field, a.minimum, a.maximum);
        if (field) PDEControlDataSetTextInfo(field, kAmountRule);
        ImageShift_SetUnitRangeEx(row(a.offset + 2), row(a.offset + 3), field, session());
        bindStepper(row(a.offset + 1), field);
    });
    // The hint icon and text exist in the 3M dialog alone.
    if (variant().base != 25000) return;
    pde::IconRef hint = GetIconRefArgument("Hint", nullptr, nullptr, 0);
    // A missing icon or text leaves what the nib holds.
    if (hint) PDEControlDataSetIcon(row(kHintIconOffset), hint);
    cf::Value text = SpLocalizedString(cf::Value::string("ImageShift3M_Hint"));
    if (!text.isNull()) PDEControlDataSetStringValue(row(kHintTextOffset), text);
}

// Gives full control IDs; either pointer may be null.
void ImageShiftDlg3M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = base() + kSaveOffset;
    if (dontShowControlID) *dontShowControlID = base() + kDontShowOffset;
}

// The dialog's rows of the panes' key tables: the rules find the groups they grey through them.
const _KEYTABLE_UICST_PPD* ImageShiftDlg3M::CMPPDKeyTable(int32_t* count) {
    // The table and its length are picked by the same two tests and must stay in step.
    const _KEYTABLE_UICST_PPD* table = base() == 5000 ? kKeys1M : base() == 15000 ? kKeys2M : kKeys3M;
    size_t n = base() == 5000 ? std::size(kKeys1M) : base() == 15000 ? std::size(kKeys2M) : std::size(kKeys3M);
    if (count) *count = static_cast<int32_t>(n);
    return table;
}

// Variants that offer the printer's settings need the extra rules for that choice; 3M has no such
// radio group.
const ConstraintRule* ImageShiftDlg3M::CMCstTableSOLID() {
    return variant().printerOrDriver ? kRulesWithPrinter : kRules3M;
}

const _SummaryKeyTable* ImageShiftDlg3M::CMSummaryTable() { return ownSummary(); }

bool ImageShiftDlg3M::boxOn(int32_t offset) const { return boxIsOn(base() + offset); }

// Reads a setting from the job. A failed read gives a null value, which the callers treat as not
// set.
cf::Value ImageShiftDlg3M::ticket(const char* key) {
    cf::Value v;
    if (PDECustomGetJobTicketPPDDict(session(), key, &v) != 0) return {};
    return v;
}

// Looks up a text under the variant's prefix, so "FrontSide" becomes "ImageShift1M_FrontSide" in
// 1M.
cf::Value ImageShiftDlg3M::text(const char* key) {
    return SpLocalizedString(cf::Value::string(std::string(variant().prefix) + key));
}

// Notes the amounts and the job's values as they are now, for Cancel to bring back.
void ImageShiftDlg3M::CMWillShow() {
    size_t i = 0;
    eachAmount(variant(), [&](const Amount& a) {
        PDEControlDataRef field = row(a.offset);
        // Taken from the field's text, not from the stepper. A missing field stores 0 yet still
        // uses a place, which keeps the later positions right.
        mArrowValBackup[i++] = field && field->control ? numberIn(field->control->text) : 0;
        // The unit may have changed since the last time: the steps follow it.
        bindStepper(row(a.offset + 1), field);
    });
    // What Cancel gives back to the job: the back-side copy saves while the dialog is open.
    int32_t count = 0;
    const _KEYTABLE_UICST_PPD* keys = CMPPDKeyTable(&count);
    std::vector<std::string> names;
    // Stops one short of the count, to leave out the closing row with its empty key.
    for (int32_t k = 0; k + 1 < count; ++k) names.push_back(keys[k].key);
    // The job also holds converted twins of the four shift amounts, written by CMSaveValues;
    // Cancel has to bring these back as well.
    for (const char* twin : {"FrontUDValue_2", "FrontLRValue_2", "BackUDValue_2", "BackLRValue_2"}) names.push_back(twin);
    backupTicket(names);
}

// With back-auto on, a change elsewhere, such as another binding, can turn the back side's
// directions, so the copy is made anew.
void ImageShiftDlg3M::CMUIUpdate(bool) {
    if (boxOn(kBackAutoOffset)) mSynchronizeBackAutoValue();
}

// Sorts events by their offset, so one body serves the three bases.
void ImageShiftDlg3M::CMActEvent(pde::Control*, int32_t controlID, bool* outDoUpdate) {
    int32_t offset = controlID - base();
    bool stepper = false;
    // A stepper always lies one above its field.
    eachAmount(variant(), [&](const Amount& a) { stepper |= offset == a.offset + 1; });
    if (stepper) {
        mEventLittleArrows(controlID);
        // The field and its setting have been brought up to date by hand, so the caller's own
        // update is called off.
        if (outDoUpdate) *outDoUpdate = false;
    } else if (offset == kOKOffset || offset == kCancelOffset) {
        mEventOK_Cancel(offset == kOKOffset);
    } else if (offset == kResetOffset) {
        // The defaults come first; then each field is treated as if it had been typed in, so that
        // its stepper follows.
        SpSetDefault();
        eachAmount(variant(), [&](const Amount& a) {
            if (PDEControlDataRef field = row(a.offset)) callTextDidChange(field->control);
        });
    }
}

// Carries typed text over to the stepper beside the field. The control is matched by its pointer,
// and one that is no amount field changes no stepper. The back side is refreshed in any case.
void ImageShiftDlg3M::callTextDidChange(pde::Control* changed) {
    eachAmount(variant(), [&](const Amount& a) {
        PDEControlDataRef field = row(a.offset), stepper = row(a.offset + 1);
        if (field && field->control == changed) PDEControlDataSetLittleArrowValue(stepper, numberIn(changed->text));
    });
    mSynchronizeBackAutoValue();
}

// The field shows its stepper's value in the unit's form.
void ImageShiftDlg3M::mEventLittleArrows(int32_t controlID) {
    // Goes through the amounts until the stepper's ID fits, then copies its value into the field
    // one place below.
    eachAmount(variant(), [&](const Amount& a) {
        if (controlID != base() + a.offset + 1) return;
        PDEControlDataRef field = row(a.offset), stepper = row(a.offset + 1);
        if (!field || !stepper) return;
        // The text must be in place before the setting is updated from the field.
        PDEControlDataSetStringValue(field, cf::Value::string(shown(PDEControlDataGetLittleArrowValue(stepper))));
        PDEControlDataUpdateSetting(field);
    });
    mSynchronizeBackAutoValue();
}

// Makes the back side repeat the front while back-auto is on, and does nothing otherwise.
// Directions go through the rules in the context block, amounts are copied as they are, and the
// result is saved to the job.
void ImageShiftDlg3M::mSynchronizeBackAutoValue() {
    if (!boxOn(kBackAutoOffset)) return;
    std::vector<int32_t> backIDs;
    eachAmount(variant(), [&](const Amount& a) {
        // Field, stepper and unit of each back amount: 12 controls in 1M, 6 in the other variants.
        if (a.offset > kBackOffset)
            for (int32_t o : {0, 1, 2}) backIDs.push_back(base() + a.offset + o);
    });
    // The back controls are enabled while they are being written and greyed again at the end, so
    // an early return between the two loops would leave them open to the user.
    for (int32_t id : backIDs) PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), true);
    const BackAutoSettings* rules = mDialogData ? &mDialogData->backSettings : nullptr;
    // Pairs the radio groups, 102 with 152 and 107 with 157, each with the key that selects its
    // rules.
    for (const auto& [front, back, key] : {std::tuple{kFrontOffset + kUDRadio, kBackOffset + kUDRadio, "BackUDShift"},
                                         std::tuple{kFrontOffset + kLRRadio, kBackOffset + kLRRadio, "BackLRShift"}}) {
        PDEControlDataRef from = row(front), to = row(back);
        cf::Value choice = PDEControlDataGetPPDValueString(session(), from, 0);
        // Without a choice on the front, the direction of the back stays as it was.
        if (!from || !to || choice.isNull()) continue;
        PDEControlDataSetPPDValueString(to, UtilFinishing_ConvertImageShiftRadioValue(choice, session(), rules, key));
    }
    eachAmount(variant(), [&](const Amount& a) {
        // The loop visits both sides; the back ones are the targets and are skipped.
        if (a.offset > kBackOffset) return;
        PDEControlDataRef from = row(a.offset), to = row(a.offset + kFrontToBack);
        if (from && to && from->control) {
            PDEControlDataSetStringValue(to, cf::Value::string(from->control->text));
            PDEControlDataUpdateSetting(to);
        }
        // The stepper is copied too, or its next click would start from an old value.
        PDEControlDataRef fromStep = row(a.offset + 1), toStep = row(a.offset + kFrontToBack + 1);
        if (fromStep && toStep) PDEControlDataSetLittleArrowValue(toStep, PDEControlDataGetLittleArrowValue(fromStep));
    });
    for (int32_t id : backIDs) PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), false);
    // Container 1 is the job. As this happens while the dialog is still open, Cancel needs the
    // backup made by CMWillShow.
    saveValues(PDECoreGetPrintSettingZRDictionary(session()), 1);
}

// OK closes the dialog once the amounts pass the check and otherwise keeps it open; Cancel undoes
// the edits and closes it.
void ImageShiftDlg3M::mEventOK_Cancel(bool ok) {
    if (ok) {
        if (mImageShiftDlgOnOK() == 0) SpCloseWindow(true);
        return;
    }
    // Counts through the backup in the same order in which CMWillShow filled it.
    size_t i = 0;
    eachAmount(variant(), [&](const Amount& a) {
        double value = mArrowValBackup[i++];
        PDEControlDataSetLittleArrowValue(row(a.offset + 1), value);
        if (PDEControlDataRef field = row(a.offset)) {
            PDEControlDataSetStringValue(field, cf::Value::string(shown(value)));
            PDEControlDataUpdateSetting(field);
        }
    });
    // Comes after the fields have been put back, so that the job ends with the values of the
    // backup.
    restoreTicket();
    SpCloseWindow(false);
}

// 0 when every amount is valid; -50 after telling the user about the first that is not.
int32_t ImageShiftDlg3M::mImageShiftDlgOnOK() {
    // Checks the amounts in order and stops reporting at the first bad one.
    bool backAuto = boxOn(kBackAutoOffset);
    std::string frontGroup = std::string(variant().prefix) + "FrontSide", backGroup = std::string(variant().prefix) + "BackSide";
    int32_t answer = 0;
    eachAmount(variant(), [&](const Amount& a) {
        bool back = a.offset > kBackOffset;
        // eachAmount cannot be left early, so the remaining calls return here. With back-auto on
        // the back side is passed over, being a copy of front amounts that are checked already.
        if (answer != 0 || (back && backAuto)) return;
        std::string item = std::string(variant().prefix) + a.label;
        cf::Value alert;
        // An answer of 1 means that the amount is valid.
        if (UtilFinishing_ValidateImageShiftControl(row(a.offset), (back ? backGroup : frontGroup).c_str(), item.c_str(),
                                                    session(), &alert) == 1)
            return;
        if (!alert.isNull()) SpShowAlertAndSetAppDelegate(cf::Value(), alert, cf::Value());
        answer = -50;
    });
    return answer;
}

// The user settings are saved either way: with the box off the save takes
// the window's amounts out of them (CMSaveValues, container 2).
bool ImageShiftDlg3M::CMIsSavePreference(uint8_t*) { return true; }

// The amounts are loaded from the user settings just when the save box was stored there as a true
// Boolean.
bool ImageShiftDlg3M::CMIsLoadPreference(PMPrintSettings user) {
    cf::Value keep = user ? user->get("ImageShiftSaveSettings") : cf::Value();
    return keep.is(cf::Type::Boolean) && *keep.asBoolean();
}

// Writes the amounts to the job (container 1) or the user settings (container 2). The job also
// gets the "_2" twins, in which the direction chosen by the radio group is worked into the amount.
int32_t ImageShiftDlg3M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (!settings) return 0;
    // A field without a control gives an empty string, not null.
    auto fieldText = [&](int32_t offset) {
        PDEControlDataRef f = row(offset);
        return cf::Value::string(f && f->control ? f->control->text : std::string());
    };
    auto choice = [&](int32_t offset) { return PDEControlDataGetPPDValueString(session(), row(offset), 0); };
    // The key to store under and the key to encode with are separate, because a twin such as
    // "FrontUDValue_2" is encoded as its plain key. When encoding gives nothing, the entry is left
    // as it was.
    auto store = [&](const std::string& key, const char* encodeKey, const cf::Value& plain) {
        cf::Value stored = SpEncode(cf::Value::string(encodeKey), plain);
        if (!stored.isNull()) ZRDictionarySetValue(settings, key, stored);
    };
    // The two save boxes concern the user settings, so they are taken out of the job.
    if (container == 1) {
        ZRDictionaryRemoveValue(settings, "ImageShiftSaveSettings");
        ZRDictionaryRemoveValue(settings, "ImageShiftSaveSettingsDontShow");
    }
    // The printer's own settings: the job carries no amount of the driver's.
    if (container == 1 && variant().printerOrDriver && isTheSettingsOfThePrinter(choice(2))) {
        // Twins from an earlier save would otherwise stay in the job.
        for (const char* twin : {"FrontUDValue_2", "FrontLRValue_2", "BackUDValue_2", "BackLRValue_2"})
            ZRDictionaryRemoveValue(settings, twin);
    } else if (container == 1) {
        // No session and no rules are passed for the front: its direction is used as chosen.
        store("FrontUDValue_2", "FrontUDValue", convertImageShiftValue(fieldText(kFrontOffset + kUDField), choice(kFrontOffset + kUDRadio), nullptr, nullptr, nullptr));
        store("FrontLRValue_2", "FrontLRValue", convertImageShiftValue(fieldText(kFrontOffset + kLRField), choice(kFrontOffset + kLRRadio), nullptr, nullptr, nullptr));
        const BackAutoSettings* rules = mDialogData ? &mDialogData->backSettings : nullptr;
        // Back-auto: the back side is the front side, mirrored by the binding's rules.
        if (boxOn(kBackAutoOffset)) {
            // Reads the front's field and radio but passes the back's rule key, so that the
            // direction can be turned for the back. The encoding key is the front's as well, since
            // the amount comes from there.
            store("BackUDValue_2", "FrontUDValue", convertImageShiftValue(fieldText(kFrontOffset + kUDField), choice(kFrontOffset + kUDRadio), session(), rules, "BackUDShift"));
            store("BackLRValue_2", "FrontLRValue", convertImageShiftValue(fieldText(kFrontOffset + kLRField), choice(kFrontOffset + kLRRadio), session(), rules, "BackLRShift"));
        } else {
            // Here the back side has its own field and radio, and is encoded with its own key.
            store("BackUDValue_2", "BackUDValue", convertImageShiftValue(fieldText(kBackOffset + kUDField), choice(kBackOffset + kUDRadio), session(), rules, "BackUDShift"));
            store("BackLRValue_2", "BackLRValue", convertImageShiftValue(fieldText(kBackOffset + kLRField), choice(kBackOffset + kLRRadio), session(), rules, "BackLRShift"));
        }
    } else if (container == 2 && !boxOn(kSaveOffset)) {
        // Nothing of the window stays but its two boxes.
        eachAmount(variant(), [&](const Amount& a) { ZRDictionaryRemoveValue(settings, a.key); });
        // Directions and choices have to go together with the amounts, or a later load would find
        // half of a setting.
        for (const char* bound : {"FrontUDShift", "FrontLRShift", "BackUDShift", "BackLRShift", "BackAutoSetup", "ShiftSettings"})
            ZRDictionaryRemoveValue(settings, bound);
        // Returning here keeps the loop below from putting the removed amounts back.
        return 0;
    }
    // Stores the plain amounts, without a direction, which is what CMLoadValues reads back.
    eachAmount(variant(), [&](const Amount& a) {
        store(a.key, a.key, convertImageShiftValue(fieldText(a.offset), cf::Value(), nullptr, nullptr, nullptr));
    });
    return 0;
}

// Fills the fields and steppers from the settings; for the user settings the save box decides
// whether the amounts are read at all.
int32_t ImageShiftDlg3M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (!settings) return 0;
    if (container == 2) {
        // The boxes are loaded first, since the test of the save box below depends on them. A
        // missing or non-Boolean value turns a box off.
        for (int32_t offset : {kSaveOffset, kDontShowOffset}) {
            PDEControlDataRef box = row(offset);
            cf::Value v = ZRDictionaryGetValue(settings, offset == kSaveOffset ? "ImageShiftSaveSettings" : "ImageShiftSaveSettingsDontShow");
            if (box) PDEControlDataSetIntValue(box, v.is(cf::Type::Boolean) && *v.asBoolean() ? 1 : 0, 0);
        }
        // Nothing was to be kept, so the amounts stay as they are, and just the back side is
        // brought in line.
        if (!boxOn(kSaveOffset)) {
            mSynchronizeBackAutoValue();
            return 0;
        }
    }
    eachAmount(variant(), [&](const Amount& a) {
        cf::Value stored;
        // A key that is absent leaves its field untouched, so partial settings load too.
        if (!ZRDictionaryGetValueIfPresent(settings, a.key, &stored)) return;
        // Undoes the two steps of saving in reverse: first decoding, then the change of form.
        cf::Value plain = reverseConvertImageShiftValue(SpDecode(cf::Value::string(a.key), stored));
        PDEControlDataRef field = row(a.offset);
        if (plain.isNull() || !field) return;
        PDEControlDataSetStringValue(field, plain);
        PDEControlDataUpdateSetting(field);
        PDEControlDataSetLittleArrowValue(row(a.offset + 1), numberIn(*plain.asString()));
    });
    // Done once after the loop, so that the back side copies the loaded front amounts and not a
    // mixture.
    mSynchronizeBackAutoValue();
    return 0;
}

// One amount of a summary: "<direction> <amount> <unit>".
cf::Value ImageShiftDlg3M::mEditShiftAlias(const char* directionKey, const char* valueKey, bool noSetting) {
    // Composes the text of one amount from the job, for the summary and the detail view alike.
    cf::Value direction;
    if (directionKey) {
        cf::Value d = ticket(directionKey);
        // Just these four words are known, in any case: a stored "UP" gives the text "ShiftUp"
        // under the variant's prefix. Another word leaves the direction null.
        for (const char* word : {"Up", "Down", "Left", "Right"}) {
            if (d.asString() && strcasecmp(d.asString()->c_str(), word) == 0)
                direction = text((std::string("Shift") + word).c_str());
        }
    }
    cf::Value amount;
    // Used where an amount does not count, and so the stored one is not read.
    if (noSetting) {
        amount = SpLocalizedString(cf::Value::string("NoSetting"));
    } else {
        cf::Value stored = ticket(valueKey);
        if (!stored.isNull()) amount = reverseConvertImageShiftValue(SpDecode(cf::Value::string(valueKey), stored));
    }
    cf::Value unit = SpLocalizedString(cf::Value::string(IsMetric() ? "ImageShift_UnitMM" : "ImageShift_UnitINCH"));
    auto s = [](const cf::Value& v) { return v.asString() ? *v.asString() : std::string(); };
    if (!direction.isNull() && !amount.isNull() && !unit.isNull())
        return cf::Value::string(s(direction) + " " + s(amount) + " " + s(unit));
    // Page and creep have no direction, so in 1M and 2M amount and unit are enough. In 3M a
    // missing direction leads to the null answer below.
    if (variant().printerOrDriver && direction.isNull() && !amount.isNull() && !unit.isNull())
        return cf::Value::string(s(amount) + " " + s(unit));
    return {};
}

// Adds a heading and its amounts for each side as pairs of label and value.
void ImageShiftDlg3M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indentOn) {
    if (!labels || !values) return;
    // The lines are read from the job, so a copied back side has to be written there first.
    mSynchronizeBackAutoValue();
    const int32_t indent = indentOn ? 4 : 0;
    auto line = [&](const cf::Value& label, int32_t at, const cf::Value& value) {
        // Dropping the pair as a whole keeps both arrays equally long; this also leaves out
        // amounts that mEditShiftAlias answers with null.
        if (label.isNull() || value.isNull()) return;
        labels->append(MyCopyCFStringWithIndent(label, at, 0));
        values->append(value);
    };
    auto blankAfter = [](const cf::Value& v) { return v.asString() ? cf::Value::string(*v.asString() + " ") : v; };
    const cf::Value empty = cf::Value::string("");
    bool printer = false, backAuto = isTrueText(ticket("BackAutoSetup"));
    if (variant().printerOrDriver) {
        cf::Value setting = ticket("ShiftSettings");
        // A missing choice counts as the printer's settings.
        printer = setting.isNull() || (setting.asString() && strcasecmp(setting.asString()->c_str(), "Printer") == 0);
        cf::Value backAutoSetting = ticket("BackAutoSetup");
        // A missing value counts as on here, because anything but "False" does; in 3M back-auto is
        // on just for "True". The printer's settings imply it in any case.
        backAuto = printer || !(backAutoSetting.asString() && strcasecmp(backAutoSetting.asString()->c_str(), "False") == 0);
        if (PDEControlDataInitEnableByTblID(mCTLtableRef, base() + 2))
            line(text("ImageSetting"), indent, text(printer ? "PrinterSetting" : "DriverSetting"));
    }
    line(text("FrontSide"), indent, empty);
    size_t n = variant().pageAndCreep ? 4 : 2;
    for (size_t i = 0; i < n; ++i) {
        const Amount& a = kFrontAmounts[i];
        // Amounts the printer does not offer get no line, in the variants that test for it.
        if (variant().printerOrDriver && !PDEControlDataInitEnableByTblID(mCTLtableRef, base() + a.offset)) continue;
        line(text(a.label), indent + 4, mEditShiftAlias(a.directionKey, a.key, printer));
    }
    line(text("BackSide"), indent, backAuto ? text("BackAuto") : empty);
    for (size_t i = 0; i < n; ++i) {
        const Amount& a = kBackAmounts[i];
        if (variant().printerOrDriver && !PDEControlDataInitEnableByTblID(mCTLtableRef, base() + a.offset)) continue;
        // The first two places are up-down and left-right, whose labels get a blank at the end;
        // page and creep do not.
        cf::Value label = i < 2 ? blankAfter(text(a.label)) : text(a.label);
        line(label, indent + 4, mEditShiftAlias(a.directionKey, a.key, backAuto));
    }
}

// Adds the dialog's block to the detail view, each level indented by 4 more: title 4, side 8, name
// 12, amount 16.
bool ImageShiftDlg3M::detailView(cf::MutableArray* lines) {
    if (!lines) return true;
    auto add = [&](const cf::Value& t, int32_t indent, int32_t flag) { addDetailLine(lines, t, indent, flag); };
    add(cf::Value::string(title), 4, 0);
    // Where the printer or driver can be chosen, the block names that choice and gives no amounts.
    if (variant().printerOrDriver) {
        cf::Value setting = ticket("ShiftSettings");
        bool printer = setting.isNull() || (setting.asString() && strcasecmp(setting.asString()->c_str(), "Printer") == 0);
        add(text(printer ? "PrinterSetting" : "DriverSetting"), 8, 0);
    } else {
        add(text("FrontSide"), 8, 0);
        add(text("FrontSideUD"), 12, 1);
        add(mEditShiftAlias("FrontUDShift", "FrontUDValue", false), 16, 0);
        add(text("FrontSideLR"), 12, 1);
        add(mEditShiftAlias("FrontLRShift", "FrontLRValue", false), 16, 0);
        add(text("BackSide"), 8, 0);
        // One line stands for the four of the back side, so the 3M block adds 9 lines with
        // back-auto on and 12 with it off, title and separator included.
        if (isTrueText(ticket("BackAutoSetup"))) {
            add(text("BackAuto"), 12, 0);
        } else {
            add(text("BackSideUD"), 12, 1);
            add(mEditShiftAlias("BackUDShift", "BackUDValue", false), 16, 0);
            add(text("BackSideLR"), 12, 1);
            add(mEditShiftAlias("BackLRShift", "BackLRValue", false), 16, 0);
        }
    }
    add(cf::Value::string(kSeparator), 4, 0);
    return true;
}
