/*
 * Converts image shift distances between the text a user types, in millimetres or inches, and a
 * stored integer text in tenths of a millimetre, and checks typed text before it is accepted.
 * Typing, storing and validating share one number reader, and numbers shown again go through one
 * fixed-decimal formatter, so rounding is the same throughout. The sign of a stored value carries
 * the direction, and a lookup of the job's binding in a rule list decides whether a back side
 * shift is reversed. Control bounds are in millimetres and are turned into inches only for display
 * and comparison.
 */
#include "finishing/ImageShiftValues.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/Session.h"
#include "pde/Text.h"
#include "pde/Units.h"

namespace finishing {

namespace {

constexpr size_t kTextBuffer = 255;  // a text of this many bytes or more is not read as a number
// Tenths of a millimetre in one inch, the factor from typed inches straight to the stored unit.
constexpr double kTenthsPerInch = 254.0;
constexpr double kMillimetresPerInch = 25.4;

// Half away from zero; the nudge keeps a decimal half (0.25 in = 63.5 tenths) a half.
long long roundHalfAway(double v) {
    // The nudge grows with the value and takes its sign, so it pushes away from zero on both
    // sides. 1.005 * 100 comes out just under 100.5 in binary; the nudge lifts it over the half
    // and it rounds to 101.
    double nudged = v + std::copysign(1e-9 * std::max(1.0, std::fabs(v)), v);
    return std::llround(nudged);
}

// The converters use only the value and so tolerate trailing text; the validator insists on whole.
struct Number {
    double value = 0;
    bool found = false;  // digits were read
    bool whole = false;  // the whole text was the number
};

// The leading decimal number of the text ("12.5mm" reads 12.5); no digits read 0.
Number leadingNumber(const std::string& text) {
    Number n;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double v = 0, scale = 1;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            n.found = true;
            if (point) {
                // Each digit after the point weighs a tenth of the one before: "0.25" adds 2 *
                // 0.1, then 5 * 0.01.
                scale /= 10;
                v += (c - '0') * scale;
            } else {
                v = v * 10 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    n.value = negative ? -v : v;
    // Leading blanks are skipped, but a trailing blank, a unit or a second point stops the loop
    // early and leaves this false. "5." still counts as whole, while "." alone has no digits and
    // does not.
    n.whole = n.found && i == text.size();
    return n;
}

// Gives an empty string and a false ok both for a value that is not text and for one that is too
// long, so callers must test ok rather than the result. The ok pointer is written unconditionally
// and must not be null.
std::string utf8Of(const cf::Value& text, bool* ok) {
    const std::string* s = text.asString();
    *ok = s && s->size() < kTextBuffer;
    return *ok ? *s : std::string();
}

// The format with each "%@" replaced by the next argument.
std::string fill(std::string format, std::initializer_list<std::string> args) {
    size_t at = 0;
    for (const std::string& a : args) {
        at = format.find("%@", at);
        if (at == std::string::npos) break;
        format.replace(at, 2, a);
        // Searching resumes behind the inserted argument, so a "%@" inside a label or a typed text
        // is not taken for the next placeholder.
        at += a.size();
    }
    return format;
}

std::string localized(ZRSession session, const char* key, const char* table) {
    cf::Value v = ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), table, nullptr);
    return v.asString() ? *v.asString() : std::string();
}

bool equalsIgnoringCase(const cf::Value& v, const char* text) {
    const std::string* s = v.asString();
    return s && strcasecmp(s->c_str(), text) == 0;
}

}  // namespace

