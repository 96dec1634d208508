/*
 * Builds the tables of constraint rules that a print session keeps, and answers questions against
 * them. Rules come from the product's plist and from the PPD's UIConstraints; both are first
 * collected as RuleParts, then buildTable lays them out as arrays linked by raw pointers.
 * PDECoreCreateCSTHelpTableArgument has to run before the getter returns a table. There are two
 * tables, one with hint rules for the UI and one without, and both stay in the session's context.
 */
#include "pde/ConstraintHelp.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "PPDFile.h"
#include "SessionRecord.h"
#include "pde/Constraints.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr int32_t kMaxRuleConditions = 255;  // nConditions is a byte
constexpr ConstraintItem kTerminatorItem = {"", "", -1, kCstTerminator};

// The size test leaves room for the closing NUL. An embedded NUL is refused because fieldText
// would stop there and read back a shorter word.
bool copyText(const std::string& text, char (&field)[kConstraintTextLength]) {
    // A text that does not fit is refused, never cut: a cut keyword names another choice.
    if (text.size() >= kConstraintTextLength || text.find('\0') != std::string::npos) return false;
    std::memset(field, 0, kConstraintTextLength);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// strnlen keeps the read inside the array when the field has no NUL.
std::string fieldText(const char (&field)[kConstraintTextLength]) {
    return std::string(field, strnlen(field, kConstraintTextLength));
}

// A number outside 32 bits gives the fallback, not a truncated value that could pass for another
// one.
int32_t intOf(const cf::Value& v, int32_t fallback) {
    auto n = v.asInteger();
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return fallback;
    return static_cast<int32_t>(*n);
}

// A rule under construction, before its pointers are set.
struct RuleParts {
    int32_t kind = 0;
    std::vector<ConstraintItem> conditions;
    std::vector<int32_t> tokens;  // without the terminator
    ConstraintItem target{};
    std::vector<ConstraintAction> actions;
};

// Writes the tokens in the order the evaluator expects: the first condition loads the accumulator,
// and each later one is followed by its And. For n = 3 the result is 0, 1, And, 2, And.
std::vector<int32_t> allConditionsAnded(size_t n) {
    std::vector<int32_t> tokens;
    for (size_t i = 0; i < n; ++i) {
        tokens.push_back(static_cast<int32_t>(i));
        if (i > 0) tokens.push_back(kCstTokenAnd);
    }
    return tokens;
}

// Accepts 1 to 255 conditions, and one bad entry refuses the whole list. Items read before the bad
// one stay in out, so the caller must discard it on false.
bool conditionsFromPlist(const cf::Value& list, std::vector<ConstraintItem>* out) {
    const cf::Array* items = list.asArray();
    if (!items || items->empty() || items->size() > kMaxRuleConditions) return false;
    for (const cf::Value& d : *items) {
        ConstraintItem item{};
        if (!pde::ConstraintItemFromPlist(d, &item)) return false;
        out->push_back(item);
    }
    return true;
}

// A missing list means that all conditions must hold, while a value that is present but not an
// array is an error. The strict size limit leaves a place for the terminator that is added later.
bool tokensFromPlist(const cf::Value& list, size_t nConditions, std::vector<int32_t>* out) {
    if (list.isNull()) {
        *out = allConditionsAnded(nConditions);
        return true;
    }
    const cf::Array* items = list.asArray();
    if (!items || items->size() >= static_cast<size_t>(kCstMaxTokens)) return false;
    for (const cf::Value& t : *items) {
        auto n = t.asInteger();
        if (!n || *n < 0 || *n > INT32_MAX) return false;
        // A terminator inside the list ends it; entries after it are not looked at.
        if (*n == kCstTerminator) break;
        out->push_back(static_cast<int32_t>(*n));
    }
    return true;
}

// Returns false as soon as one part is invalid, leaving the rule half filled, so callers keep it
// only on true.
bool ruleFromPlist(const cf::Value& d, RuleParts* rule) {
    rule->kind = intOf(d.get("Kind"), 0);
    if (rule->kind < kCstKindControl || rule->kind > kCstKindHint) return false;
    if (!conditionsFromPlist(d.get("Conditions"), &rule->conditions)) return false;
    if (!tokensFromPlist(d.get("Tokens"), rule->conditions.size(), &rule->tokens)) return false;
    if (!pde::ConstraintItemFromPlist(d.get("Target"), &rule->target)) return false;
    // Actions are optional: without an array the rule is kept with none.
    if (const cf::Array* actions = d.get("Actions").asArray()) {
        if (actions->size() > 127) return false;  // nActions is a byte
        for (const cf::Value& a : *actions) {
            // The -1 fallback makes an entry without a usable code refuse the rule, whereas a
            // missing Parameter just becomes 0.
            int32_t code = intOf(a.get("Action"), -1);
            if (code < 0) return false;
            rule->actions.push_back({code, intOf(a.get("Parameter"), 0)});
        }
    }
    return true;
}

ConstraintItem item(const char* key, const char* value, int32_t op) {
    ConstraintItem i{};
    copyText(key, i.key);
    copyText(value, i.value);
    i.index = -1;
    i.op = op;
    return i;
}

// The PPD's UIConstraints: "*A a *B b" greys choice b of B while A is a;
// without b the whole of B; without a, while A is anything but off.
std::vector<RuleParts> rulesFromPPD(const PPDReference& ppd) {
    std::vector<RuleParts> rules;
    if (!ppd) return rules;
    ppd_file_t* file = ppd->get();
    for (int i = 0; i < file->num_consts; ++i) {
        const ppd_const_t& c = file->consts[i];
        RuleParts r;
        if (c.choice1[0]) {
            r.conditions.push_back(item(c.option1, c.choice1, kCstOpEqual));
        } else {
            // The four tests are joined by And, so the condition holds for a text value that is
            // none of the off words. "Tray2" passes all four, while "None" fails the first and
            // with it the rule.
            for (const char* off : {"None", "False", "Off", ""}) r.conditions.push_back(item(c.option1, off, kCstOpNotEqual));
        }
        r.tokens = allConditionsAnded(r.conditions.size());
        // Without a second choice the rule aims at the control as a whole, otherwise at the one
        // item with that keyword.
        r.kind = c.choice2[0] ? kCstKindPopupItem : kCstKindControl;
        r.target = item(c.option2, c.choice2, kCstTerminator);
        r.actions.push_back({kCstActionGrayOut, 0});
        rules.push_back(std::move(r));
    }
    return rules;
}

// Plist rules come first in the table and PPD rules after them. The rules point into vectors owned
// by the same table, so they are valid only as long as the table lives and its vectors are not
// changed.
std::unique_ptr<ConstraintHelpTable> buildTable(std::vector<RuleParts> plistRules, std::vector<RuleParts> ppdRules,
                                                bool withHints) {
    auto table = std::make_unique<ConstraintHelpTable>();
    std::vector<RuleParts> all;
    for (auto* source : {&plistRules, &ppdRules}) {
        for (RuleParts& r : *source) {
            // Skipped before the counting, so plistRuleCount matches the plist rules really in the
            // table.
            if (!withHints && r.kind == kCstKindHint) continue;
            if (source == &plistRules) ++table->plistRuleCount;
            all.push_back(std::move(r));
        }
    }
    const size_t n = all.size();
    // The storage gets its final size before any pointer into it is taken.
    table->conditionLists.resize(n);
    table->tokenStorage.resize(n);
    table->actionStorage.resize(n);
    // One row more than there are rules, for the end mark that lets readers walk the array without
    // a count.
    table->ruleStorage.resize(n + 1);
    for (size_t i = 0; i < n; ++i) {
        RuleParts& p = all[i];
        table->conditionLists[i] = p.conditions;
        // The terminator goes in before data() is taken below, because push_back may move the
        // buffer. nConditions and nTokens leave it out.
        table->conditionLists[i].push_back(kTerminatorItem);
        table->tokenStorage[i] = p.tokens;
        table->tokenStorage[i].push_back(kCstTerminator);
        table->actionStorage[i] = p.actions;
        ConstraintRule& r = table->ruleStorage[i];
        r.kind = p.kind;
        // The index is the place in this table, not in the plist: if the second of three rules is
        // a dropped hint, the third gets index 1.
        r.ruleIndex = static_cast<int32_t>(i);
        // A count above 127 may turn negative in a signed char, for example 200 into -56, so
        // readers must go through unsigned char to get 200 back.
        r.nConditions = static_cast<char>(p.conditions.size());
        r.conditions = table->conditionLists[i].data();
        r.nTokens = static_cast<int32_t>(p.tokens.size());
        r.tokens = table->tokenStorage[i].data();
        r.target = p.target;
        r.target2 = p.target;
        r.nActions = static_cast<char>(p.actions.size());
        // Null stands for no actions, and ViewRulePass::apply tests the pointer before it uses the
        // count.
        r.actions = table->actionStorage[i].empty() ? nullptr : table->actionStorage[i].data();
    }
    table->ruleStorage[n].kind = kCstKindEnd;
    table->ruleStorage[n].ruleIndex = static_cast<int32_t>(n);
    table->rules = table->ruleStorage.data();
    table->ruleCount = static_cast<int32_t>(n);
    return table;
}

std::vector<RuleParts> plistRulesOf(pde::PrintSession* print) {
    std::vector<RuleParts> rules;
    cf::Value path = pde::ProductFilePath(print->paths.pdePlistDir, print->productName, ".plist");
    if (!path.asString()) return rules;
    cf::Value list = pde::ReadPropertyListNoFollow(*path.asString()).get("UIConstraints");
    const cf::Array* entries = list.asArray();
    // The limit counts accepted rules, so malformed entries do not use it up, and it leaves one
    // place for the end row.
    for (size_t i = 0; entries && i < entries->size() && rules.size() < static_cast<size_t>(kCstMaxRules) - 1; ++i) {
        RuleParts r;
        // A malformed entry is dropped by itself; the others still load.
        if (ruleFromPlist((*entries)[i], &r)) rules.push_back(std::move(r));
    }
    return rules;
}

}  // namespace

