// Text from input (a file, a script, a configuration) as a message shows it:
// every byte that is not printable ASCII written as \xHH, so that control
// bytes never reach the terminal and a NUL does not cut the message short.
// Shared by every message that quotes input.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"

inline std::string pf_shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c >= HOST_FIRST_PRINTABLE && c <= HOST_LAST_PRINTABLE) {
            shown += c;
            continue;
        }
        char hex[sizeof "\\xFF"];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        shown += hex;
    }
    return shown;
}
