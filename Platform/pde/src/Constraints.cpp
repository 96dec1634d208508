/*
 * Evaluates constraint rules and applies those that hold to the controls of a view. A rule's
 * conditions become booleans, which ConstraintExpressionHolds combines by running the rule's token
 * list. PDEConstraintApplyViewRules first undoes the previous pass, then takes the rules in order,
 * reading values from the view's controls or, where no control has the key, from the job ticket.
 * Greyed controls, greyed items and replaced icons are noted in a ConstraintPassState, so the
 * caller must pass the same state to the next run.
 */
#include "pde/Constraints.h"

#include <cstdio>
#include <cstring>

#include "pde/JobTicket.h"
#include "pde/Localization.h"

namespace {

// A NUL-terminated copy of a fixed text field (a field without its NUL is cut).
std::string fieldText(const char (&field)[kConstraintTextLength]) {
    // strnlen is what keeps the read within the array when the NUL is missing.
    return std::string(field, strnlen(field, kConstraintTextLength));
}

}  // namespace

// A value with text is compared by its text, and the condition's index is then ignored; otherwise
// the number is compared with the index. The ordering operators are defined for numbers, so they
// fail on text even when it consists of digits.
bool ConstraintConditionHolds(const ConstraintItem& condition, const ConstraintKeyValue& value) {
    const int64_t index = condition.index;
    switch (condition.op) {
    case kCstOpEqual:
        return value.hasText ? value.text == fieldText(condition.value) : value.number == index;
    case kCstOpNotEqual:
        return value.hasText ? value.text != fieldText(condition.value) : value.number != index;
    case kCstOpLess:
        return !value.hasText && value.number < index;
    case kCstOpGreater:
        return !value.hasText && value.number > index;
    case kCstOpLessOrEqual:
    case kCstOpLessOrEqual2:
        return !value.hasText && value.number <= index;
    case kCstOpGreaterOrEqual:
    case kCstOpGreaterOrEqual2:
        return !value.hasText && value.number >= index;
    default:
        // A condition with an unknown operator does not hold.
        return false;
    }
}

// Runs the tokens with an accumulator, one operand and a small stack. To get (0 and 1) or (2 and
// 3) the list is 0, 1, And, Push, 2, 3, And, Pop, Or: Push saves the first result and makes 2 load
// the accumulator, Pop brings the saved result back as the operand, and Or joins the two.
bool ConstraintExpressionHolds(const int32_t* tokens, int32_t nTokens, const bool* results, int32_t nResults,
                               TokenDialect dialect) {
    // A position outside the results, or a missing results array, reads as false.
    auto result = [&](int32_t position) { return results && position >= 0 && position < nResults && results[position]; };

    bool accumulator = result(0);  // an expression of only the terminator is condition 0
    bool operand = false;
    bool loadAccumulator = true;   // the next condition loads the accumulator
    bool stack[kCstStackDepth];
    int32_t depth = 0;

    // The count leaves out the terminator, so one more entry is read: a count of 0 looks at one
    // token. The cap is tested before the addition, which keeps the largest int32_t from
    // overflowing.
    int32_t limit = nTokens < 0 ? 0 : (nTokens >= kCstMaxTokens ? kCstMaxTokens : nTokens + 1);
    for (int32_t i = 0; tokens && i < limit; ++i) {
        const int32_t token = tokens[i];
        if (token == kCstTerminator) break;
        // The terminator was handled above; any other negative token makes the whole expression
        // false.
        if (token < 0) return false;
        // Small tokens are condition positions and larger ones are operators. The first position
        // after the start or a Push goes to the accumulator, later ones to the operand.
        if (token <= kCstMaxConditionPosition) {
            (loadAccumulator ? accumulator : operand) = result(token);
            loadAccumulator = false;
            continue;
        }
        switch (token) {
        case kCstTokenAnd: accumulator = accumulator && operand; break;
        case kCstTokenOr: accumulator = accumulator || operand; break;
        case kCstTokenPush:
            // This test and the one for Pop keep depth between 0 and kCstStackDepth.
            if (depth < kCstStackDepth) stack[depth++] = accumulator;
            loadAccumulator = true;
            break;
        case kCstTokenPop:
            // Goes to the operand and not the accumulator, so the And or Or that follows combines
            // it with the newer result.
            if (depth > 0) operand = stack[--depth];
            break;
        case kCstTokenNot:
            // In the other dialect the token is passed over and the accumulator stays as it is.
            if (dialect == TokenDialect::WithNot) accumulator = !accumulator;
            break;
        default: break;  // no meaning in an expression
        }
    }
    return accumulator;
}

