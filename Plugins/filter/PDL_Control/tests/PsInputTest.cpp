#include "pdl/PsInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
