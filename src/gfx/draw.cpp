// View window, colours and draw modes, the byte writer, lines, pixels,
// filled boxes and box outlines.
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr GrRect FULL_SCREEN = {0, 0, GR_MAX_X, GR_MAX_Y};
constexpr int16_t TEXT_COLOUR_MASK = 0xFF;
constexpr int16_t LINE_COLOUR_MASK = 0x0F;
constexpr uint8_t ALL_BITS = 0xFF;
constexpr uint8_t LEFTMOST_BIT = 0x80;
// The masks of the whole bytes between a line's two ends.
constexpr std::array<uint8_t, GR_ROW_BYTES> FULL_MASKS = [] {
    std::array<uint8_t, GR_ROW_BYTES> masks{};
    masks.fill(ALL_BITS);
    return masks;
}();

struct DrawState {
    GrRect view = FULL_SCREEN;
    GrRect saved_view = FULL_SCREEN;
    int16_t text_colour = GR_WHITE;
    int16_t background_colour = GR_BLACK;
    int16_t write_colour = GR_BLACK;
    int16_t write_mode = GR_REPLACE;
};
DrawState draw;

bool colour_bit(int16_t colour, int k) { return (colour >> k) & 1; }

// p[i] = op(p[i], masks[i]) for count bytes, eight at a time where it can.
template <class Op>
void combine_bytes(uint8_t* p, const uint8_t* masks, int count, Op op) {
    int i = 0;
    for (; i + GR_WORD_BYTES <= count; i += GR_WORD_BYTES) {
        uint64_t word, mask;
        std::memcpy(&word, p + i, GR_WORD_BYTES);
        std::memcpy(&mask, masks + i, GR_WORD_BYTES);
        word = op(word, mask);
        std::memcpy(p + i, &word, GR_WORD_BYTES);
    }
    for (; i < count; ++i) p[i] = static_cast<uint8_t>(op(p[i], masks[i]));
}

constexpr auto SET_BITS = [](uint64_t byte, uint64_t mask) { return byte | mask; };
constexpr auto CLEAR_BITS = [](uint64_t byte, uint64_t mask) { return byte & ~mask; };
constexpr auto INVERT_BITS = [](uint64_t byte, uint64_t mask) { return byte ^ mask; };

// Inverts count bytes, eight at a time where it can.
void invert_bytes(uint8_t* p, int count) {
    int i = 0;
    for (; i + GR_WORD_BYTES <= count; i += GR_WORD_BYTES) {
        uint64_t word;
        std::memcpy(&word, p + i, GR_WORD_BYTES);
        word = ~word;
        std::memcpy(p + i, &word, GR_WORD_BYTES);
    }
    for (; i < count; ++i) p[i] ^= ALL_BITS;
}

// Orders a1, a2 and clips them to lo..hi: false when the span misses it.
bool clip_span(int16_t a1, int16_t a2, int16_t lo, int16_t hi, int* first, int* last) {
    if (a1 > a2) std::swap(a1, a2);
    if (a1 > hi || a2 < lo) return false;
    *first = std::max(a1, lo);
    *last = std::min(a2, hi);
    return true;
}

// Sets (xor 0) or inverts (xor non-zero) bit in count bytes starting at
// offset and stepping one row, in every plane as the colour bits say.
void write_column(int offset, uint8_t bit, int count, int16_t colour, int16_t xor_flag) {
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < GR_PLANES; ++k) {
        bool c = colour_bit(colour, k);
        if (xor_flag != 0 && !c) continue;
        uint8_t* p = planes[k] + offset;
        for (int i = 0; i < count; ++i, p += GR_ROW_BYTES) {
            if (xor_flag != 0)
                *p ^= bit;
            else if (c)
                *p |= bit;
            else
                *p &= ~bit;
        }
    }
}

}  // namespace

void gr_init_draw() { draw = DrawState{}; }

GrRect gr_view() { return draw.view; }
int16_t gr_text_colour() { return draw.text_colour; }
int16_t gr_background_colour() { return draw.background_colour; }

void gr_full_view() {
    draw.saved_view = draw.view;
    draw.view = FULL_SCREEN;
}

void gr_restore_view() { draw.view = draw.saved_view; }

void gr_set_color(int16_t colour) { draw.text_colour = colour & TEXT_COLOUR_MASK; }

void gr_set_write(int16_t colour, int16_t mode) {
    draw.write_colour = colour;
    draw.write_mode = mode;
}