namespace pde {

// Key is required and must not be empty. A missing Value becomes an empty text, a missing Index -1
// and a missing Op an equality test. The result is written only on success, so out is untouched
// after false.
bool ConstraintItemFromPlist(const cf::Value& dictionary, ConstraintItem* out) {
    const std::string* key = dictionary.get("Key").asString();
    if (!out || !key || key->empty()) return false;
    ConstraintItem i{};
    const std::string* value = dictionary.get("Value").asString();
    if (!copyText(*key, i.key) || !copyText(value ? *value : std::string(), i.value)) return false;
    i.index = intOf(dictionary.get("Index"), -1);
    i.op = intOf(dictionary.get("Op"), kCstOpEqual);
    *out = i;
    return true;
}

// Builds a table from plist entries alone, under the same limits as the session's own table but
// without any PPD rules. The caller owns the result.
std::unique_ptr<ConstraintHelpTable> ConstraintHelpTableFromPlist(const cf::Value& rules, bool withHints) {
    std::vector<RuleParts> parts;
    const cf::Array* entries = rules.asArray();
    for (size_t i = 0; entries && i < entries->size() && parts.size() < static_cast<size_t>(kCstMaxRules) - 1; ++i) {
        RuleParts r;
        if (ruleFromPlist((*entries)[i], &r)) parts.push_back(std::move(r));
    }
    return buildTable(std::move(parts), {}, withHints);
}

}  // namespace pde

