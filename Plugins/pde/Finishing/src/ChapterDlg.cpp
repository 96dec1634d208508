/*
 * Lets the user type the page numbers at which chapters start and carries them between the field,
 * the job and saved settings. CMMakeCTLtable must run first, because the other methods find their
 * controls through its table and parse with the text rule it sets. OK checks the typed list and
 * puts the packaged form back in the field; CMSaveValues stores an encoded extended form, and
 * CMLoadValues decodes it again. The summary and the detail view read the job's value instead of
 * the field's text.
 */
#include <strings.h>

#include "finishing/Finishing.h"
#include "pde/DialogButtons.h"
#include "pde/Encoding.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/PageNumbers.h"
#include "pde/Text.h"

namespace {

enum : int32_t { kField = 6002, kOK = 6201, kCancel = 6202, kReset = 6204, kSave = 6702, kDontShow = 6703 };

// Without the save box the do-not-show box is off and grey.
constexpr int32_t kOnly[] = {kCstTerminator};
constexpr ConstraintAction kGreyOut[] = {{kCstActionGrayOut, 0}};
constexpr ConstraintItem kSaveOff[] = {{"ChapterSaveSettings", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kDontShowOff = {"ChapterSaveSettingsDontShow", "UnChecked", 0, kCstOpSetValue};
constexpr ConstraintItem kEnd = {"", "", -1, kCstTerminator};
// The table ends at the kCstKindEnd row, so a new rule has to go before it.
constexpr ConstraintRule kRules[] = {
    {kCstKindControl, 0, 1, kSaveOff, 0, kOnly, kDontShowOff, kDontShowOff, 1, kGreyOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kEnd, kEnd, 0, nullptr},
};

// The extended form of at least this many characters also goes as pieces.
constexpr size_t kPiecesFrom = 126;
// The longest list the filter takes as one job value.
constexpr size_t kLongestJobList = 1027;

// Null, or a value of another type such as the string "True", counts as false; the type test has
// to precede the dereference.
bool booleanTrue(const cf::Value& v) { return v.is(cf::Type::Boolean) && *v.asBoolean(); }

}  // namespace

void ChapterDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {6001, oChapterPageNumberLabelText, kControlKindStaticText, nullptr},
        {kField, oChapterPageNumberEditText, kControlKindEditText, "PageNumber"},
        {6003, oChapterPageNumberExapleText, kControlKindStaticText, nullptr},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {6203, oHelpButton, kControlKindPushButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {6500, oDialogIcon, kControlKindIcon, nullptr},
        {6501, oChapterPageNumberLabelIcon, kControlKindIcon, nullptr},
        {kSave, oChapterSaveConfigCheckBox, kControlKindCheckBox, "ChapterSaveSettings"},
        {kDontShow, oChapterSaveConfigDontShowCheckBox, kControlKindCheckBox, "ChapterSaveSettingsDontShow"},
        {6704, oChapterSaveConfigDontShowIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
    // Page numbers, commas, ranges; the framework's parser checks the rest.
    if (PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, kField))
        PDEControlDataSetTextInfo(field, ControlTextInfo{kTextRulePageList, 0, 0});
}

// Either pointer may be null when the caller wants just one of the two IDs.
void ChapterDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSave;
    if (dontShowControlID) *dontShowControlID = kDontShow;
}

void ChapterDlg1M::CMInitialize(void* context) { mDialogData = static_cast<_FinishingPluginContextBlock*>(context); }

void ChapterDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    // The check yields true only for a result of 0, so a list refused with -50 counts as a failed
    // OK.
    pde::ActOnDialogButton(*this, controlID, {kOK, kCancel, kReset}, [this] { return mChapter1MDlgOnOK() == 0; });
}

// The shared table holds a single row without a key; the summary text comes from CMSummary.
const _SummaryKeyTable* ChapterDlg1M::CMSummaryTable() { return ownSummary(); }

const ConstraintRule* ChapterDlg1M::CMCstTableSOLID() { return kRules; }

