// Bonjour service name to address text, through the Avahi daemon.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One way to read "instance.type.protocol.domain" when the instance may hold dots.
struct BonjourSplit {
    std::string name;  // as given, escapes and all
    std::string type;
    std::string domain;
};

// The readings to try, the shortest instance first; none for fewer than four pieces.
std::vector<BonjourSplit> BonjourSplitPoints(std::string_view fullName);

// The first address of the first reading that resolves within a second; none
// when the daemon cannot be reached or nothing resolves.
std::optional<std::string> pdeGetIpAddress_XPC(std::string_view fullName);
