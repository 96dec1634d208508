// The tray model in the settings containers: the current tray as job
// options, every tray's paper in TrayListSetting (ModelDictionary and,
// when asked, UserPList), the device's custom media as MIBCustom.
#include <strings.h>

#include "tray/TrayModel.h"
#include "common/CFUtilities.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

// The same key is used in two places: the ModelDictionary for a job ticket and the settings
// themselves for the user's plist. Its value maps a tray's key to a dictionary of PPD keys and
// choices.
const char kTrayListSetting[] = "TrayListSetting";
// Stored as the text "True" or "False", so it is compared as text on loading, not as a boolean.
const char kSaveConfig[] = "TrayListSaveConfig";

// A name as the device gave it, without the control bytes no settings file
// can hold; empty when nothing readable is left (the medium is then left out).
std::string cleanedDeviceName(const std::string& name) {
    // The bytes are walked as unsigned char so that UTF-8 bytes of 0x80 and above pass the test;
    // as negative signed values they would be dropped. "Glossy", 0x07, " Coat", 0x1B, 0x01 becomes
    // "Glossy Coat".
    std::string kept;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7F) kept += static_cast<char>(c);
    std::string nfc;
    // Text that cannot be normalized counts as unreadable too and gives the empty string that
    // TrUtilSavePrtCustom skips.
    return UTF8NormalizeToNFC(kept, &nfc) ? nfc : std::string();
}

bool equalsIgnoringCase(const cf::Value& v, const char* text) {
    const std::string* s = v.asString();
    return s && strcasecmp(s->c_str(), text) == 0;
}

// The paper properties the PPD offers, with the tray's keys.
template <typename Each>
void forEachStoredProperty(TrContext* model, Each each) {
    // Save and load share this filter, so a property without a PPD key is neither written nor
    // read. The spec is a member pointer into the model.
    for (uint32_t code : kTrPaperCodes) {
        const TrProperty* p = TrUtilProperty(code);
        if ((model->*p->spec).hasPPDKey) each(*p);
    }
}

// Merges the trays from index first onwards into the list. Trays the model does not have keep
// their entries, and a tray without a text key is passed over.
void storeTrays(TrContext* model, cf::MutableDictionary* list, int64_t first) {
    for (int64_t i = first; i < model->trayCount; ++i) {
        TrListItem& tray = model->trayList[static_cast<size_t>(i)];
        const std::string* name = tray.key.asString();
        if (!name) continue;
        // Starting from the stored entry keeps the keys that are not set below, including a
        // property whose key is null at the moment.
        cf::MutableDictionary entry(list->get(*name));
        forEachStoredProperty(model, [&](const TrProperty& p) {
            const cf::Value& key = (tray.*p.option).key;
            if (!key.isNull()) entry.set(p.ppdKey, key);
        });
        list->set(*name, entry.build());
    }
}

// The counterpart of storeTrays. A tray with no dictionary in the list keeps the paper it has, and
// so does a single property missing from its entry.
void loadTrays(TrContext* model, const cf::Value& list, int64_t first) {
    for (int64_t i = first; i < model->trayCount; ++i) {
        TrListItem& tray = model->trayList[static_cast<size_t>(i)];
        const std::string* name = tray.key.asString();
        cf::Value entry = name ? list.get(*name) : cf::Value();
        if (!entry.is(cf::Type::Dictionary)) continue;
        forEachStoredProperty(model, [&](const TrProperty& p) {
            cf::Value stored = entry.get(p.ppdKey);
            if (stored.isNull()) return;
            const _PPDUIOption* option = (model->*p.spec).ppd.get();
            // The stored text goes to an index and back to a key, so the tray ends up with a key
            // of the present PPD even if the settings came from another one. An unknown text gives
            // a negative index and then the PPD's default.
            int32_t choice = PPDUIOptionKeyToIndex(option, stored);
            if (choice < 0) choice = option->defaultIndex;  // no longer offered
            TrUtilUpdateOption(&(tray.*p.option), PPDUIOptionIndexToKey(option, choice));
        });
    }
}

}  // namespace

