/*
 * Builds and serves the model of the printer's trays and custom media, combining the choices of
 * the PPD with the device indexes, base OIDs and key tables of the MIB section. TrUtilSetupContext
 * must run first: it fills the tray list, the specs and the media list, then sets the PPD
 * defaults. Each tray stores its choices as PPD keys, and indexes and aliases are worked out from
 * the key on request through the spec of the same property. The getters and setters find option
 * and spec together by property code, and a bad index or code gives a neutral result instead of an
 * access outside the list.
 */
#include "tray/TrayModel.h"

#include <cstdio>

#include "TrayFramework.h"
#include "pde/Text.h"

namespace {

// The base OIDs of the custom media, in the order their options are set up.
struct CmOptionBase {
    // A member pointer, so that one loop can set up the options of any medium. The name beside it
    // is looked up in CMBaseOid.
    TrOption CmListItem::*option;
    const char* baseKey;
};
constexpr CmOptionBase kCmOptionBases[] = {
    {&CmListItem::optInputSlot, "InputSlot"},     {&CmListItem::optMediaType, "MediaType"},
    {&CmListItem::optMediaColor, "MediaColor"},   {&CmListItem::optMediaHole, "MediaHole"},
    {&CmListItem::optMediaWeight, "MediaWeight"}, {&CmListItem::optSecondSide, "SecondSide"},
    {&CmListItem::optMediaTypeName, "MediaTypeName"}, {&CmListItem::optCustomPSize, "CustomPaperSize"},
};

// The device index of a keyword: a number as it is, a conditions array as
// the framework evaluates it, absent -1, any other type 0.
int64_t deviceIndexOf(const cf::Value& table, const cf::Value& keyword, ZRSession session) {
    // A keyword that isn't a string can't be looked up and counts as absent, which gives -1.
    const std::string* name = keyword.asString();
    cf::Value value = name ? table.get(*name) : cf::Value();
    if (value.isNull()) return -1;
    if (value.is(cf::Type::Number)) return static_cast<int32_t>(value.asInteger().value_or(0));
    if (value.is(cf::Type::Array)) {
        // Results below 1 become -1, so a condition that yields 0 looks the same to the callers as
        // a missing entry.
        int32_t result = TrayIndexFromConditions(value, session);
        return result < 1 ? -1 : result;
    }
    return 0;
}

bool dictionaryHas(const cf::Value& dict, const char* key) { return !dict.get(key).isNull(); }

// A value of another type becomes null, so one isNull test in the callers covers both a missing
// entry and a malformed one.
cf::Value asDictionary(const cf::Value& v) { return v.is(cf::Type::Dictionary) ? v : cf::Value(); }

// The index is checked against the count and the real list size, so the two may disagree without
// an access past the end. The pointer leads into trayList and is valid until that list is resized
// or cleared.
TrListItem* trayAt(TrContext* model, int64_t index) {
    if (!model || index < 0 || index >= model->trayCount || index >= static_cast<int64_t>(model->trayList.size()))
        return nullptr;
    return &model->trayList[static_cast<size_t>(index)];
}

const TrListItem* trayAt(const TrContext* model, int64_t index) {
    return trayAt(const_cast<TrContext*>(model), index);
}

}  // namespace

// Returns null for an unknown code. Callers that pass codes from outside test for it; loops over
// kTrPaperCodes don't.
const TrProperty* TrUtilProperty(uint32_t code) {
    for (const TrProperty& p : kTrProperties)
        if (p.code == code) return &p;
    return nullptr;
}

bool TrUtilSetupOption(TrOption* option, int64_t index, const cf::Value& baseOid) {
    if (!option) return false;
    // Key and OID are emptied before the checks, so a false result leaves an empty option and not
    // one of an earlier setup.
    option->key = cf::Value();
    option->oid.clear();
    const std::string* base = baseOid.asString();
    if (index < 0 || !base || base->empty()) return false;
    // The device index becomes the last part of the OID: base 1.3.6 with index 2 gives 1.3.6.2.
    option->oid = *base + "." + std::to_string(index);
    return true;
}

void TrUtilUpdateOption(TrOption* option, const cf::Value& key) {
    // A null key is ignored, so a failed lookup keeps the current choice. Use TrUtilClearOption to
    // empty an option.
    if (option && !key.isNull()) option->key = key;
}

