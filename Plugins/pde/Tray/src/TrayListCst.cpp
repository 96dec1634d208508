// The framework's constraint rules evaluated for the tray selected in the
// per-tray dialog: its controls, and the warning mark of each tray.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "tray/TrayRules.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"

namespace {

// The field may be filled to its last byte with no terminator, so the length search is bounded by
// the array size.
std::string fieldText(const char (&field)[kConstraintTextLength]) {
    return std::string(field, strnlen(field, kConstraintTextLength));
}

// A text of a remembered selection, which a caller may have filled to the last byte.
std::string recordText(const char (&field)[kTrayPpdSelectionTextSize]) {
    return std::string(field, strnlen(field, kTrayPpdSelectionTextSize));
}

// Keys whose values come from the selected tray.
struct TrayKey {
    const char* key;
    uint32_t code;
};
// For these keys a rule is tested against the tray in context->selectedItem and not against the
// job ticket. TrayListMarkTrays relies on this: it changes selectedItem to test the same rule for
// one tray after another.
constexpr TrayKey kTrayKeys[] = {{"ZRInputSlot", kTrPropName}, {"MediaType", kTrPropType}, {"CustomPaperSize", kTrPropCustomSize}};

cf::Value TrayList1MGetJobTicketPPDDict(_TrayPluginContextBlock* context, const std::string& key, ZRSession session) {
    // A tray key returns whatever the tray holds, even null; its text is not looked up in the job
    // ticket instead.
    for (const TrayKey& k : kTrayKeys)
        if (key == k.key) return TrUtilGetTrayOption(&context->trayContext, context->selectedItem, k.code);
    cf::Value v;
    if (PDECustomGetJobTicketPPDDict(session, key, &v) == 0 && v.asString()) return v;
    // The ticket may hold no text for the page size, in which case the name comes from the
    // standard ticket.
    if (key == "PageSize") {
        uint8_t release = 0;
        return GetPaperNameByStandardTicketArgument(&release, session);
    }
    return {};
}

// Text wins over numbers. Only when the key has no text is a number read, first from the print
// settings and then from the page format, with 0 if both calls fail.
ConstraintKeyValue valueFor(_TrayPluginContextBlock* context, const ConstraintItem& item, ZRSession session) {
    ConstraintKeyValue v;
    const std::string key = fieldText(item.key);
    cf::Value text = TrayList1MGetJobTicketPPDDict(context, key, session);
    if (text.asString()) {
        v.hasText = true;
        v.text = *text.asString();
        return v;
    }
    int32_t number = 0;
    if (PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, key.c_str(), &number) != 0 &&
        PDECustomGetJobTicketSInt32DictPMPageFormatRef(session, key.c_str(), &number) != 0)
        number = 0;
    v.number = number;
    return v;
}

// A push beyond the stack makes the rule false rather than reading past it.
bool stackFits(const int32_t* tokens, int32_t nTokens) {
    // Follows how many pushed entries are pending. A pop frees room for a later push and the depth
    // does not go below zero, so what counts is the deepest point and not the total number of
    // pushes.
    int32_t depth = 0;
    for (int32_t i = 0; tokens && i <= nTokens && i < kCstMaxTokens; ++i) {
        if (tokens[i] == kCstTerminator) break;
        if (tokens[i] == kCstTokenPush && ++depth > kCstStackDepth) return false;
        if (tokens[i] == kCstTokenPop && depth > 0) --depth;
    }
    return true;
}

bool boundToDialog(PDEControlTableRef table, const std::string& key) {
    if (!table) return false;
    for (const auto& row : table->rows)
        if (row->key == key) return true;
    return false;
}

// The dialog's control for a rule's target: through the key table, else by its key.
PDEControlDataRef targetControl(PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                const std::string& key, const _KEYTABLE_UICST_PPD** row) {
    // The row is set only when the key table leads to an existing control. A control found by its
    // key alone leaves it null, so TrayListApplyRules then greys no related controls.
    if (row) *row = nullptr;
    // A control ID of 0 ends the table early. A matching row whose control is not in the dialog is
    // passed over and the search goes on.
    for (int32_t i = 0; keyTable && i < keyCount && keyTable[i].controlID != 0; ++i) {
        if (key != keyTable[i].key) continue;
        if (PDEControlDataRef d = PDEControlDataGetByID(table, keyTable[i].controlID)) {
            if (row) *row = &keyTable[i];
            return d;
        }
    }
    if (!table) return nullptr;
    for (const auto& r : table->rows)
        if (r->key == key) return r.get();
    return nullptr;
}

