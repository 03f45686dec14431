// The builtin deflate compressor (RFC 1951), for the browser build's gzip
// writer and PNG encoder: LZ77 over the 32 KiB window, matches found
// through hash chains of three bytes with one step of lazy matching, the
// symbols sent in blocks of dynamic Huffman codes (or the fixed codes, or
// stored, where that is smaller). The gzip member around it (RFC 1952) is
// as gzip writes one.
#include <algorithm>
#include <array>
#include <queue>

#include "fontformats/deflate.h"
#include "fontformats/formats_internal.h"

namespace {

using namespace fm_deflate_format;

constexpr int HASH_BITS = 15;
constexpr size_t HASH_SIZE = size_t{1} << HASH_BITS;
constexpr uint32_t HASH_MULTIPLIER = 2654435761u;  // spreads three bytes over the table
constexpr size_t NONE = static_cast<size_t>(-1);
constexpr size_t WINDOW_MASK = WINDOW - 1;
constexpr size_t MAX_DISTANCE = WINDOW - 1;  // the chain's slot of a position this far back is still its own
// How hard matches are looked for: fonts are small, so nearly as hard as
// the best compression is (a font comes out a few per cent smaller than at
// zlib's default level), with a chain short enough that no input takes
// more than a second or two a MiB.
constexpr int MAX_CHAIN = 1024;          // positions of a chain tried for a match
constexpr int GOOD_LENGTH = 32;          // a match this long already: a quarter of the chain is tried for a longer
constexpr int LAZY_LENGTH = MAX_MATCH;   // a match this long is taken without looking one byte further
constexpr int NICE_LENGTH = MAX_MATCH;   // a match this long ends the search
constexpr size_t TOO_FAR = 4096;   // a match of three bytes this far back costs more than its literals
constexpr size_t BLOCK_SYMBOLS = 16384;  // symbols a block holds before it is sent
constexpr int CODE_LENGTH_BITS = 3;      // of each code length code's length
constexpr int HLIT_BITS = 5, HDIST_BITS = 5, HCLEN_BITS = 4;
constexpr int MIN_LENGTH_CODES = 4;      // code length codes sent at the least
constexpr int BLOCK_HEADER_BITS = 3;     // BFINAL, BTYPE
constexpr int STORED_LENGTH_BITS = 32;   // LEN, NLEN
constexpr uint8_t BYTE_BITS = 8;

// Which length code (0-28, of 257-285) sends a match length 3-258.
constexpr std::array<uint8_t, MAX_MATCH + 1> make_length_codes() {
    std::array<uint8_t, MAX_MATCH + 1> codes{};
    for (int c = 0; c < LENGTH_SYMBOLS; ++c)
        for (int l = LENGTH_BASE[c]; l < LENGTH_BASE[c] + (1 << LENGTH_EXTRA[c]) && l <= MAX_MATCH; ++l)
            codes[static_cast<size_t>(l)] = static_cast<uint8_t>(c);
    codes[MAX_MATCH] = LENGTH_SYMBOLS - 1;  // 258 has a code of its own, not 284's last
    return codes;
}
constexpr std::array<uint8_t, MAX_MATCH + 1> LENGTH_CODE = make_length_codes();

int distance_code(size_t distance) {
    int c = 0;
    while (c + 1 < DIST_SYMBOLS && DIST_BASE[c + 1] <= distance) ++c;
    return c;
}

// A literal (distance 0) or a match.
struct Symbol {
    uint16_t length_or_literal;
    uint16_t distance;
};

// The bits of the stream, lowest first.
class BitWriter {
public:
    explicit BitWriter(Bytes* out) : out_(out) {}
    void put(uint32_t value, int n) {
        bits_ |= static_cast<uint64_t>(value) << count_;
        count_ += n;
        while (count_ >= BYTE_BITS) {
            out_->push_back(static_cast<uint8_t>(bits_));
            bits_ >>= BYTE_BITS;
            count_ -= BYTE_BITS;
        }
    }
    void align() {
        if (count_ > 0) put(0, BYTE_BITS - count_);
    }
    int pending() const { return count_; }

private:
    Bytes* out_;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// A Huffman code: each symbol's length and its code, bits reversed (sent lowest first).
struct Code {
    std::vector<uint8_t> length;
    std::vector<uint16_t> bits;
};

uint16_t reversed(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i) out |= ((code >> i) & 1u) << (length - 1 - i);
    return static_cast<uint16_t>(out);
}

// The canonical codes of the lengths (RFC 1951, 3.2.2).
void assign_codes(Code* code) {
    uint32_t count[MAX_BITS + 1] = {}, next[MAX_BITS + 2] = {};
    for (uint8_t l : code->length) count[l]++;
    count[0] = 0;
    for (int l = 1; l <= MAX_BITS; ++l) next[l + 1] = (next[l] + count[l]) << 1;
    code->bits.assign(code->length.size(), 0);
    for (size_t s = 0; s < code->length.size(); ++s)
        if (const int l = code->length[s]) code->bits[s] = reversed(next[l]++, l);
}

// Huffman code lengths of `freq`, none longer than `max_bits`: at least two
// symbols get a code (one code alone is no complete code), and a code
// too long is made shorter by flattening the frequencies until it fits.
Code build_code(std::vector<uint32_t> freq, int max_bits) {
    const size_t n = freq.size();
    size_t used = 0;
    for (uint32_t f : freq) used += f != 0;
    for (size_t s = 0; used < 2 && s < n; ++s)
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }
    Code code;
    code.length.assign(n, 0);
    for (;;) {
        // Nodes: the symbols, then the merged ones; a queue of (weight, depth, node).
        struct Entry {
            uint64_t weight;
            int depth;
            size_t node;
            bool operator>(const Entry& o) const {
                return weight != o.weight ? weight > o.weight : depth != o.depth ? depth > o.depth : node > o.node;
            }
        };
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        std::vector<size_t> parent(n, NONE);
        for (size_t s = 0; s < n; ++s)
            if (freq[s]) queue.push({freq[s], 0, s});
        size_t next = n;
        while (queue.size() > 1) {
            const Entry a = queue.top();
            queue.pop();
            const Entry b = queue.top();
            queue.pop();
            parent.push_back(NONE);
            parent[a.node] = next;
            parent[b.node] = next;
            queue.push({a.weight + b.weight, std::max(a.depth, b.depth) + 1, next});
            ++next;
        }
        // Depths from the root down: a merged node comes after its children.
        std::vector<int> depth(parent.size(), 0);
        for (size_t i = parent.size(); i-- > 0;)
            if (parent[i] != NONE) depth[i] = depth[parent[i]] + 1;
        int longest = 0;
        for (size_t s = 0; s < n; ++s)
            if (freq[s]) longest = std::max(longest, depth[s]);
        if (longest <= max_bits) {
            for (size_t s = 0; s < n; ++s) code.length[s] = static_cast<uint8_t>(freq[s] ? depth[s] : 0);
            break;
        }
        for (uint32_t& f : freq)
            if (f) f = f / 2 + 1;
    }
    assign_codes(&code);
    return code;
}

