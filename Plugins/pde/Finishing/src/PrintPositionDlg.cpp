/*
 * Runs the print-position sub-dialog, in which a pop-up holds the PrintPosition key and a radio
 * group holds CustomPrintPosition. A click on either goes into the job at once; the update pass
 * then copies the custom position over PrintPosition, unless the position is off, and draws the
 * matching picture. CMMakeCTLtable has to run first, since the other steps look their controls up
 * in the table it builds. CMWillShow backs up both keys before the user can change them, so that
 * the dialog buttons can be given a way back. Saving, loading, the summary and the detail lines
 * work from the same two keys.
 */
#include <strings.h>

#include "finishing/Finishing.h"
#include "finishing/ImageShiftValues.h"
#include "pde/DialogButtons.h"
#include "pde/JobTicket.h"
#include "pde/Pictures.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

namespace {

enum : int32_t {
    kPicture = 8101,
    kPictureIcon = 8103,
    kPopup = 8003,
    kRadio = 8002,
    kOK = 8201,
    kCancel = 8202,
    kReset = 8204,
    kSave = 8302,
};

// The order must match the radio buttons: positionIndex turns a name into this index, and
// CMSaveValues turns the index back into a name.
constexpr const char* kPositions[] = {"Top", "Center", "Bottom"};  // by radio index

struct PictureRow {
    int16_t index;
    const char* file;
};
// Uses the same index as kPositions, so Top shows Left.tif and Bottom shows Right.tif.
constexpr PictureRow kPrPositionFileTable[] = {{0, "Left.tif"}, {1, "Center.tif"}, {2, "Right.tif"}};

constexpr ConstraintItem kEnd = {"", "", -1, kCstTerminator};
constexpr ConstraintRule cstDefinitionPrintPostion1M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kEnd, kEnd, 0, nullptr},
};

// Ignores case, so "bottom" gives 2. A value that is not a string, or a name outside the table
// such as "Off", gives -1, which callers take as a sign to leave the radio group alone.
int32_t positionIndex(const cf::Value& v) {
    for (int32_t i = 0; i < 3; ++i)
        if (v.asString() && strcasecmp(v.asString()->c_str(), kPositions[i]) == 0) return i;
    return -1;
}

}  // namespace

// Ties each control ID to its outlet, kind and job key. Rows with a null key have no setting
// behind them, and the zero row closes the table.
void PrintPositionDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {8100, oPrintPositionGroupBox, kControlKindGroupBox, nullptr},
        {8001, oPrintPositionLabelText, kControlKindStaticText, nullptr},
        {8102, oPrintPositionPicLabelText, kControlKindStaticText, nullptr},
        {kPicture, oPrintPositionPicture, kControlKindPicture, nullptr},
        {kPictureIcon, oPrintPositionPicICon, kControlKindIcon, nullptr},
        {kPopup, oPrintPositionChoiceList, kControlKindPopupButton, "PrintPosition"},
        {kRadio, oPrintPositionRadioGroup, kControlKindRadioGroup, "CustomPrintPosition"},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {8203, oHelpButton, kControlKindRoundButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {8301, oSaveConfigGroupBox, kControlKindGroupBox, nullptr},
        {kSave, oSaveConfigCheckBox, kControlKindCheckBox, "PrintPositionSaveSettings"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
}

void PrintPositionDlg1M::CMInitialize(void* context) {
    mDialogData = static_cast<_FinishingPluginContextBlock*>(context);
    // The picture starts hidden and is shown by mPrintPositionDrawPicture once an image has
    // loaded, so a missing file leaves no empty frame.
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kPicture, true);
    if (pde::IconRef arrow = GetIconRefArgument(nullptr, "pv/PrintPosition/arrow_L.icns", nullptr, 0))
        PDEControlDataSetIcon(PDEControlDataGetByID(mCTLtableRef, kPictureIcon), arrow);
    PDEControlDataRef radio = PDEControlDataGetByID(mCTLtableRef, kRadio);
    // The radio default comes from the PPD. A default outside the three positions gives -1, and
    // the control then keeps the default it had.
    int32_t index = positionIndex(PDEControlDataGetPPDDefaultString(radio, 0));
    if (radio && index >= 0) PDEControlDataSetDefValue(radio, index);
}

// Copies the job's source key to dest; nothing is compared. A null session gives -50, while a
// source without a value gives 0 and leaves both dest and value untouched, so a caller has to test
// value to learn whether a copy took place.
int32_t PrintPositionDlg1M::mPrintPositionValueCompareTicket(ZRSession s, const char* source, const char* dest,
                                                             cf::Value* value) {
    if (!s) return -50;
    PMPrintSettings print = PDECoreGetPrintSettingZRDictionary(s);
    cf::Value found;
    if (!print || PDECustomGetJobTicketPPDDict(s, source, &found) != 0 || found.isNull()) return 0;
    if (value) *value = found;
    ZRDictionarySetValue(print, dest, found);
    return 0;
}

