// String tables of a bundle and the text helpers of summaries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "pde/Localization.h"
#include "pde/Text.h"

namespace {

using pdetest::Str;

// Sets the language variables for one test and puts them back.
class LanguageScope {
public:
    // All three variables are cleared because LC_ALL and LC_MESSAGES take precedence over LANG and
    // would hide the language set here. The old values are copied into strings first, since a
    // pointer from getenv need not survive a change to the environment. With nullptr no language
    // is set at all.
    explicit LanguageScope(const char* lang) {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = getenv(var);
            saved_.push_back({var, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(var);
        }
        if (lang) setenv("LANG", lang, 1);
    }
    ~LanguageScope() {
        // An unset variable is kept apart from an empty one: nullopt removes it again, an empty
        // string is put back as empty. Without the removal, the LANG set for one test would reach
        // the next.
        for (auto& [var, value] : saved_) {
            if (value) setenv(var, value->c_str(), 1);
            else unsetenv(var);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class LocalizationTest : public pdetest::SessionTest {
protected:
    void SetUp() override {
        // The three tables cover the search: "OK" differs between the languages, Only_en is
        // missing in Japanese, and Core lies outside any language folder.
        WriteStrings("en", "Localizable", cf::Value::dictionary({{"OK", Str("OK")}, {"Only_en", Str("English only")}}));
        WriteStrings("ja", "Localizable", cf::Value::dictionary({{"OK", Str("了解")}}));
        WriteStrings("", "Core", cf::Value::dictionary({{"NoSetting", Str("Not set")}}));
        Open();
    }
    cf::Value Text(const char* key, const char* table = "Localizable") {
        return ZRCopyLocalizedStringFromTableInBundle(session, Str(key), table, nullptr);
    }
};

TEST_F(LocalizationTest, TheUsersLanguageThenEnglishThenTheKey) {
    // SetUp has already opened the session, so the Japanese text below shows that the language is
    // not fixed at Open.
    LanguageScope ja("ja_JP.UTF-8");
    EXPECT_EQ(Text("OK"), Str("了解"));
    EXPECT_EQ(Text("Only_en"), Str("English only"));  // missing in ja: the English text
    EXPECT_EQ(Text("NoSetting", "Core"), Str("Not set"));  // a table outside the language folders
    EXPECT_EQ(Text("Missing_Key"), Str("Missing_Key"));
    EXPECT_EQ(Text("OK", "NoSuchTable"), Str("OK"));
    EXPECT_EQ(Text("OK", "../Core"), Str("OK"));  // a table name never leaves the resources
    EXPECT_EQ(ZRCopyLocalizedStringFromTableInBundle(session, cf::Value(), "Localizable", nullptr), cf::Value());
}

TEST_F(LocalizationTest, WithoutALanguageEnglishIsUsed) {
    LanguageScope none(nullptr);
    EXPECT_EQ(Text("OK"), Str("OK"));
    auto bare = pde::CreatePluginSession(print, "Output", "");  // a bundle without resources
    EXPECT_EQ(ZRCopyLocalizedStringFromTableInBundle(bare.get(), Str("OK"), "Localizable", nullptr), Str("OK"));
    // The session has an empty resource path and the sentence is still found, so the framework's
    // own messages do not depend on what a bundle ships.
    EXPECT_EQ(pde::FrameworkText(bare.get(), "PageNumList_Duplicate"), "A page is given more than once.");
}

TEST(TextHelpers, RulesIndentsAndNumbers) {
    // The fields are the rule, the smallest and the largest length; 0 means no limit, as "12.5"
    // passes with both at 0.
    const ControlTextInfo numeric = {kTextRuleNumeric, 0, 0};
    // The result reads backwards: true means that the text is refused. The last argument is a
    // length limit and -1 turns it off, so "abcd" is refused with 3. CheckTextWithRule further
    // down returns a code instead, which tells the reason.
    EXPECT_FALSE(MyValidateCFString(Str("12.5"), &numeric, -1));
    EXPECT_TRUE(MyValidateCFString(Str("12,5"), &numeric, -1));
    EXPECT_TRUE(MyValidateCFString(Str("１２"), &numeric, -1));  // full-width digits are not digits
    EXPECT_FALSE(MyValidateCFString(Str("ｶﾅ"), nullptr, -1));
    EXPECT_TRUE(MyValidateCFString(Str("abcd"), nullptr, 3));
    EXPECT_EQ(CheckTextWithRule("ab", {kTextRuleAny, 3, 0}), kTextCheckTooShort);
    EXPECT_EQ(CheckTextWithRule("abcd", {kTextRuleAny, 0, 3}), kTextCheckTooLong);
    EXPECT_EQ(CheckTextWithRule("a\xFF", {kTextRuleAny, 0, 0}), kTextCheckNotUTF8);
    EXPECT_EQ(CheckTextWithRule("A-1", {kTextRuleAlphanumeric, 0, 0}), kTextCheckIllegalCharacter);
    // Any text but control characters: names of files and profiles.
    for (const char* name : {"Scan 2.icc", "Überblick.icc", "写真.icc"})
        EXPECT_EQ(CheckTextWithRule(name, {kTextRulePrintable, 1, 63}), kTextCheckOK) << name;
    // The first literal is split on purpose: a hexadecimal escape takes every hexadecimal digit
    // that follows, so without the break the "c" and "d" of "cd.icc" would become part of \x01.
    for (const char* name : {"ab\x01" "cd.icc", "tab\there", "del\x7F", "line\n"})
        EXPECT_EQ(CheckTextWithRule(name, {kTextRulePrintable, 1, 63}), kTextCheckIllegalCharacter) << name;
    // Bytes are counted, not characters: "ä" takes two bytes in UTF-8 and "b" one.
    EXPECT_EQ(MyGetCFStringTextByteSize(Str("äb")), 3);

    EXPECT_EQ(MyCopyCFStringWithIndent(Str("Paper"), 4, 1), Str("    Paper"));
    EXPECT_EQ(MyCopyCFStringWithIndent(Str("Paper"), -3, 0), Str("Paper"));
    cf::MutableArray labels;
    MakeSummaryLabelWithIndent(&labels, Str("Staple"), 8);
    MakeSummaryLabelWithIndent(&labels, cf::Value(), 8);  // no label, no line
    EXPECT_EQ(labels.build(), pdetest::Strings({"        Staple"}));

    cf::Value d = cf::Value::dictionary({{"n", cf::Value::integer(7)}, {"s", Str("-12")}, {"x", Str("1a")}});
    EXPECT_EQ(MyCFDictionaryGetIntValue(d, "n"), 7);
    EXPECT_EQ(MyCFDictionaryGetIntValue(d, "s"), -12);
    // Text that is no number and an absent key both give -1, so a caller cannot tell either from a
    // stored -1.
    EXPECT_EQ(MyCFDictionaryGetIntValue(d, "x"), -1);
    EXPECT_EQ(MyCFDictionaryGetIntValue(d, "absent"), -1);
    EXPECT_EQ(CopyRemovedSuffixKey(Str("Plain 64-90g")), Str("Plain"));
    EXPECT_EQ(CopyRemovedSuffixKey(Str("Plain")), Str("Plain"));
}

}  // namespace