Code fixed_code(int n, uint8_t (*length_of)(int)) {
    Code code;
    for (int s = 0; s < n; ++s) code.length.push_back(length_of(s));
    assign_codes(&code);
    return code;
}
uint8_t fixed_dist_length(int) { return FIXED_DIST_LENGTH; }

// The code lengths of a dynamic block, run-length coded (RFC 1951, 3.2.7):
// each entry a code length symbol and its extra bits' value.
struct LengthRun {
    uint8_t symbol, extra;
};
std::vector<LengthRun> run_lengths(const std::vector<uint8_t>& lengths) {
    std::vector<LengthRun> out;
    for (size_t i = 0; i < lengths.size();) {
        const uint8_t l = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == l) ++run;
        size_t left = run;
        if (l == 0) {
            while (left >= 11) {
                const size_t take = std::min<size_t>(left, 138);
                out.push_back({REPEAT_ZERO_LONG, static_cast<uint8_t>(take - 11)});
                left -= take;
            }
            if (left >= 3) {
                out.push_back({REPEAT_ZERO_SHORT, static_cast<uint8_t>(left - 3)});
                left = 0;
            }
        } else {
            out.push_back({l, 0});
            --left;
            while (left >= 3) {
                const size_t take = std::min<size_t>(left, 6);
                out.push_back({REPEAT_PREVIOUS, static_cast<uint8_t>(take - 3)});
                left -= take;
            }
        }
        for (; left > 0; --left) out.push_back({l, 0});
        i += run;
    }
    return out;
}
int run_extra_bits(int symbol) {
    return symbol == REPEAT_PREVIOUS ? 2 : symbol == REPEAT_ZERO_SHORT ? 3 : symbol == REPEAT_ZERO_LONG ? 7 : 0;
}

