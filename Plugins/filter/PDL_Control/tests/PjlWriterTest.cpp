/*
 * Builds small rule tables in memory, runs the PJL header writer and the PostScript feature
 * functions on them, and compares the captured bytes with the expected text. A rule names an
 * option and holds items; the job's value picks the items, and their templates are filled with the
 * values of further options. The header tests go through one helper that parses the options,
 * writes to a capture stream and returns the text. The feature tests first match a DSC comment to
 * a keyword, then write the rules sharing it or relabel the comment. The tables are local to each
 * test, so order between tests does not matter.
 */
#include "pdl/PjlWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/JobStreamCapture.h"
#include "testsupport/OptionsFixture.h"
#include "pdl/PsUtil.h"

namespace {

// Both flags are set even for an empty template or argument list, so the item counts as having
// them. The count is taken from i.arguments, as args has been moved from by then.
PdlSyntaxItem item(const std::string& value, const std::string& templ, std::vector<std::string> args = {}) {
    PdlSyntaxItem i;
    i.value = value;
    i.templ = templ;
    i.hasTemplate = i.hasArguments = true;
    i.arguments = std::move(args);
    i.count = static_cast<int32_t>(i.arguments.size());
    return i;
}

// syntaxCount has to agree with the items, and is read from e.items because the parameter is empty
// after the move.
PdlEntry entry(const std::string& option, int serial, std::vector<PdlSyntaxItem> items) {
    PdlEntry e;
    e.optionName = option;
    e.serial = serial;
    e.items = std::move(items);
    e.syntaxCount = static_cast<int32_t>(e.items.size());
    return e;
}

// Returns the text as a std::string, which keeps NUL bytes; the test of encoded arguments relies
// on that.
std::string header(const PsPjlTables& t, const std::string& options) {
    ParsedOptions o(options);
    Capture c;
    WritePJLHeader_TypeGeneral(nullptr, o.count(), o.options(), c.stream(), t);
    return c.text();
}

}  // namespace

TEST(PjlHeader, SerialsOrderTheLinesAndEqualSerialsKeepTableOrder) {
    PsPjlTables t;
    // B with serial 0 comes first, then A and C, which share 5 and stay in table order. D with
    // 1000 and E with -1 fall outside the accepted serials and write nothing, though their options
    // are given.
    t.pjlEntries = {entry("A", 5, {item("", "A\\n")}), entry("B", 0, {item("", "B\\n")}),
                    entry("C", 5, {item("", "C\\n")}), entry("D", 1000, {item("", "D\\n")}),
                    entry("E", -1, {item("", "E\\n")})};
    EXPECT_EQ(header(t, "A=1 B=1 C=1 D=1 E=1"), "B\nA\nC\n");
    EXPECT_EQ(header(t, "C=1"), "C\n");
}