bool ConstraintRuleHolds(const ConstraintRule& rule,
                         const std::function<ConstraintKeyValue(const ConstraintItem&)>& valueOf,
                         TokenDialect dialect) {
    // Read as unsigned, since counts from 128 to 255 may be stored as negative chars. The highest,
    // 255, still fits the array below.
    const int32_t n = static_cast<unsigned char>(rule.nConditions);
    bool results[256] = {};
    // The conditions are evaluated up front, without stopping at the first false one, because the
    // tokens may refer to them in any order.
    for (int32_t i = 0; rule.conditions && i < n; ++i) results[i] = ConstraintConditionHolds(rule.conditions[i], valueOf(rule.conditions[i]));
    return ConstraintExpressionHolds(rule.tokens, rule.nTokens, results, rule.conditions ? n : 0, dialect);
}

// Looks for a PPD text first, then for a number in the print settings, then for one in the page
// format. The first hit wins, so a key with a text is compared as text. Without a hit the value
// keeps its defaults.
ConstraintKeyValue ConstraintJobValueOf(ZRSession session, const std::string& key) {
    ConstraintKeyValue v;
    cf::Value ticket;
    if (PDECustomGetJobTicketPPDDict(session, key, &ticket) == 0 && ticket.asString()) {
        v.text = *ticket.asString();
        v.hasText = true;
        return v;
    }
    int32_t number = 0;
    if (PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, key.c_str(), &number) == 0 ||
        PDECustomGetJobTicketSInt32DictPMPageFormatRef(session, key.c_str(), &number) == 0)
        v.number = number;
    return v;
}

