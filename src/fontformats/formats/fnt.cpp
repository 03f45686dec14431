// The editor's own file: 752 bytes, the glyphs of 0x21 to 0x7E, 8 row bytes
// each, bit 7 the leftmost dot, no header. Glyph i is number 0x21 + i.
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

constexpr uint32_t FNT_FIRST = 0x21;
constexpr uint32_t FNT_LAST = 0x7E;
constexpr size_t FNT_GLYPHS = FNT_LAST - FNT_FIRST + 1;
constexpr size_t FNT_SIZE = FNT_GLYPHS * FM_CELL;
constexpr size_t FNT_SIZES[] = {FNT_SIZE, 0};
constexpr const char* FNT_EXTENSIONS[] = {".fnt", nullptr};

bool read_fnt(const FmIn& in, const FmReadOptions&, FmFont* font, std::string* error) {
    if (in.size() != FNT_SIZE) {
        *error = fm_format("%zu bytes: a font file is exactly %zu bytes", in.size(), FNT_SIZE);
        return false;
    }
    font->glyphs.resize(FNT_GLYPHS);
    for (size_t g = 0; g < FNT_GLYPHS; ++g) {
        FmGlyph& glyph = font->glyphs[g];
        glyph.number = static_cast<uint32_t>(FNT_FIRST + g);
        std::memcpy(glyph.rows, in.data() + g * FM_CELL, FM_CELL);
    }
    font->numbers_are_code_points = true;  // "!" to "~"
    return true;
}

// A number the font lacks is a blank glyph.
// It holds 8x8 glyphs (a shorter cell gains blank rows); a taller font is refused.
bool write_fnt(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string* error) {
    if (font.height > FM_CELL) {
        *error = fm_format("glyphs are %dx%d, not %dx%d", font.width, font.height, FM_CELL, FM_CELL);
        return false;
    }
    out->assign(FNT_SIZE, 0);
    for (uint32_t number = FNT_FIRST; number <= FNT_LAST; ++number)
        if (const FmGlyph* glyph = fm_glyph_at(font, number))
            std::memcpy(out->data() + (number - FNT_FIRST) * FM_CELL, glyph->rows, FM_CELL);
    return true;
}

}  // namespace

extern const FmFormatRow fm_format_fnt = {
    .name = "fnt",
    .extensions = FNT_EXTENSIONS,
    .numbering = FM_BY_POSITION,
    .order = 10,
    .about = "the editor's 752 bytes, glyphs 0x21-0x7E of 8x8 (also any other name)",
    .read = read_fnt,
    .write = write_fnt,
    .holds = "fnt holds 0x21 to 0x7E only",
    .sizes = FNT_SIZES,
    .size_over_name = true,
    .editor_file = true,
};