TEST(PjlHeader, ItemChoiceByValue) {
    PsPjlTables t;
    // All items that match are written, not just the first, so "true" gives ON and AGAIN. "True"
    // matches the item "true" but "TRUE" does not. An entry with a single item writes it whatever
    // the value, as "One=x" shows.
    t.pjlEntries = {entry("S", 1, {item("true", "ON\\n"), item("false", "OFF\\n"), item("true", "AGAIN\\n")}),
                    entry("One", 2, {item("whatever", "ONLY\\n")})};
    struct Case { const char* options; const char* out; } cases[] = {
        {"S=True", "ON\nAGAIN\n"}, {"S=False", "OFF\n"}, {"S=Falsehood", ""}, {"S=TRUE", ""}, {"S=true", "ON\nAGAIN\n"},
        {"One=x", "ONLY\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(header(t, c.options), c.out) << c.options;
}

TEST(PjlHeader, TemplatesFillPlaceholdersInOrder) {
    PsPjlTables t;
    // Holes take the arguments from left to right whatever their digits: "%2-%1" with Two=x and
    // Q=3 gives "x-3". A literal %s in the template stays text, and "100%%" keeps both signs, so
    // the filled line must not be read as a printf format. An empty template writes nothing even
    // when its argument is present.
    t.pjlEntries = {
        entry("Q", 1, {item("", "@PJL SET QTY=%1\\n", {"Q"})}),
        entry("Two", 2, {item("", "%2-%1|%s|\\%s\\n", {"Two", "Q"})}),  // numbers do not reorder
        entry("Short", 3, {item("", "only %1\\n", {"Q", "Q", "Q"})}),     // more arguments than holes
        entry("Empty", 4, {item("", "", {"Q"})}),
        entry("Pct", 5, {item("", "100%% %1\\n", {"Q"})}),
    };
    EXPECT_EQ(header(t, "Q=3"), "@PJL SET QTY=3\n");
    EXPECT_EQ(header(t, "Q=3 Two=x Short=1 Empty=1 Pct=1"), "@PJL SET QTY=3\nx-3|%s|\\%s\n100%% 3\n");
    EXPECT_EQ(header(t, "Two=x"), "");  // a missing argument drops the line
}

TEST(PjlHeader, LoginNameFallsBackToTheJobOwner) {
    PsPjlTables t;
    // The arguments of U and P fall back to the job owner when their own option is missing; that
    // of X does not, so its line is dropped. A login name passed with the job wins over the owner,
    // and with neither present the line is left out.
    t.pjlEntries = {entry("U", 1, {item("", "USER=%1\\n", {"jp.havelund.printers.loginName"})}),
                    entry("P", 2, {item("", "PREFIX=%1\\n", {"jp.havelund"})}),
                    entry("X", 3, {item("", "OTHER=%1\\n", {"jp.other"})})};
    EXPECT_EQ(header(t, "U=1 P=1 X=1 com.apple.print.JobInfo.PMJobOwner=bob"), "USER=bob\nPREFIX=bob\n");
    EXPECT_EQ(header(t, "U=1 jp.havelund.printers.loginName=ann com.apple.print.JobInfo.PMJobOwner=bob"), "USER=ann\n");
    EXPECT_EQ(header(t, "U=1"), "");
}

TEST(PjlHeader, ComplexItemsPickByAnotherOption) {
    // This item has no template of its own. Once its value matches, the nested items are tried
    // against a second option, here Binding.
    PdlSyntaxItem outer;
    outer.value = "Double";
    PdlComplexItem longEdge{"Binding", "LongEdge", {}, 0, "LONG\\n", true};
    PdlComplexItem shortEdge{"Binding", "ShortEdge", {"Extra"}, 1, "SHORT %1\\n", true};
    outer.complexItems = {longEdge, shortEdge};
    // Here count is the number of nested items, whereas in item() it is the number of arguments.
    outer.count = 2;
    PsPjlTables t;
    t.pjlEntries = {entry("D", 1, {item("Single", "SINGLE\\n"), outer})};
    EXPECT_EQ(header(t, "D=Double Binding=LongEdge"), "LONG\n");
    EXPECT_EQ(header(t, "D=Double Binding=ShortEdge Extra=e"), "SHORT e\n");
    // The nested item matches, but its argument Extra is absent, so the line is dropped as it
    // would be for a plain item. Without any Binding no nested item matches at all.
    EXPECT_EQ(header(t, "D=Double Binding=ShortEdge"), "");
    EXPECT_EQ(header(t, "D=Double"), "");
}

TEST(PjlHeader, EncodedArguments) {
    PsPjlTables t;
    // D is in both lists: the first marks it as encoded, the second as DES, which lets its control
    // bytes through where those of K are refused.
    t.encodeNames = {"K", "D"};
    t.desNames = {"D"};
    t.pjlEntries = {entry("K", 1, {item("", "KEY=%1\\n", {"K"})}), entry("D", 2, {item("", "DES=%1;\\n", {"D"})})};
    // Control bytes in a decoded text are refused; a DES value's bytes (NUL too) go out whole,
    // but a line end or an escape would start a PJL command or a UEL of their own.
    EXPECT_EQ(header(t, "K=41420A43"), "");
    EXPECT_EQ(header(t, "K=414243"), "KEY=ABC\n");
    // The length of 11 is four bytes for "DES=", five for the value and two for the end; without
    // it the string would stop at the NUL. The literal is split after \x7f because the B would
    // otherwise be read as another hexadecimal digit.
    EXPECT_EQ(header(t, "D=4100017F42"), std::string("DES=A\0\1\x7f" "B;\n", 11));
    // The second byte of these values is 0A, 0D and 1B in turn, and one such byte drops the whole
    // line.
    for (const char* evil : {"D=410A40504A4C20534554204556494C3D31", "D=410D42", "D=411B2542"})
        EXPECT_EQ(header(t, evil), "") << evil;
}

TEST(PjlHeader, DoubleQuotesInsideAQuotedValueBecomeSingleQuotes) {
    PsPjlTables t;
    t.pjlEntries = {entry("N", 1, {item("", "@PJL SET JOBNAME = \"%1\"\\n", {"N"})}),
                    entry("Q", 2, {item("", "@PJL SET QTY = %1\\n", {"Q"})})};
    // The single quotes around the option's value belong to the option syntax and do not reach the
    // output. The double quotes inside would end the PJL string early, so they are replaced.
    EXPECT_EQ(header(t, "N='My \"draft\" report'"), "@PJL SET JOBNAME = \"My 'draft' report\"\n");
    // Outside quotes a value is written as it stands.
    EXPECT_EQ(header(t, "Q='1\"'"), "@PJL SET QTY = 1\"\n");
}

TEST(PjlHeader, OverlongLinesAreDropped) {
    PsPjlTables t;
    // The argument is listed twice because each hole uses up one argument, even when both are
    // written %1.
    t.pjlEntries = {entry("L", 1, {item("", "%1%1\\n", {"L", "L"})})};
    // Twice 1100 characters is too long for one line, while twice 1000 still fits. The overlong
    // line disappears whole; a cut one would lose its newline and run into the next command.
    std::string half(1100, 'x');
    EXPECT_EQ(header(t, "L=" + half), "");
    EXPECT_EQ(header(t, "L=" + half.substr(0, 1000)), half.substr(0, 1000) + half.substr(0, 1000) + "\n");
}

TEST(SwapArgument, PlaceholdersAndNewlines) {
    // A percent sign with one or two digits becomes %s, and a third digit is kept as text: "%123"
    // gives "%s3". The sign after another percent sign starts no hole, so "%%1" is unchanged. A
    // backslash followed by n becomes one newline, while other backslashes stay.
    struct Case { const char* in; const char* out; } cases[] = {
        {"@PJL SET QTY=%1\\n", "@PJL SET QTY=%s\n"}, {"%12x", "%sx"}, {"%123", "%s3"}, {"%%1", "%%1"},
        {"%s", "%s"}, {"%", "%"}, {"a\\b", "a\\b"}, {"\\n\\n", "\n\n"}, {"%1%2", "%s%s"},
    };
    for (const auto& c : cases) {
        char out[kPdlTemplateField];
        // The length passed leaves out the terminator, yet the comparison below needs the output
        // to be terminated.
        vSwapArgument(c.in, out, strlen(c.in));
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST(FeatureRules, MatchByKeywordAndWriteEverySharingRule) {
    PsPjlTables t;
    // OptA and OptB share the keyword "Feat", so one feature comment leads to two rules, written
    // in table order.
    PdlEntry a = entry("OptA", 0, {item("", "A:%1\\n", {"OptA"})});
    a.featureKeyword = "Feat";
    PdlEntry b = entry("OptB", 0, {item("", "B\\n")});
    b.featureKeyword = "Feat";
    PdlEntry c = entry("OptC", 0, {item("", "C\\n")});
    c.featureKeyword = "Other";
    t.psEntries = {a, b, c};

    char keyword[kPdlNameField] = {};
    // The keyword must match in full and a value must follow it: "Feature" is not taken for
    // "Feat", and a comment ending right after the keyword is refused. On a match the keyword is
    // copied into the caller's buffer.
    EXPECT_TRUE(bJudgementPsDscEntries("%%BeginFeature: *Feat Value\n", keyword, t));
    EXPECT_STREQ(keyword, "Feat");
    EXPECT_FALSE(bJudgementPsDscEntries("%%BeginFeature: *Feature Value\n", keyword, t));
    EXPECT_FALSE(bJudgementPsDscEntries("%%BeginFeature: *Feat\n", keyword, t));

    ParsedOptions both("OptA=1 OptB=2");
    Capture out;
    EXPECT_EQ(iWritePS_DscEntry(both.count(), both.options(), out.stream(), "Feat", t), 0);
    EXPECT_EQ(out.text(), "A:1\nB\n");

    // The walk stops at the first rule whose option is absent.
    ParsedOptions onlyB("OptB=2");
    // OptA's rule comes first and its option is missing, so OptB's rule is not reached although
    // its option is given. The result is -1 with nothing written.
    Capture none;
    EXPECT_EQ(iWritePS_DscEntry(onlyB.count(), onlyB.options(), none.stream(), "Feat", t), -1);
    EXPECT_EQ(none.text(), "");
}

// The comment of a replaced feature names the choice the replacement holds.
TEST(FeatureRules, TheLabelNamesTheJobsChoice) {
    PsPjlTables t;
    // The last choice contains a space. It is valid as an option value but would read as two words
    // in a DSC comment, so it cannot serve as a label.
    PdlEntry slot = entry("ZRInputSlot", 0, {item("Tray3", "MP1\\n"), item("Tray4", "MP2\\n"), item("Tray3 4", "x\\n")});
    slot.featureKeyword = "ZRInputSlot";
    t.psEntries = {slot};
    struct Case {
        const char* options;
        const char* line;
        std::string want;  // empty: the line stays as it is
    } cases[] = {
        {"ZRInputSlot=Tray3", "%%BeginFeature: *ZRInputSlot Auto\n", "%%BeginFeature: *ZRInputSlot Tray3\n"},
        {"ZRInputSlot=Tray3", "%%BeginFeature: *ZRInputSlot Auto\r\n", "%%BeginFeature: *ZRInputSlot Tray3\r\n"},
        {"ZRInputSlot=Tray3", "%%BeginFeature: *ZRInputSlot Auto", "%%BeginFeature: *ZRInputSlot Tray3"},
        {"", "%%BeginFeature: *ZRInputSlot Auto\n", ""},  // nothing replaces the block
        {"ZRInputSlot=tray3", "%%BeginFeature: *ZRInputSlot Auto\n", ""},  // not a choice of the rule: neither
        {"ZRInputSlot='Tray3 4'", "%%BeginFeature: *ZRInputSlot Auto\n", ""},  // a choice, but no keyword
        {"ZRInputSlot='Tray3\n%%EndFeature'", "%%BeginFeature: *ZRInputSlot Auto\n", ""},
    };
    for (const Case& c : cases) {
        ParsedOptions options(c.options);
        // The line's own ending is kept, whether newline, carriage return with newline, or none.
        // The label is replaced only when the job's value is exactly one of the rule's choices.
        EXPECT_EQ(PsDscEntryLabel(c.line, strlen(c.line), options.count(), options.options(), "ZRInputSlot", t), c.want)
            << c.options << " / " << c.line;
    }
    // A line with a NUL inside is left as it is. The length comes from sizeof less the closing
    // terminator, since strlen would stop at the inner NUL and hide the rest.
    const char withZero[] = "%%BeginFeature: *ZRInputSlot Auto\0x\n";
    ParsedOptions tray("ZRInputSlot=Tray3");
    EXPECT_EQ(PsDscEntryLabel(withZero, sizeof withZero - 1, tray.count(), tray.options(), "ZRInputSlot", t), "");
}
