// Codepages through iconv(3), which the C library has (glibc natively, musl
// in the browser build): each byte alone converted to UTF-32, never a table
// of our own.
#include <iconv.h>

#include <cstring>

#include "platform/host.h"

namespace {

constexpr const char* UTF32 = "UTF-32LE";  // one code point a 4-byte word, no byte-order mark
constexpr uint32_t C0_END = 0x20, DEL = 0x7F, C1_END = 0xA0;
constexpr int BYTE_BITS = 8;

bool is_control(uint32_t code) { return code < C0_END || (code >= DEL && code < C1_END); }

// The one character byte b is alone; HOST_NO_CODE when it is none (or
// begins a longer one, or is several).
uint32_t code_of_byte(iconv_t cd, int b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // each byte from the initial state
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) || in_left != 0) return HOST_NO_CODE;
    // A conversion may hold back what it read until it is flushed.
    if (iconv(cd, nullptr, nullptr, &out_at, &out_left) == static_cast<size_t>(-1)) return HOST_NO_CODE;
    if (sizeof out - out_left != 4) return HOST_NO_CODE;
    uint32_t code = 0;
    for (int i = 3; i >= 0; --i) code = code << BYTE_BITS | out[i];
    return code;
}

}  // namespace

bool host_codepage(const char* name, uint32_t codes[HOST_CODEPAGE_BYTES]) {
    iconv_t cd = iconv_open(UTF32, name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool any = false;
    for (int b = 0; b < HOST_CODEPAGE_BYTES; ++b) {
        uint32_t code = code_of_byte(cd, b);
        if (code != HOST_NO_CODE && is_control(code)) code = HOST_NO_CODE;
        codes[b] = code;
        any = any || code != HOST_NO_CODE;
    }
    iconv_close(cd);
    return any;
}