namespace {

// The field's list, parsed with its rule; message only when asked.
PageNumListRef parseField(ZRSession session, PDEControlDataRef field, int32_t* error, cf::Value* message) {
    // Without a field or its control the parser gets a null text, and without a field no rule
    // either.
    cf::Value text = field && field->control ? cf::Value::string(field->control->text) : cf::Value();
    return PageNumListCreate(text, field ? PDEControlDataTextInfo(field) : nullptr, session, error, message);
}

// The job's list in its packaged form; null when there is none or it does not parse.
cf::Value packagedJobList(ZRSession session, PDEControlDataRef field) {
    // The field lends only its parsing rule here. Its text is not read, so an edit that has not
    // reached the job does not show in the summary or the detail view. The stored text must be
    // decoded before parsing, since CMSaveValues encodes it.
    cf::Value stored;
    if (PDECustomGetJobTicketPPDDict(session, "PageNumber", &stored) != 0 || !stored.asString() || stored.asString()->empty())
        return {};
    cf::Value plain = MyCFStringCreateCopyWithDecodeArgument("PageNumber", stored, cf::Value(), session);
    int32_t error = 0;
    PageNumListRef list = PageNumListCreate(plain, field ? PDEControlDataTextInfo(field) : nullptr, session, &error, nullptr);
    return list && error == 0 ? PageNumListCreatePackagedString(list.get()) : cf::Value();
}

}  // namespace

// Returns 0 when the list is accepted and -50 after an alert. The checks run in the order parse
// error, empty list, too long, and the field is rewritten only after the last one, so a refused
// entry stays as typed for the user to correct.
int32_t ChapterDlg1M::mChapter1MDlgOnOK() {
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, kField);
    int32_t error = 0;
    cf::Value message;
    PageNumListRef list = parseField(session(), field, &error, &message);
    if (error != 0) {
        // A list too long for the job comes back here too: refused whole, never cut.
        SpShowAlertAndSetAppDelegate(cf::Value(), message, cf::Value());
        return -50;
    }
    // Chapters need a page to start at: an empty list gets the list's own alert.
    if (PageNumListGetCount(list.get()) == 0) {
        SpShowAlertAndSetAppDelegate(cf::Value(), cf::Value::string(pde::FrameworkText(session(), "PageNumList_TooShort")),
                                     cf::Value());
        return -50;
    }
    // Length is measured on the extended form because that is the form CMSaveValues stores; the
    // packaged text in the field can differ from it. A result of 1027 characters still passes,
    // 1028 is refused.
    cf::Value extended = list ? PageNumListCreateExtendedString(list.get(), nullptr, nullptr) : cf::Value();
    if (extended.asString() && extended.asString()->size() > kLongestJobList) {
        SpShowAlertAndSetAppDelegate(cf::Value(), SpLocalizedString(cf::Value::string("Chapter1M_TooLongAlert")), cf::Value());
        return -50;
    }
    if (list) {
        // The packaged text goes into the field before the setting is updated, the same order as
        // in CMLoadValues.
        PDEControlDataSetStringValue(field, PageNumListCreatePackagedString(list.get()));
        PDEControlDataUpdateSetting(field);
    }
    return 0;
}

// Asks the live check box, whereas CMIsLoadPreference asks the stored user settings.
bool ChapterDlg1M::CMIsSavePreference(uint8_t*) { return boxIsOn(kSave); }

bool ChapterDlg1M::CMIsLoadPreference(PMPrintSettings user) {
    return user && booleanTrue(user->get("ChapterSaveSettings"));
}