void TrUtilClearOption(TrOption* option) {
    if (!option) return;
    option->oid.clear();
    option->key = cf::Value();
}

int TrUtilSetupListItem(TrListItem* item, const cf::Value& mib, const cf::Value& keyword, ZRSession session) {
    if (!item) return 0;
    item->mibIndex = 0;
    item->isEnabled = 1;
    item->key = keyword;
    item->optInputSlot.key = keyword;  // the tray's own keyword, with or without device data
    cf::Value trayIndex = asDictionary(mib.get("TrayIndex"));
    if (!trayIndex.isNull()) item->mibIndex = deviceIndexOf(trayIndex, keyword, session);
    cf::Value base = asDictionary(mib.get("BaseOid"));
    // Without a valid device index or base OIDs the tray is still set up and counts as a success.
    // Its OIDs aren't filled, so it can be shown but not read from the device.
    if (item->mibIndex < 1 || base.isNull()) return 1;
    for (const TrProperty& p : kTrProperties) {
        // Setup ends at the first property without a base OID. Properties handled before it keep
        // their OIDs, the later ones aren't touched.
        if (!TrUtilSetupOption(&(item->*p.option), item->mibIndex, base.get(p.sectionKey))) return 0;
        // TrUtilSetupOption empties the key of the option it sets up, so the tray's keyword is put
        // back after each step.
        item->optInputSlot.key = keyword;
    }
    return 1;
}

// Works like the tray setup but with CMIndex and CMBaseOid. The medium's keyword is kept in
// item->key alone; the option keys are left empty by the setup and filled when the device is read.
int TrUtilSetupCMListItem(CmListItem* item, const cf::Value& mib, const cf::Value& keyword, ZRSession session) {
    if (!item) return 0;
    item->mibIndex = 0;
    item->isEnabled = 1;
    item->key = keyword;
    cf::Value cmIndex = asDictionary(mib.get("CMIndex"));
    if (!cmIndex.isNull()) item->mibIndex = deviceIndexOf(cmIndex, keyword, session);
    cf::Value base = asDictionary(mib.get("CMBaseOid"));
    if (item->mibIndex < 1 || base.isNull()) return 1;
    for (const CmOptionBase& b : kCmOptionBases) {
        if (!TrUtilSetupOption(&(item->*b.option), item->mibIndex, base.get(b.baseKey))) return 0;
    }
    return 1;
}

void TrUtilClearListItem(TrListItem* item) {
    // Assigning a new item resets each field to its default, so a field added later needs no line
    // here.
    if (item) *item = TrListItem{};
}

void TrUtilClearCMListItem(CmListItem* item) {
    if (item) *item = CmListItem{};
}

// Joins the two sources of one property. hasPPDKey tells whether the PPD offers the option,
// isEnable whether the device data has a base OID for it; either can be set without the other.
void TrUtilSetupSpec(TrSpec* spec, const PPDReference& ppd, const char* ppdKey, const char* sectionKey,
                     const cf::Value& mib, ZRSession session) {
    if (!spec) return;
    *spec = TrSpec{};
    if (ppd) spec->ppd = CreatePPDUIOption(ppd, ppdKey, session);
    spec->hasPPDKey = spec->ppd ? 1 : 0;
    cf::Value base = asDictionary(mib.get("BaseOid"));
    if (!base.isNull()) spec->isEnable = dictionaryHas(base, sectionKey) ? 1 : 0;
    cf::Value rows = asDictionary(asDictionary(mib.get("KeyTable")).get(sectionKey));
    const cf::Dictionary* entries = rows.asDictionary();
    if (!entries) return;
    // Rows are stored in the order in which the dictionary yields them. That order matters,
    // because TrUtilFindOptionKey keeps the earlier of two rows with equal scores.
    for (const auto& [rowKey, row] : *entries) {
        TrKeyItem item;
        // The key is stored as CopyRemovedSuffixKey returns it, and this form is what
        // TrUtilFindOptionKey later looks up among the PPD choices.
        item.key = CopyRemovedSuffixKey(cf::Value::string(rowKey));
        item.mediaType = MyCFDictionaryGetIntValue(row, "MediaType");
        item.mediaColor = MyCFDictionaryGetIntValue(row, "MediaColor");
        item.mediaHole = MyCFDictionaryGetIntValue(row, "MediaHole");
        item.mediaWeight = MyCFDictionaryGetIntValue(row, "MediaWeight");
        item.secondSide = MyCFDictionaryGetIntValue(row, "SecondSide");
        item.customPSize = MyCFDictionaryGetIntValue(row, "CustomPaperSize");
        spec->keyTable.push_back(std::move(item));
    }
    spec->keyCount = static_cast<int64_t>(spec->keyTable.size());
}

