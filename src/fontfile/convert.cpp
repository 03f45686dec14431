// The font file (the 752-byte layout) and its two conversions to and from the
// editor's font, and the default font taken from the built-in font. The file
// is made from the editor's font when it is written, never kept beside it.
#include <cstring>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "gfx/gfx.h"

namespace {

// The built-in font and the 752-byte file give the numbers 0x00 to 0xFF.
constexpr uint32_t BUFFER_FONT_NUMBERS = 0x100;

}  // namespace

// Every number but "!" to "~" is blank; the view shows the design's rows.
void ff_font_from_file(const uint8_t* bytes) {
    cv_font_start(false);
    for (uint32_t number = 0; number < BUFFER_FONT_NUMBERS; ++number) {
        const bool stored = number >= static_cast<uint32_t>(FF_FIRST) && number <= static_cast<uint32_t>(FF_LAST);
        uint8_t rows[CV_GLYPH_ROWS] = {};
        if (stored) std::memcpy(rows, bytes + (number - FF_FIRST) * FF_GLYPH_BYTES, FF_GLYPH_BYTES);
        cv_font_put(number, rows);
    }
    cv_view_home();
}

// The glyphs "!" to "~" of the editor's font; a glyph it lacks is blank.
void ff_file_from_font(uint8_t* bytes) {
    std::memset(bytes, 0, FF_SIZE);
    for (const CvGlyph& glyph : cv_font_glyphs())
        if (glyph.number >= static_cast<uint32_t>(FF_FIRST) && glyph.number <= static_cast<uint32_t>(FF_LAST))
            std::memcpy(bytes + (glyph.number - FF_FIRST) * FF_GLYPH_BYTES, glyph.rows, FF_GLYPH_BYTES);
}

// The default font comes from no file: a later Save has no file's glyphs to keep.
void ff_default() {
    ff_font_from_file(gr_default_font());
    ff_forget_loaded_font();
}