// The positions of a pop-up whose choice (converted for display when the framework converts it) is value.
std::vector<int32_t> positionsOf(PDEControlDataRef popup, const std::string& value, ZRSession session) {
    std::vector<int32_t> out;
    const _PPDUIOption* option = PDEControlDataPPDInfo(popup);
    if (!option) return out;
    // Rules name PPD keywords, so when the framework converts this key each choice is converted
    // before the comparison. A choice that has no converted text is compared by its own key.
    bool converts = MyTicketIsConvertedKey(session, option->key);
    for (size_t i = 0; i < option->choices.size(); ++i) {
        std::string keyword = option->choices[i].key;
        if (converts) {
            cf::Value c = MyTicketGetConvertedSetting(session, option->key, cf::Value::string(keyword), kConvertToPPDKeyword);
            if (c.asString()) keyword = *c.asString();
        }
        if (keyword == value) out.push_back(static_cast<int32_t>(i));
    }
    return out;
}

void greyItem(PDEControlDataRef popup, int32_t position, ConstraintPassState* state) {
    // Only items that were enabled are greyed and recorded. An item that was already disabled for
    // another reason therefore does not enter the list that the next pass hands to
    // ConstraintPassUndo.
    if (position < 0 || position >= PDEControlDataItemGetCount(popup) || !PDEControlDataItemIsEnabled(popup, position))
        return;
    PDEControlDataItemSetEnabled(popup, position, false);
    state->greyedItems.push_back({popup, position});
}

void greyControl(PDEControlDataRef d, ConstraintPassState* state) {
    if (!d || !PDEControlDataIsEnabled(d)) return;
    PDEControlDataSetEnabled(d, false);
    state->greyedControls.push_back(d);
}

// Items greyed by the rule's second target; a selection on one moves to the first item left.
void greyItems(PDEControlDataRef popup, const ConstraintItem& target, ZRSession session, ConstraintPassState* state) {
    if (PDEControlDataKind(popup) != kControlKindPopupButton) return;
    std::vector<int32_t> positions =
        target.index >= 0 ? std::vector<int32_t>{target.index} : positionsOf(popup, fieldText(target.value), session);
    // Read before the greying, so that the loop can tell whether the selected position is among
    // those the rule forbids.
    int32_t current = PDEControlDataGetIntValue(popup, 1);
    bool moved = false;
    for (int32_t p : positions) {
        greyItem(popup, p, state);
        moved = moved || p == current;
    }
    if (!moved) return;
    for (int32_t i = 0; i < PDEControlDataItemGetCount(popup); ++i) {
        if (!PDEControlDataItemIsEnabled(popup, i)) continue;
        PDEControlDataSetIntValue(popup, i, 0);
        return;
    }
    // Reached only when no item is left enabled; the whole pop-up is then greyed, because there is
    // nothing to move the selection to.
    greyControl(popup, state);
}

void warnItems(PDEControlDataRef popup, const ConstraintItem& target, ZRSession session, TrayRulePass* pass) {
    if (PDEControlDataKind(popup) != kControlKindPopupButton) return;
    std::vector<int32_t> positions =
        target.index >= 0 ? std::vector<int32_t>{target.index} : positionsOf(popup, fieldText(target.value), session);
    pde::IconRef warning = GetIconRefArgument("Warning", nullptr, nullptr, FourCharCode("ICNC"));
    for (int32_t p : positions) {
        if (p < 0 || p >= PDEControlDataItemGetCount(popup)) continue;
        // The icon is saved before it is replaced. If two rules warn about the same item, the
        // second record holds the warning icon itself, which is why the records must be restored
        // in reverse order.
        pass->warnedItems.push_back({popup, p, popup->control->items[static_cast<size_t>(p)].icon});
        PDEControlDataSetIconByIndex(popup, p, warning);
    }
}

std::string textOf(const cf::Value& v) { return v.asString() ? *v.asString() : std::string(); }

// The first 15 characters and "..." for a name of 16 characters or more.
std::string shortPaperName(const std::string& name) {
    size_t characters = 0, cut = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;  // inside a character
        // The cut is the byte offset where the sixteenth character starts, so a UTF-8 character is
        // not split. Sixteen ASCII letters are cut at byte 15, sixteen two-byte characters at byte
        // 30, and a name of exactly 15 characters is returned whole.
        if (characters == 15) cut = i;
        ++characters;
    }
    return characters >= 16 ? name.substr(0, cut) + "..." : name;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// The hints that name the trays and paper types the job's paper allows.
