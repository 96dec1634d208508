/*
 * Checks that a spooled PostScript job is split at the right byte offsets into header, prolog,
 * setup, pages and trailer, and that the parts can be copied out again. Each test writes a
 * document to a temporary file, indexes it through PsInput and compares offsets with positions
 * searched in the source string. The strongest check is the round trip: copying all parts in order
 * must give back the document byte for byte. Indexing and copying share one PsInput and its read
 * position, so the order of the copy calls matters.
 */
#include "pdl/DscIndex.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "testsupport/JobStreamCapture.h"
#include "pdl/PsInput.h"

namespace {

// The hex escape ends at "%", which is not a hex digit.
const std::string kUEL = "\x1b%-12345X";

// A spooled job on disk, read back as the second pass reads it.
class Spooled {
public:
    // The descriptor is closed before PsInput opens the file by its path, so the reader starts
    // with a handle of its own on the complete content.
    explicit Spooled(const std::string& content) {
        char name[] = "/tmp/dscindex_XXXXXX";
        int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
            close(fd);
        }
        in_ = PsInput::open(path_);
    }
    ~Spooled() { unlink(path_.c_str()); }
    // The pointer is borrowed and valid only as long as this object lives.
    PsInput* in() { return in_.get(); }
    // The capacity does not limit the result: kDoc yields three pages with the default of 1.
    // EXPECT is used because ASSERT macros return without a value and do not compile in a function
    // that returns one.
    DscIndex index(int capacity = 1) {
        DscIndex i;
        EXPECT_TRUE(vSearchPositions(in(), &i, capacity));
        return i;
    }

private:
    std::string path_;
    std::unique_ptr<PsInput> in_;
};

// Both helpers take the first occurrence, so a text that also stands earlier in the document needs
// more context: "%%Trailer\n%%Pages" skips the embedded document's trailer in kDoc. A text that is
// missing gives no usable offset.
off_t at(const std::string& doc, const std::string& what) { return static_cast<off_t>(doc.find(what)); }
off_t after(const std::string& doc, const std::string& what) {
    return static_cast<off_t>(doc.find(what) + what.size());
}

// Copies every part of the index in order: the document comes back whole.
std::string reassemble(Spooled& s, const DscIndex& i) {
    // Each part is given by its end and goes on where the one before it stopped, so a gap or an
    // overlap between two offsets shows up as lost or doubled text. Page p ends at offset p + 1,
    // which for the last page is the trailer.
    return captureJobStream([&] {
        vWriteHeader(0, s.in(), stdout, 0, i.headerEnd);
        vWriteProlog(i.setupEnd, s.in(), stdout);
        vWriteSetup(i.pageOffsets, s.in(), stdout);
        for (int p = 0; p < i.pageCount; ++p) iCopyPartOfFile(i.pageOffsets[p + 1], s.in(), stdout);
        vWriteTrailer(s.in(), stdout, i.pageOffsets, i.pageCount);
    });
}

// The header claims 4 pages where the job has 3, so a count taken from the comment would fail. The
// embedded document brings a page and a trailer that must not count, and one label has nested
// parentheses.
const std::string kDoc =
    "%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n%%BeginProlog\n/p {} def\n%%EndProlog\n%%BeginSetup\n"
    "userdict/ESPrc/rectclip where{pop/rectclip load}{}ifelse put\n%%EndSetup\n"
    "%%Page: 1 1\na\n%%Page: (2) 2\n%%BeginDocument: inner\n%%Page: 1 1\n%%Trailer\n%%EndDocument\nb\n"
    "%%Page: (1 (a)) 3\nc\n%%Trailer\n%%Pages: 3\n%%EOF\n";

}  // namespace

