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
constexpr int BYTE_SHIFT = 3;          // x >> 3 and x & 7: floored, also for negative x
constexpr int BIT_MASK = GR_BYTE_PIXELS - 1;
constexpr int BYTE_BITS = 8;
constexpr int WORD_BITS = GR_WORD_BYTES * BYTE_BITS;

static_assert(1 << BYTE_SHIFT == GR_BYTE_PIXELS);
static_assert(ROW_BUFFER_BYTES == (GR_PATTERN_MAX_WIDTH + GR_BYTE_PIXELS - 1) / GR_BYTE_PIXELS + 1);

struct PatternState {
    uint8_t row_buffer[ROW_BUFFER_BYTES] = {};
};
PatternState pattern;

int16_t read_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << BYTE_BITS); }

void write_le16(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> BYTE_BITS);
}

// Eight bytes as one word, the first byte highest: bit order across bytes kept.
uint64_t load_big_endian(const uint8_t* p) {
    uint64_t word = 0;
    for (int b = 0; b < GR_WORD_BYTES; ++b) word = word << BYTE_BITS | p[b];
    return word;
}

void store_big_endian(uint8_t* p, uint64_t word) {
    for (int b = GR_WORD_BYTES - 1; b >= 0; --b, word >>= BYTE_BITS) p[b] = static_cast<uint8_t>(word);
}

int bytes_for(int width) { return (width + GR_BYTE_PIXELS - 1) / GR_BYTE_PIXELS; }

// Copies h rows of n bytes, the rows to_step and from_step bytes apart: one
// block when both sides hold them end to end (full-width rows of a plane).
void copy_rows(uint8_t* to, int to_step, const uint8_t* from, int from_step, int n, int h) {
    if (to_step == n && from_step == n) {
        std::memcpy(to, from, static_cast<size_t>(n * h));
        return;
    }
    for (int r = 0; r < h; ++r, to += to_step, from += from_step) std::memcpy(to, from, static_cast<size_t>(n));
}

}  // namespace

void gr_init_pattern() { pattern = PatternState{}; }

void gr_shift_row(const uint8_t* source, uint8_t* destination, int16_t n, int16_t s) {
    if (n < 0) return;
    s &= BIT_MASK;  // a shift is 0 to 7 bits
    // Eight bytes at a time as one big-endian word, the bits shifted out of
    // each word carried into the next; then byte by byte, each source byte
    // moved right by s as a 16-bit value whose low byte spills into the next.
    int i = 0;
    uint64_t carry = 0;
    for (; i + GR_WORD_BYTES <= n; i += GR_WORD_BYTES) {
        uint64_t word = load_big_endian(source + i);
        store_big_endian(destination + i, (word >> s) | carry);
        carry = (s == 0) ? 0 : word << (WORD_BITS - s);
    }
    uint8_t spill = static_cast<uint8_t>(carry >> (WORD_BITS - BYTE_BITS));
    for (; i < n; ++i) {
        unsigned v = (static_cast<unsigned>(source[i]) << GR_HIGH_BYTE_SHIFT) >> s;
        destination[i] = static_cast<uint8_t>(spill | (v >> GR_HIGH_BYTE_SHIFT));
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
    int b1 = x1 / GR_BYTE_PIXELS;
    int n = x2 / GR_BYTE_PIXELS - b1 + 1;
    int h = y2 - y1 + 1;
    write_le16(buffer, GR_BYTE_PIXELS * n);
    write_le16(buffer + 2, h);
    buffer[IMAGE_PLANE_COUNT_AT] = GR_PLANES;
    buffer[IMAGE_PLANE_COUNT_AT + 1] = 0;
    uint8_t* out = buffer + GR_IMAGE_HEADER;
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < GR_PLANES; ++k, out += n * h)
        copy_rows(out, n, planes[k] + GR_ROW_BYTES * y1 + b1, GR_ROW_BYTES, n, h);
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
    for (int k = 0; k < count; ++k, in += n * h)
        copy_rows(planes[k] + GR_ROW_BYTES * y + x / GR_BYTE_PIXELS, GR_ROW_BYTES, in, n, n, h);
}