// While the print position is on, the job's PrintPosition is the chosen position.
namespace {
// Lets the radio group win over the pop-up. With Top in the pop-up and Center in the radio group,
// both the job's PrintPosition and the pop-up end as Center. When the position is off nothing is
// copied, or Off would be overwritten.
void reconcile(PrintPositionDlg1M* dialog, ZRSession session, PDEControlTableRef table) {
    if (IsPrintPositionOff(session)) return;
    cf::Value copied;
    dialog->mPrintPositionValueCompareTicket(session, "CustomPrintPosition", "PrintPosition", &copied);
    if (!copied.isNull()) PDEControlDataSetPPDValueString(PDEControlDataGetByID(table, kPopup), copied);
}
}  // namespace

void PrintPositionDlg1M::CMUIUpdate(bool) {
    reconcile(this, session(), mCTLtableRef);
    mPrintPositionDrawPicture();
}

// Picks the file by the radio index and puts it into the picture control. Each early return gives
// -50 and leaves the control as it was, hidden or with its last picture; CMUIUpdate ignores the
// result.
int32_t PrintPositionDlg1M::mPrintPositionDrawPicture() {
    // The product's picture folder only: a missing folder gives no picture, never a file of the working folder.
    cf::Value pictures = PDECoreCopyPictDirectoryPathString(PDECoreGetPPDProductNameArgument(session()));
    if (!pictures.asString() || pictures.asString()->empty()) return -50;
    PDEControlDataRef radio = PDEControlDataGetByID(mCTLtableRef, kRadio);
    auto index = static_cast<int16_t>(PDEControlDataGetIntValue(radio, 1));
    const char* file = nullptr;
    for (const PictureRow& row : kPrPositionFileTable) {
        if (row.index == index) {
            file = row.file;
            break;
        }
    }
    if (!file) return -50;
    CGImageRef image = MyCreateImageFromURL(cf::Value::string(*pictures.asString() + "/PrintPosition/" + file));
    NSImageRef shown = CreateNSImageFromCGImage(image);
    PDEControlDataRef picture = PDEControlDataGetByID(mCTLtableRef, kPicture);
    // All three are checked before the control is unhidden, so a failed load does not reveal it.
    if (!shown || !picture || !picture->control) return -50;
    PDEControlDataSetHidden(picture, false);
    picture->control->picture = shown;
    return 0;
}

// Nothing is left to do at OK, because CMActEvent has already put each choice into the job.
int32_t PrintPositionDlg1M::mPrintPosition1MDlgOnOK() { return 0; }

// Both keys are needed: a click on the radio group also changes PrintPosition through reconcile.
void PrintPositionDlg1M::CMWillShow() { backupTicket({"PrintPosition", "CustomPrintPosition"}); }

void PrintPositionDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == kPopup || controlID == kRadio) {
        // The choice is the job's at once: the update pass reconciles the two keys from the job.
        PDECustomSetJobTicketWithArgument(PDEControlDataGetByID(mCTLtableRef, controlID), session());
    } else {
        // The save check box also comes through here and writes nothing to the job; its state is
        // read when the values are saved.
        pde::ActOnDialogButton(*this, controlID, {kOK, kCancel, kReset},
                               [this] { mPrintPosition1MDlgOnOK(); return true; }, [this] { restoreTicket(); });
    }
}

// The dialog writes its job keys itself.
bool PrintPositionDlg1M::CMIsCommomSaveJobTicket() { return false; }

void PrintPositionDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t*) {
    if (saveControlID) *saveControlID = kSave;
}

bool PrintPositionDlg1M::CMIsSavePreference(uint8_t*) { return boxIsOn(kSave); }

// Reads the flag stored in the user's settings, while CMIsSavePreference reads the check box on
// screen. A missing or non-boolean flag counts as off, and the type test must stay ahead of the
// dereference.
bool PrintPositionDlg1M::CMIsLoadPreference(PMPrintSettings user) {
    cf::Value keep = user ? user->get("PrintPositionSaveSettings") : cf::Value();
    return keep.is(cf::Type::Boolean) && *keep.asBoolean();
}

