/*
 * Builds the list of paper trays behind a tray view from the PPD's ZRInputSlot choices, its
 * constraints and the job ticket. DetailViewTrayInit() clears the record and calls
 * DetailViewTrayRemake(), which loads the options, makes the list, fills the popup and ends in
 * DetailViewTrayUIUpdate(). That last step can also run alone to read the paper settings again,
 * but it keeps the trays and popup items of the last remake. kPaperKeys ties each settings key to
 * its tray field and its PPD option, so one loop can serve the different paper settings.
 */
#include "pde/TrayRecords.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "PPDFile.h"
#include "pde/JobTicket.h"

namespace {

// The paper keys of a tray, in TrayTicketInfo's order, with their settings keys.
struct PaperKey {
    // The same string is used as PPD option name, as job ticket key and as key inside a tray's
    // stored entry.
    const char* settingsKey;
    cf::Value TrayTicketInfo::*field;
    PPDUIOptionRef TrayViewInfo::*option;
};
constexpr PaperKey kPaperKeys[] = {
    {"MediaType", &TrayTicketInfo::mediaTypeKey, &TrayViewInfo::ppdMediaType},
    {"ZRMediaColor", &TrayTicketInfo::mediaColorKey, &TrayViewInfo::ppdMediaColor},
    {"Prepunched", &TrayTicketInfo::prepunchedKey, &TrayViewInfo::ppdPrepunched},
    {"ZRMediaWeight", &TrayTicketInfo::mediaWeightKey, &TrayViewInfo::ppdMediaWeight},
    {"CustomPaperSize", &TrayTicketInfo::customPSizeKey, &TrayViewInfo::ppdCustomPSize},
};

cf::Value defaultOf(const PPDUIOptionRef& option) {
    return option ? PPDUIOptionIndexToKey(option.get(), option->defaultIndex) : cf::Value();
}

// The value an option has for the job: its value, else the PPD default.
std::string jobChoice(ZRSession session, const char* option) {
    cf::Value v;
    if (PDECustomGetJobTicketPPDDict(session, option, &v) == 0 && v.asString()) return *v.asString();
    // Callers read an empty string as "no value found" and choose their own fallback.
    return {};
}

// A tray the PPD's constraints rule out for the job's other choices is one
// the device does not have.
bool trayAllowed(ZRSession session, const PPDReference& ppd, const std::string& tray) {
    ppd_file_t* file = ppd->get();
    for (int i = 0; i < file->num_consts; ++i) {
        const ppd_const_t& c = file->consts[i];
        if (std::string(c.option2) != "ZRInputSlot" || c.choice2 != tray) continue;
        if (std::string(c.option1) == "ZRInputSlot") continue;
        std::string current = jobChoice(session, c.option1);
        // A constraint without a choice1 holds for any setting of option1 that is switched on. If
        // it names Duplex alone, a current value of "None" leaves the tray allowed, while
        // "DuplexNoTumble" rules it out.
        bool holds = c.choice1[0] ? current == c.choice1
                                  : !current.empty() && current != "None" && current != "False" && current != "Off";
        if (holds) return false;
    }
    return true;
}

void fillPopup(TrayViewInfo* info, ZRSession session) {
    if (!info->popup) return;
    info->popup->items.clear();
    for (const TrayTicketInfo& t : info->trayList) {
        // Trays that are ruled out get no item, so popup positions and trayList positions can
        // differ. With the second of three trays disabled, the third is popup item 1;
        // selectCurrent() therefore matches by keyword.
        if (!t.enable) continue;
        cf::Value alias = PPDUIOptionKeyToAlias(session, info->ppdInputSlot.get(), t.inputSlotKey);
        pde::ControlItem item;
        item.keyword = *t.inputSlotKey.asString();
        item.title = alias.asString() ? *alias.asString() : item.keyword;
        info->popup->items.push_back(std::move(item));
    }
}

void selectCurrent(TrayViewInfo* info) {
    if (!info->popup) return;
    // Stays at -1 when the current source has no item, as with the automatic source or a tray that
    // was ruled out.
    info->popup->state = -1;
    const std::string* current = info->currentTray.inputSlotKey.asString();
    for (size_t i = 0; current && i < info->popup->items.size(); ++i)
        if (info->popup->items[i].keyword == *current) info->popup->state = static_cast<int32_t>(i);
}

}  // namespace

