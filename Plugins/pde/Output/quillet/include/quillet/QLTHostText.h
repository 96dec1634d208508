// The device's host text: what the client accepts as a host before it goes
// into the ping command line, a URL, a Host header or a TLS peer name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class QLTHostKind {
    Invalid,
    Name,  // letters, digits, '-' and '_' in dot-separated labels
    IPv4,
    IPv6,
};

// Longest host text the client keeps.
inline constexpr size_t kQLTMaxHostText = 63;

// A host name or a numeric address, at most kQLTMaxHostText bytes. Nothing
// that could read as an option (leading '-'), break a header line or a URL
// (spaces, CR, LF, '/', '@', ...) passes.
QLTHostKind QLTClassifyHost(std::string_view host);
inline bool QLTIsSafeHostText(std::string_view host) { return QLTClassifyHost(host) != QLTHostKind::Invalid; }
inline bool QLTIsNumericHost(std::string_view host) {
    QLTHostKind kind = QLTClassifyHost(host);
    return kind == QLTHostKind::IPv4 || kind == QLTHostKind::IPv6;
}

// The host of an address text: a numeric address as it is; otherwise the
// host of the text read as a URL ("http://printer.local:80/x"), or the text
// itself when it is no URL. None when the result is no safe host text.
std::optional<std::string> QLTHostFromAddress(std::string_view address);

// The host as it stands in a URL or a Host header (IPv6 in brackets).
std::string QLTHostForURL(std::string_view host);

// A name without a final ".local" label ("printer.local" gives "printer";
// "printer.localdomain" stays as it is).
std::string QLTCutLocalSuffix(std::string_view name);
