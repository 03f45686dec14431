// The font file buffer and its two conversions to and from the glyph cells
// of the font canvas, and the default font taken from the built-in font.
#include <cstring>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "gfx/gfx.h"

namespace {

// The bytes of the last file read, default font copied or canvas saved.
uint8_t font_file_buffer[FF_SIZE] = {};

constexpr uint8_t LEFT_DOT_BIT = 0x80;  // bit 7 is the leftmost dot of a row byte
constexpr int16_t CANVAS_FIRST_CODE = 0x20;  // the code of glyph cell 0 (top left)
constexpr int16_t FIRST_CELL = FF_FIRST - CANVAS_FIRST_CODE;  // cell index k of "!"

// Canvas offset of the top-left dot of glyph cell k (k = code - 0x20).
int cell_offset(int k) {
    return (k / CV_CELLS_X) * CV_CELL_DOTS * CV_STRIDE + (k % CV_CELLS_X) * CV_CELL_DOTS;
}

}  // namespace

uint8_t* ff_buffer() { return font_file_buffer; }

// Walks the buffer once from byte 0: glyph by glyph, row by row from the top.
void ff_to_canvas() {
    uint8_t* canvas = cv_canvas();
    const uint8_t* byte = font_file_buffer;
    for (int k = FIRST_CELL; k < FIRST_CELL + FF_GLYPHS; ++k) {
        uint8_t* row = canvas + cell_offset(k);
        for (int r = 0; r < FF_GLYPH_BYTES; ++r, ++byte, row += CV_STRIDE)
            for (int i = 0; i < CV_CELL_DOTS; ++i) row[i] = (*byte & (LEFT_DOT_BIT >> i)) ? 1 : 0;
    }
}

// Any non-zero dot byte counts as a set dot.
void ff_from_canvas() {
    const uint8_t* canvas = cv_canvas();
    uint8_t* byte = font_file_buffer;
    for (int k = FIRST_CELL; k < FIRST_CELL + FF_GLYPHS; ++k) {
        const uint8_t* row = canvas + cell_offset(k);
        for (int r = 0; r < FF_GLYPH_BYTES; ++r, ++byte, row += CV_STRIDE) {
            *byte = 0;
            for (int i = 0; i < CV_CELL_DOTS; ++i)
                if (row[i] != 0) *byte = static_cast<uint8_t>(*byte | (LEFT_DOT_BIT >> i));
        }
    }
}

// The default font comes from no file: a later Save has no file's glyphs to keep.
void ff_default() {
    std::memcpy(font_file_buffer, gr_default_font(), FF_SIZE);
    ff_forget_loaded_font();
}
