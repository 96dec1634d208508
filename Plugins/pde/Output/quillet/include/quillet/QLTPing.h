// Reachability through the system ping tool, started without a shell.
#pragma once

#include <string>

#include "quillet/QLTSocket.h"

inline constexpr const char* kQLTPingPath = "/usr/bin/ping";

// Runs "ping -c 3 -w 5 -- host" and reads its output line by line. 0 when
// the host answered; 8 when a line reports "100% packet loss", or when no
// line did but five seconds or more have passed since checkStart. The host
// must be a safe host text (else 1). The tool is stopped when it overruns.
int QLTPingHost(const std::string& host, QLTDeadline checkStart);