int PDECoreCreateCSTHelpTableArgument(ZRSession session, bool isUI) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return -1;
    PDECoreContext& context = print->context;
    // Nothing is rebuilt once the requested table exists. A first call without UI followed by one
    // with UI gets past this test and adds just the missing table.
    if (context.constraintHelpTableNoUI && (!isUI || context.constraintHelpTable)) return 0;
    std::vector<RuleParts> plist = plistRulesOf(print);
    std::vector<RuleParts> ppd = rulesFromPPD(print->ppd);
    // The rule lists are passed as copies, since the UI table below may need them again.
    if (!context.constraintHelpTableNoUI) context.constraintHelpTableNoUI = buildTable(plist, ppd, false);
    if (isUI && !context.constraintHelpTable) context.constraintHelpTable = buildTable(plist, ppd, true);
    return 0;
}

// Gives null until the create call has built the requested table. The session's context keeps
// ownership, so the caller must not free the pointer.
const ConstraintHelpTable* PDECoreGetCSTHelpTablePtrArgument(ZRSession session, bool isUI) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return nullptr;
    return (isUI ? print->context.constraintHelpTable : print->context.constraintHelpTableNoUI).get();
}

void PDECoreCSTHelpDisplayArgument(const cf::Value& text, ZRSession, ConstraintHelpRecord* help) {
    const std::string* t = text.asString();
    // Empty and non-string texts are skipped; repeated ones are added again.
    if (!help || !t || t->empty()) return;
    help->hints.push_back(*t);
}

