/*
 * Classifies host text as IPv4, IPv6, name or invalid, takes the host out of a URL-like address,
 * and shapes hosts for URLs and display. Numeric forms are tried before names, because dotted
 * digits would also pass the name test.
 */
#include "quillet/QLTHostText.h"

#include <arpa/inet.h>

namespace {

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isHostName(std::string_view host) {
    if (host.empty() || host.back() == '.') host.remove_suffix(host.empty() ? 0 : 1);  // one final dot
    if (host.empty()) return false;
    size_t start = 0;
    // The bound includes size(), so a dot left at the end yields an empty label and "a.." is
    // refused.
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-') return false;
        for (char c : label) {
            if (!isAlnum(c) && c != '-' && c != '_') return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

QLTHostKind QLTClassifyHost(std::string_view host) {
    if (host.empty() || host.size() > kQLTMaxHostText) return QLTHostKind::Invalid;
    // inet_pton needs a terminated string, which a view does not promise.
    std::string text(host);
    unsigned char buffer[16];
    if (inet_pton(AF_INET, text.c_str(), buffer) == 1) return QLTHostKind::IPv4;
    if (inet_pton(AF_INET6, text.c_str(), buffer) == 1) return QLTHostKind::IPv6;
    return isHostName(host) ? QLTHostKind::Name : QLTHostKind::Invalid;
}

std::optional<std::string> QLTHostFromAddress(std::string_view address) {
    std::string_view host = address;
    if (!QLTIsNumericHost(address)) {
        size_t scheme = address.find("://");
        if (scheme != std::string_view::npos) {
            std::string_view rest = address.substr(scheme + 3);
            rest = rest.substr(0, rest.find_first_of("/?#"));
            size_t at = rest.rfind('@');
            if (at != std::string_view::npos) rest = rest.substr(at + 1);
            if (!rest.empty() && rest.front() == '[') {
                size_t close = rest.find(']');
                rest = close == std::string_view::npos ? std::string_view() : rest.substr(1, close - 1);
            } else {
                rest = rest.substr(0, rest.find(':'));
            }
            // If nothing is left, such as after an unclosed bracket, the whole address goes to the
            // final check.
            if (!rest.empty()) host = rest;
        }
    }
    if (!QLTIsSafeHostText(host)) return std::nullopt;
    return std::string(host);
}

std::string QLTHostForURL(std::string_view host) {
    // Brackets keep the address's colons apart from a port's.
    if (QLTClassifyHost(host) == QLTHostKind::IPv6) return "[" + std::string(host) + "]";
    return std::string(host);
}

std::string QLTCutLocalSuffix(std::string_view name) {
    constexpr std::string_view kLocal = ".local";
    if (name.ends_with(".local.")) name.remove_suffix(1);
    // "printer.local." gives "printer", but ".local" alone is kept, so the name never becomes
    // empty.
    if (name.size() > kLocal.size() && name.ends_with(kLocal)) name.remove_suffix(kLocal.size());
    return std::string(name);
}