TEST(DscIndex, PositionsOfHeaderSetupPagesAndTrailer) {
    Spooled s(kDoc);
    DscIndex i = s.index();
    ASSERT_EQ(i.pageCount, 3);  // the embedded document's page is not the job's
    // One offset more than there are pages: the last entry is where the trailer starts.
    EXPECT_EQ(i.pageOffsets, (std::vector<off_t>{at(kDoc, "%%Page: 1 1"), at(kDoc, "%%Page: (2)"),
                                                 at(kDoc, "%%Page: (1 (a))"), at(kDoc, "%%Trailer\n%%Pages")}));
    // The header includes the %%BeginProlog line, while the setup stops in front of %%EndSetup.
    EXPECT_EQ(i.headerEnd, after(kDoc, "%%BeginProlog\n"));
    EXPECT_EQ(i.pageCountComment, at(kDoc, "%%Pages: 4"));
    EXPECT_EQ(i.setupEnd, at(kDoc, "%%EndSetup"));
    EXPECT_EQ(i.definedProcs, unsigned(kProcESPrc));
    EXPECT_EQ(reassemble(s, i), kDoc);

    std::string label;
    // Seeking leaves the reader behind the page comment, at the first byte of the body. Page 0 is
    // sought after page 2 to show that going backwards works.
    EXPECT_TRUE(vSeekPage(2, s.in(), i.pageOffsets, &label));
    EXPECT_EQ(label, "(1 (a))");
    EXPECT_EQ(s.in()->tell(), after(kDoc, "%%Page: (1 (a)) 3\n"));
    EXPECT_TRUE(vSeekPage(0, s.in(), i.pageOffsets, &label));
    EXPECT_EQ(label, "1");
    // Index 3 has an offset, but it is the trailer's and no page. A failed seek also empties the
    // label left by the call before.
    EXPECT_FALSE(vSeekPage(3, s.in(), i.pageOffsets, &label));
    EXPECT_EQ(label, "");
    EXPECT_FALSE(vSeekPage(-1, s.in(), i.pageOffsets, &label));
}

// Without %%BeginProlog or %%EndComments the header stops at the first line that is no "%%"
// comment, or at the first page. Marks that come after the first page are ignored, and without an
// earlier %%EndSetup the setup end falls on that page.
TEST(DscIndex, HeaderEndsWithoutItsMarks) {
    struct Case {
        const char* what;
        std::string doc;
        std::string headerUpTo;  // the header is the text before this
        std::string setupUpTo;
    } cases[] = {
        {"first code line", "%!PS\n%%Title: x\n/a 1 def\n%%Page: 1 1\n", "/a 1 def", "%%Page: 1 1"},
        {"a plain comment line", "%!PS\n% note\n%%Pages: 1\n%%Page: 1 1\n", "% note", "%%Page: 1 1"},
        {"only comments", "%!PS\n%%Title: x\n%%Page: 1 1\nshowpage\n", "%%Page: 1 1", "%%Page: 1 1"},
        {"setup end after the first page", "%!PS\n%%EndComments\n%%Page: 1 1\n%%EndSetup\n", "%%Page", "%%Page: 1 1"},
        {"prolog after the first page", "%!PS\n%%EndComments\n%%Page: 1 1\n%%BeginProlog\n", "%%Page", "%%Page: 1 1"},
    };
    for (const Case& c : cases) {
        Spooled s(c.doc);
        DscIndex i = s.index();
        EXPECT_EQ(i.headerEnd, at(c.doc, c.headerUpTo)) << c.what;
        EXPECT_EQ(i.setupEnd, at(c.doc, c.setupUpTo)) << c.what;
        EXPECT_EQ(reassemble(s, i), c.doc) << c.what;
    }
}

TEST(DscIndex, TrailerAtTheEndOfTheFileOrAtTheJobsPjlEnd) {
    const std::string noTrailer = "%!PS\n%%EndComments\n%%Page: 1 1\na\n%%Page: 2 2\nb\n";
    Spooled s(noTrailer);
    DscIndex i = s.index();
    // With no trailer comment the last offset is the file size, so the last page runs to the end
    // of the file.
    EXPECT_EQ(i.pageOffsets.back(), static_cast<off_t>(noTrailer.size()));

    // The first pass's end-of-job lines are not part of the last page.
    const std::string pjl = kUEL + "@PJL JOB\n@PJL SET COPIES = 2\n@PJL ENTER LANGUAGE = POSTSCRIPT\n" + noTrailer +
                            kUEL + "@PJL EOJ\n" + kUEL + "\n";
    Spooled p(pjl);
    i = p.index();
    ASSERT_EQ(i.pageCount, 2);
    // The UEL also opens the file, so the search includes "@PJL EOJ" to find the closing one.
    EXPECT_EQ(i.pageOffsets.back(), at(pjl, kUEL + "@PJL EOJ"));
    EXPECT_EQ(reassemble(p, i), pjl);

    // An end without its beginning does not hide the pages after it.
    const std::string stray = "%!PS\n%%EndComments\n%%EndDocument\n%%Page: 1 1\n%%EOF\n";
    Spooled e(stray);
    // A nesting depth that fell below zero at the stray end would make the page look embedded.
    EXPECT_EQ(e.index().pageCount, 1);
}