void TrUtilClearSpec(TrSpec* spec) {
    if (spec) *spec = TrSpec{};
}

// Builds the whole model anew. The result is 1 if the PPD could be opened; with 0 the lists stay
// empty, but the debug settings and the save default are still read.
int TrUtilSetupContext(TrContext* model, ZRSession session, const cf::Value& section) {
    if (!model) return 0;
    // Drops the old trays, specs and current index, so pointers into the model obtained earlier
    // are no longer valid.
    TrUtilClearContext(model);
    // Without device data the trays still come from the PPD, so the pane works.
    cf::Value mib = asDictionary(section.get("MIB"));
    // Success takes both a result of 0 and a PPD reference that isn't null.
    bool opened = GetPPDReference(session, &model->ppd, 0) == 0 && model->ppd;
    if (opened) {
        PPDUIOptionRef slots = CreatePPDUIOption(model->ppd, "ZRInputSlot", session);
        int32_t slotCount = PPDUIOptionGetItemCount(slots.get());
        // The list gets its full size before it is filled, and count and size are kept equal.
        // TrUtilSetupListItem can then work on the items in place.
        model->trayList.resize(static_cast<size_t>(slotCount));
        model->trayCount = slotCount;
        for (int32_t i = 0; i < slotCount; ++i)
            TrUtilSetupListItem(&model->trayList[static_cast<size_t>(i)], mib, PPDUIOptionIndexToKey(slots.get(), i),
                                session);
        for (const TrProperty& p : kTrProperties)
            TrUtilSetupSpec(&(model->*p.spec), model->ppd, p.ppdKey, p.sectionKey, mib, session);
        // Each choice of the PPD's MediaType option gets one entry in the custom media list, at
        // the same position.
        PPDUIOptionRef media = CreatePPDUIOption(model->ppd, "MediaType", session);
        int32_t mediaCount = PPDUIOptionGetItemCount(media.get());
        model->customMediaList.resize(static_cast<size_t>(mediaCount));
        model->customMediaCount = mediaCount;
        for (int32_t i = 0; i < mediaCount; ++i)
            TrUtilSetupCMListItem(&model->customMediaList[static_cast<size_t>(i)], mib,
                                  PPDUIOptionIndexToKey(media.get(), i), session);
    }
    cf::Value debug = asDictionary(mib.get("DEBUG"));
    if (!debug.isNull()) {
        // An entry that is missing or not boolean switches the mode off.
        model->debug.bDispEnable = debug.get("DispEnable").asBoolean().value_or(false);
        model->debug.bLoopBackEnable = debug.get("LoopBackEnable").asBoolean().value_or(false);
        cf::Value values = asDictionary(debug.get("Values"));
        if (!values.isNull()) {
            const std::pair<const char*, int32_t TrDebug::*> loopBack[] = {
                {"MediaType", &TrDebug::mibMediaType},     {"MediaColor", &TrDebug::mibMediaColor},
                {"MediaHole", &TrDebug::mibMediaHole},     {"MediaWeight", &TrDebug::mibMediaWeight},
                {"SecondSide", &TrDebug::mibSecondSide}};
            for (const auto& [key, field] : loopBack) {
                // When the Values dictionary exists, a missing or non-numeric entry becomes -1,
                // the mark for no value. Without the dictionary the fields keep their defaults.
                model->debug.*field = -1;
                cf::Value v = values.get(key);
                if (v.is(cf::Type::Number)) model->debug.*field = static_cast<int32_t>(v.asInteger().value_or(-1));
            }
        }
    }
    cf::Value saveDefault = asDictionary(asDictionary(section.get("TrayList")).get("TrayListSaveConfig")).get("Default");
    // The default may be written as a number or as a boolean; another type leaves defSaveState as
    // it is.
    if (saveDefault.is(cf::Type::Number)) model->defSaveState = saveDefault.asInteger().value_or(0) != 0;
    else if (saveDefault.is(cf::Type::Boolean)) model->defSaveState = *saveDefault.asBoolean();
    // Has to come last, as it needs the trays, the specs and defSaveState.
    TrUtilResetContext(model, false);
    return opened ? 1 : 0;
}