int DetailViewTrayRemake(TrayViewInfo* info, pde::Control* popup, ZRSession session) {
    if (!info || !session) return -1;
    PPDReference ppd;
    // Returns before info is touched, so a failed remake leaves the earlier contents. When called
    // from DetailViewTrayInit(), the record has already been cleared.
    if (GetPPDReference(session, &ppd, 0) != 0 || !ppd) return -1;
    info->popup = popup;
    info->ppdInputSlot = CreatePPDUIOption(ppd, "ZRInputSlot", session);
    for (const PaperKey& k : kPaperKeys) info->*k.option = CreatePPDUIOption(ppd, k.settingsKey, session);
    info->trayList.clear();
    // The first choice is the automatic source, not a tray.
    for (size_t i = 1; info->ppdInputSlot && i < info->ppdInputSlot->choices.size(); ++i) {
        TrayTicketInfo t;
        t.inputSlotKey = cf::Value::string(info->ppdInputSlot->choices[i].key);
        // A tray that is ruled out stays in the list with enable 0, so trayCount includes it.
        t.enable = trayAllowed(session, ppd, info->ppdInputSlot->choices[i].key) ? 1 : 0;
        info->trayList.push_back(std::move(t));
    }
    info->trayCount = static_cast<int32_t>(info->trayList.size());
    // The items must be in place before the update, which ends by searching them for the current
    // tray.
    fillPopup(info, session);
    return DetailViewTrayUIUpdate(info, session);
}

int DetailViewTrayInit(TrayViewInfo* info, pde::Control* popup, ZRSession session) {
    if (!info) return -1;
    DetailViewTrayTerminate(info);
    return DetailViewTrayRemake(info, popup, session);
}

int DetailViewTrayUIUpdate(TrayViewInfo* info, ZRSession session) {
    if (!info) return -1;
    cf::Value trays = PDECoreGetModelDictionary(session).get("TrayListSetting");
    for (TrayTicketInfo& t : info->trayList) {
        cf::Value entry = trays.get(*t.inputSlotKey.asString());
        for (const PaperKey& k : kPaperKeys) {
            const PPDUIOptionRef& option = info->*k.option;
            cf::Value stored = entry.get(k.settingsKey);
            // A stored value is used only if the PPD option offers it as a choice. Anything else,
            // including a tray with no stored entry, falls back to the option's default, or to
            // null when the PPD lacks the option.
            bool isChoice = option && stored.asString() && PPDUIOptionKeyToIndex(option.get(), stored) >= 0;
            t.*k.field = isChoice ? stored : defaultOf(option);
        }
    }
    // The current tray is built from the job's own settings and not copied from trayList, so its
    // paper can differ from what is stored for the same tray.
    TrayTicketInfo current;
    current.enable = 1;
    if (info->ppdInputSlot) {
        std::string slot = jobChoice(session, "ZRInputSlot");
        current.inputSlotKey = slot.empty() ? defaultOf(info->ppdInputSlot) : cf::Value::string(slot);
    }
    for (const PaperKey& k : kPaperKeys) {
        // A paper key without an option in this PPD keeps its null value.
        if (!(info->*k.option)) continue;
        std::string v = jobChoice(session, k.settingsKey);
        current.*k.field = v.empty() ? defaultOf(info->*k.option) : cf::Value::string(v);
    }
    info->currentTray = std::move(current);
    selectCurrent(info);
    return 0;
}

// Resetting the whole record also drops the popup pointer; the control itself is not changed.
void DetailViewTrayTerminate(TrayViewInfo* info) {
    if (!info) return;
    *info = TrayViewInfo();
}