// Rounds once on the scaled integer, then splits it into whole and fractional digits. With one
// decimal, -2.54 becomes -25 and prints "-2.5"; -0.04 becomes 0 and prints "0.0", because the sign
// is taken after rounding.
std::string FormatFixed(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    long long scaled = roundHalfAway(value * scale);
    bool negative = scaled < 0;
    unsigned long long magnitude = negative ? static_cast<unsigned long long>(-scaled) : static_cast<unsigned long long>(scaled);
    std::string whole = std::to_string(magnitude / static_cast<unsigned long long>(scale));
    std::string out = (negative ? "-" : "") + whole;
    if (decimals > 0) {
        std::string frac = std::to_string(magnitude % static_cast<unsigned long long>(scale));
        // The remainder loses its leading zeros and needs them back: 2.05 with two decimals is
        // 205, remainder 5, padded to "05".
        out += "." + std::string(static_cast<size_t>(decimals) - frac.size(), '0') + frac;
    }
    return out;
}

std::string NormalisedDecimal(const std::string& text) {
    // Where the user's decimal point is not a comma, commas stay in the text and end the number
    // when it is read.
    if (UserDecimalPoint() != ',') return text;
    std::string out = text;
    std::replace(out.begin(), out.end(), ',', '.');
    return out;
}

double ReadNumber(const std::string& text) { return leadingNumber(NormalisedDecimal(text)).value; }

}  // namespace finishing

using finishing::FormatFixed;

// Scales the typed number to tenths, rounds it, then applies the signs. "12.5" in millimetres
// gives "125"; "0.25" in inches gives 63.5, stored as "64". A value that is not text yields an
// empty value, an overlong text comes back unchanged, and a text without digits is stored as "0".
cf::Value convertImageShiftValue(const cf::Value& text, const cf::Value& direction, ZRSession session,
                                 const BackAutoSettings* settings, const char* backDirectionKey) {
    if (!text.asString()) return {};
    bool ok = false;
    std::string utf8 = finishing::utf8Of(text, &ok);
    if (!ok) return text;
    double tenths = finishing::leadingNumber(finishing::NormalisedDecimal(utf8)).value;
    tenths *= IsMetric() ? 10.0 : finishing::kTenthsPerInch;
    long long stored = finishing::roundHalfAway(tenths);
    if (const std::string* d = direction.asString(); d && (*d == "Up" || *d == "Left")) stored = -stored;
    // This negation is applied on top of the one for direction, so "Up" on a reversed back side
    // ends up positive again.
    if (UtilFinishing_IsBackAutoSettings(session, settings, backDirectionKey) == 1) stored = -stored;
    return cf::Value::string(std::to_string(stored));  // an integer: never "-0"
}

// The sign is kept in the result rather than turned back into a direction: "-64" is -6.4 mm, shown
// as "-6.4" or, in inches, "-0.25". Unlike the forward conversion, an overlong text gives an empty
// value here.
cf::Value reverseConvertImageShiftValue(const cf::Value& stored) {
    bool ok = false;
    std::string utf8 = finishing::utf8Of(stored, &ok);
    if (!ok) return {};
    double millimetres = finishing::leadingNumber(utf8).value / 10.0;
    if (IsMetric()) return cf::Value::string(FormatFixed(millimetres, 1));
    return cf::Value::string(FormatFixed(millimetres / finishing::kMillimetresPerInch, 2));
}

