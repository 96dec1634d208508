// The intermediate-server dialog whose screen the device describes (2M).
#include <optional>

#include "NameServerDlg.h"
#include "OutputQuillet.h"
#include "pde/Alerts.h"
#include "pde/Device.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"
#include "pde/Waiting.h"
#include "quillet/QLTFrontEnd.h"

namespace {

// Only the IDs the code refers to have names. Help (9813) and Reset (9814) appear as bare numbers
// in the table, and CMActEvent does nothing for them.
enum : int32_t { kPublicUserBox = 9802, kOK = 9811, kCancel = 9812 };

constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};
// The size the window has without rows that need more room. mUIResourceInfo sets the frame to it,
// and mRemoveControl returns to it by taking off mGrowth, so code that changes the height for
// another reason would break that sum.
constexpr double kLayoutWidth = 450, kLayoutHeight = 400;

}  // namespace

// Registers the fixed controls and then measures the templates. The measuring has to happen before
// the first CMWillShow, because mMakeNewControls builds the rows from mUIResInfo. The row with ID
// 0 ends the table.
void NameServerDlg2M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {kPublicUserBox, oPublicUserCheckBox, kControlKindCheckBox, "NameServerPublic"},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9813, oHelpButton, kControlKindPushButton, nullptr},
        {9814, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
    mUIResourceInfo();
}

void NameServerDlg2M::CMInitialize(void* ctx) { mPluginContext = ctx; }

// The order is a contract with TemplateSlots: entry i here is measured into slot i there, and
// MeasureTemplates treats entry 3 as the radio group. Adding or moving an entry means changing
// both lists and kMeasuredTemplates. An entry may be null, so the callers test it.
std::array<pde::Control*, kMeasuredTemplates> NameServerDlg2M::templates() {
    return {oMask10_EditTitle,
            oMask11_EditText,
            oMask20_RadioTitle,
            oMask21_Radio,
            oMask30_PopUpTitle,
            oMask31_PopUp,
            oMask40_StaticTitle,
            oMask50_DateTimeTitle,
            oMask51_DateTime_0_YearTitle,
            oMask51_DateTime_1_YearEdit,
            oMask51_DateTime_2_YearSlash,
            oMask52_DateTime_0_MonthTitle,
            oMask52_DateTime_1_MonthEdit,
            oMask52_DateTime_2_MonthSlash,
            oMask53_DateTime_0_DayTitle,
            oMask53_DateTime_1_DayEdit,
            oMask54_DateTime_0_HourTitle,
            oMask54_DateTime_1_HourEdit,
            oMask54_DateTime_2_HourSlash,
            oMask55_DateTime_0_MiniuteTitle,
            oMask55_DateTime_1_MiniuteEdit,
            oMask56_DateTime_0_TimezoneTitle,
            oMask56_DateTime_1_TimezonePopUp};
}

// The templates are models only; the static-text template is not one of them.
int32_t NameServerDlg2M::mHideMaskControls(int32_t* count) {
    // The hint pair is hidden together with the templates, but it is not measured as one;
    // CMWillShow shows it again when there is no stored flag.
    for (pde::Control* c : {oMask00_HintIcon.get(), oMask01_HintText.get()})
        if (c) c->hidden = true;
    for (pde::Control* t : templates())
        if (t) t->hidden = true;
    // Reports the fixed number of template slots, null outlets included, not how many views were
    // hidden.
    if (count) *count = kMeasuredTemplates;
    return 0;
}