void gr_write_run(int offset, const uint8_t* masks, int count) {
    if (offset < 0) {
        masks -= offset;
        count += offset;
        offset = 0;
    }
    if (count > GR_PLANE_BYTES - offset) count = GR_PLANE_BYTES - offset;
    if (count <= 0) return;
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < GR_PLANES; ++k) {
        bool c = colour_bit(draw.write_colour, k);
        uint8_t* p = planes[k] + offset;
        switch (draw.write_mode) {
        case GR_REPLACE:
            if (c)
                combine_bytes(p, masks, count, SET_BITS);
            else
                combine_bytes(p, masks, count, CLEAR_BITS);
            break;
        case GR_AND: if (!c) combine_bytes(p, masks, count, CLEAR_BITS); break;
        case GR_OR: if (c) combine_bytes(p, masks, count, SET_BITS); break;
        case GR_XOR: if (c) combine_bytes(p, masks, count, INVERT_BITS); break;
        default: break;  // an unknown mode changes nothing
        }
    }
}

void gr_write_byte(int16_t offset, uint8_t mask) { gr_write_run(offset, &mask, 1); }

int16_t gr_hline(int16_t x1, int16_t x2, int16_t y, int16_t colour, int16_t mode) {
    const GrRect& v = draw.view;
    int left = 0, right = 0;
    if (y < v.top || y > v.bottom || !clip_span(x1, x2, v.left, v.right, &left, &right)) return 0;
    gr_set_write(colour & LINE_COLOUR_MASK, mode);

    // Partial masks at the two ends only, whole bytes between them.
    int b1 = left / GR_BYTE_PIXELS;
    int b2 = right / GR_BYTE_PIXELS;
    int row = GR_ROW_BYTES * y;
    uint8_t left_mask = ALL_BITS >> (left % GR_BYTE_PIXELS);
    uint8_t right_mask = static_cast<uint8_t>(ALL_BITS << (GR_BYTE_PIXELS - 1 - right % GR_BYTE_PIXELS));
    if (b1 == b2) {
        uint8_t mask = left_mask & right_mask;
        gr_write_run(row + b1, &mask, 1);
        return 1;
    }
    gr_write_run(row + b1, &left_mask, 1);
    gr_write_run(row + b1 + 1, FULL_MASKS.data(), b2 - b1 - 1);
    gr_write_run(row + b2, &right_mask, 1);
    return 1;
}

int16_t gr_vline(int16_t x, int16_t y1, int16_t y2, int16_t colour, int16_t xor_flag) {
    const GrRect& v = draw.view;
    int top = 0, bottom = 0;
    if (x < v.left || x > v.right || !clip_span(y1, y2, v.top, v.bottom, &top, &bottom)) return 0;
    write_column(GR_ROW_BYTES * top + x / GR_BYTE_PIXELS, LEFTMOST_BIT >> (x % GR_BYTE_PIXELS),
                 bottom - top + 1, colour, xor_flag);
    return 1;
}

int16_t gr_pset(int16_t x, int16_t y, int16_t colour, int16_t xor_flag) { return gr_vline(x, y, y, colour, xor_flag); }

void gr_fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t xor_flag) {
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (x1 < 0 || x2 > GR_MAX_X || y1 < 0 || y2 > GR_MAX_Y) return;
    // Black across the full width down to the bottom: the common clear of the lower screen.
    if (x1 == 0 && x2 == GR_MAX_X && y2 == GR_MAX_Y && colour == GR_BLACK && xor_flag == 0) {
        gr_clear_rows(y1);
        return;
    }
    int b1 = x1 / GR_BYTE_PIXELS;
    int n = x2 / GR_BYTE_PIXELS - b1 + 1;
    int rows = y2 - y1 + 1;
    if (n == GR_ROW_BYTES) {  // full-width rows lie end to end: one run
        n *= rows;
        rows = 1;
    }
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < GR_PLANES; ++k) {
        bool c = colour_bit(colour, k);
        if (xor_flag != 0 && !c) continue;
        uint8_t* p = planes[k] + GR_ROW_BYTES * y1 + b1;
        for (int r = 0; r < rows; ++r, p += GR_ROW_BYTES) {
            if (xor_flag == 0)
                std::memset(p, c ? ALL_BITS : 0, static_cast<size_t>(n));
            else
                invert_bytes(p, n);
        }
    }
}

int16_t gr_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t mode) {
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > x2) std::swap(x1, x2);
    int16_t drawn = gr_hline(x1, x2, y1, colour, mode);
    if (y2 != y1) drawn |= gr_hline(x1, x2, y2, colour, mode);
    // The mode goes on as the vertical edges' xor flag: any mode but replace inverts them.
    drawn |= gr_vline(x1, y1, y2, colour, mode);
    if (x2 != x1) drawn |= gr_vline(x2, y1, y2, colour, mode);
    return drawn;
}