// Container 1 takes the pop-up and the radio choice. Container 2 takes the save flag whatever its
// state, and the radio choice only while the save box is on; the pop-up is not kept there.
int32_t PrintPositionDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (!settings) return 0;
    bool save = CMIsSavePreference(nullptr);
    if (container == 2) ZRDictionarySetValue(settings, "PrintPositionSaveSettings", cf::Value::boolean(save));
    // The common save does not run for this dialog: its pop-up goes to the job here.
    PDEControlDataRef popup = PDEControlDataGetByID(mCTLtableRef, kPopup);
    if (container == 1 && popup && PDEControlDataInitEnable(popup)) {
        cf::Value choice = PDEControlDataGetPPDValueString(session(), popup, 0);
        if (!choice.isNull()) ZRDictionarySetValue(settings, "PrintPosition", choice);
    }
    PDEControlDataRef radio = PDEControlDataGetByID(mCTLtableRef, kRadio);
    if ((container == 1 || (container == 2 && save)) && radio && PDEControlDataInitEnable(radio)) {
        int32_t index = PDEControlDataGetIntValue(radio, 1);
        // The range check guards the kPositions lookup when no valid button is selected.
        if (index >= 0 && index < 3) ZRDictionarySetValue(settings, "CustomPrintPosition", cf::Value::string(kPositions[index]));
    }
    // Comes last because the pop-up value written above may differ from the radio choice. It works
    // on the session's job, not on settings.
    reconcile(this, session(), mCTLtableRef);
    return 0;
}

int32_t PrintPositionDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (!settings) return 0;
    if (container == 2) {
        cf::Value keep = ZRDictionaryGetValue(settings, "PrintPositionSaveSettings");
        PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kSave);
        // The box has to be set before CMIsSavePreference is asked below, since that reads the
        // box. With the flag off, loading stops there and the radio group keeps its value.
        if (box) PDEControlDataSetIntValue(box, keep.is(cf::Type::Boolean) && *keep.asBoolean() ? 1 : 0, 0);
        if (!CMIsSavePreference(nullptr)) return 0;
    } else if (container != 1) {
        return 0;
    }
    int32_t index = positionIndex(ZRDictionaryGetValue(settings, "CustomPrintPosition"));
    if (index >= 0) PDEControlDataSetIntValue(PDEControlDataGetByID(mCTLtableRef, kRadio), index, 1);
    return 0;
}

const _SummaryKeyTable* PrintPositionDlg1M::CMSummaryTable() { return ownSummary(); }

const ConstraintRule* PrintPositionDlg1M::CMCstTableSOLID() { return cstDefinitionPrintPostion1M; }

namespace {
// The text key of a CustomPrintPosition value; null for none of the four.
const char* positionKey(const cf::Value& v) {
    // asString gives null for a value that is not a string. The comparisons below are exact,
    // unlike those of positionIndex, so "top" finds no key.
    const std::string* s = v.asString();
    if (!s) return nullptr;
    if (*s == "Top") return "Position1M_Top";
    if (*s == "Center") return "Position1M_Center";
    if (*s == "Bottom") return "Position1M_Bottom";
    if (*s == "Off") return "Position1M_Off";
    return nullptr;
}
}  // namespace

void PrintPositionDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool) {
    if (!labels || !values) return;
    cf::Value custom;
    if (PDECustomGetJobTicketPPDDict(session(), "CustomPrintPosition", &custom) != 0 || custom.isNull()) return;
    // Off takes precedence over the stored custom position: with PrintPosition Off and
    // CustomPrintPosition Bottom the summary says Off. An unknown position falls back to Center.
    const char* key = IsPrintPositionOff(session()) ? "Position1M_Off" : positionKey(custom);
    cf::Value label = SpLocalizedString(cf::Value::string("Position1M_PrintPosition"));
    cf::Value value = SpLocalizedString(cf::Value::string(key ? key : "Position1M_Center"));
    // Both texts are checked before either is appended, so labels and values stay the same length
    // and line up by index.
    if (label.isNull() || value.isNull()) return;
    labels->append(label);
    values->append(value);
}

bool PrintPositionDlg1M::detailView(cf::MutableArray* lines) {
    if (!lines) return true;
    auto add = [&](const cf::Value& t, int32_t indent, int32_t flag) { addDetailLine(lines, t, indent, flag); };
    add(SpLocalizedString(cf::Value::string("Position1M_Title")), 4, 0);
    add(SpLocalizedString(cf::Value::string("Position1M_PrintPosition")), 8, 1);
    cf::Value custom;
    PDECustomGetJobTicketPPDDict(session(), "CustomPrintPosition", &custom);
    // An unknown position leaves this line out, with no fallback to Center as in CMSummary. The
    // indents 4, 8 and 12 nest title, label and value.
    if (const char* key = positionKey(custom)) add(SpLocalizedString(cf::Value::string(key)), 12, 0);
    add(cf::Value::string("----------------"), 4, 0);
    return true;
}