// Puts the paper options back to the PPD defaults. With skipFirst the tray at index 0 keeps its
// choices, but the save setting is reset in both cases.
void TrUtilResetContext(TrContext* model, bool skipFirst) {
    if (!model) return;
    int64_t first = skipFirst ? 1 : 0;
    for (int64_t i = first; i < model->trayCount; ++i) {
        TrListItem* tray = trayAt(model, i);
        if (!tray) break;
        for (uint32_t code : kTrPaperCodes) {
            const TrProperty* p = TrUtilProperty(code);
            const TrSpec& spec = model->*p->spec;
            // hasPPDKey is set only along with a PPD option, so this test also protects the access
            // to defaultIndex below.
            if (!spec.hasPPDKey) continue;
            TrUtilUpdateOption(&(tray->*p->option), PPDUIOptionIndexToKey(spec.ppd.get(), spec.ppd->defaultIndex));
        }
    }
    model->saveToPlist = model->defSaveState;
}

void TrUtilClearContext(TrContext* model) {
    if (model) *model = TrContext{};
}

// Takes over a changed PPD without losing the user's choices: the tray keys stay, and their
// indexes are looked up in the new options at the next request.
int TrUtilRefreshSpecs(TrContext* model, ZRSession session, const cf::Value& section) {
    if (!model) return 0;
    // Opened into a local variable first, so that a failure leaves the model with its former PPD
    // and options.
    PPDReference ppd;
    if (GetPPDReference(session, &ppd, 0) != 0 || !ppd) return 0;
    (void)section;  // key tables and isEnable stay as they were built
    model->ppd = ppd;
    for (const TrProperty& p : kTrProperties) {
        TrSpec& spec = model->*p.spec;
        spec.ppd = CreatePPDUIOption(ppd, p.ppdKey, session);
        spec.hasPPDKey = spec.ppd ? 1 : 0;
    }
    return 1;
}

int64_t TrUtilGetCurrentIndex(const TrContext* model) { return model ? model->trayIndex : -1; }
void TrUtilSetCurrentIndex(TrContext* model, int64_t index) {
    // The index is stored unchecked; the functions that use a tray index test its range.
    if (model) model->trayIndex = index;
}
int64_t TrUtilGetTrayCount(const TrContext* model) { return model ? model->trayCount : 0; }

uint8_t TrUtilGetTrayIsEnabled(const TrContext* model, int64_t index) {
    const TrListItem* tray = trayAt(model, index);
    return tray ? tray->isEnabled : 0;
}

void TrUtilGetTraySetEnabled(TrContext* model, int64_t index, uint8_t enabled) {
    if (TrListItem* tray = trayAt(model, index)) tray->isEnabled = enabled;
}

uint8_t TrUtilGetTrayIsConstraints(const TrContext* model, int64_t index) {
    const TrListItem* tray = trayAt(model, index);
    return tray ? tray->isConstraints : 0;
}

// Finds the option and the spec of one property together, so that key and choice list belong to
// each other. Either output may be null if it isn't wanted, and on false neither is written. The
// pointers lead into the model, so a write through them changes it directly.
bool mGetTrayInfoByPropertyID(TrContext* model, int64_t index, uint32_t code, TrOption** option, TrSpec** spec) {
    const TrProperty* p = TrUtilProperty(code);
    TrListItem* tray = trayAt(model, index);
    if (!p || !tray) return false;
    if (option) *option = &(tray->*p->option);
    if (spec) *spec = &(model->*p->spec);
    return true;
}

cf::Value TrUtilGetTrayOption(const TrContext* model, int64_t index, uint32_t code) {
    TrOption* option = nullptr;
    // The const_cast serves the shared lookup alone; nothing is written, and the key is returned
    // by value.
    if (!mGetTrayInfoByPropertyID(const_cast<TrContext*>(model), index, code, &option, nullptr)) return {};
    return option->key;
}

