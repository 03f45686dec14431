// gzip and zlib streams without zlib (the browser build): a small inflate of
// DEFLATE (stored, fixed and dynamic Huffman blocks) behind the gzip member
// header and trailer or the zlib header and Adler-32 (PNG's image data), and
// writers of stored blocks. Console fonts are a few KB, so
// neither speed nor compression matters here; every check of the format does.
//
// A native test compiles this file once more with KALMO_GZIP_NAMESPACE set,
// so that it is checked against zlib beside the zlib branch of gzip.cpp.
#include "fontformats/formats_internal.h"

#if !KALMO_HAVE_ZLIB

#include <algorithm>
#include <array>

#ifdef KALMO_GZIP_NAMESPACE
namespace KALMO_GZIP_NAMESPACE {
#endif

namespace {

// ---- CRC-32 (the gzip trailer's check) -------------------------------------------
constexpr uint32_t CRC_POLYNOMIAL = 0xEDB88320u;  // reflected
constexpr uint32_t CRC_INVERT = 0xFFFFFFFFu;
constexpr int BITS_PER_BYTE = 8;
constexpr size_t BYTE_VALUES = 256;

constexpr std::array<uint32_t, BYTE_VALUES> make_crc_table() {
    std::array<uint32_t, BYTE_VALUES> table{};
    for (uint32_t n = 0; n < BYTE_VALUES; n++) {
        uint32_t c = n;
        for (int k = 0; k < BITS_PER_BYTE; k++) c = (c & 1) ? CRC_POLYNOMIAL ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, BYTE_VALUES> CRC_TABLE = make_crc_table();

}  // namespace

// crc: the CRC of what came before (0 at the start).
uint32_t fm_crc32(uint32_t crc, const uint8_t* data, size_t size) {
    uint32_t c = crc ^ CRC_INVERT;
    for (size_t i = 0; i < size; i++) c = CRC_TABLE[(c ^ data[i]) & 0xFFu] ^ (c >> BITS_PER_BYTE);
    return c ^ CRC_INVERT;
}

namespace {

// ---- Adler-32 (the zlib trailer's check) ----------------------------------------------
constexpr uint32_t ADLER_BASE = 65521;
constexpr size_t ADLER_RUN = 5552;  // bytes summed before the sums could overflow 32 bits
constexpr int ADLER_HIGH_SHIFT = 16;

uint32_t adler32_of(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    while (size > 0) {
        size_t run = std::min(size, ADLER_RUN);
        size -= run;
        for (; run > 0; run--) {
            a += *data++;
            b += a;
        }
        a %= ADLER_BASE;
        b %= ADLER_BASE;
    }
    return (b << ADLER_HIGH_SHIFT) | a;
}

// ---- The zlib stream ------------------------------------------------------------------
constexpr size_t ZLIB_HEADER_BYTES = 2;    // CMF FLG
constexpr uint8_t ZLIB_METHOD_MASK = 0x0F;
constexpr int ZLIB_WINDOW_SHIFT = 4;
constexpr int ZLIB_MAX_WINDOW_INFO = 7;    // a window of 2^(7+8) bytes at most
constexpr uint8_t ZLIB_PRESET_DICTIONARY = 0x20;
constexpr uint32_t ZLIB_CHECK_DIVISOR = 31;
constexpr uint8_t ZLIB_CMF = 0x78;         // deflate, 32 KB window
constexpr uint8_t ZLIB_FLG = 0x01;         // fastest level, no dictionary; 0x7801 % 31 == 0

// ---- The gzip member ------------------------------------------------------------------
constexpr uint8_t GZIP_ID1 = 0x1F;
constexpr uint8_t GZIP_ID2 = 0x8B;
constexpr uint8_t METHOD_DEFLATE = 8;
constexpr uint8_t FLAG_HCRC = 0x02;
constexpr uint8_t FLAG_EXTRA = 0x04;
constexpr uint8_t FLAG_NAME = 0x08;
constexpr uint8_t FLAG_COMMENT = 0x10;
constexpr uint8_t FLAGS_RESERVED = 0xE0;
constexpr size_t HEADER_FIXED_BYTES = 10;  // ID1 ID2 CM FLG MTIME(4) XFL OS
constexpr size_t HEADER_FLAGS_AT = 3;
constexpr size_t HEADER_METHOD_AT = 2;
constexpr size_t HCRC_BYTES = 2;
constexpr uint32_t HCRC_MASK = 0xFFFFu;
constexpr size_t TRAILER_BYTES = 8;         // CRC32, ISIZE
constexpr uint8_t OS_UNKNOWN = 255;
constexpr uint8_t XFL_NONE = 0;
constexpr uint8_t FLAGS_NONE = 0;
constexpr uint8_t MTIME_NONE = 0;  // each of its four bytes
constexpr size_t U16_BYTES = 2, U32_BYTES = 4;  // little-endian fields

// ---- DEFLATE ---------------------------------------------------------------------------
constexpr int BLOCK_STORED = 0;
constexpr int BLOCK_FIXED = 1;
constexpr int BLOCK_DYNAMIC = 2;
constexpr int BLOCK_TYPE_BITS = 2;
constexpr size_t STORED_MAX = 0xFFFF;       // bytes of one stored block
constexpr size_t STORED_HEADER_BYTES = 5;   // BFINAL/BTYPE byte, LEN, NLEN
constexpr uint8_t STORED_FINAL = 0x01;      // BFINAL set, BTYPE 00
constexpr uint8_t STORED_MORE = 0x00;

constexpr int MAX_CODE_BITS = 15;
constexpr int LITLEN_SYMBOLS = 288;         // of the fixed code (286 and 287 never occur)
constexpr int LITLEN_MAX_USED = 286;
constexpr int DIST_SYMBOLS = 32;            // of the fixed code (30 and 31 never occur)
constexpr int DIST_MAX_USED = 30;
constexpr int END_OF_BLOCK = 256;
constexpr int FIRST_LENGTH_SYMBOL = 257;
constexpr int LENGTH_CODES = 29;
constexpr int FIXED_LITLEN_BITS[][2] = {{144, 8}, {256, 9}, {280, 7}, {288, 8}};  // up to symbol: bits
constexpr int FIXED_DIST_BITS = 5;

constexpr int HLIT_BITS = 5, HLIT_BASE = 257;
constexpr int HDIST_BITS = 5, HDIST_BASE = 1;
constexpr int HCLEN_BITS = 4, HCLEN_BASE = 4;
constexpr int CODE_LENGTH_SYMBOLS = 19;
constexpr int CODE_LENGTH_BITS = 3;
constexpr int CODE_LENGTH_ORDER[CODE_LENGTH_SYMBOLS] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
// Symbols 16 to 18 of the code lengths code repeat: 16 the previous length
// 3..6 times (2 bits more), 17 a zero 3..10 times (3 bits), 18 a zero 11..138
// times (7 bits).
constexpr int REPEAT_PREVIOUS = 16;
struct Repeat {
    int extra_bits;
    int base;
};
constexpr Repeat REPEATS[] = {{2, 3}, {3, 3}, {7, 11}};

constexpr int LENGTH_BASE[LENGTH_CODES] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LENGTH_EXTRA[LENGTH_CODES] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int DIST_BASE[DIST_MAX_USED] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                          33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                          1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int DIST_EXTRA[DIST_MAX_USED] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// What went wrong, as the zlib branch says it.
enum Failure { OK, CUT_SHORT, CORRUPT, TOO_BIG };

struct Inflater {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;        // the next byte to take bits from
    uint32_t bits = 0;    // bits taken but not used, lowest first
    int bit_count = 0;
    Bytes* out = nullptr;
    size_t member_start = 0;  // where this member's output starts (its window)
    size_t limit = FM_GZIP_MAX_INFLATED_BYTES;  // of the whole output
    Failure failure = OK;
    size_t failed_at = 0;
    const char* why = "";
};

// A corrupt stream: `at` the byte where the bad field starts.
bool fail_at(Inflater* z, size_t at, const char* why) {
    if (z->failure == OK) {
        z->failure = CORRUPT;
        z->failed_at = at;
        z->why = why;
    }
    return false;
}
// A corrupt stream in the bits just read: at the byte that held the last.
bool fail(Inflater* z, const char* why) { return fail_at(z, z->at > 0 ? z->at - 1 : 0, why); }

bool cut_short(Inflater* z) {
    if (z->failure == OK) z->failure = CUT_SHORT;
    return false;
}

// The next `count` bits (up to 16), first bit lowest; false when the input ends.
bool take_bits(Inflater* z, int count, int* value) {
    while (z->bit_count < count) {
        if (z->at >= z->size) return cut_short(z);
        z->bits |= static_cast<uint32_t>(z->data[z->at++]) << z->bit_count;
        z->bit_count += BITS_PER_BYTE;
    }
    *value = static_cast<int>(z->bits & ((1u << count) - 1));
    z->bits >>= count;
    z->bit_count -= count;
    return true;
}

// Bytes on a byte boundary (the header, stored blocks, the trailer).
void drop_to_byte(Inflater* z) {
    z->bits = 0;
    z->bit_count = 0;
}
bool take_bytes(Inflater* z, size_t count, const uint8_t** start) {
    if (z->size - z->at < count) return cut_short(z);
    *start = z->data + z->at;
    z->at += count;
    return true;
}
uint32_t little_endian(const uint8_t* p, size_t count) {
    uint32_t v = 0;
    for (size_t i = count; i-- > 0;) v = (v << BITS_PER_BYTE) | p[i];
    return v;
}

bool put(Inflater* z, const uint8_t* start, size_t count) {
    if (z->out->size() + count > z->limit) {
        z->failure = TOO_BIG;
        return false;
    }
    z->out->insert(z->out->end(), start, start + count);
    return true;
}

// ---- Canonical Huffman codes ---------------------------------------------------------------
// A code as the count of codes of each length and the symbols in code order
// (by length, then by symbol): a code of length n is decoded by comparing
// the bits read so far with the first code of that length.
struct Huffman {
    int count[MAX_CODE_BITS + 1] = {};
    int symbol[LITLEN_SYMBOLS] = {};
    int symbols_used = 0;
};

// False when the lengths are over-subscribed, or incomplete but for a code
// of no symbol or of one symbol of one bit (which RFC 1951 allows for
// distances, and zlib for literals and lengths too).
bool build_huffman(Huffman* h, const int* lengths, int symbols, bool allow_incomplete) {
    *h = Huffman{};
    for (int s = 0; s < symbols; s++) h->count[lengths[s]]++;
    h->symbols_used = symbols - h->count[0];
    int left = 1;  // codes still free at the current length
    for (int len = 1; len <= MAX_CODE_BITS; len++) {
        left = left * 2 - h->count[len];
        if (left < 0) return false;
    }
    bool single = h->symbols_used == 0 || (h->symbols_used == 1 && h->count[1] == 1);
    if (left > 0 && !(allow_incomplete && single)) return false;
    int next[MAX_CODE_BITS + 1] = {};
    for (int len = 1; len < MAX_CODE_BITS; len++) next[len + 1] = next[len] + h->count[len];
    for (int s = 0; s < symbols; s++)
        if (lengths[s]) h->symbol[next[lengths[s]]++] = s;
    h->count[0] = 0;
    return true;
}

// The next symbol; -1 when the input ends or the bits are no code.
int decode(Inflater* z, const Huffman& h) {
    int code = 0;   // the bits read, first bit highest
    int first = 0;  // the first code of the current length
    int index = 0;  // its symbol's place in h.symbol
    for (int len = 1; len <= MAX_CODE_BITS; len++) {
        int bit;
        if (!take_bits(z, 1, &bit)) return -1;
        code |= bit;
        int n = h.count[len];
        if (code - first < n) return h.symbol[index + code - first];
        index += n;
        first = (first + n) << 1;
        code <<= 1;
    }
    fail(z, "bad Huffman code");
    return -1;
}

// ---- Blocks ---------------------------------------------------------------------------------
bool inflate_stored(Inflater* z) {
    drop_to_byte(z);
    const uint8_t* head;
    if (!take_bytes(z, 2 * U16_BYTES, &head)) return false;
    uint32_t length = little_endian(head, U16_BYTES);
    uint32_t complement = little_endian(head + U16_BYTES, U16_BYTES);
    if ((length ^ complement) != STORED_MAX) return fail_at(z, z->at - 2 * U16_BYTES, "bad stored block length");
    const uint8_t* start;
    return take_bytes(z, length, &start) && put(z, start, length);
}

bool inflate_codes(Inflater* z, const Huffman& litlen, const Huffman& dist) {
    for (;;) {
        int symbol = decode(z, litlen);
        if (symbol < 0) return false;
        if (symbol < END_OF_BLOCK) {
            uint8_t byte = static_cast<uint8_t>(symbol);
            if (!put(z, &byte, 1)) return false;
            continue;
        }
        if (symbol == END_OF_BLOCK) return true;
        int code = symbol - FIRST_LENGTH_SYMBOL;
        if (code >= LENGTH_CODES) return fail(z, "bad length code");
        int extra;
        if (!take_bits(z, LENGTH_EXTRA[code], &extra)) return false;
        int length = LENGTH_BASE[code] + extra;
        int dcode = decode(z, dist);
        if (dcode < 0) return false;
        if (dcode >= DIST_MAX_USED) return fail(z, "bad distance code");
        if (!take_bits(z, DIST_EXTRA[dcode], &extra)) return false;
        size_t distance = static_cast<size_t>(DIST_BASE[dcode] + extra);
        if (distance > z->out->size() - z->member_start) return fail(z, "distance too far back");
        if (z->out->size() + length > z->limit) {
            z->failure = TOO_BIG;
            return false;
        }
        // Byte by byte: a copy may overlap what it writes.
        for (int i = 0; i < length; i++) z->out->push_back((*z->out)[z->out->size() - distance]);
    }
}

bool inflate_fixed(Inflater* z) {
    int lengths[LITLEN_SYMBOLS];
    int s = 0;
    for (const auto& range : FIXED_LITLEN_BITS)
        for (; s < range[0]; s++) lengths[s] = range[1];
    Huffman litlen, dist;
    build_huffman(&litlen, lengths, LITLEN_SYMBOLS, false);
    for (int d = 0; d < DIST_SYMBOLS; d++) lengths[d] = FIXED_DIST_BITS;
    build_huffman(&dist, lengths, DIST_SYMBOLS, false);
    return inflate_codes(z, litlen, dist);
}

bool inflate_dynamic(Inflater* z) {
    int hlit, hdist, hclen;
    if (!take_bits(z, HLIT_BITS, &hlit) || !take_bits(z, HDIST_BITS, &hdist) || !take_bits(z, HCLEN_BITS, &hclen))
        return false;
    hlit += HLIT_BASE;
    hdist += HDIST_BASE;
    hclen += HCLEN_BASE;
    if (hlit > LITLEN_MAX_USED || hdist > DIST_MAX_USED) return fail(z, "too many length or distance codes");
    int lengths[LITLEN_MAX_USED + DIST_MAX_USED] = {};
    for (int i = 0; i < hclen; i++)
        if (!take_bits(z, CODE_LENGTH_BITS, &lengths[CODE_LENGTH_ORDER[i]])) return false;
    Huffman code_lengths;
    if (!build_huffman(&code_lengths, lengths, CODE_LENGTH_SYMBOLS, false))
        return fail(z, "bad code lengths code");
    // The lengths of both codes, as one sequence (a repeat may cross from one to the other).
    int total = hlit + hdist;
    for (int i = 0; i < total;) {
        int symbol = decode(z, code_lengths);
        if (symbol < 0) return false;
        if (symbol < REPEAT_PREVIOUS) {
            lengths[i++] = symbol;
            continue;
        }
        const Repeat& r = REPEATS[symbol - REPEAT_PREVIOUS];
        int times;
        if (!take_bits(z, r.extra_bits, &times)) return false;
        times += r.base;
        int value = 0;
        if (symbol == REPEAT_PREVIOUS) {
            if (i == 0) return fail(z, "bad code lengths: a repeat with nothing before it");
            value = lengths[i - 1];
        }
        if (i + times > total) return fail(z, "bad code lengths: a repeat past the end");
        for (int k = 0; k < times; k++) lengths[i++] = value;
    }
    if (lengths[END_OF_BLOCK] == 0) return fail(z, "bad code lengths: no end of block");
    Huffman litlen, dist;
    if (!build_huffman(&litlen, lengths, hlit, true)) return fail(z, "bad literal/length code lengths");
    if (!build_huffman(&dist, lengths + hlit, hdist, true)) return fail(z, "bad distance code lengths");
    return inflate_codes(z, litlen, dist);
}

bool inflate_blocks(Inflater* z) {
    for (;;) {
        int final_block, type;
        if (!take_bits(z, 1, &final_block) || !take_bits(z, BLOCK_TYPE_BITS, &type)) return false;
        bool ok = false;
        switch (type) {
            case BLOCK_STORED: ok = inflate_stored(z); break;
            case BLOCK_FIXED: ok = inflate_fixed(z); break;
            case BLOCK_DYNAMIC: ok = inflate_dynamic(z); break;
            default: return fail(z, "bad block type");
        }
        if (!ok) return false;
        if (final_block) return true;
    }
}

// Skips a zero-terminated field of the header.
bool skip_text(Inflater* z) {
    for (;;) {
        const uint8_t* c;
        if (!take_bytes(z, 1, &c)) return false;
        if (*c == 0) return true;
    }
}

bool inflate_member(Inflater* z) {
    size_t header_start = z->at;
    const uint8_t* head;
    if (!take_bytes(z, HEADER_FIXED_BYTES, &head)) return false;
    if (head[0] != GZIP_ID1 || head[1] != GZIP_ID2) return fail_at(z, header_start, "not a gzip header");
    if (head[HEADER_METHOD_AT] != METHOD_DEFLATE)
        return fail_at(z, header_start + HEADER_METHOD_AT, "unknown compression method");
    uint8_t flags = head[HEADER_FLAGS_AT];
    if (flags & FLAGS_RESERVED) return fail_at(z, header_start + HEADER_FLAGS_AT, "unknown header flags");
    if (flags & FLAG_EXTRA) {
        const uint8_t* xlen;
        const uint8_t* extra;
        if (!take_bytes(z, U16_BYTES, &xlen) || !take_bytes(z, little_endian(xlen, U16_BYTES), &extra)) return false;
    }
    if ((flags & FLAG_NAME) && !skip_text(z)) return false;
    if ((flags & FLAG_COMMENT) && !skip_text(z)) return false;
    if (flags & FLAG_HCRC) {
        uint32_t want = fm_crc32(0, z->data + header_start, z->at - header_start) & HCRC_MASK;
        const uint8_t* hcrc;
        if (!take_bytes(z, HCRC_BYTES, &hcrc)) return false;
        if (little_endian(hcrc, HCRC_BYTES) != want) return fail_at(z, z->at - HCRC_BYTES, "bad header CRC");
    }
    z->member_start = z->out->size();
    if (!inflate_blocks(z)) return false;
    drop_to_byte(z);
    const uint8_t* trailer;
    if (!take_bytes(z, TRAILER_BYTES, &trailer)) return false;
    size_t inflated = z->out->size() - z->member_start;
    size_t trailer_at = z->at - TRAILER_BYTES;
    if (little_endian(trailer, U32_BYTES) != fm_crc32(0, z->out->data() + z->member_start, inflated))
        return fail_at(z, trailer_at, "bad CRC");
    if (little_endian(trailer + U32_BYTES, U32_BYTES) != static_cast<uint32_t>(inflated))
        return fail_at(z, trailer_at + U32_BYTES, "bad length");
    return true;
}

// RFC 1950: CMF (method 8, a window up to 32 KB), FLG (a multiple of 31 with
// CMF, no preset dictionary), the deflate data, Adler-32 big-endian.
bool inflate_zlib(Inflater* z) {
    const uint8_t* head;
    if (!take_bytes(z, ZLIB_HEADER_BYTES, &head)) return false;
    if ((head[0] & ZLIB_METHOD_MASK) != METHOD_DEFLATE || (head[0] >> ZLIB_WINDOW_SHIFT) > ZLIB_MAX_WINDOW_INFO)
        return fail_at(z, 0, "unknown compression method");
    if (((static_cast<uint32_t>(head[0]) << BITS_PER_BYTE) | head[1]) % ZLIB_CHECK_DIVISOR != 0)
        return fail_at(z, 1, "incorrect header check");
    if (head[1] & ZLIB_PRESET_DICTIONARY) return fail_at(z, 1, "a preset dictionary");
    if (!inflate_blocks(z)) return false;
    drop_to_byte(z);
    const uint8_t* trailer;
    if (!take_bytes(z, U32_BYTES, &trailer)) return false;
    uint32_t want = 0;
    for (size_t i = 0; i < U32_BYTES; i++) want = (want << BITS_PER_BYTE) | trailer[i];
    if (want != adler32_of(z->out->data(), z->out->size())) return fail_at(z, z->at - U32_BYTES, "bad Adler-32");
    return true;
}

void put_le32(Bytes* out, uint32_t v) {
    for (size_t i = 0; i < U32_BYTES; i++) out->push_back(static_cast<uint8_t>(v >> (BITS_PER_BYTE * i)));
}

// Stored blocks of `in`, appended to `out`.
void put_stored(const Bytes& in, Bytes* out) {
    size_t at = 0;
    do {
        size_t length = std::min(in.size() - at, STORED_MAX);
        bool last = at + length == in.size();
        out->reserve(out->size() + STORED_HEADER_BYTES + length);
        out->push_back(last ? STORED_FINAL : STORED_MORE);
        for (uint32_t half : {static_cast<uint32_t>(length), static_cast<uint32_t>(length ^ STORED_MAX)}) {
            out->push_back(static_cast<uint8_t>(half));
            out->push_back(static_cast<uint8_t>(half >> BITS_PER_BYTE));
        }
        out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(at),
                    in.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < in.size());
}

// The error of a failed stream, as the zlib branch words it.
void say_failure(const Inflater& z, const char* stream, std::string* error) {
    switch (z.failure) {
        case CUT_SHORT: *error = fm_at_byte(z.size) + ": " + stream + " stream cut short"; break;
        case TOO_BIG: *error = fm_format("%s stream inflates past %zu bytes", stream, z.limit); break;
        default: *error = fm_at_byte(z.failed_at) + ": corrupt " + stream + " stream (" + z.why + ")"; break;
    }
}

}  // namespace

// Members one after another, as gzip writes them when files are joined;
// bytes after a member that start no further member are ignored, as zlib
// does.
bool fm_gunzip(const uint8_t* data, size_t size, Bytes* out, std::string* error) {
    out->clear();
    Inflater z;
    z.data = data;
    z.size = size;
    z.out = out;
    bool ok = inflate_member(&z);
    while (ok && fm_is_gzip(data + z.at, z.size - z.at))
        ok = inflate_member(&z);
    if (ok) return true;
    say_failure(z, "gzip", error);
    return false;
}

bool fm_gzip(const Bytes& in, Bytes* out) {
    out->clear();
    const uint8_t header[HEADER_FIXED_BYTES] = {GZIP_ID1,   GZIP_ID2,   METHOD_DEFLATE, FLAGS_NONE, MTIME_NONE,
                                                MTIME_NONE, MTIME_NONE, MTIME_NONE,     XFL_NONE,   OS_UNKNOWN};
    out->insert(out->end(), header, header + sizeof header);
    put_stored(in, out);
    put_le32(out, fm_crc32(0, in.data(), in.size()));
    put_le32(out, static_cast<uint32_t>(in.size()));
    return true;
}

bool fm_zlib_inflate(const uint8_t* data, size_t size, size_t limit, Bytes* out, std::string* error) {
    out->clear();
    Inflater z;
    z.data = data;
    z.size = size;
    z.out = out;
    z.limit = limit;
    if (inflate_zlib(&z)) return true;
    say_failure(z, "zlib", error);
    return false;
}

void fm_zlib_stored(const Bytes& in, Bytes* out) {
    out->push_back(ZLIB_CMF);
    out->push_back(ZLIB_FLG);
    put_stored(in, out);
    uint32_t adler = adler32_of(in.data(), in.size());
    for (size_t i = U32_BYTES; i-- > 0;) out->push_back(static_cast<uint8_t>(adler >> (BITS_PER_BYTE * i)));
}

#ifdef KALMO_GZIP_NAMESPACE
}  // namespace KALMO_GZIP_NAMESPACE
#endif

#endif  // !KALMO_HAVE_ZLIB
