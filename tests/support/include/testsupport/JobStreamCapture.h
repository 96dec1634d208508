// What the filter writes to its job stream (standard output) while a
// function runs, and the queue's PPD for the writers that ask it.
#pragma once

#include <cups/ppd.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdl/FilterGlobals.h"
#include "pdl/JobView.h"
#include "pdl/SpoolFile.h"

// Everything written to a stream of its own, as text.
class Capture {
public:
    Capture() : stream_(open_memstream(&buf_, &size_)) {}
    ~Capture() {
        if (stream_) fclose(stream_);
        free(buf_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    FILE* stream() { return stream_; }
    std::string text() {
        fflush(stream_);
        return std::string(buf_, size_);
    }

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
    FILE* stream_;
};

template <typename F>
std::string captureJobStream(F&& write) {
    fflush(stdout);
    vFlushJobStream();
    char name[] = "/tmp/jobstream_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "<no capture>";
    unlink(name);
    int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    write();
    vFlushJobStream();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

// The driver's PPD as the filter's global, with its defaults and the given options marked.
class QueuePpd {
public:
    explicit QueuePpd(int count = 0, cups_option_t* options = nullptr) {
        gPpdFileT = ppdOpenFile(ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd");
        vMarkJobOptions(gPpdFileT, count, options);
    }
    ~QueuePpd() {
        if (gPpdFileT) ppdClose(gPpdFileT);
        gPpdFileT = nullptr;
    }
    QueuePpd(const QueuePpd&) = delete;
    QueuePpd& operator=(const QueuePpd&) = delete;
    bool ok() const { return gPpdFileT != nullptr; }
};
