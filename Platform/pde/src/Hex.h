// The hexadecimal text form of bytes, through the common codec.
#pragma once

#include <string>

#include "common/TextUtil.h"

namespace pde {

// Uppercase hexadecimal, two digits a byte.
inline std::string ToHex(const std::string& bytes) {
    std::string hex(2 * bytes.size() + 1, '\0');
    int n = ZRCStringEncode(bytes.data(), hex.data(), static_cast<long>(bytes.size()));
    hex.resize(static_cast<size_t>(n));
    return hex;
}

// Only the form ToHex writes (even length, 0-9 and A-F): the common decoder
// reads no other correctly.
inline bool FromHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    for (char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    std::string out(hex.size() / 2 + 1, '\0');
    int n = ZRCStringDecode(hex.c_str(), out.data(), static_cast<long>(hex.size()));
    out.resize(static_cast<size_t>(n));
    *bytes = std::move(out);
    return true;
}

}  // namespace pde
