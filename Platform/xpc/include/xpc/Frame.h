// Length-framed messages on a stream socket: a 4-byte big-endian length,
// then that many bytes. Every read and write ends by a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace xpc {

using Clock = std::chrono::steady_clock;

// Largest frame either side accepts; a larger length closes the connection.
inline constexpr std::size_t kMaxFrameSize = 1 << 20;
// Frames that carry a name (protocol, method) are much smaller.
inline constexpr std::size_t kMaxNameFrameSize = 256;

enum class FrameStatus {
    ok,
    closed,    // the peer closed between frames
    timedOut,  // the deadline passed
    tooLarge,  // the announced length is over the limit
    failed,    // a socket error or a frame cut short
};

FrameStatus WriteFrame(int fd, std::string_view payload, Clock::time_point deadline);
FrameStatus ReadFrame(int fd, std::string& payload, std::size_t limit, Clock::time_point deadline);

}  // namespace xpc
