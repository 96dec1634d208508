// Diagnostic lines of the web-service client. Secrets are never passed here.
#pragma once

// Writes one line to the system log (debug level), or to the sink when one is set.
void QLTLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where the lines go; null restores the system log. Not thread-safe:
// set it before any query runs.
using QLTLogSink = void (*)(const char* line);
void QLTSetLogSink(QLTLogSink sink);
