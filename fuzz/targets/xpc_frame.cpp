// The local service's frame reader on the bytes a peer sends.
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "xpc/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) abort();
    // The fuzzer's inputs are far below the socket's buffer, so one write
    // takes them whole; the close makes the reader see the end.
    if (size && write(fds[1], data, size) != static_cast<ssize_t>(size)) abort();
    close(fds[1]);
    auto deadline = xpc::Clock::now() + std::chrono::milliseconds(200);
    std::string payload;
    size_t limit = xpc::kMaxNameFrameSize;
    while (xpc::ReadFrame(fds[0], payload, limit, deadline) == xpc::FrameStatus::ok) limit = xpc::kMaxFrameSize;
    close(fds[0]);
    return 0;
}
