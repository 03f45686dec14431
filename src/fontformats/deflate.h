// The builtin codecs' shared parts (the browser build's gzip and PNG, no
// zlib there): the deflate format's tables, its checks, a zlib stream
// inflated (fontformats/inflate.cpp) and a raw deflate stream compressed
// (fontformats/deflate.cpp). Used inside the font formats only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fm_deflate_format {

inline constexpr int MAX_BITS = 15;       // the longest literal/length or distance code
inline constexpr int MAX_LENGTH_BITS = 7;  // the longest code of the code lengths' code
inline constexpr int LITLEN_CODES = 288;  // of the fixed code, two never used
inline constexpr int DIST_CODES = 32;
inline constexpr int MAX_LITLEN_SENT = 286;  // more in a dynamic block is refused
inline constexpr int MAX_DIST_SENT = 30;
inline constexpr int LENGTH_CODES = 19;
inline constexpr int END_OF_BLOCK = 256;
inline constexpr int FIRST_LENGTH = 257;
inline constexpr int REPEAT_PREVIOUS = 16;    // 3-6 times the length before (2 extra bits)
inline constexpr int REPEAT_ZERO_SHORT = 17;  // 3-10 zeros (3 extra bits)
inline constexpr int REPEAT_ZERO_LONG = 18;   // 11-138 zeros (7 extra bits)
inline constexpr int BLOCK_STORED = 0;
inline constexpr int BLOCK_FIXED = 1;
inline constexpr int BLOCK_DYNAMIC = 2;
inline constexpr int MIN_MATCH = 3;
inline constexpr int MAX_MATCH = 258;
inline constexpr size_t WINDOW = 32768;         // the farthest a match reaches back
inline constexpr size_t MAX_STORED = 65535;     // bytes in a stored block
inline constexpr uint32_t LOW_16_BITS = 0xFFFFu;

// The order the code length code's lengths are sent in.
inline constexpr int LENGTH_ORDER[LENGTH_CODES] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// Lengths 3 to 258 of codes 257 to 285, and their extra bits.
inline constexpr uint16_t LENGTH_BASE[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t LENGTH_EXTRA[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t DIST_BASE[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                         33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t DIST_EXTRA[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr int LENGTH_SYMBOLS = static_cast<int>(sizeof LENGTH_BASE / sizeof LENGTH_BASE[0]);
inline constexpr int DIST_SYMBOLS = static_cast<int>(sizeof DIST_BASE / sizeof DIST_BASE[0]);

// The code length of each symbol of the fixed literal/length code.
constexpr uint8_t fixed_litlen_length(int symbol) {
    return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}
inline constexpr uint8_t FIXED_DIST_LENGTH = 5;

}  // namespace fm_deflate_format

// CRC-32 (gzip's and PNG's) of `data` continued from `crc` (0 to start).
uint32_t fm_crc32(uint32_t crc, const uint8_t* data, size_t size);
// Adler-32 (the zlib stream's) continued from `adler` (1 to start).
uint32_t fm_adler32(uint32_t adler, const uint8_t* data, size_t size);

// Why a zlib stream was not read: `at` the byte of the input where, `what`
// zlib's word for it (nullptr: the input ended first, or it inflates past
// the limit when `past_limit`); and, read or not, the bytes of input used
// when the output reached the limit (`full_at`).
struct FmInflateRefusal {
    size_t at = 0;
    const char* what = nullptr;
    bool past_limit = false;
    size_t full_at = 0;
};
// A zlib stream (RFC 1950: header, deflate blocks, Adler-32) inflated into
// `out`, at most `limit` bytes; `*used` the bytes of `data` it took. Refused
// as zlib refuses it; with `stop_at_limit`, the bytes up to the limit are
// kept and the rest of the stream is not read (true, `*whole` false).
bool fm_inflate_zlib(const uint8_t* data, size_t size, size_t limit, bool stop_at_limit, std::vector<uint8_t>* out,
                     size_t* used, bool* whole, FmInflateRefusal* refusal);

// `size` bytes compressed as a raw deflate stream (RFC 1951), appended to
// `out`: LZ77 over the 32 KiB window, each block in dynamic or fixed codes
// or stored, whichever is the smallest.
void fm_deflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