class Compressor {
public:
    Compressor(const uint8_t* data, size_t size, Bytes* out)
        : data_(data), size_(size), writer_(out), head_(HASH_SIZE, NONE), prev_(WINDOW, NONE) {
        fixed_litlen_ = fixed_code(LITLEN_CODES, fixed_litlen_length);
        fixed_dist_ = fixed_code(DIST_CODES, fixed_dist_length);
        symbols_.reserve(BLOCK_SYMBOLS + 1);
    }

    void run() {
        size_t pos = 0;
        bool pending = false;  // a literal at pos - 1 not yet sent, which a longer match from pos may replace
        int prev_length = 0;
        size_t prev_distance = 0;
        while (pos < size_) {
            insert(pos);
            int length = 0;
            size_t distance = 0;
            if (!pending || prev_length < LAZY_LENGTH) find(pos, pending ? prev_length : MIN_MATCH - 1, &length, &distance);
            if (pending && prev_length >= MIN_MATCH && prev_length >= length) {
                match(prev_length, prev_distance);
                const size_t end = pos - 1 + static_cast<size_t>(prev_length);
                for (size_t p = pos + 1; p < end; ++p) insert(p);
                pos = end;
                pending = false;
                continue;
            }
            if (pending) literal(data_[pos - 1]);
            pending = true;
            prev_length = length;
            prev_distance = distance;
            ++pos;
        }
        if (pending) literal(data_[size_ - 1]);
        flush(true);
        writer_.align();
    }

private:
    const uint8_t* data_;
    size_t size_;
    BitWriter writer_;
    std::vector<size_t> head_;  // the latest position of each hash
    std::vector<size_t> prev_;  // the position before of the same hash, by position in the window
    std::vector<Symbol> symbols_;
    size_t block_start_ = 0;  // the first byte the block's symbols send
    size_t sent_ = 0;         // the bytes the symbols so far send
    Code fixed_litlen_, fixed_dist_;

    uint32_t hash(size_t pos) const {
        const uint32_t three = data_[pos] | static_cast<uint32_t>(data_[pos + 1]) << 8 |
                               static_cast<uint32_t>(data_[pos + 2]) << 16;
        return (three * HASH_MULTIPLIER) >> (32 - HASH_BITS);
    }
    void insert(size_t pos) {
        if (pos + MIN_MATCH > size_) return;
        const uint32_t h = hash(pos);
        prev_[pos & WINDOW_MASK] = head_[h];
        head_[h] = pos;
    }

    // The longest match at `pos` longer than `best` (pos inserted already).
    void find(size_t pos, int best, int* length, size_t* distance) {
        if (pos + MIN_MATCH > size_) return;
        const int most = static_cast<int>(std::min<size_t>(MAX_MATCH, size_ - pos));
        if (best >= most) return;
        int chain = best >= GOOD_LENGTH ? MAX_CHAIN / 4 : MAX_CHAIN;
        const uint8_t* here = data_ + pos;
        for (size_t cand = prev_[pos & WINDOW_MASK]; cand != NONE && pos - cand <= MAX_DISTANCE && chain-- > 0;
             cand = prev_[cand & WINDOW_MASK]) {
            const uint8_t* there = data_ + cand;
            if (there[best] != here[best] || there[0] != here[0] || there[1] != here[1]) continue;
            int l = 2;
            while (l < most && there[l] == here[l]) ++l;
            if (l > best && !(l == MIN_MATCH && pos - cand > TOO_FAR)) {
                best = l;
                *length = l;
                *distance = pos - cand;
                if (l >= NICE_LENGTH || l >= most) break;
            }
            const size_t older = prev_[cand & WINDOW_MASK];
            if (older != NONE && older >= cand) break;  // the chain runs on past the window
        }
    }

