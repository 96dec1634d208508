/*
 * Checks text against character rules and length limits, and turns values into the strings and
 * numbers that dialogs and summaries use. Both checkers go through hasRefusedCharacter(), which
 * tests the text byte by byte against one row of kTextRules. Their answers run in opposite senses:
 * CheckTextWithRule() returns a result code with kTextCheckOK for good text, while
 * MyValidateCFString() returns true for text to refuse.
 */
#include "pde/Text.h"

#include <unistr.h>

#include <cstring>

#include "common/CFUtilities.h"
#include "common/TextUtil.h"

namespace {

// Characters each rule kind takes; a kind not listed takes any text.
struct TextRuleRow {
    int16_t kind;
    bool printable;  // every printable ASCII character, blank included
    bool digits;
    bool letters;    // ASCII letters
    const char* others;
    bool beyondASCII = false;  // every character beyond ASCII (the text is checked as UTF-8 apart)
};

constexpr TextRuleRow kTextRules[] = {
    {kTextRuleASCII, true, true, true, ""},
    {kTextRuleNumeric, false, true, false, "."},
    {kTextRuleDigits, false, true, false, ""},
    {kTextRuleAlphanumeric, false, true, true, ""},
    {kTextRulePageList, false, true, false, ",- "},
    {kTextRulePrintable, true, true, true, "", true},
};

const TextRuleRow* ruleRow(int16_t kind) {
    for (const TextRuleRow& row : kTextRules) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

bool takes(const TextRuleRow& row, unsigned char c) {
    // In valid UTF-8 the bytes of a character beyond ASCII are all 0x80 or more, so such a
    // character is taken or refused as a whole.
    if (c >= 0x80) return row.beyondASCII;
    if (row.printable && c >= 0x20 && c < 0x7F) return true;
    if (row.digits && c >= '0' && c <= '9') return true;
    if (row.letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
    // strchr() also finds the terminator of its string, so without the test for zero a NUL byte
    // inside the text would be taken by any rule.
    return c != 0 && strchr(row.others, c) != nullptr;
}

bool isUTF8(const std::string& text) {
    return u8_check(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == nullptr;
}

bool hasRefusedCharacter(const std::string& text, int16_t kind) {
    if (!isUTF8(text)) return true;
    const TextRuleRow* row = ruleRow(kind);
    if (!row) return false;
    for (unsigned char c : text) {
        if (!takes(*row, c)) return true;
    }
    return false;
}

size_t characterCount(const std::string& text) {
    return u8_mbsnlen(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

TextCheckResult CheckTextWithRule(const std::string& text, const ControlTextInfo& rule) {
    // Both limits count bytes, not characters, so an accented letter of two bytes counts as 2. A
    // limit of zero or less is off. Length is tested first, so malformed text that is also too
    // short is reported as too short.
    if (rule.minLength > 0 && text.size() < static_cast<size_t>(rule.minLength)) return kTextCheckTooShort;
    if (rule.maxLength > 0 && text.size() > static_cast<size_t>(rule.maxLength)) return kTextCheckTooLong;
    if (!isUTF8(text)) return kTextCheckNotUTF8;
    if (hasRefusedCharacter(text, rule.kind)) return kTextCheckIllegalCharacter;
    return kTextCheckOK;
}

// True means refuse. A value that is not a string gives false, and a null rule leaves only the
// UTF-8 test and the limit. Here maxChars counts characters, so a two-byte letter counts as 1; a
// negative maxChars turns the limit off, and 0 accepts only empty text.
bool MyValidateCFString(const cf::Value& text, const ControlTextInfo* rule, int32_t maxChars) {
    const std::string* t = text.asString();
    if (!t) return false;
    const int16_t kind = rule ? rule->kind : static_cast<int16_t>(kTextRuleAny);
    if (hasRefusedCharacter(*t, kind)) return true;
    return maxChars >= 0 && characterCount(*t) > static_cast<size_t>(maxChars);
}

int32_t MyGetCFStringTextByteSize(const cf::Value& text) {
    const std::string* t = text.asString();
    return t ? static_cast<int32_t>(t->size()) : 0;
}

// Returns -1 for a missing key, another type or a string that is not a whole number, so callers
// cannot tell these from a stored -1.
int32_t MyCFDictionaryGetIntValue(const cf::Value& dictionary, const char* key) {
    cf::Value v = CFDictionaryGetValueWithType(dictionary, key, 0);
    if (v.is(cf::Type::Number)) return static_cast<int32_t>(*v.asInteger());
    const std::string* t = v.is(cf::Type::String) ? v.asString() : nullptr;
    if (!t || t->empty()) return -1;
    size_t i = (*t)[0] == '-' ? 1 : 0;
    // The first test catches a lone "-", which has no digits after the sign; the second turns down
    // strings such as "12a" or "1-2".
    if (i == t->size() || t->find_first_not_of("0123456789", i) != std::string::npos) return -1;
    return str2num(t->c_str());
}

// Cuts at the first blank, so "Tray 1 x" becomes "Tray". A key without a blank comes back
// unchanged, and one that starts with a blank becomes empty.
cf::Value CopyRemovedSuffixKey(const cf::Value& key) {
    const std::string* k = key.asString();
    if (!k) return {};
    size_t blank = k->find(' ');
    return blank == std::string::npos ? key : cf::Value::string(k->substr(0, blank));
}

cf::Value MyCopyCFStringWithIndent(const cf::Value& text, int32_t indent, int32_t) {
    const std::string* t = text.asString();
    if (!t) return {};
    constexpr int32_t kMaxIndent = 64;
    // The lower bound matters for the cast below, where a negative indent would turn into a huge
    // size_t.
    indent = indent < 0 ? 0 : (indent > kMaxIndent ? kMaxIndent : indent);
    return cf::Value::string(std::string(static_cast<size_t>(indent), ' ') + *t);
}

void MakeSummaryLabelWithIndent(cf::MutableArray* labels, const cf::Value& text, int32_t indent) {
    cf::Value line = MyCopyCFStringWithIndent(text, indent, 1);
    // Text that is not a string gives a null line, which is left out instead of being added as an
    // empty label.
    if (labels && !line.isNull()) labels->append(line);
}

cf::Value ZRChangePasswordMaskString(const cf::Value& text) {
    const std::string* t = text.asString();
    if (!t) return {};
    // The mask has a fixed length, so it shows that a password is set but not how long it is.
    return cf::Value::string(t->empty() ? "" : "********");
}
