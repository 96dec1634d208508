#include "pdl/PsInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

// All lines psgets returns for the input, with a buffer of the given size.
std::vector<std::string> lines(const std::string& input, size_t capacity = 4096) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    PsInput in(fds[0], true);
    std::vector<std::string> out;
    std::vector<char> buf(capacity);
    for (;;) {
        size_t n = capacity;
        if (!psgets(buf.data(), &n, &in)) break;
        EXPECT_EQ(buf[n], '\0');
        out.emplace_back(buf.data(), n);
    }
    return out;
}

using Lines = std::vector<std::string>;

// A file of many megabytes of lines: plain page content, lines holding the
// bytes the scanners look for, CR and CR LF ends, and lines longer than a
// line buffer, so that every kind of line meets a refill of the input buffer.
std::string bigJob(unsigned seed) {
    const std::vector<std::string> pieces = {
        "0 0 moveto (plain text of a page) show\n", "%%Page: 1 1\n", "(100%) show\n", "@PJL COMMENT\n",
        "\x1b%-12345X", "a\r", "b\r\n", "%\n", "\n", std::string(5000, 'z') + "\n", "no end yet ",
        "x%%Page: 2 2\n"};
    std::mt19937 rng(seed);
    std::string doc;
    while (doc.size() < (3u << 20)) doc += pieces[rng() % 4 ? 0 : rng() % pieces.size()];
    // Where a refill starts: a '%' inside a line, then at a line start after LF and after CR.
    const size_t b = PsInput::kBufferSize;
    doc.replace(b - 1, 2, "q%");
    doc.replace(2 * b - 1, 2, "\n%");
    doc.replace(3 * b - 1, 2, "\r%");
    return doc;
}

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/psinput_XXXXXX";
        int fd = mkstemp(name);
        path = name;
        EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
    }
    ~TempFile() { unlink(path.c_str()); }
};

}  // namespace

TEST(LineReader, EveryLineEndingStaysInItsLine) {
    EXPECT_EQ(lines("a\nb\r\nc\rd"), (Lines{"a\n", "b\r\n", "c\r", "d"}));
    EXPECT_EQ(lines("\r\r\n\n"), (Lines{"\r", "\r\n", "\n"}));
    EXPECT_EQ(lines(std::string("x\0y\n", 4)), (Lines{std::string("x\0y\n", 4)}));
    EXPECT_EQ(lines(""), Lines{});
}

TEST(LineReader, LongLinesComeInPieces) {
    std::string big(5000, 'q');
    Lines got = lines(big + "\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], big.substr(0, 4095));
    EXPECT_EQ(got[1], big.substr(4095) + "\n");
    // A CR LF split by a full buffer: the LF comes with the next call.
    EXPECT_EQ(lines("abc\r\n", 5), (Lines{"abc\r", "\n"}));
    EXPECT_EQ(lines("abcd\n", 5), (Lines{"abcd", "\n"}));
    size_t one = 1;
    char b[1];
    PsInput none(-1, false);
    EXPECT_EQ(psgets(b, &one, &none), nullptr);
}

TEST(LineReader, SeeksAndTellsByteOffsets) {
    char tmpl[] = "/tmp/psinput_XXXXXX";
    int fd = mkstemp(tmpl);
    std::string text = "first\nsecond\nthird\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    auto in = PsInput::open(tmpl);
    unlink(tmpl);
    ASSERT_TRUE(in);
    char buf[64];
    size_t n = sizeof buf;
    psgets(buf, &n, in.get());
    EXPECT_EQ(in->tell(), 6);
    ASSERT_TRUE(in->seek(13));
    n = sizeof buf;
    ASSERT_NE(psgets(buf, &n, in.get()), nullptr);
    EXPECT_EQ(std::string(buf, n), "third\n");
    n = sizeof buf;
    EXPECT_EQ(psgets(buf, &n, in.get()), nullptr);
    ASSERT_TRUE(in->seek(0));
    n = sizeof buf;
    ASSERT_NE(psgets(buf, &n, in.get()), nullptr);
    EXPECT_EQ(std::string(buf, n), "first\n");
}

// Whole plain lines taken in place, and lines read one by one in between,
// give back the input; a plain run never holds a byte the scanner looks for
// and always ends a line.
TEST(LineReader, PlainLinesInPlaceAndReadLinesMakeTheInputWhole) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::string doc = bigJob(seed);
        TempFile file(doc);
        auto in = PsInput::open(file.path);
        ASSERT_TRUE(in);
        std::string back;
        std::vector<char> buf(4096);
        for (;;) {
            std::string_view plain = in->plainLines();
            if (!plain.empty()) {
                ASSERT_EQ(plain.find_first_of("%@\x1b"), std::string_view::npos);
                ASSERT_EQ(plain.back(), '\n');
                back += plain;
                in->take(plain.size());
                continue;
            }
            size_t n = buf.size();
            if (!psgets(buf.data(), &n, in.get())) break;
            back.append(buf.data(), n);
        }
        ASSERT_EQ(back.size(), doc.size());
        EXPECT_TRUE(back == doc) << seed;
    }
}

