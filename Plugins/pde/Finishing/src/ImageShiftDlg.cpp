#include "Finishing.h"
#include "ImageShiftValues.h"

namespace {

enum Variant : uint8_t { k3M = 1, k1M = 2, k2M = 4, kAll = k3M | k1M | k2M };

// One row of the image-shift family: the ID is the variant's base plus the offset.
struct ShiftRow {
    int16_t offset;
    const char* outlet;
    uint32_t kind;
    const char* key;
    uint8_t variants;
};

constexpr uint32_t kStxt = kControlKindStaticText, kEdit = kControlKindEditText, kLarr = kControlKindLittleArrows,
                   kRgrp = kControlKindRadioGroup, kGrpb = kControlKindGroupBox, kCbox = kControlKindCheckBox,
                   kIcon = kControlKindIcon, kPush = kControlKindPushButton, kRndb = kControlKindRoundButton;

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

constexpr ShiftRow kShiftRows[] = {
    {2, "oImageShiftSetupRadioGroup", kRgrp, "ShiftSettings", k1M | k2M},
    SIDE_ROWS(100, "Front"),
    SIDE_ROWS(150, "Back"),
    {10, "oImageShiftBackAutoCheckBox", kCbox, "BackAutoSetup", kAll},
    {401, "oImageShiftHintGroup", kGrpb, nullptr, k3M},
    {402, "oImageShiftHintIcon", kIcon, nullptr, k3M},
    {403, "oImageShiftHintText", kStxt, nullptr, k3M},
    {201, "oOKButton", kPush, nullptr, kAll},
    {202, "oCancelButton", kPush, nullptr, kAll},
    {203, "oHelpButton", kPush, nullptr, k3M},
    {203, "oHelpButton", kRndb, nullptr, k1M | k2M},
    {204, "oResetButton", kPush, nullptr, k3M | k1M},
    {204, "oResetButton", kRndb, nullptr, k2M},
    {301, "oImageShiftSaveConfigGroupBox", kGrpb, nullptr, k3M},
    {302, "oImageShiftSaveConfigCheckBox", kCbox, "ImageShiftSaveSettings", kAll},
    {303, "oImageShiftSaveConfigDontShowCheckBox", kCbox, "ImageShiftSaveSettingsDontShow", kAll},
    {304, "oImageShiftSaveConfigDontShowIcon", kIcon, nullptr, kAll},
};

uint8_t variantOf(int32_t base) { return base == 5000 ? k1M : base == 15000 ? k2M : k3M; }

}  // namespace

PDEControlTableRef RegisterImageShiftTable(ZRSubWindow* dialog, int32_t base) {
    uint8_t variant = variantOf(base);
    std::vector<ControlTableEntry> table;
    for (const ShiftRow& row : kShiftRows) {
        if (!(row.variants & variant)) continue;
        pde::OutletBase* outlet = dialog->FindOutlet(row.outlet);
        auto* control = outlet ? dynamic_cast<pde::Control*>(outlet->Target()) : nullptr;
        table.push_back({static_cast<int16_t>(base + row.offset), control, row.kind, row.key});
    }
    table.push_back({0, nullptr, 0, nullptr});
    return dialog->SpInitControls(table.data(), base + 201, base + 202);
}

void ImageShiftDlg3M::CMMakeCTLtable() { mCTLtableRef = RegisterImageShiftTable(this, base()); }
void ImageShiftDlg2M::CMMakeCTLtable() { mCTLtableRef = RegisterImageShiftTable(this, base()); }
void ImageShiftDlg1M::CMMakeCTLtable() { mCTLtableRef = RegisterImageShiftTable(this, base()); }

void ImageShiftDlg3M::CMInitialize(void* context) { mDialogData = static_cast<_FinishingPluginContextBlock*>(context); }

void ImageShiftDlg3M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == base() + 201) SpCloseWindow(true);
    else if (controlID == base() + 202) SpCloseWindow(false);
}

const _SummaryKeyTable* ImageShiftDlg3M::CMSummaryTable() {
    static constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};
    return kOwnSummary;
}
