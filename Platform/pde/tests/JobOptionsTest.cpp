// Job options written for cupsParseOptions read back as they were.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/JobOptions.h"

using pdetest::Str;

// Compares whole round trips instead of a fixed quoting style, so the formatter may change how it
// quotes as long as the parser still returns the same text.
TEST(JobOptions, ValuesComeBackThroughCupsParseOptions) {
    cf::MutableDictionary d;
    d.set("Plain", Str("Tray3"));
    d.set("Blank", Str("two words"));
    d.set("Quotes", Str("it's \"quoted\""));
    d.set("Backslash", Str("a\\b"));
    d.set("Braces", Str("{x=1}"));
    d.set("Empty", Str(""));
    d.set("Newline", Str("one\ntwo"));
    d.set("Flag", cf::Value::boolean(true));
    d.set("Count", cf::Value::integer(3));
    // Starts at -1, so the 0 expected below proves that the count is written even when nothing was
    // left out.
    int skipped = -1;
    std::string text = pde::FormatJobOptions(d.build(), &skipped);
    EXPECT_EQ(skipped, 0);
    cf::Value back = pde::ParseJobOptions(text);
    for (const char* key : {"Plain", "Blank", "Quotes", "Backslash", "Braces", "Empty", "Newline"})
        EXPECT_EQ(back.get(key), d.get(key)) << key << " in " << text;
    // Option text carries no types: the boolean and the integer return as strings, so they stay
    // out of the loop that compares originals.
    EXPECT_EQ(back.get("Flag"), Str("true"));
    EXPECT_EQ(back.get("Count"), Str("3"));
    EXPECT_NE(text.find("Plain=Tray3"), std::string::npos) << "plain values stay unquoted: " << text;
}

TEST(JobOptions, KeysThatCannotBeReadBackAreLeftOutAndCounted) {
    cf::MutableDictionary d;
    d.set("Good", Str("1"));
    d.set("has blank", Str("2"));
    d.set("a=b", Str("3"));
    d.set("", Str("4"));
    d.set("Data", cf::Value::data({1, 2}));  // not a text: not an option
    int skipped = 0;
    std::string text = pde::FormatJobOptions(d.build(), &skipped);
    // Four entries are missing from the text but only the three unusable keys count; the data
    // value is no option at all.
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(text, "Good=1");
}
