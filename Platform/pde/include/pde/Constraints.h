// The constraint-rule engine over the records of Tables.h.
//
// A rule holds when its expression over its conditions holds:
//   - each condition compares the value of its key with its item
//     (ConstraintConditionHolds);
//   - the tokens combine the results with an accumulator, an operand and a
//     stack (ConstraintExpressionHolds).
// The framework applies each view's rules in every update pass
// (PDEConstraintApplyViewRules); the Tray and Pagewise plug-ins run the same
// two steps with value sources of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pde/ControlData.h"
#include "pde/Objects.h"
#include "pde/Session.h"
#include "pde/Tables.h"

// The value a condition sees for its key: a text form when there is one, else a number.
struct ConstraintKeyValue {
    bool hasText = false;
    std::string text;
    int64_t number = 0;
};

// 1005 and 1006 compare the text exactly when there is one, else the number
// with the item's index; 1011 to 1016 compare numbers only (false with a
// text); any other op is false.
bool ConstraintConditionHolds(const ConstraintItem& condition, const ConstraintKeyValue& value);

constexpr int32_t kCstMaxTokens = 2048;
constexpr int32_t kCstStackDepth = 1024;  // pushes beyond it are dropped

// Which evaluator reads the tokens: only the Pagewise one knows NOT (1019).
enum class TokenDialect { Framework, WithNot };

// Reads at most nTokens + 1 tokens (the terminator included), never more
// than kCstMaxTokens, over results[0 .. nResults-1]. A condition position
// loads the accumulator when it comes first or right after a push, the
// operand otherwise; a position past the results reads false; a negative
// token makes the expression false; tokens without a meaning are skipped.
// No tokens (null, or only the terminator) mean condition 0 alone.
bool ConstraintExpressionHolds(const int32_t* tokens, int32_t nTokens, const bool* results, int32_t nResults,
                               TokenDialect dialect = TokenDialect::Framework);

// Both steps for one rule, with the caller's value source.
bool ConstraintRuleHolds(const ConstraintRule& rule,
                         const std::function<ConstraintKeyValue(const ConstraintItem&)>& valueOf,
                         TokenDialect dialect = TokenDialect::Framework);

// What a condition sees of the job for key: its value (else the PPD default),
// else its number in the print settings or the page format, else 0.
ConstraintKeyValue ConstraintJobValueOf(ZRSession session, const std::string& key);

// Number of rules before the end rule (kind 1023); at most kCstMaxRules are looked at.
constexpr int32_t kCstMaxRules = 4096;
int32_t ConstraintRuleCount(const ConstraintRule* rules);

// What the rules did to a view's controls in the last pass; the next pass
// undoes it first, so a rule acts only while its expression holds.
struct ConstraintPassState {
    std::vector<PDEControlDataRef> greyedControls;
    std::vector<std::pair<PDEControlDataRef, int32_t>> greyedItems;
    std::vector<std::pair<PDEControlDataRef, pde::IconRef>> warnedControls;  // with the icon before
    std::vector<std::string> hints;  // texts shown in this pass, in rule order
};

// Gives back what a pass greyed out or marked, and empties the state.
void ConstraintPassUndo(ConstraintPassState* state);

// The framework's pass over one view's rules. A condition sees the setting of
// the control bound to its key (a check box "Checked"/"UnChecked" and 1/0, a
// pop-up or radio group its keyword and position, a field its text), and for a
// key without a control the job's value (else the PPD default), else the
// key's number in the print settings or page format, else 0. A rule finds its
// target controls through the key table, else through the control table.
// While a rule holds: kind 1026 sets the target to its value (op 1008) and
// greys it and its related controls (action 1032); 1027 greys the target
// pop-up's item named by the target value; 1028 puts the warning icon on the
// target control and greys that item (1032); 1029 shows "HINT_%03d" of its
// 1036 parameter when the string table has a text for it. Returns 0.
int PDEConstraintApplyViewRules(ZRSession session, PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable,
                                int32_t keyCount, const ConstraintRule* rules, ConstraintPassState* state);

// Greys the controls that the key table lists as related to data's control.
void UIConstraintsPPDDisableRelatedControl(PDEControlTableRef table, PDEControlDataRef data,
                                           const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount);