    void literal(uint8_t b) {
        symbols_.push_back({b, 0});
        ++sent_;
        if (symbols_.size() >= BLOCK_SYMBOLS) flush(false);
    }
    void match(int length, size_t distance) {
        symbols_.push_back({static_cast<uint16_t>(length), static_cast<uint16_t>(distance)});
        sent_ += static_cast<size_t>(length);
        if (symbols_.size() >= BLOCK_SYMBOLS) flush(false);
    }

    // The block of the symbols so far, in whichever form is the smallest.
    void flush(bool last) {
        std::vector<uint32_t> litlen_freq(MAX_LITLEN_SENT, 0), dist_freq(MAX_DIST_SENT, 0);
        uint64_t extra_bits = 0;
        for (const Symbol& s : symbols_) {
            if (s.distance == 0) {
                litlen_freq[s.length_or_literal]++;
                continue;
            }
            const int lc = LENGTH_CODE[s.length_or_literal], dc = distance_code(s.distance);
            litlen_freq[static_cast<size_t>(FIRST_LENGTH + lc)]++;
            dist_freq[static_cast<size_t>(dc)]++;
            extra_bits += static_cast<uint64_t>(LENGTH_EXTRA[lc] + DIST_EXTRA[dc]);
        }
        litlen_freq[END_OF_BLOCK] = 1;
        const Code litlen = build_code(litlen_freq, MAX_BITS), dist = build_code(dist_freq, MAX_BITS);

        // The dynamic block's header: the code lengths sent, run-length coded
        // in a code of their own.
        size_t hlit = MAX_LITLEN_SENT, hdist = MAX_DIST_SENT;
        while (hlit > FIRST_LENGTH && litlen.length[hlit - 1] == 0) --hlit;
        while (hdist > 1 && dist.length[hdist - 1] == 0) --hdist;
        std::vector<uint8_t> lengths(litlen.length.begin(), litlen.length.begin() + static_cast<long>(hlit));
        lengths.insert(lengths.end(), dist.length.begin(), dist.length.begin() + static_cast<long>(hdist));
        const std::vector<LengthRun> runs = run_lengths(lengths);
        std::vector<uint32_t> run_freq(LENGTH_CODES, 0);
        for (const LengthRun& r : runs) run_freq[r.symbol]++;
        const Code lengths_code = build_code(run_freq, MAX_LENGTH_BITS);
        int hclen = LENGTH_CODES;
        while (hclen > MIN_LENGTH_CODES && lengths_code.length[static_cast<size_t>(LENGTH_ORDER[hclen - 1])] == 0)
            --hclen;

        auto data_bits = [&](const Code& l, const Code& d) {
            uint64_t bits = extra_bits;
            for (size_t s = 0; s < litlen_freq.size(); ++s) bits += static_cast<uint64_t>(litlen_freq[s]) * l.length[s];
            for (size_t s = 0; s < dist_freq.size(); ++s) bits += static_cast<uint64_t>(dist_freq[s]) * d.length[s];
            return bits;
        };
        uint64_t dynamic_bits = HLIT_BITS + HDIST_BITS + HCLEN_BITS + static_cast<uint64_t>(hclen) * CODE_LENGTH_BITS;
        for (const LengthRun& r : runs)
            dynamic_bits += static_cast<uint64_t>(lengths_code.length[r.symbol] + run_extra_bits(r.symbol));
        dynamic_bits += data_bits(litlen, dist);
        const uint64_t fixed_bits = data_bits(fixed_litlen_, fixed_dist_);
        const size_t bytes = sent_ - block_start_;
        const size_t stored_blocks = std::max<size_t>(1, (bytes + MAX_STORED - 1) / MAX_STORED);
        const uint64_t stored_bits = static_cast<uint64_t>(BYTE_BITS) * (stored_blocks + bytes) +
                                     stored_blocks * (BLOCK_HEADER_BITS + STORED_LENGTH_BITS);

        if (stored_bits < dynamic_bits && stored_bits < fixed_bits) {
            stored(last);
        } else if (fixed_bits <= dynamic_bits) {
            writer_.put(last ? 1 : 0, 1);
            writer_.put(BLOCK_FIXED, 2);
            send(fixed_litlen_, fixed_dist_);
        } else {
            writer_.put(last ? 1 : 0, 1);
            writer_.put(BLOCK_DYNAMIC, 2);
            writer_.put(static_cast<uint32_t>(hlit - FIRST_LENGTH), HLIT_BITS);
            writer_.put(static_cast<uint32_t>(hdist - 1), HDIST_BITS);
            writer_.put(static_cast<uint32_t>(hclen - MIN_LENGTH_CODES), HCLEN_BITS);
            for (int i = 0; i < hclen; ++i)
                writer_.put(lengths_code.length[static_cast<size_t>(LENGTH_ORDER[i])], CODE_LENGTH_BITS);
            for (const LengthRun& r : runs) {
                writer_.put(lengths_code.bits[r.symbol], lengths_code.length[r.symbol]);
                if (const int extra = run_extra_bits(r.symbol)) writer_.put(r.extra, extra);
            }
            send(litlen, dist);
        }
        symbols_.clear();
        block_start_ = sent_;
    }

