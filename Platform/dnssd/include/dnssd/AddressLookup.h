// Bonjour service name to address text, through the Avahi daemon.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One way to read "instance.type.protocol.domain" when the instance may hold
// dots: three views into the full name, so that all readings of a long name
// together take memory in proportion to its dots, not to its length squared.
struct BonjourSplit {
    std::string_view name;  // as given, escapes and all
    std::string_view type;
    std::string_view domain;
};

// The readings to try, the shortest instance first; none for fewer than four
// pieces. They point into fullName, which must outlive them.
std::vector<BonjourSplit> BonjourSplitPoints(std::string_view fullName);

// The first address of the first reading that resolves within a second; none
// when the daemon cannot be reached or nothing resolves.
std::optional<std::string> pdeGetIpAddress_XPC(std::string_view fullName);