// The new count replaces the old comment as "%%Pages: 2 0". The PJL lead shifts every offset, so
// the second round shows that the comment's position is counted from the start of the file and not
// from "%!PS".
TEST(DscIndex, PageCountCommentIsRewrittenAlsoBehindThePjlHeader) {
    const std::string doc = "%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n%%Page: 1 1\n%%EOF\n";
    for (const std::string& lead : {std::string(), kUEL + "@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT\n"}) {
        Spooled s(lead + doc);
        DscIndex i = s.index();
        EXPECT_EQ(captureJobStream([&] { vWriteHeader(2, s.in(), stdout, i.pageCountComment, i.headerEnd); }),
                  lead + "%!PS-Adobe-3.0\n%%Pages: 2 0\n%%EndComments\n");
    }
}

TEST(DscIndex, PageCopies) {
    Spooled s(kDoc);
    DscIndex i = s.index();
    // The counter holds the last page number written and is raised before each use: 4 becomes 5, 6
    // and 7 for the copied page, the empty page and the bare header.
    int counter = 4;
    std::string out = captureJobStream([&] {
        vWritePage(2, s.in(), stdout, i.pageOffsets, &counter);
        vWriteEmptyPageBooklet(stdout, &counter);
        vWritePageHeader("(x)", &counter, stdout);
        vWriteString("y\n", 2, stdout);
        vWriteTrailer(s.in(), stdout, i.pageOffsets, i.pageCount);
    });
    // The copied page keeps its label and gets a new ordinal; the empty page has "*" for a label
    // and just a showpage.
    EXPECT_EQ(out, "%%Page: (1 (a)) 5\nc\n%%Page: * 6\nshowpage\n%%Page: (x) 7\ny\n%%Trailer\n%%Pages: 3\n%%EOF\n");
    EXPECT_EQ(counter, 7);
}

// A label in parentheses that never close runs to the end of the line. The long line is read up to
// 4095 bytes, of which "%%Page: " takes 8, leaving 4087 digits for the label.
TEST(DscIndex, LabelsAndLongOrUnfinishedLines) {
    struct Case {
        std::string line;
        std::string label;
    } cases[] = {
        {"%%Page: 3 3\n", "3"},
        {"%%Page:\t(i) 1\r\n", "(i)"},
        {"%%Page: (open (label\n", "(open (label"},
        {"%%Page: " + std::string(5000, '9') + " 1\n", std::string(4095 - 8, '9')},
        {"%%Page:", "body"},  // the page line runs on into the next
    };
    for (const Case& c : cases) {
        const std::string doc = "%!PS\n%%EndComments\n" + c.line + "body\n";
        Spooled s(doc);
        DscIndex i = s.index();
        ASSERT_EQ(i.pageCount, 1) << c.line.substr(0, 20);
        std::string label;
        EXPECT_TRUE(vSeekPage(0, s.in(), i.pageOffsets, &label));
        EXPECT_EQ(label, c.label);
        // The rest of a long page line is not the page's body.
        EXPECT_EQ(captureJobStream([&] { vWritePageBody(0, i.pageOffsets, s.in(), stdout); }),
                  c.line.back() == '\n' ? "body\n" : "");
    }
}

// The pieces without a line end run into whatever follows, which gives comments in the middle of a
// line and overlong lines. The two-byte piece needs its explicit length because it starts with a
// NUL.
TEST(DscIndex, AnyInputIndexesIntoPartsThatMakeItWhole) {
    // Lines of DSC and PostScript in random order, some cut short, some long.
    const std::vector<std::string> pieces = {
        "%%Page: 1 1\n", "%%Page: (x\n", "%%Pages: 3\n", "%%EndComments\n", "%%BeginProlog\n", "%%EndSetup\n",
        "%%BeginDocument: a\n", "%%EndDocument\n", "%%BeginBinary: 4\n", "%%EndBinary\n", "%%Trailer\n", "%%EOF\n",
        "showpage\n", "% c\n", "\r", "\n", kUEL + "@PJL EOJ\n", std::string(5000, 'z'), std::string("\0\xff", 2),
        "%%Page:", "%%Page: 2 2\r\n"};
    // A fixed seed gives the same documents on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string doc = round % 2 ? "%!PS\n" : "";
        int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) doc += pieces[rng() % pieces.size()];
        Spooled s(doc);
        // Capacities of -1, 0 and 1 are tried, so neither a useless nor a small hint may harm the
        // index.
        DscIndex i = s.index(static_cast<int>(rng() % 3) - 1);
        // Holds without pages too: the single offset is then the end of the setup part, and
        // front() below is valid.
        ASSERT_EQ(i.pageOffsets.size(), static_cast<size_t>(i.pageCount) + 1);
        EXPECT_LE(i.headerEnd, i.pageOffsets.front());
        EXPECT_LE(i.setupEnd, i.pageOffsets.front());
        // Strictly rising offsets mean that no page is empty and none is listed twice.
        for (size_t k = 1; k < i.pageOffsets.size(); ++k) EXPECT_LT(i.pageOffsets[k - 1], i.pageOffsets[k]);
        EXPECT_EQ(reassemble(s, i), doc) << round;
    }
}