// Container 1 always gets the list, and loses the two check box keys so that they do not travel
// with it. Container 2 gets it only while the save box is on. Other containers are left untouched,
// and every path returns 0.
int32_t ChapterDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (!settings) return 0;
    if (container == 1) {
        ZRDictionaryRemoveValue(settings, "ChapterSaveSettings");
        ZRDictionaryRemoveValue(settings, "ChapterSaveSettingsDontShow");
    } else if (container != 2 || !CMIsSavePreference(nullptr)) {
        return 0;
    }
    int32_t error = 0;
    PageNumListRef list = parseField(session(), PDEControlDataGetByID(mCTLtableRef, kField), &error, nullptr);
    cf::Value pieces;
    uint16_t count = 0;
    cf::Value extended = list && error == 0 ? PageNumListCreateExtendedString(list.get(), &pieces, &count) : cf::Value();
    // A list that is missing or does not parse replaces an earlier value with an empty text, which
    // packagedJobList reads as no list.
    if (extended.isNull()) {
        ZRDictionarySetValue(settings, "PageNumber", cf::Value::string(""));
        return 0;
    }
    cf::Value stored = MyCFStringCreateCopyWithEncodeArgument("PageNumber", extended, cf::Value(), session());
    ZRDictionarySetValue(settings, "PageNumber", stored.isNull() ? cf::Value::string("") : stored);
    // With 125 characters only "PageNumber" is written; from 126 on, container 1 gets the pieces
    // as well. For a count of 3 that means "PageNumberCount" = "3" and the keys "PageNumber_1" to
    // "PageNumber_3", taken from indexes 0 to 2. The pieces are stored as delivered, without the
    // encoding applied to "PageNumber".
    if (container == 1 && extended.asString()->size() >= kPiecesFrom && count > 0) {
        ZRDictionarySetValue(settings, "PageNumberCount", cf::Value::string(std::to_string(count)));
        for (uint16_t i = 1; i <= count; ++i) {
            cf::Value piece = pieces.at(i - 1u);
            if (piece.asString()) ZRDictionarySetValue(settings, "PageNumber_" + std::to_string(i), piece);
        }
    }
    return 0;
}

// Container 2 also restores the two check boxes; container 1 leaves them as they are.
int32_t ChapterDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (!settings) return 0;
    if (container == 2) {
        // This loop must come before the CMIsSavePreference test below, which reads the box just
        // set. A missing key unchecks its box, and with the save box off the stored list is not
        // loaded.
        for (int32_t id : {kSave, kDontShow}) {
            PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, id);
            cf::Value v = ZRDictionaryGetValue(settings, id == kSave ? "ChapterSaveSettings" : "ChapterSaveSettingsDontShow");
            if (box) PDEControlDataSetIntValue(box, booleanTrue(v) ? 1 : 0, 0);
        }
        if (!CMIsSavePreference(nullptr)) return 0;
    } else if (container != 1) {
        return 0;
    }
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, kField);
    const ControlTextInfo* rule = field ? PDEControlDataTextInfo(field) : nullptr;
    cf::Value stored;
    PageNumListRef list;
    if (ZRDictionaryGetValueIfPresent(settings, "PageNumber", &stored)) {
        int32_t error = 0;
        cf::Value plain = MyCFStringCreateCopyWithDecodeArgument("PageNumber", stored, cf::Value(), session());
        list = PageNumListCreate(plain, rule, session(), &error, nullptr);
        // A list stored without encoding still loads.
        if (error != 0) list = PageNumListCreate(stored, rule, session(), &error, nullptr);
        // Text that fails both ways is dropped whole, so the field ends up empty and keeps nothing
        // from before.
        if (error != 0) list.reset();
    }
    cf::Value packaged = list ? PageNumListCreatePackagedString(list.get()) : cf::Value();
    PDEControlDataSetStringValue(field, packaged.isNull() ? cf::Value::string("") : packaged);
    PDEControlDataUpdateSetting(field);
    return 0;
}

void ChapterDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    if (!labels || !values) return;
    cf::Value label = SpLocalizedString(cf::Value::string("Chapter1M_PageNumber"));
    cf::Value value = packagedJobList(session(), PDEControlDataGetByID(mCTLtableRef, kField));
    if (value.isNull()) value = SpLocalizedString(cf::Value::string("NoSetting"));
    // Labels and values are matched by position, so either both arrays grow by one or neither
    // does.
    if (label.isNull() || value.isNull()) return;
    labels->append(MyCopyCFStringWithIndent(label, indent ? 4 : 0, 0));
    values->append(value);
}

// Returns true even without an array, unlike the base version, which returns false. The indents 4,
// 8 and 12 nest title, label and list, and the dashed line closes the block. A job without a list
// passes null for the third line.
bool ChapterDlg1M::detailView(cf::MutableArray* lines) {
    if (!lines) return true;
    auto add = [&](const cf::Value& t, int32_t indent, int32_t flag) { addDetailLine(lines, t, indent, flag); };
    add(SpLocalizedString(cf::Value::string("Chapter1M_Title")), 4, 0);
    add(SpLocalizedString(cf::Value::string("Chapter1M_PageNumber")), 8, 1);
    add(packagedJobList(session(), PDEControlDataGetByID(mCTLtableRef, kField)), 12, 0);
    add(cf::Value::string("----------------"), 4, 0);
    return true;
}
