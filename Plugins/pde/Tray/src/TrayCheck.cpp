// At Print: may the job's paper type be used with its paper size and tray?
#include <strings.h>

#include "TrayPane.h"
#include "TrayFramework.h"
#include "pde/Alerts.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"

namespace {

// Returned by the check when the alert's answer is 0; the other outcomes return 0.
constexpr int32_t kStopPrint = -50;

// A null or non-string value becomes an empty string, so the callers below need to test only for
// empty().
std::string text(const cf::Value& v) { return v.asString() ? *v.asString() : std::string(); }

// A nonzero status gives a null value, whatever the call may have left in v.
cf::Value ticketValue(ZRSession session, const char* key) {
    cf::Value v;
    if (PDECustomGetJobTicketPPDDict(session, key, &v) != 0) return {};
    return v;
}

// A choice's display text, localized from the bundle's table.
std::string localizedAlias(ZRSession session, const char* key, const std::string& choice, const PPDReference& ppd) {
    cf::Value alias = PDECustomGetPPDAliasItem(key, cf::Value::string(choice), ppd, session);
    if (alias.isNull()) return {};
    return text(ZRCopyLocalizedStringFromTableInBundle(session, alias, "Localizable", nullptr));
}

// "%@" placeholders filled in order.
std::string format(std::string pattern, const std::vector<std::string>& args) {
    // The search resumes behind the text just inserted, so a "%@" inside an argument is not taken
    // for a placeholder. "%@ in %@" with {"A4", "Tray 1"} gives "A4 in Tray 1". Surplus arguments
    // are dropped and surplus placeholders stay in the text.
    size_t at = 0;
    for (const std::string& arg : args) {
        at = pattern.find("%@", at);
        if (at == std::string::npos) break;
        pattern.replace(at, 2, arg);
        at += arg.size();
    }
    return pattern;
}

bool endsWith(const std::string& s, const char* tail) {
    std::string t = tail;
    // The length is compared first because the unsigned subtraction would wrap around for a string
    // shorter than the tail.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

// Collects the job's paper size and tray as conditions and asks the constraint rules whether they
// forbid its paper type. If so, it looks for the first type they allow and offers it in an alert.
// Missing data at any stage ends the check with 0.
int32_t TrayMain1M::mTrayMainCheckAlertMediaType() {
    ZRSession s = session();
    std::vector<TrayKeyValuePair> conditions;
    uint8_t release = 0;
    std::string paperName = text(GetPaperNameByStandardTicketArgument(&release, s));
    PPDReference ppd;
    bool hasPPD = GetPPDReference(s, &ppd, 0) == 0 && ppd;
    PPDUIOptionRef supported = hasPPD ? CreatePPDUIOption(ppd, "SupportPageSize", s) : nullptr;
    if (!supported) {
        if (!paperName.empty()) conditions.push_back({"PageSize", paperName});
    } else if (PPDUIOptionGetItemCount(supported.get()) > 0) {
        PDEControlDataRef sizeControl = control(kTrayMainSupportPSizePopupID);
        std::string shown = sizeControl ? text(PDEControlDataGetPPDValueString(s, sizeControl, 0)) : std::string();
        if (shown == "Off") {
            if (!paperName.empty()) conditions.push_back({"PageSize", paperName});
        } else if (!shown.empty()) {
            std::string value = text(ticketValue(s, "SupportPageSize"));
            if (!value.empty()) conditions.push_back({"SupportPageSize", value});
        }
    }
    std::string slot = text(ticketValue(s, "ZRInputSlot"));
    if (!slot.empty()) conditions.push_back({"ZRInputSlot", slot});

    cf::Value ticketType = ticketValue(s, "MediaType");
    std::string target = text(ticketType);
    bool converted = false;
    // When the framework converts this key, the rules are asked about the PPD keyword and not
    // about the ticket's own value. An empty conversion leaves the ticket's value as the target.
    if (MyTicketIsConvertedKey(s, "MediaType")) {
        std::string keyword = text(MyTicketGetConvertedSetting(s, "MediaType", ticketType, kConvertToPPDKeyword));
        if (!keyword.empty()) {
            target = keyword;
            converted = true;
        }
    }
    if (conditions.empty() || target.empty()) return 0;
    if (!TrayRuleForbids(s, conditions, {"MediaType", target})) return 0;

    // The paper by the document's name, else by the PPD's title of the job's size; unknown, the
    // alert is worded without it.
    std::string paperText = text(CopyDocumentPaperNameArgument(s));
    if (paperText.empty() && !paperName.empty() && hasPPD) paperText = localizedAlias(s, "PageSize", paperName, ppd);
    std::string trayText = slot.empty() ? std::string() : localizedAlias(s, "ZRInputSlot", slot, ppd);
    std::string typeText;
    // A converted type is shown under its device name, with a localized suffix if the ticket value
    // ends in "_2nd". If there is no device name, the PPD's title of the target is used below.
    if (converted) {
        typeText = text(MyTicketGetConvertedSetting(s, "MediaType", ticketType, kConvertToDeviceName));
        if (!typeText.empty() && endsWith(text(ticketType), "_2nd"))
            typeText += text(ZRCopyLocalizedStringFromTableInBundle(s, cf::Value::string("2ndValueName"), "Core", nullptr));
    }
    if (typeText.empty()) typeText = localizedAlias(s, "MediaType", target, ppd);
    std::string suggestion, suggestionText;
    PPDUIOptionRef types = hasPPD ? CreatePPDUIOption(ppd, "MediaType", s) : nullptr;
    // Choices are tried in PPD order under the same conditions that forbade the current type, and
    // the first one not forbidden becomes the suggestion.
    for (int32_t i = 0; types && i < PPDUIOptionGetItemCount(types.get()); ++i) {
        std::string choice = text(PPDUIOptionIndexToKey(types.get(), i));
        if (TrayRuleForbids(s, conditions, {"MediaType", choice})) continue;
        suggestion = choice;
        suggestionText = localizedAlias(s, "MediaType", choice, ppd);
        break;
    }
    // The alert names the tray, the current type and the replacement, so without a text for one of
    // them no alert is shown and 0 is returned.
    if (trayText.empty() || typeText.empty() || suggestionText.empty()) return 0;

    std::string message =
        paperText.empty()
            ? format(text(SpLocalizedString(cf::Value::string("MediaType_InvalidAlertNoPaper"))),
                     {trayText, typeText, suggestionText})
            : format(text(SpLocalizedString(cf::Value::string("MediaType_InvalidAlert"))),
                     {paperText, trayText, typeText, suggestionText});
    // Until the per-tray dialog has named them, the buttons get the bundle's own titles, so the user can still stop.
    cf::Value ok = mPluginContext->okButtonString, cancel = mPluginContext->canselButtonString;
    if (ok.isNull()) ok = SpLocalizedString(cf::Value::string("TrayAlert_OK"));
    if (cancel.isNull()) cancel = SpLocalizedString(cf::Value::string("TrayAlert_Cancel"));
    int answer = MyShowAlertForActEvtArgument(2, cf::Value::string(message), cf::Value(), 2, 1, ok, cancel, cf::Value(), 0, s);
    // Answer 0 stops the job and 1 takes the suggestion; another answer lets the job go on
    // unchanged.
    if (answer == 0) return kStopPrint;
    if (answer != 1) return 0;
    // The slot cannot be empty here, since an empty slot leaves trayText empty and the check has
    // already returned.
    takeSuggestion(slot, cf::Value::string(suggestion));
    return 0;
}

// OK to the check: the tray holds the suggested type from now on, and the job prints on it.
void TrayMain1M::takeSuggestion(const std::string& slot, const cf::Value& suggestion) {
    ZRSession s = session();
    if (mTrayContext) {
        for (int64_t i = 0; i < TrUtilGetTrayCount(mTrayContext); ++i) {
            cf::Value key = TrUtilGetTrayKey(s, mTrayContext, i, kTrPropName);
            // Slot names are compared without regard to case, and each tray whose name matches
            // gets the type, as the loop does not stop at the first.
            if (key.asString() && strcasecmp(key.asString()->c_str(), slot.c_str()) == 0)
                TrUtilSetTrayKey(mTrayContext, i, kTrPropType, suggestion);
        }
        // The changed tray model goes to the job ticket first and then to the user's settings; if
        // no user dictionary can be made, only the second save is skipped.
        TrUtilSaveContext(mTrayContext, PDECoreGetPrintSettingZRDictionary(s), kContainerJobTicket, s);
        pde::SettingsFileLock lock(s);  // read, change and replace as one step
        ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(s);
        if (user) {
            TrUtilSaveContext(mTrayContext, user.get(), kContainerUserPList, s);
            WriteUserPlistZRDictionaryArgument(s, user.get());
        }
    }
    PDECustomSetJobTicketPPDDict(s, "MediaType", suggestion);
    // In direct mode the tray's remembered type goes along.
    const std::string remembered = "MediaType-" + slot;
    // The per-slot key, for example "MediaType-Tray1" for slot "Tray1", is updated only if the
    // print settings already hold it, and is not created here.
    if (!ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(s), remembered).isNull())
        PDECustomSetJobTicketPPDDict(s, remembered, suggestion);
}