// Turns the nib's own geometry into the measurements the rows are built from, then brings the
// window to its layout size. The old height and the hint's frame are read first, since the later
// steps depend on the values from before the resize.
void NameServerDlg2M::mUIResourceInfo() {
    mHideMaskControls(nullptr);
    mUIResInfo.windowSz = {0, 0, kLayoutWidth, kLayoutHeight};
    const double h0 = frame.height;
    const pde::Rect hint = oMask01_HintText ? oMask01_HintText->frame : pde::Rect{};
    // Distance from the window's top to the hint's top edge. With a height of 300 and a hint at y
    // 200 that is 40 high, this is 300 - 240 = 60, so in the 400-high window the first row starts
    // from y = 340.
    mUIResInfo.startPosY = h0 - (hint.y + hint.height);
    frame.width = kLayoutWidth;
    frame.height = kLayoutHeight;
    // y runs upwards, so a taller window leaves its old content too low. Going from 300 to 400
    // shifts the check box and the separator by 100, which keeps their distance from the top.
    ZRMoveControl(oPublicUserCheckBox, 0, 0, kLayoutHeight - h0);
    ZRMoveControl(oSeparatorTop, 0, 0, kLayoutHeight - h0);
    std::array<const pde::View*, kMeasuredTemplates> views{};
    auto t = templates();
    for (size_t i = 0; i < t.size(); ++i) views[i] = t[i];
    // The first template is measured from the hint's lower edge. The nib coordinates can still be
    // used after the resize because only distances between neighbours are stored.
    MeasureTemplates(mUIResInfo, views, hint.y);
}

// Returns the screen to draw, owned by the caller, or null when no flag is stored or no record can
// be had. The device is asked for its current flag first, and the whole screen is fetched only if
// that flag differs from the stored one.
std::unique_ptr<_MiddleServerSetting> NameServerDlg2M::mCurrentRecord() {
    QLTFrontEndContext quillet = OutputQuilletContext(session(), this);
    int32_t cached = 0;
    if (!LoadCustomQuilletFlag(quillet, &cached)) return nullptr;
    std::unique_ptr<_MiddleServerSetting> record;
    {
        // The wait message covers both device calls. It is ended before an error is reported, and
        // nothing between start and end may return early, or the message would stay up.
        WaitMessageRef wait =
            WaitMessageStart(this, context() ? context()->waitWindow : nullptr, 1, oOKButton.get());
        int32_t current = 0;
        int rc = MyQLTGetInformartion(quillet, kQLTInfoRenewalFlag, &current);
        if (rc == 0 && current != cached) {
            std::unique_ptr<_MiddleServerSetting> fetched;
            rc = MyQLTGetInformartion(quillet, kQLTInfoMiddleServerSetting, &fetched);
            // The flag is kept with the screen it made valid, never without it.
            if (rc == 0 && fetched) {
                // The cache is written while fetched still owns the record; after the move below
                // it would be null.
                SaveCustomQuilletCache(quillet, fetched.get(), current);
                record = std::move(fetched);
            }
        }
        WaitMessageEnd(wait);
        // rc comes from whichever device call ran last. A failure is reported here but does not
        // end the method, so the stored screen can still be shown.
        if (rc != 0) CustomQuilletErrCheck(quillet, rc);
    }
    // Reached with no record when the flag is unchanged, a device call failed, or the fetch gave
    // nothing. The stored copy serves all three cases.
    if (!record) LoadCustomQuilletStruct(quillet, &record);
    return record;
}

// Starts by undoing the previous opening, so rows are not added twice and the height is back at
// the layout size before new rows are placed.
void NameServerDlg2M::CMWillShow() {
    mRemoveControl();
    mHideMaskControls(nullptr);
    int32_t cached = 0;
    // Only the presence of the flag matters here; its value is compared later, in mCurrentRecord.
    // Without it the hint takes the place of the rows and the device is not asked.
    if (!LoadCustomQuilletFlag(OutputQuilletContext(session(), this), &cached)) {
        // The administrator never read the screen from the device.
        if (oMask00_HintIcon) {
            oMask00_HintIcon->icon = GetSystemIconRefArgument(FourCharCode("caut"));
            oMask00_HintIcon->hidden = false;
        }
        if (oMask01_HintText) {
            cf::Value alert = SpLocalizedString(cf::Value::string("NameServer2M_ConnectAlert"));
            // A missing localized string gives an empty hint rather than a read through null.
            oMask01_HintText->text = alert.asString() ? *alert.asString() : "";
            oMask01_HintText->hidden = false;
        }
        return;
    }
    // With a null record the dialog opens with its fixed controls alone, showing neither rows nor
    // hint.
    if (std::unique_ptr<_MiddleServerSetting> record = mCurrentRecord()) mMakeNewControls(*record);
}

