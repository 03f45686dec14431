// The gzip reader of a build without zlib (the browser's): every member
// read as zlib reads it, one pass over the file. A member ends where its
// deflate blocks end, found by inflating them; the next member starts right
// after its trailer, when a gzip header is there. A stream zlib refuses is
// refused (damaged blocks, codes, distances, the header's and the data's
// checks), so that the bytes it gives are zlib's or none. The same inflater
// reads the zlib stream of a PNG file's image data, and the checks (CRC-32,
// Adler-32) are here for the builtin writers too (fontformats/deflate.h).
#include <array>

#include "fontformats/deflate.h"
#include "fontformats/formats_internal.h"

namespace {

constexpr uint8_t GZIP_ID1 = 0x1F;
constexpr uint8_t GZIP_ID2 = 0x8B;
constexpr uint8_t METHOD_DEFLATE = 8;
constexpr uint8_t FLAG_HCRC = 0x02;
constexpr uint8_t FLAG_EXTRA = 0x04;
constexpr uint8_t FLAG_NAME = 0x08;
constexpr uint8_t FLAG_COMMENT = 0x10;
constexpr uint8_t FLAGS_RESERVED = 0xE0;
constexpr size_t TIME_AND_SYSTEM_BYTES = 6;  // MTIME(4) XFL OS, after ID1 ID2 CM FLG

using namespace fm_deflate_format;

constexpr uint32_t CRC_POLYNOMIAL = 0xEDB88320u;
constexpr uint32_t ADLER_MODULUS = 65521;
constexpr size_t ADLER_RUN = 5552;  // bytes summed before the sums may pass 32 bits
constexpr int LOOKUP_BITS = 9;  // codes this long or shorter are found in one look
// The zlib stream's header: the method (deflate) and window size in the
// first byte, check bits and the preset dictionary flag in the second.
constexpr uint8_t ZLIB_METHOD_MASK = 0x0F;
constexpr int ZLIB_WINDOW_SHIFT = 4;
constexpr int ZLIB_MAX_WINDOW = 7;  // 2^(7+8): 32 KiB
constexpr uint8_t ZLIB_PRESET_DICTIONARY = 0x20;
constexpr unsigned ZLIB_HEADER_CHECK = 31;

constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CRC_POLYNOMIAL ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = make_crc_table();

// Why a stream is refused: where, and zlib's word for it.
struct Refusal {
    size_t at;
    const char* what;  // nullptr: the input ended first
};

// A canonical Huffman code: the symbols in code order, how many codes of each
// length, and a table of the short codes (symbol << 4 | length; 0 where no
// short code begins with those bits).
struct Code {
    uint16_t count[MAX_BITS + 1] = {};
    uint16_t symbol[LITLEN_CODES] = {};
    uint16_t lookup[1 << LOOKUP_BITS] = {};
    bool empty = true;  // no symbol has a code: any use of it is refused
};

uint32_t reverse_bits(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i) out |= ((code >> i) & 1u) << (length - 1 - i);
    return out;
}

// Builds the code of `lengths` as zlib does: an over-subscribed set is
// refused; an incomplete one too, except where the longest code is 1 bit
// (`allow_single`: the literal and distance codes); no codes at all is a
// code that refuses every use.
bool build(Code* code, const uint8_t* lengths, int n, bool allow_single) {
    *code = Code{};
    for (int s = 0; s < n; ++s) code->count[lengths[s]]++;
    code->count[0] = 0;
    int longest = 0;
    for (int len = 1; len <= MAX_BITS; ++len)
        if (code->count[len]) longest = len;
    if (longest == 0) return true;
    code->empty = false;
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        left <<= 1;
        left -= code->count[len];
        if (left < 0) return false;
    }
    if (left > 0 && !(allow_single && longest == 1)) return false;
    uint16_t offsets[MAX_BITS + 2] = {};
    for (int len = 1; len <= MAX_BITS; ++len) offsets[len + 1] = static_cast<uint16_t>(offsets[len] + code->count[len]);
    for (int s = 0; s < n; ++s)
        if (lengths[s]) code->symbol[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
    // The short codes, bits in the order they are read.
    uint32_t next = 0;
    int index = 0;
    for (int len = 1; len <= LOOKUP_BITS; ++len) {
        for (int k = 0; k < code->count[len]; ++k, ++index, ++next) {
            const uint32_t first = reverse_bits(next, len);
            for (uint32_t fill = first; fill < (1u << LOOKUP_BITS); fill += 1u << len)
                code->lookup[fill] = static_cast<uint16_t>(code->symbol[index] << 4 | len);
        }
        next <<= 1;
    }
    return true;
}

