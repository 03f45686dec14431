// Bit patterns (one colour, drawn at any pixel in a draw mode, clear bits
// transparent) and screen images (byte-aligned copies of all three planes).
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int ROW_BUFFER_BYTES = 256;  // widest pattern row plus the byte a shift spills into
constexpr int PATTERN_HEADER = 4;
constexpr int IMAGE_PLANE_COUNT_AT = 4;
constexpr int PIXELS_PER_BYTE = 8;
constexpr int BYTE_SHIFT = 3;          // x >> 3 and x & 7: floored, also for negative x
constexpr int BIT_MASK = 7;
constexpr int HIGH_BYTE_SHIFT = 8;
constexpr int BYTE_BITS = 8;
constexpr int WORD_BYTES = sizeof(uint64_t);
constexpr int WORD_BITS = WORD_BYTES * BYTE_BITS;

static_assert(ROW_BUFFER_BYTES == (GR_PATTERN_MAX_WIDTH + PIXELS_PER_BYTE - 1) / PIXELS_PER_BYTE + 1);

struct PatternState {
    uint8_t row_buffer[ROW_BUFFER_BYTES] = {};
};
PatternState pattern;

int16_t read_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << HIGH_BYTE_SHIFT); }

void write_le16(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> HIGH_BYTE_SHIFT);
}

// Eight bytes as one word, the first byte highest: bit order across bytes kept.
uint64_t load_big_endian(const uint8_t* p) {
    uint64_t word = 0;
    for (int b = 0; b < WORD_BYTES; ++b) word = word << BYTE_BITS | p[b];
    return word;
}

void store_big_endian(uint8_t* p, uint64_t word) {
    for (int b = WORD_BYTES - 1; b >= 0; --b, word >>= BYTE_BITS) p[b] = static_cast<uint8_t>(word);
}

int bytes_for(int width) { return (width + PIXELS_PER_BYTE - 1) / PIXELS_PER_BYTE; }

}  // namespace

void gr_shift_row(const uint8_t* source, uint8_t* destination, int16_t n, int16_t s) {
    if (n < 0) return;
    s &= BIT_MASK;  // a shift is 0 to 7 bits
    // Eight bytes at a time as one big-endian word, the bits shifted out of
    // each word carried into the next; then byte by byte, each source byte
    // moved right by s as a 16-bit value whose low byte spills into the next.
    int i = 0;
    uint64_t carry = 0;
    for (; i + WORD_BYTES <= n; i += WORD_BYTES) {
        uint64_t word = load_big_endian(source + i);
        store_big_endian(destination + i, (word >> s) | carry);
        carry = (s == 0) ? 0 : word << (WORD_BITS - s);
    }
    uint8_t spill = static_cast<uint8_t>(carry >> (WORD_BITS - BYTE_BITS));
    for (; i < n; ++i) {
        unsigned v = (static_cast<unsigned>(source[i]) << HIGH_BYTE_SHIFT) >> s;
        destination[i] = static_cast<uint8_t>(spill | (v >> HIGH_BYTE_SHIFT));
        spill = static_cast<uint8_t>(v);
    }
    destination[n] = spill;
}

void gr_put_pattern(int16_t x, int16_t y, const uint8_t* pattern_data, int16_t colour, int16_t mode) {
    int w = read_le16(pattern_data);
    int h = read_le16(pattern_data + 2);
    if (w > GR_PATTERN_MAX_WIDTH || w < 1 || h < 1) return;
    int row_bytes = bytes_for(w);
    GrRect v = gr_view();
    int last_x = x + w - 1;
    if (x > v.right || last_x < v.left || y > v.bottom || y + h - 1 < v.top) return;

    // Byte columns of the pattern's first and last pixel, and the first pixel's bit.
    int first_column = x >> BYTE_SHIFT;
    int last_column = last_x >> BYTE_SHIFT;
    int shift = x & BIT_MASK;
    // Clip in whole byte columns of the view window.
    int view_left = v.left >> BYTE_SHIFT;
    int view_right = v.right >> BYTE_SHIFT;
    int k0 = (view_left > first_column) ? view_left - first_column : 0;
    int k1 = (view_right < last_column ? view_right : last_column) - first_column;
    // Clip in rows.
    int first_row = (y < v.top) ? v.top - y : 0;
    int last_row = (y + h - 1 > v.bottom) ? v.bottom - y : h - 1;

    gr_set_write(colour, mode);
    const uint8_t* rows = pattern_data + PATTERN_HEADER;
    for (int r = first_row; r <= last_row; ++r) {
        gr_shift_row(rows + r * row_bytes, pattern.row_buffer, static_cast<int16_t>(row_bytes),
                     static_cast<int16_t>(shift));
        gr_write_run(GR_ROW_BYTES * (y + r) + first_column + k0, pattern.row_buffer + k0, k1 - k0 + 1);
    }
}

void gr_get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (x1 < 0 || x2 > GR_MAX_X || y1 < 0 || y2 > GR_MAX_Y) return;
    int b1 = x1 / PIXELS_PER_BYTE;
    int n = x2 / PIXELS_PER_BYTE - b1 + 1;
    int h = y2 - y1 + 1;
    write_le16(buffer, PIXELS_PER_BYTE * n);
    write_le16(buffer + 2, h);
    buffer[IMAGE_PLANE_COUNT_AT] = GR_PLANES;
    buffer[IMAGE_PLANE_COUNT_AT + 1] = 0;
    uint8_t* out = buffer + GR_IMAGE_HEADER;
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < GR_PLANES; ++k) {
        const uint8_t* p = planes[k] + GR_ROW_BYTES * y1 + b1;
        if (n == GR_ROW_BYTES) {  // full-width rows lie end to end
            std::memcpy(out, p, n * h);
            out += n * h;
            continue;
        }
        for (int r = 0; r < h; ++r, p += GR_ROW_BYTES, out += n) std::memcpy(out, p, n);
    }
}

void gr_put_image(int16_t x, int16_t y, const uint8_t* image) {
    x = static_cast<int16_t>(x & ~BIT_MASK);
    int w = read_le16(image);
    int h = read_le16(image + 2);
    // Planes beyond the three the screen has are not read.
    int count = std::min<int>(image[IMAGE_PLANE_COUNT_AT], GR_PLANES);
    if (x < 0 || x + w - 1 > GR_MAX_X || y < 0 || y + h - 1 > GR_MAX_Y) return;
    int n = bytes_for(w);
    if (n < 1 || h < 1) return;
    const uint8_t* in = image + GR_IMAGE_HEADER;
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < count; ++k) {
        uint8_t* p = planes[k] + GR_ROW_BYTES * y + x / PIXELS_PER_BYTE;
        if (n == GR_ROW_BYTES) {  // full-width rows lie end to end
            std::memcpy(p, in, n * h);
            in += n * h;
            continue;
        }
        for (int r = 0; r < h; ++r, p += GR_ROW_BYTES, in += n) std::memcpy(p, in, n);
    }
}