void NameServerDlg2M::mMakeNewControls(const _MiddleServerSetting& record) {
    NameServerRows rows = MakeNameServerRows(record, mUIResInfo, frame.height);
    // MakeNameServerRows has already shifted the rows by the growth. The window, check box and
    // separator follow by the same amount, and mGrowth remembers it for mRemoveControl.
    if (rows.growth > 0) {
        frame.height = rows.windowHeight;
        ZRMoveControl(oPublicUserCheckBox, 0, 0, rows.growth);
        ZRMoveControl(oSeparatorTop, 0, 0, rows.growth);
        mGrowth = rows.growth;
    }
    // From here mControls owns the views. The window is handed plain pointers to them, so they
    // have to be taken out of the window before this list is cleared.
    mControls = std::move(rows.controls);
    mNumOfControls = static_cast<int32_t>(mControls.size());
    for (_UIControlINFO& row : mControls) {
        ZRAddSubview(this, row.title.get());
        for (auto& v : row.values) ZRAddSubview(this, v.get());
    }
}

// The rows go, and the window is back to its layout size for the next opening.
void NameServerDlg2M::mRemoveControl() {
    // The views are detached first, because clear() destroys them.
    for (_UIControlINFO& row : mControls) {
        ZRRemoveFromSuperview(this, row.title.get());
        for (auto& v : row.values) ZRRemoveFromSuperview(this, v.get());
    }
    mControls.clear();
    mNumOfControls = 0;
    // Setting mGrowth back to zero makes a second call harmless. That matters because closing,
    // terminating and the next opening each call this method.
    if (mGrowth > 0) {
        frame.height -= mGrowth;
        ZRMoveControl(oPublicUserCheckBox, 0, 0, -mGrowth);
        ZRMoveControl(oSeparatorTop, 0, 0, -mGrowth);
        mGrowth = 0;
    }
}

void NameServerDlg2M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == kOK || controlID == kCancel) mEventOK_Cancel(controlID == kOK);
}

// The rows go after the window has been closed. Nothing in them is read on OK, so both buttons
// take the same path apart from the flag given to SpCloseWindow.
void NameServerDlg2M::mEventOK_Cancel(bool ok) {
    SpCloseWindow(ok);
    mRemoveControl();
}

void NameServerDlg2M::CMTerminate() { mRemoveControl(); }

const _SummaryKeyTable* NameServerDlg2M::CMSummaryTable() { return kOwnSummary; }

// Adds one label with its value and ignores the table row it is given. The indented form shows the
// control's value with an indent of 4, the other form the value held in the job ticket.
void NameServerDlg2M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                                bool indent) {
    if (!IsNameServerEnableArgument(session()) || !labels || !values) return;
    cf::Value label = SpLocalizedString(cf::Value::string("NameServer2M_PublicUser"));
    cf::Value value =
        indent ? SpCTLKeyValue(kPublicUserBox, false) : CoreJobTicketGetPpdAliasArgument("NameServerPublic", session());
    // Both parts are checked before either array is touched, so a missing string cannot leave a
    // label without its value.
    if (label.isNull() || value.isNull()) return;
    MakeSummaryLabelWithIndent(labels, label, indent ? 4 : 0);
    values->append(value);
}

// Only the public-user choice is kept; the values typed into the rows are not.
int32_t NameServerDlg2M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    saveRows(settings, container);
    return 0;
}
