/*
 * Checks frame reading and writing over a connected socket pair: order, empty and binary payloads,
 * size limits, cut frames and timeouts. Each test writes at one end, partly with raw bytes to form
 * broken frames, and reads at the other.
 */
#include "xpc/Frame.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

using namespace std::chrono_literals;

class FramePair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0); }
    void TearDown() override {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    void closeWriter() {
        close(fds_[0]);
        // Marked as closed so that TearDown does not close the number a second time.
        fds_[0] = -1;
    }
    xpc::FrameStatus read(std::string& out, std::size_t limit = xpc::kMaxFrameSize,
                          std::chrono::milliseconds wait = 5s) {
        return xpc::ReadFrame(fds_[1], out, limit, xpc::Clock::now() + wait);
    }
    int writer() const { return fds_[0]; }

    int fds_[2] = {-1, -1};
};

TEST_F(FramePair, CarriesFramesInOrderIncludingEmptyAndBinaryOnes) {
    // The explicit length of 4 keeps the zero byte, where a plain literal would end after "a".
    std::string binary("a\0b\xff", 4);
    auto deadline = xpc::Clock::now() + 5s;
    ASSERT_EQ(xpc::WriteFrame(writer(), "first", deadline), xpc::FrameStatus::ok);
    ASSERT_EQ(xpc::WriteFrame(writer(), "", deadline), xpc::FrameStatus::ok);
    ASSERT_EQ(xpc::WriteFrame(writer(), binary, deadline), xpc::FrameStatus::ok);
    std::string got;
    ASSERT_EQ(read(got), xpc::FrameStatus::ok);
    EXPECT_EQ(got, "first");
    ASSERT_EQ(read(got), xpc::FrameStatus::ok);
    EXPECT_EQ(got, "");
    ASSERT_EQ(read(got), xpc::FrameStatus::ok);
    EXPECT_EQ(got, binary);
    // Closing between two frames gives closed; the last test closes inside one and expects failed.
    closeWriter();
    EXPECT_EQ(read(got), xpc::FrameStatus::closed);
}

TEST_F(FramePair, RefusesALengthOverTheLimitWithoutReadingIt) {
    // Announces 2147483647 bytes but sends no payload, so the refusal must come from the header
    // alone.
    const unsigned char huge[] = {0x7F, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(write(writer(), huge, sizeof huge), 4);
    std::string got;
    EXPECT_EQ(read(got), xpc::FrameStatus::tooLarge);

    // Nothing followed the first header, so the stream is at a frame start again. These 300 bytes
    // are within kMaxFrameSize, as the write succeeds, but over the smaller limit given to the
    // read.
    ASSERT_EQ(xpc::WriteFrame(writer(), std::string(300, 'x'), xpc::Clock::now() + 5s), xpc::FrameStatus::ok);
    EXPECT_EQ(read(got, xpc::kMaxNameFrameSize), xpc::FrameStatus::tooLarge);
    EXPECT_EQ(xpc::WriteFrame(writer(), std::string(xpc::kMaxFrameSize + 1, 'x'), xpc::Clock::now() + 5s),
              xpc::FrameStatus::tooLarge);
}

TEST_F(FramePair, AFrameCutShortFailsAndASilentPeerTimesOut) {
    std::string got;
    EXPECT_EQ(read(got, xpc::kMaxFrameSize, 50ms), xpc::FrameStatus::timedOut);
    // The header promises 9 bytes and only 2 arrive.
    const unsigned char partial[] = {0, 0, 0, 9, 'a', 'b'};
    ASSERT_EQ(write(writer(), partial, sizeof partial), 6);
    closeWriter();  // the rest of the frame never comes
    EXPECT_EQ(read(got), xpc::FrameStatus::failed);
}

}  // namespace