// A job ticket gets the current tray's paper as plain options and all trays in the
// ModelDictionary; other containers lose the plain paper options, and the user's plist gets the
// list only when saveToPlist is set. Returns 0 with nothing written when no valid tray is current,
// for example trayIndex 6 with trayCount 6.
int TrUtilSaveContext(TrContext* model, PMPrintSettings settings, int32_t container, ZRSession session) {
    if (!model || model->trayIndex < 0 || model->trayIndex >= model->trayCount) return 0;
    TrListItem& current = model->trayList[static_cast<size_t>(model->trayIndex)];
    bool storeList = false;
    int64_t first = 0;
    if (container == kContainerJobTicket) {
        ZRDictionarySetValue(settings, "ZRInputSlot", current.key);
        forEachStoredProperty(model, [&](const TrProperty& p) {
            const cf::Value& key = (current.*p.option).key;
            // A null choice must remove the option, or the value of an earlier save would go out
            // with this job.
            if (key.isNull()) ZRDictionaryRemoveValue(settings, p.ppdKey);
            else ZRDictionarySetValue(settings, p.ppdKey, key);
        });
        storeList = true;
    } else {
        // Runs without the PPD key filter, so options the present PPD does not offer are removed
        // as well.
        for (const TrProperty& p : kTrProperties) ZRDictionaryRemoveValue(settings, p.ppdKey);
        storeList = container == kContainerUserPList && model->saveToPlist;
        // Index 0 is left out of the user's list. TrUtilLoadContext starts at 1 for the same
        // container, and the two must stay in step.
        first = 1;
    }
    // Written whether or not a list follows, because loading reads this flag first to decide if
    // the user's list counts.
    ZRDictionarySetValue(settings, kSaveConfig, cf::Value::string(model->saveToPlist ? "True" : "False"));

    cf::Value modelDictionary = PDECoreGetModelDictionary(session);
    // Noted before the copy is made, since the copy can be built into a dictionary either way. A
    // session without a ModelDictionary is not given one.
    bool hasModelDictionary = modelDictionary.is(cf::Type::Dictionary);
    cf::MutableDictionary modelCopy(modelDictionary);
    if (storeList) {
        cf::Value existing = container == kContainerJobTicket ? modelCopy.get(kTrayListSetting)
                                                             : ZRDictionaryGetValue(settings, kTrayListSetting);
        cf::MutableDictionary list(existing.is(cf::Type::Dictionary) ? existing : cf::Value());
        storeTrays(model, &list, first);
        if (container == kContainerJobTicket) modelCopy.set(kTrayListSetting, list.build());
        else ZRDictionarySetValue(settings, kTrayListSetting, list.build());
    } else if (container == kContainerUserPList) {
        // With saving turned off, the list of an earlier save is taken out of the user's plist.
        ZRDictionaryRemoveValue(settings, kTrayListSetting);
    }
    if (hasModelDictionary) PDECoreSetModelDictionary(session, modelCopy.build());
    return 1;
}

// Returns 1 on every path; when there is nothing to load, the model keeps its values.
int TrUtilLoadContext(TrContext* model, PMPrintSettings settings, int32_t container, ZRSession session) {
    if (!model) return 1;
    cf::Value saveConfig = ZRDictionaryGetValue(settings, kSaveConfig);
    // A missing or empty flag leaves the model's setting alone. "true" and "TRUE" turn it on, and
    // other text turns it off.
    if (saveConfig.asString() && !saveConfig.asString()->empty())
        model->saveToPlist = equalsIgnoringCase(saveConfig, "True");
    cf::Value list;
    int64_t first = 0;
    if (container == kContainerUserPList) {
        if (!model->saveToPlist) return 1;
        list = ZRDictionaryGetValue(settings, kTrayListSetting);
        first = 1;
    } else if (container == kContainerJobTicket) {
        const _PPDUIOption* slots = model->specInputSlot.ppd.get();
        cf::Value slot = ZRDictionaryGetValue(settings, "ZRInputSlot");
        int32_t index = 0;
        // No slot stored means the PPD's default, while a stored slot the PPD does not know gives
        // a negative index, which becomes 0 below.
        if (slots) index = slot.isNull() ? slots->defaultIndex : PPDUIOptionKeyToIndex(slots, slot);
        // A slot the model does not have (more choices than trays) falls back to the first.
        model->trayIndex = index < 0 || index >= model->trayCount ? 0 : index;
        cf::Value modelDictionary = PDECoreGetModelDictionary(session);
        // The current tray is already set here, so a job ticket restores it even when there is no
        // tray list.
        if (!modelDictionary.is(cf::Type::Dictionary)) return 1;
        list = modelDictionary.get(kTrayListSetting);
    } else {
        return 1;
    }
    if (!list.is(cf::Type::Dictionary) || model->trayCount <= first) return 1;
    loadTrays(model, list, first);
    return 1;
}

// Returns 0 on success and for a null model or session, -1 when the user's plist cannot be had or
// written. MIBCustom is replaced as a whole, so media missing from customMediaList disappear from
// it.
int TrUtilSavePrtCustom(TrContext* model, ZRSession session) {
    if (!model || !session) return 0;
    pde::SettingsFileLock lock(session);  // read, change and replace as one step
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    if (!user) return -1;
    cf::MutableDictionary media;
    for (const CmListItem& medium : model->customMediaList) {
        const std::string* keyword = medium.key.asString();
        const std::string* mapped = medium.optMediaType.key.asString();
        const std::string* name = medium.optMediaTypeName.key.asString();
        // A medium needs its keyword, a mapped paper type and a name; one without them is left out
        // and the rest are still saved.
        if (!keyword || !mapped || !name || mapped->empty()) continue;
        std::string shown = cleanedDeviceName(*name);
        if (shown.empty()) continue;
        media.set(*keyword, cf::Value::dictionary({{"CSTValue", medium.optMediaType.key},
                                                   {"DeviceName", cf::Value::string(shown)}}));
    }
    cf::MutableDictionary custom;
    // One table serves the general "MediaType" key and a key for each slot, such as
    // "MediaType-Tray3".
    cf::Value mediaTable = media.build();
    custom.set("MediaType", mediaTable);
    const _PPDUIOption* slots = model->specInputSlot.ppd.get();
    for (int32_t i = 0; i < PPDUIOptionGetItemCount(slots); ++i) {
        cf::Value slot = PPDUIOptionIndexToKey(slots, i);
        if (slot.asString()) custom.set("MediaType-" + *slot.asString(), mediaTable);
    }
    cf::Value built = custom.build();
    // A context that already holds a conversion table gets the new one at once; one whose table is
    // null stays that way.
    if (PDECoreContext* context = ZRPDECoreGetContextArgument(session); context && !context->convertDictionary.isNull())
        context->convertDictionary = built;
    user->set("MIBCustom", built);
    return WriteUserPlistZRDictionaryArgument(session, user.get()) == 0 ? 0 : -1;
}