std::string vTrayCstEditHintMessage_1001(ZRSession session, const std::string& key, bool isUI) {
    PPDReference ppd;
    bool hasPPD = GetPPDReference(session, &ppd, 0) == 0 && ppd;
    uint8_t release = 0;
    std::string jobPaper = textOf(GetPaperNameByStandardTicketArgument(&release, session));
    CSTLimitedPair paper{"PageSize", jobPaper, 0};
    PPDUIOptionRef supported = hasPPD ? CreatePPDUIOption(ppd, "SupportPageSize", session) : nullptr;
    cf::Value supportedValue;
    // The SupportPageSize value replaces the page size as the paper condition only if the option
    // has items and the ticket holds a value other than "Off".
    if (supported && PPDUIOptionGetItemCount(supported.get()) > 0 &&
        PDECustomGetJobTicketPPDDict(session, "SupportPageSize", &supportedValue) == 0 && textOf(supportedValue) != "Off")
        paper = {"SupportPageSize", textOf(supportedValue), 0};
    std::string paperName = textOf(CopyDocumentPaperNameArgument(session));
    std::vector<std::string> trays, types;
    PPDUIOptionRef slots = hasPPD ? CreatePPDUIOption(ppd, "ZRInputSlot", session) : nullptr;
    for (size_t i = 0; slots && i < slots->choices.size(); ++i) {
        CSTLimitedPair slot{"ZRInputSlot", slots->choices[i].key, 0};
        if (!bMatchLimitedConditionArgument(session, &paper, &slot, 1, 1, 1, kCstKindWarningIcon, isUI))
            trays.push_back(slots->choices[i].alias);
    }
    cf::Value jobSlot;
    PDECustomGetJobTicketPPDDict(session, "ZRInputSlot", &jobSlot);
    const CSTLimitedPair pairs[] = {paper, {"ZRInputSlot", textOf(jobSlot), 0}};
    PPDUIOptionRef media = hasPPD ? CreatePPDUIOption(ppd, "MediaType", session) : nullptr;
    bool converts = MyTicketIsConvertedKey(session, "MediaType");
    for (size_t i = 0; media && i < media->choices.size(); ++i) {
        std::string value = media->choices[i].key;
        if (converts) {
            cf::Value c = MyTicketGetConvertedSetting(session, "MediaType", cf::Value::string(value), kConvertToPPDKeyword);
            if (c.asString()) value = *c.asString();
        }
        // "NoSetting" is no paper type to recommend, so it is left out before the rules are asked.
        // The comparison follows the conversion and ignores case.
        if (strcasecmp(value.c_str(), "NoSetting") == 0) continue;
        CSTLimitedPair type{"MediaType", value, 0};
        if (bMatchLimitedConditionArgument(session, pairs, &type, 2, 1, 2, kCstKindWarningIcon, isUI)) continue;
        cf::Value alias = PDECustomGetPPDAliasItem("MediaType", cf::Value::string(value), ppd, session);
        types.push_back(alias.asString() ? *alias.asString() : value);
    }
    std::string pattern = textOf(ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), "Localizable", nullptr));
    // Without a document paper name the pattern is returned with its placeholders unfilled.
    if (paperName.empty()) return pattern;
    const std::string args[] = {shortPaperName(paperName), joined(trays), joined(types)};
    size_t at = 0;
    for (const std::string& arg : args) {
        at = pattern.find("%@", at);
        if (at == std::string::npos) break;
        pattern.replace(at, 2, arg);
        at += arg.size();
    }
    return pattern;
}

}  // namespace

// Evaluates each condition of the rule against the selected tray or the job, then combines the
// results through the rule's token expression. A rule with a missing condition list, too few
// conditions, none at all or too deep an expression does not hold.
bool bTrayCstMatchConditionArgument(const ConstraintRule& rule, const ConstraintHelpTable& help,
                                    _TrayPluginContextBlock* context, ZRSession session) {
    if (!context || !stackFits(rule.tokens, rule.nTokens)) return false;
    const std::vector<ConstraintItem>* items = nullptr;
    if (rule.ruleIndex >= 0 && static_cast<size_t>(rule.ruleIndex) < help.conditionLists.size())
        items = &help.conditionLists[static_cast<size_t>(rule.ruleIndex)];
    // The count is read as 0 to 255, so a high byte does not turn into a negative number.
    int32_t n = static_cast<unsigned char>(rule.nConditions);
    if (n > 0 && (!items || static_cast<int32_t>(items->size()) < n)) return false;  // a missing condition
    std::vector<char> results(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i)
        results[static_cast<size_t>(i)] = ConstraintConditionHolds((*items)[static_cast<size_t>(i)],
                                                                   valueFor(context, (*items)[static_cast<size_t>(i)], session));
    std::unique_ptr<bool[]> flags(new bool[static_cast<size_t>(n) + 1]);
    for (int32_t i = 0; i < n; ++i) flags[static_cast<size_t>(i)] = results[static_cast<size_t>(i)] != 0;
    if (n == 0) return false;
    return ConstraintExpressionHolds(rule.tokens, rule.nTokens, flags.get(), n);
}

