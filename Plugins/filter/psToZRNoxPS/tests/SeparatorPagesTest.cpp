/*
 * Checks the PostScript of the header and footer pages character by character, and the sheet count
 * that the footer carries. Options owns a CUPS option list, and written runs one writer with that
 * list on a 595 x 842 page and returns what it printed. Expected texts are put together from the
 * operands, the shared frame given by page, and kEmptyPage where the back of a sheet stays empty.
 * The sheet count also has a table of cases of its own.
 */
#include "filter/SeparatorPages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testsupport/JobStreamCapture.h"

namespace {

// Options with values exactly as given (no quoting rules in between).
class Options {
public:
    Options(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        // cupsAddOption may move the array as it grows, so it gets the pointer's address, and the
        // count it returns has to be carried into the next call.
        for (const auto& [name, value] : pairs) count_ = cupsAddOption(name, value, count_, &options_);
    }
    ~Options() { cupsFreeOptions(count_, options_); }
    // A copy would share the list, and both destructors would then free it.
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    int count() const { return count_; }
    cups_option_t* options() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

using Writer = void (*)(FILE*, int, cups_option_t*, double, double);

std::string written(Writer writer, const Options& o) {
    return captureJobStream([&] { writer(stdout, o.count(), o.options(), 595, 842); });
}

constexpr const char* kPages = "com.apple.print.PrintSettings.PMTotalBeginPages..n.";
constexpr const char* kCopies = "com.apple.print.PrintSettings.PMCopies..n.";
constexpr const char* kRows = "com.apple.print.PrintSettings.PMLayoutRows..n.";
constexpr const char* kColumns = "com.apple.print.PrintSettings.PMLayoutColumns..n.";

// The operands are pushed before this text and stay on the stack until the draw procedure takes
// them. The page size in it has to match the one that written passes.
std::string page(const char* drawProcedure) {
    return std::string("userdict/ESPsave save put\n0 0 595.0 842.0 ESPrc\nRetrieveOps\n") + drawProcedure +
           "\nuserdict /ESPsave get restore\nESPshowpage\n";
}
const std::string kEmptyPage =
    "userdict/ESPsave save put\nshowpage\nuserdict /ESPsave get restore\ngsave\ngrestore\nESPshowpage\n";
// TraySwitch is passed on only if the device knows orgTraySwitch. `2 copy` keeps the dictionary
// and key for `get`; the other branch pops both, so that the new dictionary is built from whole
// key and value pairs either way.
const std::string kTray2 =
    "currentpagedevice /InputAttributes get 0 known {\n<</ManualFeed false\n"
    "\tcurrentpagedevice /orgTraySwitch 2 copy known {\n\t\tget /TraySwitch exch\n"
    "\t}{\n\t\tpop pop\n\t}ifelse\n\t/MediaPosition 0>>setpagedevice\n}if\n";

}  // namespace

// Options that aren't given still push an empty string, since the procedure takes its operands by
// position. In a name, parentheses and backslashes get a backslash and a newline becomes \012,
// which keeps the string on one line.
TEST(SeparatorPages, HeaderPageOperandsAndBody) {
    EXPECT_EQ(written(vAddHeaderPageSimplex, Options{}), "()\n()\n()\n(JOB) 4 (1)\n" + page("do_HeaderPage"));
    // Turned: the half turn goes first, in the job's orientation.
    EXPECT_EQ(written(vAddHeaderPageSimplex, Options{{"UserName", "alice"}, {"Rotate180", "True"}}),
              "currentpagedevice /PageSize get aload pop translate 180 rotate\n"
              "(alice)\n()\n()\n(JOB) 4 (1)\n" + page("do_HeaderPage"));
    // A name cannot close its string early or break the line.
    EXPECT_EQ(written(vAddHeaderPageSimplex, Options{{"UserName", "a) quit (\\\nb"}}),
              "(a\\) quit \\(\\\\\\012b)\n()\n()\n(JOB) 4 (1)\n" + page("do_HeaderPage"));
    // The duplex header leaves the back of its sheet empty.
    EXPECT_EQ(written(vAddHeaderPageDuplex, Options{{"UserName", "alice"}}),
              "(alice)\n()\n()\n(JOB) 4 (1)\n" + page("do_HeaderPage") + kEmptyPage);
}

// The footer pushes the sheet count ahead of the operands it shares with the header. The duplex
// case still counts 3 sheets for 3 pages: the count follows the options, which don't ask for
// duplex, and not the writer that was called.
TEST(SeparatorPages, FooterPageCarriesTheSheetCount) {
    EXPECT_EQ(written(vAddFooterPageSimplex, Options{{"UserName", "bob"}, {kPages, "5"}, {"ZRCollate", "True"}}),
              "(5)\n(bob)\n()\n()\n(JOB) 5 (1)\n" + page("do_TrailerPage"));
    EXPECT_EQ(written(vAddFooterPageDuplex, Options{{kPages, "3"}, {"ZRCollate", "True"}}),
              "(3)\n()\n()\n()\n(JOB) 5 (1)\n" + page("do_TrailerPage") + kEmptyPage);

    // Sheets are rounded up at each step: 9 pages 4-up fill 3 sides, which in duplex take 2
    // sheets. Covers are counted apart: a printed single front takes one of 6 pages, so 5 sheets
    // plus 2 covers make 7. Copies multiply the count only when uncollated, and a product too
    // large for an int stays at 2147483647.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> options;
        int sheets;
    } cases[] = {
        {"no pages", {}, 0},
        {"one a sheet", {{kPages, "5"}}, 5},
        {"4-up", {{kPages, "5"}, {kRows, "2"}, {kColumns, "2"}}, 2},
        {"duplex", {{kPages, "5"}, {"ZRDuplex", "DuplexLong"}, {"Binding", "LongEdge"}}, 3},
        {"4-up duplex", {{kPages, "9"}, {kRows, "2"}, {kColumns, "2"}, {"ZRDuplex", "Duplex"}, {"Binding", "Short"}}, 2},
        {"booklet", {{kPages, "10"}, {"ZRDuplex", "BookletL"}, {"Binding", "LongEdge"}}, 3},
        {"covers take their pages and a sheet each",
         {{kPages, "6"}, {"FrontCoverPage", "True"}, {"FrontCoverOption", "PrintedSingle"}, {"BackCoverPage", "True"},
          {"BackCoverOption", "BlankPrinter"}},
         7},
        {"both sides of a printed cover", {{kPages, "6"}, {"FrontCoverPage", "True"}, {"FrontCoverOption", "PrintedDouble"}},
         5},
        {"uncollated copies", {{kPages, "5"}, {kCopies, "3"}}, 15},
        {"collated copies", {{kPages, "5"}, {kCopies, "3"}, {"ZRCollate", "True"}}, 5},
        {"uncollated booklet copies", {{kPages, "8"}, {"ZRDuplex", "BookletR"}, {"Binding", "LongEdge"}, {kCopies, "2"}}, 4},
        {"more than an int holds", {{kPages, "2147483647"}, {kCopies, "9"}}, 2147483647},
    };
    for (const Case& c : cases) {
        int count = 0;
        cups_option_t* options = nullptr;
        for (const auto& [name, value] : c.options) count = cupsAddOption(name, value, count, &options);
        EXPECT_EQ(iSeparatorSheetCount(count, options), c.sheets) << c.what;
        cupsFreeOptions(count, options);
    }
}

// setpagedevice settings stay in force for the pages that follow, so the tray is selected again
// after the header and the job's 3 copies are put back. Otherwise the header's single copy would
// apply to the job as well.
TEST(SeparatorPages, HeadQuarterHeaderIsOneCopyFromItsTray) {
    const std::string header = "(carol)\n()\n()\n(JOB) 4 (1)\n" + page("do_HeaderPage");
    EXPECT_EQ(written(vAddHeaderPageHeadQuarter, Options{{"UserName", "carol"}, {"ZRInputSlot", "Tray2"}, {kCopies, "3"}}),
              kTray2 + "<</MediaType (plain)>>setpagedevice\n<< /NumCopies 1 >>setpagedevice\n" + header + kTray2 +
                  "<< /NumCopies 3 >>setpagedevice\n");
    // One copy: the count set for the header is already the job's.
    EXPECT_EQ(written(vAddHeaderPageHeadQuarter, Options{{"UserName", "carol"}, {"ZRInputSlot", "Tray2"}, {kCopies, "1"}}),
              kTray2 + "<</MediaType (plain)>>setpagedevice\n<< /NumCopies 1 >>setpagedevice\n" + header + kTray2);
}
