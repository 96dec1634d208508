// The cancel file of an SNMP request: created by the request, watched by a
// poller that sets gCancelFlag once the file holds anything.
#pragma once

#include <cstddef>
#include <string>

// Opens the file for reading and writing, creating it with mode 0664 when
// missing, and closes it again; false when it cannot be opened or the path
// is not absolute.
bool CreateCancelFile(const std::string& path);

// Starts a poller on the file unless one watches it already. A poller checks
// every 0.02 s; it ends when the file is no longer empty (it sets gCancelFlag
// to 1 and deletes the file), when the file has been missing for a second, or
// when the process exits.
void StartCancelWatch(const std::string& path);

// How many pollers are running.
size_t ActiveCancelWatchCount();