// Each pass starts from the state before the last one and applies the rules that hold for the
// selected tray. Control rules set or grey a control, item rules grey pop-up choices, warning
// rules also change their icons, and hint rules show a text for the control being explained.
void TrayListApplyRules(PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                        ZRSession session, _TrayPluginContextBlock* context, ConstraintHelpRecord* help,
                        TrayRulePass* pass) {
    // Undoing comes before the check for missing rules, so even a pass that can apply nothing
    // removes the greying and icons of the last one.
    ConstraintPassUndo(&pass->state);
    // Restored newest first: for an item warned about twice, the original icon was recorded first
    // and so must be put back last.
    for (auto it = pass->warnedItems.rbegin(); it != pass->warnedItems.rend(); ++it)
        PDEControlDataSetIconByIndex(it->popup, it->position, it->before);
    pass->warnedItems.clear();
    ConstraintPassState* state = &pass->state;
    // The table for the UI: the one without it holds no hint rules.
    const ConstraintHelpTable* rules = PDECoreGetCSTHelpTablePtrArgument(session, true);
    if (!rules || !context) return;
    for (int32_t r = 0; r < rules->ruleCount; ++r) {
        const ConstraintRule& rule = rules->rules[r];
        const std::string key = fieldText(rule.target.key);
        if (rule.kind == kCstKindEnd) break;
        // A rule for a key that the dialog does not have is skipped before its conditions are
        // evaluated. Hints are exempt because they need no control, only a matching help name.
        if (!boundToDialog(table, key) && rule.kind != kCstKindHint) continue;
        if (!bTrayCstMatchConditionArgument(rule, *rules, context, session)) continue;
        const _KEYTABLE_UICST_PPD* row = nullptr;
        PDEControlDataRef target = targetControl(table, keyTable, keyCount, key, &row);
        int nActions = static_cast<unsigned char>(rule.nActions);
        switch (rule.kind) {
        case kCstKindControl:
            if (!target) break;
            // The forced value is set and passed on to the ticket before the actions run, so a
            // rule can fix a control's value and grey it as well.
            if (!fieldText(rule.target2.value).empty() && rule.target2.op == kCstOpSetValue) {
                PDEControlDataSetIntValue(target, rule.target2.index, 0);
                PDECustomSetJobTicketWithArgument(target, session);
            }
            for (int a = 0; a < nActions; ++a) {
                if (rule.actions[a].code != kCstActionGrayOut) continue;
                greyControl(target, state);
                // The related controls come from the key table row and follow the target when it
                // is greyed; at most 32 IDs are read, whatever the stored count says.
                for (int32_t i = 0; row && row->related && i < row->related->count && i < 32; ++i)
                    greyControl(PDEControlDataGetByID(table, row->related->ids[i]), state);
            }
            break;
        case kCstKindPopupItem:
            for (int a = 0; target && a < nActions; ++a)
                if (rule.actions[a].code == kCstActionGrayOut) greyItems(target, rule.target2, session, state);
            break;
        case kCstKindWarningIcon:
            if (!target) break;
            warnItems(target, rule.target2, session, pass);
            for (int a = 0; a < nActions; ++a)
                if (rule.actions[a].code == kCstActionGrayOut) greyItems(target, rule.target2, session, state);
            break;
        case kCstKindHint:
            for (int a = 0; help && a < nActions; ++a) {
                // A hint appears only if the caller passed a help record whose name equals the
                // rule's target value.
                if (rule.actions[a].code != kCstActionHint || fieldText(rule.target.value) != help->name) continue;
                char name[16];
                int32_t parameter = rule.actions[a].parameter;
                // The number is padded to three digits, so parameter 7 gives "HINT_007" while 1001
                // gives "HINT_1001". The same name serves as the key of the localized text.
                std::snprintf(name, sizeof name, "HINT_%03d", parameter);
                cf::Value text = parameter == 1001 || parameter == 1002
                                     ? cf::Value::string(vTrayCstEditHintMessage_1001(session, name, false))
                                     : ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(name), "Localizable", nullptr);
                // A text equal to its own key means that no translation was found, so the raw key
                // is not shown to the user.
                if (text.asString() && *text.asString() != name) PDECoreCSTHelpDisplayArgument(text, session, help);
            }
            break;
        default:
            break;
        }
    }
}

