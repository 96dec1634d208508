/*
 * Formats each message into a line of at most 1023 characters and hands it to the installed sink,
 * or otherwise to syslog.
 */
#include "quillet/QLTLog.h"

#include <cstdarg>
#include <cstdio>
#include <syslog.h>

namespace {
QLTLogSink gSink = nullptr;
}

void QLTSetLogSink(QLTLogSink sink) { gSink = sink; }

void QLTLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (gSink) {
        gSink(line);
    } else {
        syslog(LOG_DEBUG, "%s", line);
    }
}