class Inflater {
public:
    Inflater(const uint8_t* data, size_t size, size_t limit, Bytes* out)
        : data_(data), size_(size), limit_(limit), out_(out) {}

    // Every member, one after another; false with `refusal` set.
    bool members(Refusal* refusal, bool* past_limit) {
        do {
            member();
        } while (!refused_ && pos_ + 1 < size_ && data_[pos_] == GZIP_ID1 && data_[pos_ + 1] == GZIP_ID2);
        *refusal = refusal_;
        *past_limit = past_limit_;
        return !refused_;
    }

    // One zlib stream; false with `refusal` set. With `stop_at_limit` the
    // output ends at the limit, quietly, and `*whole` says whether the stream
    // was read to its end.
    bool zlib_stream(bool stop_at_limit, Refusal* refusal, bool* past_limit, bool* whole, size_t* used,
                     size_t* full_at) {
        stop_at_limit_ = stop_at_limit;
        zlib_header();
        member_start_ = out_->size();
        blocks();
        if (!refused_ && !stopped_) {
            to_byte_boundary();
            uint32_t stated = 0;
            for (int i = 0; i < 4; ++i) stated = stated << 8 | aligned_byte();
            if (!refused_ && stated != fm_adler32(1, out_->data() + member_start_, out_->size() - member_start_))
                refuse("incorrect data check");
        }
        *refusal = refusal_;
        *past_limit = past_limit_;
        *whole = !stopped_;
        *used = pos_ - static_cast<size_t>(bit_count_ / 8);
        *full_at = full_at_;
        return !refused_;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t limit_;
    Bytes* out_;
    size_t pos_ = 0;          // the next byte not yet in `bits_`
    uint32_t bits_ = 0;       // bits read, not yet used, lowest first
    int bit_count_ = 0;
    size_t member_start_ = 0;  // where this member's output starts in `out_`
    bool past_limit_ = false;
    bool stop_at_limit_ = false;  // output ends at the limit without a refusal
    bool stopped_ = false;        // it did
    size_t full_at_ = 0;          // the input used when the output reached the limit
    // The first refusal; once refused every read gives zeros and every loop
    // ends, so that nothing runs on.
    bool refused_ = false;
    Refusal refusal_{0, nullptr};
    Code dynamic_litlen_, dynamic_dist_, fixed_litlen_, fixed_dist_;
    bool fixed_built_ = false;
    const Code* litlen_ = &fixed_litlen_;  // the codes of the block being read
    const Code* dist_ = &fixed_dist_;

    void refuse(const char* what) {
        if (refused_) return;
        refused_ = true;
        refusal_ = Refusal{pos_ - static_cast<size_t>(bit_count_ / 8), what};  // the bytes used so far
    }

    uint8_t byte() {
        if (pos_ >= size_) {
            refuse(nullptr);
            return 0;
        }
        return data_[pos_++];
    }
    void need(int n) {
        while (bit_count_ < n) {
            bits_ |= static_cast<uint32_t>(byte()) << bit_count_;
            bit_count_ += 8;
        }
    }
    uint32_t take(int n) {
        if (n == 0) return 0;
        need(n);
        const uint32_t v = bits_ & ((1u << n) - 1);
        bits_ >>= n;
        bit_count_ -= n;
        return v;
    }
    void to_byte_boundary() {
        bits_ >>= bit_count_ & 7;
        bit_count_ -= bit_count_ & 7;
    }
    // A whole byte after the bits are aligned: from the bits held first.
    uint8_t aligned_byte() {
        if (bit_count_ >= 8) return static_cast<uint8_t>(take(8));
        return byte();
    }
    uint32_t aligned_le(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(aligned_byte()) << (8 * i);
        return v;
    }

    // One symbol of `code`; what zlib says of a code that has none for the bits.
    // -1 once refused.
    int decode(const Code& code, const char* invalid) {
        if (code.empty) {
            refuse(invalid);
            return -1;
        }
        // As many bits as are there, up to the lookup's (a short code at the
        // very end of the input needs only its own).
        while (bit_count_ < LOOKUP_BITS && pos_ < size_) {
            bits_ |= static_cast<uint32_t>(data_[pos_++]) << bit_count_;
            bit_count_ += 8;
        }
        const uint16_t hit = code.lookup[bits_ & ((1u << LOOKUP_BITS) - 1)];
        if (hit && (hit & 0xF) <= bit_count_) {
            take(hit & 0xF);
            return hit >> 4;
        }
        // Longer codes, a bit at a time (canonical order).
        int first = 0, index = 0, value = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            value |= static_cast<int>(take(1));
            const int count = code.count[len];
            if (value - first < count) return refused_ ? -1 : code.symbol[index + value - first];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        refuse(invalid);
        return -1;
    }

    void put(uint8_t b) {
        if (refused_ || stopped_) return;
        if (out_->size() >= limit_) {
            if (stop_at_limit_) {
                stopped_ = true;
                return;
            }
            past_limit_ = true;
            refuse("past the limit");
        }
        out_->push_back(b);
        if (out_->size() == limit_) full_at_ = pos_ - static_cast<size_t>(bit_count_ / 8);
    }

    // Refused where zlib refuses it: the magic after its two bytes, the
    // method and flags after theirs.
    void header() {
        const size_t start = pos_;
        const uint8_t id1 = byte(), id2 = byte();
        if (refused_) return;
        if (id1 != GZIP_ID1 || id2 != GZIP_ID2) refuse("incorrect header check");
        const uint8_t method = byte(), flags = byte();
        if (refused_) return;
        if (method != METHOD_DEFLATE) refuse("unknown compression method");
        else if (flags & FLAGS_RESERVED) refuse("unknown header flags set");
        for (size_t i = 0; i < TIME_AND_SYSTEM_BYTES; ++i) byte();
        if (refused_) return;
        if (flags & FLAG_EXTRA) {
            const size_t length = byte() | static_cast<size_t>(byte()) << 8;
            for (size_t i = 0; i < length; ++i) byte();
        }
        if (flags & FLAG_NAME)
            while (byte() != 0) {
            }
        if (flags & FLAG_COMMENT)
            while (byte() != 0) {
            }
        if (flags & FLAG_HCRC) {
            const uint32_t want = fm_crc32(0, data_ + start, pos_ - start) & LOW_16_BITS;
            const uint32_t stated = byte() | static_cast<uint32_t>(byte()) << 8;
            if (!refused_ && stated != want) refuse("header crc mismatch");
        }
    }

    void stored() {
        to_byte_boundary();
        const uint32_t length = aligned_le(2);
        const uint32_t inverse = aligned_le(2);
        if (length != (~inverse & LOW_16_BITS)) refuse("invalid stored block lengths");
        for (uint32_t i = 0; i < length && !refused_ && !stopped_; ++i) put(aligned_byte());
    }

    // The fixed codes, built once for the whole stream (a stream may hold
    // a fixed block every few bits).
    void fixed_codes() {
        if (!fixed_built_) {
            uint8_t lengths[LITLEN_CODES];
            for (int s = 0; s < LITLEN_CODES; ++s) lengths[s] = fixed_litlen_length(s);
            build(&fixed_litlen_, lengths, LITLEN_CODES, true);
            uint8_t distances[DIST_CODES];
            for (uint8_t& d : distances) d = FIXED_DIST_LENGTH;
            build(&fixed_dist_, distances, DIST_CODES, true);
            fixed_built_ = true;
        }
        litlen_ = &fixed_litlen_;
        dist_ = &fixed_dist_;
    }

    void dynamic_codes() {
        const int nlen = static_cast<int>(take(5)) + FIRST_LENGTH;
        const int ndist = static_cast<int>(take(5)) + 1;
        const int ncode = static_cast<int>(take(4)) + 4;
        if (nlen > MAX_LITLEN_SENT || ndist > MAX_DIST_SENT) {
            refuse("too many length or distance symbols");
            return;
        }
        uint8_t code_lengths[LENGTH_CODES] = {};
        for (int i = 0; i < ncode; ++i) code_lengths[LENGTH_ORDER[i]] = static_cast<uint8_t>(take(3));
        Code lengths_code;
        if (!build(&lengths_code, code_lengths, LENGTH_CODES, false) || lengths_code.empty)
            refuse("invalid code lengths set");
        if (refused_) return;
        uint8_t lengths[MAX_LITLEN_SENT + MAX_DIST_SENT] = {};
        for (int have = 0; have < nlen + ndist;) {
            const int symbol = decode(lengths_code, "invalid code lengths set");
            if (symbol < 0) return;
            if (symbol < REPEAT_PREVIOUS) {
                lengths[have++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == REPEAT_PREVIOUS) {
                if (have == 0) {
                    refuse("invalid bit length repeat");
                    return;
                }
                value = lengths[have - 1];
                repeat = 3 + static_cast<int>(take(2));
            } else if (symbol == REPEAT_ZERO_SHORT) {
                repeat = 3 + static_cast<int>(take(3));
            } else {  // 18: a long run of zeros
                repeat = 11 + static_cast<int>(take(7));
            }
            if (have + repeat > nlen + ndist) {
                refuse("invalid bit length repeat");
                return;
            }
            while (repeat--) lengths[have++] = value;
        }
        if (refused_) return;
        if (lengths[END_OF_BLOCK] == 0) refuse("invalid code -- missing end-of-block");
        else if (!build(&dynamic_litlen_, lengths, nlen, true)) refuse("invalid literal/lengths set");
        else if (!build(&dynamic_dist_, lengths + nlen, ndist, true)) refuse("invalid distances set");
        litlen_ = &dynamic_litlen_;
        dist_ = &dynamic_dist_;
    }

    void compressed() {
        while (!refused_ && !stopped_) {
            const int symbol = decode(*litlen_, "invalid literal/length code");
            if (symbol < 0) return;
            if (symbol < END_OF_BLOCK) {
                put(static_cast<uint8_t>(symbol));
                continue;
            }
            if (symbol == END_OF_BLOCK) return;
            const int l = symbol - FIRST_LENGTH;
            if (l >= LENGTH_SYMBOLS) {
                refuse("invalid literal/length code");
                return;
            }
            const size_t length = LENGTH_BASE[l] + take(LENGTH_EXTRA[l]);
            const int d = decode(*dist_, "invalid distance code");
            if (d < 0) return;
            if (d >= DIST_SYMBOLS) {
                refuse("invalid distance code");
                return;
            }
            const size_t distance = DIST_BASE[d] + take(DIST_EXTRA[d]);
            if (refused_) return;
            // Output that stops at the limit stops before the distance is
            // checked, as zlib's does when its output is full.
            if (stop_at_limit_ && out_->size() >= limit_) {
                stopped_ = true;
                return;
            }
            if (distance > out_->size() - member_start_) {
                refuse("invalid distance too far back");
                return;
            }
            for (size_t i = 0; i < length && !refused_ && !stopped_; ++i) put((*out_)[out_->size() - distance]);
        }
    }

    // The zlib stream's two bytes, refused where zlib refuses them.
    void zlib_header() {
        const uint8_t method = byte(), flags = byte();
        if (refused_) return;
        if ((static_cast<unsigned>(method) << 8 | flags) % ZLIB_HEADER_CHECK != 0)
            refuse("incorrect header check");
        else if ((method & ZLIB_METHOD_MASK) != METHOD_DEFLATE)
            refuse("unknown compression method");
        else if ((method >> ZLIB_WINDOW_SHIFT) > ZLIB_MAX_WINDOW)
            refuse("invalid window size");
        else if (flags & ZLIB_PRESET_DICTIONARY)
            refuse("need dictionary");
    }

    // The deflate blocks up to the last (or until the output stops at the limit).
    void blocks() {
        for (bool last = false; !last && !refused_ && !stopped_;) {
            last = take(1) != 0;
            const int type = static_cast<int>(take(2));
            if (type == BLOCK_STORED) {
                stored();
            } else if (type == BLOCK_FIXED) {
                fixed_codes();
                compressed();
            } else if (type == BLOCK_DYNAMIC) {
                dynamic_codes();
                compressed();
            } else {
                refuse("invalid block type");
            }
        }
    }

    void member() {
        bits_ = 0;
        bit_count_ = 0;
        header();
        member_start_ = out_->size();
        blocks();
        if (refused_) return;
        to_byte_boundary();
        const size_t member_size = out_->size() - member_start_;
        const uint32_t crc = fm_crc32(0, out_->data() + member_start_, member_size);
        if (aligned_le(4) != crc && !refused_) refuse("incorrect data check");
        if (aligned_le(4) != static_cast<uint32_t>(member_size) && !refused_) refuse("incorrect length check");
        if (refused_) return;
        // Bits read ahead and not used go back to the input.
        pos_ -= static_cast<size_t>(bit_count_ / 8);
        bits_ = 0;
        bit_count_ = 0;
    }
};

}  // namespace

uint32_t fm_crc32(uint32_t crc, const uint8_t* data, size_t size) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = CRC_TABLE[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t fm_adler32(uint32_t adler, const uint8_t* data, size_t size) {
    uint32_t a = adler & LOW_16_BITS, b = adler >> 16;
    while (size > 0) {
        const size_t run = size < ADLER_RUN ? size : ADLER_RUN;
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= ADLER_MODULUS;
        b %= ADLER_MODULUS;
        data += run;
        size -= run;
    }
    return b << 16 | a;
}

bool fm_inflate_zlib(const uint8_t* data, size_t size, size_t limit, bool stop_at_limit, Bytes* out, size_t* used,
                     bool* whole, FmInflateRefusal* refusal) {
    Inflater inflater(data, size, limit, out);
    Refusal refused{0, nullptr};
    bool past_limit = false;
    size_t full_at = 0;
    const bool read = inflater.zlib_stream(stop_at_limit, &refused, &past_limit, whole, used, &full_at);
    *refusal = FmInflateRefusal{refused.at, refused.what, past_limit, full_at};
    return read;
}

bool fm_gunzip_builtin(const uint8_t* data, size_t size, size_t limit, Bytes* out, std::string* error) {
    out->clear();
    Inflater inflater(data, size, limit, out);
    Refusal refusal{0, nullptr};
    bool past_limit = false;
    if (inflater.members(&refusal, &past_limit)) return true;
    out->clear();
    if (past_limit)
        *error = fm_format("gzip stream inflates past %zu bytes", limit);
    else if (!refusal.what)
        *error = fm_at_byte(size) + ": gzip stream cut short";
    else
        *error = fm_at_byte(refusal.at) + ": corrupt gzip stream (" + refusal.what + ")";
    return false;
}