// Finds the trays whose own paper type is forbidden by a rule. It selects each tray in turn for
// the rule matcher, and sets isConstraints when the rule's forbidden value is the type that the
// tray holds.
void TrayListMarkTrays(PDEControlTableRef table, ZRSession session, _TrayPluginContextBlock* context) {
    if (!context) return;
    TrContext* model = &context->trayContext;
    const int32_t selected = context->selectedItem;
    // Marks are cleared before anything can return, so old ones do not survive if the rules or the
    // PPD are unavailable. Counting starts at 1 because model tray 0 is the automatic source, not
    // a device tray.
    for (int64_t i = 1; i < model->trayCount; ++i) model->trayList[static_cast<size_t>(i)].isConstraints = 0;
    const ConstraintHelpTable* rules = PDECoreGetCSTHelpTablePtrArgument(session, false);
    PPDReference ppd;
    if (!rules || GetPPDReference(session, &ppd, 0) != 0 || !ppd) return;
    bool converts = MyTicketIsConvertedKey(session, "MediaType");
    for (int32_t r = 0; r < rules->ruleCount; ++r) {
        const ConstraintRule& rule = rules->rules[r];
        if (rule.kind == kCstKindEnd) break;
        const std::string key = fieldText(rule.target.key);
        if (!boundToDialog(table, key) && rule.kind != kCstKindWarningIcon) continue;
        PPDUIOptionRef option = CreatePPDUIOption(ppd, key.c_str(), session);
        if (!option) continue;
        const std::string forbidden = fieldText(rule.target2.value);
        for (int64_t t = 1; t < model->trayCount; ++t) {
            // The selection is borrowed for the test, since the matcher reads the tray keys
            // through it. From here on the function must not return before the saved selection is
            // put back at the end.
            context->selectedItem = static_cast<int32_t>(t);
            if (!bTrayCstMatchConditionArgument(rule, *rules, context, session)) continue;
            const cf::Value type = model->trayList[static_cast<size_t>(t)].optMediaType.key;
            for (const _PPDUIChoice& choice : option->choices) {
                std::string shown = choice.key;
                if (converts) {
                    cf::Value c = MyTicketGetConvertedSetting(session, key, cf::Value::string(choice.key), kConvertToPPDKeyword);
                    if (c.asString()) shown = *c.asString();
                }
                // Two forms of the choice are compared: the converted one with the rule's value
                // and the PPD key with the tray's type. If choice "A" converts to "B", a rule
                // forbidding "B" marks a tray that holds "A".
                if (shown == forbidden && type.asString() && *type.asString() == choice.key)
                    model->trayList[static_cast<size_t>(t)].isConstraints = 1;
            }
        }
    }
    context->selectedItem = selected;
}

// Looks in the cache first and falls back to the PPD's default choice, which it then remembers. A
// null cache is allowed and means that the PPD is asked each time.
cf::Value cfTrayGetPpdSelectionArgument(const std::string& keyword, std::vector<TrayPpdSelection>* cache,
                                        ZRSession session) {
    // The size must stay below the field size to leave room for the terminator; a longer keyword
    // would be cut in the record and could not be found again.
    if (keyword.empty() || keyword.size() >= kTrayPpdSelectionTextSize) return {};
    for (size_t i = 0; cache && i < cache->size(); ++i) {
        const TrayPpdSelection& entry = (*cache)[i];
        const std::string selection = recordText(entry.selection);
        // A record with an empty selection does not count as a hit, so the search goes on and may
        // end at the PPD default.
        if (recordText(entry.keyword) == keyword && !selection.empty()) return cf::Value::string(selection);
    }
    PPDReference ppd;
    if (GetPPDReference(session, &ppd, 0) != 0 || !ppd) return {};
    _PPDUIOption option;
    if (!SetupPPDUIOption(&option, ppd, keyword.c_str(), session)) return {};
    cf::Value selection = PPDUIOptionIndexToKey(&option, option.defaultIndex);
    // The option is cleared only after its default choice has been fetched; a failed setup has
    // already returned above.
    ClearPPDUIOption(&option);
    const std::string* text = selection.asString();
    if (!text || text->empty()) return {};
    // A selection too long for the record is still returned but not cached, so a later call cannot
    // get a shortened value.
    if (cache && text->size() < kTrayPpdSelectionTextSize) {
        TrayPpdSelection entry{};
        std::snprintf(entry.keyword, sizeof entry.keyword, "%s", keyword.c_str());
        std::snprintf(entry.selection, sizeof entry.selection, "%s", text->c_str());
        cache->insert(cache->begin(), entry);  // the newest in front
    }
    return selection;
}