// From each line start, the skip stops exactly at the next line that begins
// with '%' or ESC, as reading every line would find it.
TEST(LineReader, SkipsToTheNextCommentOrEscapeLine) {
    std::string doc = bigJob(4);
    std::vector<off_t> expected;
    for (size_t i = 0; i < doc.size(); ++i) {
        bool lineStart = i == 0 || doc[i - 1] == '\n' || doc[i - 1] == '\r';
        if (lineStart && (doc[i] == '%' || doc[i] == 0x1b)) expected.push_back(static_cast<off_t>(i));
    }
    TempFile file(doc);
    auto in = PsInput::open(file.path);
    ASSERT_TRUE(in);
    std::vector<off_t> found;
    std::vector<char> buf(1 << 20);  // whole lines, so the next read starts a line
    for (;;) {
        in->skipToCommentOrEscapeLine();
        off_t at = in->tell();
        size_t n = buf.size();
        if (!psgets(buf.data(), &n, in.get())) break;
        found.push_back(at);
    }
    EXPECT_EQ(found, expected);
}

// A spool file read in mapped windows gives the same lines, offsets, seeks
// and skips as one read through its descriptor, across window ends too.
TEST(LineReader, MappedSpoolFilesReadAsFilesDo) {
    std::string doc = bigJob(5) + bigJob(6);  // several windows
    TempFile file(doc);
    auto plain = PsInput::open(file.path);
    auto mapped = PsInput::openSpooled(file.path);
    ASSERT_TRUE(plain && mapped);
    std::vector<char> a(4096), b(4096);
    std::vector<off_t> starts;
    for (;;) {
        starts.push_back(plain->tell());
        ASSERT_EQ(mapped->tell(), plain->tell());
        size_t n = a.size(), m = b.size();
        char* x = psgets(a.data(), &n, plain.get());
        char* y = psgets(b.data(), &m, mapped.get());
        ASSERT_EQ(x == nullptr, y == nullptr);
        if (!x) break;
        ASSERT_EQ(std::string(a.data(), n), std::string(b.data(), m));
    }
    // Seeks back and forth, each followed by a line and a skip.
    std::mt19937 rng(9);
    for (int round = 0; round < 200; ++round) {
        off_t to = starts[rng() % starts.size()];
        ASSERT_TRUE(plain->seek(to));
        ASSERT_TRUE(mapped->seek(to));
        size_t n = a.size(), m = b.size();
        ASSERT_EQ(psgets(a.data(), &n, plain.get()) == nullptr, psgets(b.data(), &m, mapped.get()) == nullptr);
        ASSERT_EQ(std::string(a.data(), n), std::string(b.data(), m)) << to;
        plain->skipToCommentOrEscapeLine();
        mapped->skipToCommentOrEscapeLine();
        ASSERT_EQ(mapped->tell(), plain->tell());
    }
}
