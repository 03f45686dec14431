// The font file buffer (the 752-byte layout) and its two conversions to and
// from the editor's font, and the default font taken from the built-in font.
#include <cstring>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "gfx/gfx.h"

namespace {

// The bytes of the last file read, default font copied or canvas saved.
uint8_t font_file_buffer[FF_SIZE] = {};

// The built-in font and the 752-byte file give the numbers 0x00 to 0xFF.
constexpr uint32_t BUFFER_FONT_NUMBERS = 0x100;

}  // namespace

uint8_t* ff_buffer() { return font_file_buffer; }

// Every number but "!" to "~" is blank; the view shows the design's rows.
void ff_to_canvas() {
    cv_font_start(false);
    const uint8_t blank[FF_GLYPH_BYTES] = {};
    for (uint32_t number = 0; number < BUFFER_FONT_NUMBERS; ++number) {
        const bool stored = number >= static_cast<uint32_t>(FF_FIRST) && number <= static_cast<uint32_t>(FF_LAST);
        cv_font_put(number, stored ? font_file_buffer + (number - FF_FIRST) * FF_GLYPH_BYTES : blank);
    }
    cv_view_home();
}

// The glyphs "!" to "~" of the editor's font; a glyph it lacks is blank.
void ff_from_canvas() {
    std::memset(font_file_buffer, 0, FF_SIZE);
    for (const CvGlyph& glyph : cv_font_glyphs())
        if (glyph.number >= static_cast<uint32_t>(FF_FIRST) && glyph.number <= static_cast<uint32_t>(FF_LAST))
            std::memcpy(font_file_buffer + (glyph.number - FF_FIRST) * FF_GLYPH_BYTES, glyph.rows, FF_GLYPH_BYTES);
}

// The default font comes from no file: a later Save has no file's glyphs to keep.
void ff_default() {
    std::memcpy(font_file_buffer, gr_default_font(), FF_SIZE);
    ff_forget_loaded_font();
}
