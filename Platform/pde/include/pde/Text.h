// Text rules of edit fields and the small text helpers of summaries.
#pragma once

#include <cstdint>
#include <string>

#include "cf/Value.h"

// Which characters a field takes. The kinds are the framework's own.
enum TextRuleKind : int16_t {
    kTextRuleAny = 0,           // any text
    kTextRuleASCII = 1,         // printable ASCII, blank included
    kTextRuleNumeric = 2,       // digits and the decimal point
    kTextRuleDigits = 3,        // digits only
    kTextRuleAlphanumeric = 4,  // ASCII letters and digits
    kTextRulePrintable = 5,     // any text without control characters
    kTextRulePageList = 12,     // digits, ",", "-" and blanks
};

// A field's text rule: its kind and its limits in bytes of UTF-8 (0: none).
struct ControlTextInfo {
    int16_t kind = kTextRuleAny;
    int16_t minLength = 0;
    int16_t maxLength = 0;
};

// What a text breaks of a rule, in the order the checks run.
enum TextCheckResult : int32_t {
    kTextCheckOK = 0,
    kTextCheckTooShort = 1,
    kTextCheckTooLong = 2,
    kTextCheckIllegalCharacter = 3,
    kTextCheckNotUTF8 = 4,
};

// The first rule the text breaks, or kTextCheckOK.
TextCheckResult CheckTextWithRule(const std::string& text, const ControlTextInfo& rule);

// YES when the text holds characters the rule refuses (and for text that is
// not UTF-8). maxChars: -1 for no further limit, else a limit in characters.
bool MyValidateCFString(const cf::Value& text, const ControlTextInfo* rule, int32_t maxChars);
// Length of the text's UTF-8 form; 0 for null.
int32_t MyGetCFStringTextByteSize(const cf::Value& text);

// int32 of a number or a decimal text under key; -1 when absent or of another type.
int32_t MyCFDictionaryGetIntValue(const cf::Value& dictionary, const char* key);
// The text before the first blank, or the key itself.
cf::Value CopyRemovedSuffixKey(const cf::Value& key);

// The text indented by indent blanks. flag marks label lines; they look alike.
cf::Value MyCopyCFStringWithIndent(const cf::Value& text, int32_t indent, int32_t flag);
// Appends the text, indented, to a summary's label list (an array under construction).
void MakeSummaryLabelWithIndent(cf::MutableArray* labels, const cf::Value& text, int32_t indent);
// What a summary shows for a secret: a fixed mask that gives away no length;
// empty for an empty text, null for null.
cf::Value ZRChangePasswordMaskString(const cf::Value& text);