// Returns 1 only when a rule matching the job's binding asks for reversal; a missing argument, a
// front side key or a failed lookup gives 0, meaning the shift is left as it is.
int UtilFinishing_IsBackAutoSettings(ZRSession session, const BackAutoSettings* settings, const char* key) {
    if (!session || !settings || !key) return 0;
    if (strcasecmp(key, "FrontUDShift") == 0 || strcasecmp(key, "FrontLRShift") == 0) return 0;
    PMPrintSettings print = PDECoreGetPrintSettingZRDictionary(session);
    if (!print) return 0;
    cf::Value backAuto;
    // Only a text "False", in any letter case, switches the reversal off here; a missing entry
    // lets the checks go on.
    if (ZRDictionaryGetValueIfPresent(print, "BackAutoSetup", &backAuto) &&
        finishing::equalsIgnoringCase(backAuto, "False"))
        return 0;
    if (!settings->isUseCustomSettings) return 0;
    cf::Value binding;  // a binding left at the queue's default is that default
    if (PDECustomGetJobTicketPPDDict(session, "Binding", &binding) != 0 || !binding.asString()) return 0;
    const std::vector<BindingSetting>* rules = nullptr;
    if (strcasecmp(key, "BackUDShift") == 0) rules = &settings->UDShiftSetting;
    else if (strcasecmp(key, "BackLRShift") == 0) rules = &settings->LRShiftSetting;
    // Any key other than the two back side ones leaves rules null. The count is tested before the
    // cast below because a negative one would become a huge size_t.
    if (!rules || settings->settingCount < 1) return 0;
    // The smaller of the two sizes keeps the index inside the vector when settingCount claims more
    // rules than it holds.
    size_t walk = std::min(rules->size(), static_cast<size_t>(settings->settingCount));
    int result = 0;
    for (size_t i = 0; i < walk; ++i) {
        const BindingSetting& rule = (*rules)[i];
        if (rule.key.asString() && strcasecmp(rule.key.asString()->c_str(), binding.asString()->c_str()) == 0)
            result = rule.reverse ? 1 : 0;  // the last match wins
    }
    return result;
}

// Mirrors the direction word under the same condition that makes convertImageShiftValue negate the
// number. Passing a word already mirrored here to that function with the same back side key would
// reverse the shift twice and cancel it.
cf::Value UtilFinishing_ConvertImageShiftRadioValue(const cf::Value& value, ZRSession session,
                                                    const BackAutoSettings* settings, const char* key) {
    if (UtilFinishing_IsBackAutoSettings(session, settings, key) == 0) return value;
    static const std::pair<const char*, const char*> kMirror[] = {
        {"Up", "Down"}, {"Down", "Up"}, {"Left", "Right"}, {"Right", "Left"}};
    if (const std::string* v = value.asString()) {
        for (const auto& [from, to] : kMirror) {
            // Returning at the first match matters, since the table holds each pair both ways.
            // Words are compared case-sensitively, and an unknown one falls through unchanged.
            if (*v == from) return cf::Value::string(to);
        }
    }
    return value;
}

void ImageShift_SetUnitRangeEx(PDEControlDataRef unitText, PDEControlDataRef rangeText, PDEControlDataRef edit,
                               ZRSession session) {
    bool metric = IsMetric();
    std::string unit = finishing::localized(session, metric ? "ImageShift_UnitMM" : "ImageShift_UnitINCH", "Localizable");
    if (unitText) PDEControlDataSetStringValue(unitText, cf::Value::string(unit));
    // The unit label is set even without the other two controls; the range needs the edit control,
    // whose bounds it prints.
    if (!rangeText || !edit) return;
    double lower = PDEControlDataMinValue(edit), upper = PDEControlDataMaxValue(edit);
    std::string low = metric ? FormatFixed(lower, 1) : FormatFixed(lower / finishing::kMillimetresPerInch, 2);
    std::string high = metric ? FormatFixed(upper, 1) : FormatFixed(upper / finishing::kMillimetresPerInch, 2);
    PDEControlDataSetStringValue(rangeText, cf::Value::string("[" + low + " ... " + high + "]"));
}

int UtilFinishing_ValidateImageShiftControl(PDEControlDataRef edit, const char* groupKey, const char* itemKey,
                                            ZRSession session, cf::Value* alert) {
    // Returns 0 like a refusal, but leaves alert untouched.
    if (!edit || !groupKey || !itemKey) return 0;
    std::string label = finishing::localized(session, groupKey, "Localizable") + " " +
                        finishing::localized(session, itemKey, "Localizable");
    return FinishingControlDataValidationArgument(edit, cf::Value::string(label), IsMetric(), session, alert);
}