// Tells whether some rule of the given kind holds and aims at one of the given key and value
// pairs. The leading conditions stand in for the job's own values, so a combination can be tried
// without changing the ticket.
bool bMatchLimitedConditionArgument(ZRSession session, const CSTLimitedPair* conditions, const CSTLimitedPair* targets,
                                    int32_t conditionCount, int32_t targetCount, int32_t limitedCount, int32_t kind,
                                    bool isUI) {
    const ConstraintHelpTable* table = PDECoreGetCSTHelpTablePtrArgument(session, isUI);
    if (!table || !targets || targetCount <= 0) return false;
    if (!conditions || conditionCount < 0) conditionCount = 0;
    // Brings the count into 0 to conditionCount: 5 with three conditions becomes 3, and a negative
    // count becomes 0.
    const int32_t limited = limitedCount < 0 ? 0 : std::min(limitedCount, conditionCount);
    auto valueOf = [&](const ConstraintItem& item) {
        const std::string key = fieldText(item.key);
        // The first pair with the key wins; keys not among the pairs are read from the job.
        for (int32_t i = 0; i < limited; ++i) {
            if (conditions[i].key != key) continue;
            ConstraintKeyValue v;
            v.hasText = true;
            v.text = conditions[i].value;
            return v;
        }
        return ConstraintJobValueOf(session, key);
    };
    for (int32_t r = 0; r < table->ruleCount; ++r) {
        const ConstraintRule& rule = table->rules[r];
        if (rule.kind != kind) continue;
        const std::string key = fieldText(rule.target.key), value = fieldText(rule.target.value);
        bool named = false;
        // Key and value must both match exactly. A rule for a whole control has an empty value, so
        // it is found by a target with an empty value.
        for (int32_t t = 0; t < targetCount && !named; ++t) named = targets[t].key == key && targets[t].value == value;
        if (named && ConstraintRuleHolds(rule, valueOf)) return true;
    }
    return false;
}

// Tries the entries in order and returns the Index of the first whose conditions hold. Malformed
// entries are passed over. When none holds the return is -1 and result is not written.
int MyCSTItemConditionsArrayGetTrayIndex(const cf::Value& conditions, ZRSession session, int32_t, int32_t* result) {
    const cf::Array* entries = conditions.asArray();
    if (!entries || !result) return -1;
    for (const cf::Value& entry : *entries) {
        std::vector<ConstraintItem> items;
        std::vector<int32_t> tokens;
        auto index = entry.get("Index").asInteger();
        if (!index || *index < INT32_MIN || *index > INT32_MAX) continue;
        if (!conditionsFromPlist(entry.get("Conditions"), &items) ||
            !tokensFromPlist(entry.get("Tokens"), items.size(), &tokens))
            continue;
        tokens.push_back(kCstTerminator);
        // A plain bool array, because std::vector<bool> packs its bits and cannot be passed as
        // const bool*.
        std::unique_ptr<bool[]> flags(new bool[items.size()]);
        for (size_t i = 0; i < items.size(); ++i)
            flags[i] = ConstraintConditionHolds(items[i], ConstraintJobValueOf(session, fieldText(items[i].key)));
        // The token count is given without the terminator just added, as the evaluator expects.
        if (ConstraintExpressionHolds(tokens.data(), static_cast<int32_t>(tokens.size()) - 1, flags.get(),
                                      static_cast<int32_t>(items.size()))) {
            *result = static_cast<int32_t>(*index);
            return 0;
        }
    }
    return -1;
}