    void send(const Code& litlen, const Code& dist) {
        for (const Symbol& s : symbols_) {
            if (s.distance == 0) {
                writer_.put(litlen.bits[s.length_or_literal], litlen.length[s.length_or_literal]);
                continue;
            }
            const int lc = LENGTH_CODE[s.length_or_literal], dc = distance_code(s.distance);
            const size_t ls = static_cast<size_t>(FIRST_LENGTH + lc), ds = static_cast<size_t>(dc);
            writer_.put(litlen.bits[ls], litlen.length[ls]);
            writer_.put(static_cast<uint32_t>(s.length_or_literal - LENGTH_BASE[lc]), LENGTH_EXTRA[lc]);
            writer_.put(dist.bits[ds], dist.length[ds]);
            writer_.put(static_cast<uint32_t>(s.distance - DIST_BASE[dc]), DIST_EXTRA[dc]);
        }
        writer_.put(litlen.bits[END_OF_BLOCK], litlen.length[END_OF_BLOCK]);
    }

    // The block's bytes as they are, in stored blocks of at most 65,535.
    void stored(bool last) {
        size_t at = block_start_;
        do {
            const size_t n = std::min(MAX_STORED, sent_ - at);
            const bool final = last && at + n == sent_;
            writer_.put(final ? 1 : 0, 1);
            writer_.put(BLOCK_STORED, 2);
            writer_.align();
            writer_.put(static_cast<uint32_t>(n), 16);
            writer_.put(static_cast<uint32_t>(~n & LOW_16_BITS), 16);
            for (size_t i = 0; i < n; ++i) writer_.put(data_[at + i], BYTE_BITS);
            at += n;
        } while (at < sent_);
    }
};

// The gzip member's header as gzip writes it for data that has no file's
// name or time: the magic, deflate, no flags, no time, the extra flags of
// the best compression and the system unknown.
constexpr uint8_t GZIP_HEADER[] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF};

void put_le32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (BYTE_BITS * i)));
}

}  // namespace

void fm_deflate(const uint8_t* data, size_t size, Bytes* out) {
    Compressor(data, size, out).run();
}

bool fm_gzip_builtin(const Bytes& in, Bytes* out) {
    out->assign(GZIP_HEADER, GZIP_HEADER + sizeof GZIP_HEADER);
    fm_deflate(in.data(), in.size(), out);
    put_le32(out, fm_crc32(0, in.data(), in.size()));
    put_le32(out, static_cast<uint32_t>(in.size()));
    return true;
}