int32_t TrUtilGetTrayIndex(TrContext* model, int64_t index, uint32_t code) {
    TrOption* option = nullptr;
    TrSpec* spec = nullptr;
    if (!mGetTrayInfoByPropertyID(model, index, code, &option, &spec)) return -1;
    // The index is derived from the key each time and not stored, so it stays right after
    // TrUtilRefreshSpecs has replaced the option.
    return PPDUIOptionKeyToIndex(spec->ppd.get(), option->key);
}

namespace {
cf::Value trayText(ZRSession session, TrContext* model, int64_t index, uint32_t code, bool alias) {
    TrOption* option = nullptr;
    TrSpec* spec = nullptr;
    if (!mGetTrayInfoByPropertyID(model, index, code, &option, &spec)) return {};
    if (!alias) return option->key;
    // An alias needs both a key and the PPD option to look it up in; if one is missing the result
    // is null and not the bare key.
    if (option->key.isNull() || !spec->ppd) return {};
    return PPDUIOptionKeyToAlias(session, spec->ppd.get(), option->key);
}

cf::Value specText(ZRSession session, TrContext* model, uint32_t code, int32_t choice, bool alias) {
    const TrProperty* p = TrUtilProperty(code);
    if (!model || !p) return {};
    const _PPDUIOption* option = (model->*p->spec).ppd.get();
    if (!option) return {};
    // A negative choice asks for the option itself and not for one of its choices, which serves
    // for titles.
    if (choice < 0) return alias ? PPDUIOptionGetSelfAlias(session, option) : PPDUIOptionGetSelfKey(option);
    cf::Value key = PPDUIOptionIndexToKey(option, choice);
    if (!alias || key.isNull()) return key;
    return PPDUIOptionKeyToAlias(session, option, key);
}
}  // namespace

cf::Value TrUtilGetTrayKey(ZRSession session, TrContext* model, int64_t index, uint32_t code) {
    return trayText(session, model, index, code, false);
}
cf::Value TrUtilGetTrayAlias(ZRSession session, TrContext* model, int64_t index, uint32_t code) {
    return trayText(session, model, index, code, true);
}

void TrUtilSetTrayIndex(TrContext* model, int64_t index, uint32_t code, int32_t choice) {
    TrOption* option = nullptr;
    TrSpec* spec = nullptr;
    if (!mGetTrayInfoByPropertyID(model, index, code, &option, &spec)) return;
    // An index for which the lookup gives a null key leaves the tray's choice unchanged.
    TrUtilUpdateOption(option, PPDUIOptionIndexToKey(spec->ppd.get(), choice));
}

void TrUtilSetTrayKey(TrContext* model, int64_t index, uint32_t code, const cf::Value& key) {
    TrOption* option = nullptr;
    if (mGetTrayInfoByPropertyID(model, index, code, &option, nullptr)) TrUtilUpdateOption(option, key);
}

cf::Value TrUtilGetTraySpecKey(ZRSession session, TrContext* model, uint32_t code, int32_t choice) {
    return specText(session, model, code, choice, false);
}
cf::Value TrUtilGetTraySpecAlias(ZRSession session, TrContext* model, uint32_t code, int32_t choice) {
    return specText(session, model, code, choice, true);
}

int32_t TrUtilGetTraySpecDefaultIndex(TrContext* model, uint32_t code) {
    const TrProperty* p = TrUtilProperty(code);
    // -1 stands for an unknown code, a null model or a property that the PPD doesn't offer.
    if (!model || !p || !(model->*p->spec).ppd) return -1;
    return (model->*p->spec).ppd->defaultIndex;
}

cf::Value TrUtilGetTraySpecDefaultKey(TrContext* model, uint32_t code) {
    const TrProperty* p = TrUtilProperty(code);
    if (!model || !p) return {};
    return PPDUIOptionIndexToKey((model->*p->spec).ppd.get(), TrUtilGetTraySpecDefaultIndex(model, code));
}

cf::Value TrUtilCopyOptionAlias(ZRSession session, TrContext* model, int64_t index, uint32_t code) {
    return TrUtilGetTrayAlias(session, model, index, code);
}