TEST(DscIndex, PstopsKnownByTheSetupItWrites) {
    // The creator is groff and the page body always holds the Ctrl-D definitions, so only the
    // setup passed in can decide the answer. The doubled backslashes put the four characters \004
    // into the document, not the control byte.
    auto procsOf = [](const std::string& setup) {
        Spooled s("%!PS-Adobe-3.0\n%%Creator: groff\n%%EndComments\n%%BeginSetup\n" + setup +
                  "%%EndSetup\n%%Page: 1 1\nuserdict dup(\\004)cvn{}put (\\004\\004)cvn{}put\n%%EOF\n");
        return s.index().definedProcs;
    };
    EXPECT_TRUE(bWrittenByPstops(procsOf("userdict dup(\\004)cvn{}put (\\004\\004)cvn{}put\n")));
    EXPECT_TRUE(bWrittenByPstops(procsOf("userdict/ESPrc/rectclip where{pop/rectclip load}\n"
                                         "userdict/ESPrs/rectstroke where{pop/rectstroke load}\nuserdict/ESPwl{}bind put\n")));
    // One procedure alone, or the line inside a page, is not pstops' setup.
    EXPECT_FALSE(bWrittenByPstops(procsOf("userdict/ESPrc/rectclip where{pop/rectclip load}\n")));
    EXPECT_FALSE(bWrittenByPstops(procsOf("")));
}

TEST(DscIndex, ACountedBlockIsBytesWhateverItHolds) {
    // Comments, a UEL and the block's own end comment at line starts inside.
    const std::string inside = kUEL + "@PJL EOJ\n%%Page: 9 9\n%%EndDocument\n%%Trailer\n%%EndBinary\n";
    struct Case {
        std::string block;
        int pages;
    } cases[] = {
        {"%%BeginBinary: " + std::to_string(inside.size()) + "\n" + inside + "%%EndBinary\n", 2},
        {"%%BeginData: 5 Binary Lines\n" + inside + "%%EndData\n", 2},
        {"%%BeginData: " + std::to_string(inside.size()) + " Hex\n" + inside + "%%EndData\n", 2},
        // A block that ends inside a line: the rest of that line is no comment.
        {"%%BeginBinary: 3\nab\n%%Page: 8 8\n%%EndBinary\n", 2},
        {"%%BeginBinary: 2\nab%%Page: 8 8\n%%EndBinary\n", 2},
    };
    for (const Case& c : cases) {
        // The embedded document around a page: its end must still count.
        const std::string doc = "%!PS-Adobe-3.0\n%%EndComments\n%%Page: 1 1\n%%BeginDocument: e\n" + c.block +
                                "%%EndDocument\n%%Page: 2 2\nshowpage\n%%Trailer\n%%EOF\n";
        Spooled s(doc);
        DscIndex i = s.index();
        EXPECT_EQ(i.pageCount, c.pages) << c.block;
        // An assertion, because the two checks below index the vector.
        ASSERT_EQ(i.pageOffsets.size(), size_t(c.pages) + 1) << c.block;
        EXPECT_EQ(i.pageOffsets[1], at(doc, "%%Page: 2 2")) << c.block;
        EXPECT_EQ(i.pageOffsets[2], at(doc, "%%Trailer\n%%EOF")) << c.block;
        EXPECT_EQ(reassemble(s, i), doc);
    }
    // A count beyond the end: the block runs to the end of the file.
    for (const std::string& block : {std::string("%%BeginBinary: 9223372036854775807\n"),
                                     std::string("%%BeginData: 99999999 ASCII Lines\n")}) {
        // The first count is the largest signed 64-bit value, so adding it to a file position
        // would overflow. The second page comment and %%EOF belong to the block, leaving one page
        // that ends at the file size.
        const std::string doc = "%!PS-Adobe-3.0\n%%Page: 1 1\n" + block + "%%Page: 2 2\n%%EOF\n";
        Spooled s(doc);
        DscIndex i = s.index();
        EXPECT_EQ(i.pageCount, 1) << block;
        ASSERT_EQ(i.pageOffsets.size(), 2u);
        EXPECT_EQ(i.pageOffsets[1], static_cast<off_t>(doc.size())) << block;
        EXPECT_EQ(reassemble(s, i), doc);
    }
}