// Returns 1 to accept and 0 to refuse. Length and permitted characters are checked for every
// control with a rule; the number checks follow only for a numeric rule with a range set.
int FinishingControlDataValidationArgument(PDEControlDataRef control, const cf::Value& label, bool metric,
                                           ZRSession session, cf::Value* alert) {
    if (!control) return 0;
    std::string name = label.asString() ? *label.asString() : std::string();
    cf::Value text = PDEControlDataGetPPDValueString(session, control, 0);
    std::string typed = text.asString() ? finishing::NormalisedDecimal(*text.asString()) : std::string();
    const ControlTextInfo* rule = PDEControlDataTextInfo(control);
    // Always returns 0, so a check can set the message and refuse in one statement; alert may be
    // null.
    auto refuse = [&](std::string message) {
        if (alert) *alert = cf::Value::string(std::move(message));
        return 0;
    };

    if (rule && rule->minLength > 0 && MyGetCFStringTextByteSize(text) < rule->minLength)
        return refuse(finishing::fill(finishing::localized(session, "TextLengthAlert", "Core"), {name}));
    // The check runs on the text with its decimal comma already replaced, while the message quotes
    // what the user typed.
    if (!typed.empty() && MyValidateCFString(cf::Value::string(typed), rule, -1))
        return refuse(finishing::fill(finishing::localized(session, "IllegalTextAlert", "Core"),
                                      {name, text.asString() ? *text.asString() : std::string()}));
    if (!rule || rule->kind != kTextRuleNumeric) return 1;

    int32_t minimum = PDEControlDataMinValue(control), maximum = PDEControlDataMaxValue(control);
    // Both bounds at zero mean no range is set, so the text is accepted without being read as a
    // number.
    if (minimum == 0 && maximum == 0) return 1;
    double lower = minimum, upper = maximum;
    if (!metric) {
        // In 0.01 in steps, rounded half up; wide enough that no bound wraps.
        lower = static_cast<double>(static_cast<long long>(minimum / finishing::kMillimetresPerInch * 100 + 0.5)) / 100;
        // A 20 mm bound gives 78.74 + 0.5 = 79.24, cut to 79, so the limit is 0.79 in, the same
        // figure the alert prints.
        upper = static_cast<double>(static_cast<long long>(maximum / finishing::kMillimetresPerInch * 100 + 0.5)) / 100;
    }
    // If the maximum lies below the minimum, the range shrinks to the lower bound alone.
    upper = std::max(lower, upper);
    auto rangeAlert = [&]() {
        int decimals = metric ? 1 : 2;
        return refuse(finishing::fill(
            finishing::localized(session, metric ? "InputRangeAlertMilli" : "InputRangeAlertInch", "Core"),
            {name, FormatFixed(lower, decimals), FormatFixed(upper, decimals)}));
    };

    // A text too long to read, or one that is no number at all, is refused, not read as 0.
    bool readable = false;
    std::string utf8 = finishing::utf8Of(cf::Value::string(typed), &readable);
    finishing::Number number = finishing::leadingNumber(utf8);
    // An empty text ends here too, as it has no digits. "12mm" is refused although the converter
    // would read it as 12.
    if (!readable || !number.whole) return rangeAlert();

    size_t points = std::count(utf8.begin(), utf8.end(), '.');
    size_t decimals = points ? utf8.size() - utf8.rfind('.') - 1 : 0;
    // Digits are counted as typed, trailing zeros included: "12.50" is refused in millimetres even
    // though 12.5 would pass.
    if (points > 1 || decimals > (metric ? 1u : 2u)) return rangeAlert();
    // Compared at the unit's precision, so 0.79 in is inside a 20 mm bound.
    if (number.value > upper + 1e-9 || number.value < lower - 1e-9) return rangeAlert();
    return 1;
}

// A job that names no print position takes the queue's default from the PPD, as the filter does.
int IsPrintPositionOff(ZRSession session) {
    cf::Value position;
    // A failed lookup or a value that is not text counts as off. The comparison is exact, so any
    // text other than "Off" returns 0.
    if (PDECustomGetJobTicketPPDDict(session, "PrintPosition", &position) != 0 || !position.asString()) return 1;
    return *position.asString() == "Off" ? 1 : 0;
}
