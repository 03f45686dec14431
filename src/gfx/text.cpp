// Text in the built-in font: one character in its 8 x 9 cell (a bar row
// above eight glyph rows), a string of them, and blanking one cell.
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

namespace {

constexpr int CELL_ROWS = 9;             // the bar row, then the glyph rows
constexpr int CELL_WIDTH = 8;            // also the step from one character to the next
constexpr int CELL_HEIGHT_LIMIT = 9;     // a cell is drawn for y up to bottom - 9
constexpr int16_t CODE_BYTE = 0xFF;      // only the low byte of a code counts
constexpr int16_t BAR_BIT = 0x80;        // draws the bar row above the glyph
constexpr uint16_t BAR_ROW = 0xFF00;

}  // namespace

void gr_char(int16_t x, int16_t y, int16_t code, int16_t xor_flag) {
    GrRect v = gr_view();
    if (x < v.left || x > v.right - CELL_WIDTH || y < v.top || y > v.bottom - CELL_HEIGHT_LIMIT) return;

    // The nine rows, moved right to the pixel: left byte column, then the spill to its right.
    code &= CODE_BYTE;
    const uint8_t* glyph = gr_glyph(static_cast<uint8_t>(code));
    int shift = x % GR_BYTE_PIXELS;
    uint8_t left[CELL_ROWS];
    uint8_t right[CELL_ROWS];
    for (int r = 0; r < CELL_ROWS; ++r) {
        uint16_t row = (r == 0) ? ((code & BAR_BIT) ? BAR_ROW : 0) : static_cast<uint16_t>(glyph[r - 1] << GR_HIGH_BYTE_SHIFT);
        row >>= shift;
        left[r] = static_cast<uint8_t>(row >> GR_HIGH_BYTE_SHIFT);
        right[r] = static_cast<uint8_t>(row);
    }

    int offset = GR_ROW_BYTES * y + x / GR_BYTE_PIXELS;
    int16_t colour = gr_text_colour();
    uint8_t* const* planes = gr_planes();
    for (int k = 0; k < GR_PLANES; ++k) {
        bool c = (colour >> k) & 1;
        if (xor_flag != 0 && !c) continue;
        uint8_t* p = planes[k] + offset;
        for (int r = 0; r < CELL_ROWS; ++r, p += GR_ROW_BYTES) {
            if (xor_flag != 0) {
                p[0] ^= left[r];
                p[1] ^= right[r];
            } else if (c) {
                p[0] |= left[r];
                p[1] |= right[r];
            } else {
                p[0] &= ~left[r];
                p[1] &= ~right[r];
            }
        }
    }
}

void gr_text(int16_t x, int16_t y, const char* text, int16_t xor_flag) {
    // Cells past the right edge of the view window are all skipped, so the walk stops there.
    int right = gr_view().right;
    for (int cx = x; *text != '\0' && cx <= right; ++text, cx += CELL_WIDTH)
        gr_char(static_cast<int16_t>(cx), y, static_cast<unsigned char>(*text), xor_flag);
}

void gr_erase_cell(int16_t x, int16_t y) {
    int16_t colour = gr_text_colour();
    gr_set_color(gr_background_colour());
    gr_char(x, y, GR_BLOCK_GLYPH, 0);
    gr_set_color(colour);
}