// Counts up to the end row. An array without one stops at kCstMaxRules, and a null array has no
// rules.
int32_t ConstraintRuleCount(const ConstraintRule* rules) {
    int32_t n = 0;
    while (rules && n < kCstMaxRules && rules[n].kind != kCstKindEnd) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// The framework's pass over a view

namespace {

// One run of the rules over one control table. It owns neither the table nor the key table, so
// both must outlive it. Changes that have to be reversed later go into the state passed to the
// methods, not into the object.
class ViewRulePass {
public:
    ViewRulePass(ZRSession session, PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount)
        : session_(session), table_(table), keyTable_(keyTable), keyCount_(keyTable ? keyCount : 0) {}

    // The controls bound to key: through the key table, else the control table.
    std::vector<std::pair<PDEControlDataRef, const _ST_RELATED_ID*>> controlsOf(const std::string& key) const {
        std::vector<std::pair<PDEControlDataRef, const _ST_RELATED_ID*>> found;
        // The key table ends at keyCount or at the first empty key, whichever comes first.
        for (int32_t i = 0; i < keyCount_ && keyTable_[i].key[0]; ++i) {
            if (std::string(keyTable_[i].key, strnlen(keyTable_[i].key, kPPDKeyLength)) != key) continue;
            // A row whose control is not in this view is skipped, so one key table can serve
            // several views.
            if (PDEControlDataRef data = PDEControlDataGetByID(table_, keyTable_[i].controlID))
                found.push_back({data, keyTable_[i].related});
        }
        // Used only when the key table gave nothing. Controls found this way have no related IDs,
        // so greying them affects no companions.
        if (found.empty()) {
            for (int32_t i = 0; i < PDEControlDataTblGetCount(table_); ++i) {
                PDEControlDataRef data = PDEControlDataGetByIndex(table_, i);
                if (data->key == key && ControlKindHasValue(data->kind)) found.push_back({data, nullptr});
            }
        }
        return found;
    }

    // The control's setting is preferred to the ticket, so the rules see a choice made in the view
    // even when the ticket still holds another. With several controls for one key, the first one
    // decides.
    ConstraintKeyValue valueOf(const ConstraintItem& item) const {
        const std::string key = fieldText(item.key);
        ConstraintKeyValue v;
        auto controls = controlsOf(key);
        if (!controls.empty()) {
            PDEControlDataRef data = controls.front().first;
            cf::Value setting = data->setting;
            if (data->kind == kControlKindCheckBox) {
                v.number = PDEControlDataGetIntValue(data, 0);
                // Rules name check box states by these words, not by the "True" and "False" of the
                // setting, so a condition on "True" does not match a ticked box.
                v.text = v.number ? "Checked" : "UnChecked";
                v.hasText = true;
            } else {
                v.hasText = setting.is(cf::Type::String);
                if (v.hasText) v.text = *setting.asString();
                // A pop-up with nothing chosen has no text and gives -1 here, which equals the
                // default index of a condition without one.
                v.number = PDEControlDataGetIntValue(data, 0);
            }
            return v;
        }
        return ConstraintJobValueOf(session_, key);
    }

    void undo(ConstraintPassState* state) const { ConstraintPassUndo(state); }

    // Carries out one rule whose conditions hold. It acts on every control bound to the target
    // key, and the rule's kind decides whether the whole control, an item or the icon is changed.
    void apply(const ConstraintRule& rule, ConstraintPassState* state) const {
        const std::string targetKey = fieldText(rule.target.key);
        const std::string targetValue = fieldText(rule.target.value);
        const int32_t nActions = rule.actions ? static_cast<unsigned char>(rule.nActions) : 0;
        auto greyedOut = [&] {
            for (int32_t a = 0; a < nActions; ++a) {
                if (rule.actions[a].code == kCstActionGrayOut) return true;
            }
            return false;
        };
        // Hints only add text to the state, so they are finished before any control is looked up.
        if (rule.kind == kCstKindHint) {
            for (int32_t a = 0; a < nActions; ++a) showHint(rule.actions[a], state);
            return;
        }
        for (auto& [data, related] : controlsOf(targetKey)) {
            switch (rule.kind) {
            case kCstKindControl:
                // The new value is not noted in the state, so undoing the pass leaves it in place,
                // and rules further down the list already see it.
                if (rule.target.op == kCstOpSetValue) setValue(data, rule.target, targetValue);
                if (greyedOut()) greyControl(data, related, state);
                break;
            case kCstKindPopupItem:
                // The kind alone is enough to grey the item here; the rule's actions are not
                // consulted.
                greyItem(data, targetValue, state);
                break;
            case kCstKindWarningIcon:
                // The old icon must be saved before the next statement replaces it.
                state->warnedControls.push_back({data, data->control ? data->control->icon : nullptr});
                PDEControlDataSetIcon(data, GetIconRefArgument("Warning", nullptr, nullptr, FourCharCode("ICNC")));
                if (greyedOut()) greyItem(data, targetValue, state);
                break;
            default:
                break;
            }
        }
    }

private:
    static void setValue(PDEControlDataRef data, const ConstraintItem& target, const std::string& value) {
        // A check box takes its state from the target's index, where nonzero means ticked. Other
        // kinds take the text, and a pop-up without such a choice keeps its current one.
        if (data->kind == kControlKindCheckBox) PDEControlDataSetIntValue(data, target.index, 0);
        else PDEControlDataSetPPDValueString(data, cf::Value::string(value));
    }

    // Disables the control and its companions from the key table. Both are noted in the state, so
    // that an undo reaches the companions too.
    void greyControl(PDEControlDataRef data, const _ST_RELATED_ID* related, ConstraintPassState* state) const {
        PDEControlDataSetEnabled(data, false);
        state->greyedControls.push_back(data);
        for (int32_t i = 0; related && related->ids && i < related->count; ++i) {
            PDEControlDataRef companion = PDEControlDataGetByID(table_, related->ids[i]);
            if (!companion) continue;
            PDEControlDataSetEnabled(companion, false);
            state->greyedControls.push_back(companion);
        }
    }

    static void greyItem(PDEControlDataRef data, const std::string& keyword, ConstraintPassState* state) {
        for (int32_t i = 0; i < PDEControlDataItemGetCount(data); ++i) {
            // The loop goes on after a match, so duplicate keywords are greyed as well. The
            // control needs no null test here, because a row without one has an item count of 0.
            if (data->control->items[static_cast<size_t>(i)].keyword != keyword) continue;
            PDEControlDataItemSetEnabled(data, i, false);
            state->greyedItems.push_back({data, i});
        }
    }

    void showHint(const ConstraintAction& action, ConstraintPassState* state) const {
        if (action.code != kCstActionHint) return;
        char key[32];
        // The number is padded to three digits: parameter 7 looks up "HINT_007".
        snprintf(key, sizeof key, "HINT_%03d", action.parameter);
        cf::Value text = ZRCopyLocalizedStringFromTableInBundle(session_, cf::Value::string(key), "Localizable", nullptr);
        // Getting the key itself back counts as having no text, so a bare "HINT_007" is not shown.
        if (text.is(cf::Type::String) && *text.asString() != key) state->hints.push_back(*text.asString());
    }

    ZRSession session_;
    PDEControlTableRef table_;
    const _KEYTABLE_UICST_PPD* keyTable_;
    int32_t keyCount_;
};

}  // namespace

// Controls return to their initial enabled state and not to the one they had just before the pass,
// while greyed items simply become enabled. The state is emptied at the end, so a second call
// changes nothing.
void ConstraintPassUndo(ConstraintPassState* state) {
    if (!state) return;
    for (PDEControlDataRef data : state->greyedControls) PDEControlDataSetEnabled(data, PDEControlDataInitEnable(data));
    for (auto& [data, index] : state->greyedItems) PDEControlDataItemSetEnabled(data, index, true);
    // Backwards, so a control warned twice gets its first icon back.
    for (auto it = state->warnedControls.rbegin(); it != state->warnedControls.rend(); ++it)
        PDEControlDataSetIcon(it->first, it->second);
    *state = ConstraintPassState();
}

int PDEConstraintApplyViewRules(ZRSession session, PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable,
                                int32_t keyCount, const ConstraintRule* rules, ConstraintPassState* state) {
    // Without a caller's state the notes are lost on return, and a later call cannot undo this
    // pass.
    ConstraintPassState scratch;
    if (!state) state = &scratch;
    ViewRulePass pass(session, table, keyTable, keyCount);
    // Comes before any rule is tested, so greying from rules that no longer hold does not linger.
    pass.undo(state);
    const int32_t n = ConstraintRuleCount(rules);
    for (int32_t i = 0; i < n; ++i) {
        const ConstraintRule& rule = rules[i];
        // Rules are tested and applied one at a time, so a value set by one rule can make a later
        // one hold. Their order therefore matters.
        if (ConstraintRuleHolds(rule, [&](const ConstraintItem& item) { return pass.valueOf(item); })) pass.apply(rule, state);
    }
    return 0;
}

// Disables the companions listed for this control's ID but not the control itself. Nothing is
// noted in a pass state, so ConstraintPassUndo does not bring them back. IDs missing from the
// table are ignored.
void UIConstraintsPPDDisableRelatedControl(PDEControlTableRef table, PDEControlDataRef data,
                                           const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount) {
    if (!data || !keyTable) return;
    for (int32_t i = 0; i < keyCount && keyTable[i].key[0]; ++i) {
        const _ST_RELATED_ID* related = keyTable[i].related;
        if (keyTable[i].controlID != data->controlID || !related || !related->ids) continue;
        for (int32_t k = 0; k < related->count; ++k) PDEControlDataSetEnabled(PDEControlDataGetByID(table, related->ids[k]), false);
    }
}
