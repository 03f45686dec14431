// Text from input (a file, a script, a configuration) as a message shows it:
// every byte that is not printable ASCII written as \xHH, so that control
// bytes never reach the terminal and a NUL does not cut the message short.
// Shared by every message that quotes input, in the font formats and on
// every host, below both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The printable ASCII characters, which a message shows as they are.
constexpr uint8_t BASE_FIRST_PRINTABLE = 0x20;
constexpr uint8_t BASE_LAST_PRINTABLE = 0x7E;

inline std::string base_shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= BASE_FIRST_PRINTABLE && byte <= BASE_LAST_PRINTABLE) {
            shown += c;
            continue;
        }
        char hex[sizeof "\\xFF"];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        shown += hex;
    }
    return shown;
}
