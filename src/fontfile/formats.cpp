// Choosing the format of a file for Load and Save. Load knows a file by its
// content (752 bytes are always the editor's own; unknown content is read as
// its first 752 bytes) and puts every glyph of it into the editor's font by
// its number there; Save writes the format the name's extension names and
// keeps everything but glyphs 0x21 to 0x7E of the file it replaces, or of the
// file that was loaded, when those hold more.
#include <cstring>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "fontformats/fontformats.h"

namespace {

// The font of the file last loaded (FM_NONE when none): where a new file of
// a richer format takes the glyphs beyond the editor's.
FmFont loaded_font;

// Formats whose glyphs are numbered by their position in the file.
bool numbered_by_position(FmFormat format) {
    return format == FM_PSF || format == FM_PNG || format == FM_RAW || format == FM_FNT;
}

// The glyph's number in its file: its position in a PSF, the code its reader
// gave it by position in a PNG sheet, a raw dump or the 752-byte file, and
// its first code in a font numbered by code. False when it has none.
bool glyph_number(const FmFont& font, size_t index, uint32_t* number) {
    if (font.format == FM_PSF) {
        *number = static_cast<uint32_t>(index);
        return true;
    }
    const FmGlyph& glyph = font.glyphs[index];
    if (glyph.codes.empty()) return false;
    *number = glyph.codes.front();
    return true;
}

// Every glyph of the font into the editor's font, the view at the design's rows.
void to_editor_font(const FmFont& font) {
    cv_font_start(!numbered_by_position(font.format));
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        uint32_t number = 0;
        if (glyph_number(font, i, &number)) cv_font_put(number, font.glyphs[i].rows);
    }
    cv_view_home();
}

bool has_dots(const CvGlyph& glyph) {
    for (uint8_t row : glyph.rows)
        if (row) return true;
    return false;
}

// The index of the glyph numbered `number` in a font numbered by position;
// false when it has none.
bool position_of(const FmFont& font, uint32_t number, size_t* index) {
    if (font.glyphs.empty()) return false;
    uint32_t first = 0;
    if (!glyph_number(font, 0, &first) || number < first) return false;
    *index = number - first;
    return *index < font.glyphs.size();
}

// The editor's glyphs into `base`, each at its number: by position where base
// is numbered so, else by code, where a glyph with dots is added. A font of
// no file takes each glyph with dots at its own code. The count of glyphs with
// dots that found no place.
int put_editor_font(FmFont* base) {
    int lost = 0;
    const bool empty = base->glyphs.empty() && base->format == FM_NONE;
    for (const CvGlyph& glyph : cv_font_glyphs()) {
        const bool dots = has_dots(glyph);
        if (empty) {
            if (!dots) continue;
            FmGlyph added;
            std::memcpy(added.rows, glyph.rows, FF_GLYPH_BYTES);
            added.codes.push_back(glyph.number);
            base->glyphs.push_back(added);
        } else if (numbered_by_position(base->format)) {
            size_t index = 0;
            if (position_of(*base, glyph.number, &index))
                std::memcpy(base->glyphs[index].rows, glyph.rows, FF_GLYPH_BYTES);
            else if (dots)
                ++lost;
        } else if (!fm_set_glyph(base, glyph.number, glyph.rows, dots) && dots) {
            ++lost;
        }
    }
    return lost;
}

}  // namespace

FfReadResult ff_read_font_bytes(const uint8_t* data, size_t size, const char* name) {
    FmFormat format = size == FF_SIZE ? FM_NONE : fm_detect(data, size);
    if (format == FM_NONE && size < FF_SIZE) return FF_READ_SHORT;
    if (format != FM_NONE) {
        FmFont font;
        std::string error;
        if (!fm_read(data, size, name, FmReadOptions{format, -1}, &font, &error)) return FF_READ_UNUSABLE;
        to_editor_font(font);
        ff_from_canvas();
        loaded_font = std::move(font);
        return FF_READ_OK;
    }
    std::memcpy(ff_buffer(), data, FF_SIZE);
    ff_to_canvas();
    loaded_font = FmFont{};
    return FF_READ_OK;
}

void ff_forget_loaded_font() { loaded_font = FmFont{}; }

bool ff_save_bytes(const char* name, const uint8_t* existing, size_t existing_size, std::vector<uint8_t>* out,
                   int* not_saved) {
    *not_saved = 0;
    FmFormat format = fm_format_of_name(name);
    if (format == FM_NONE || format == FM_FNT) {
        ff_from_canvas();
        for (const CvGlyph& glyph : cv_font_glyphs())
            if (has_dots(glyph) && (glyph.number < static_cast<uint32_t>(FF_FIRST) ||
                                    glyph.number > static_cast<uint32_t>(FF_LAST)))
                ++*not_saved;
        out->assign(ff_buffer(), ff_buffer() + FF_SIZE);
        return true;
    }
    FmFont base;
    std::string error;
    // The file replaced is rewritten in place when it is of the format and
    // holds more than the editor's glyphs.
    bool in_place = existing && fm_read(existing, existing_size, name, FmReadOptions{format, -1}, &base, &error) &&
                    base.glyphs.size() > static_cast<size_t>(FF_GLYPHS);
    if (!in_place) base = loaded_font.format != FM_NONE ? loaded_font : FmFont{};
    *not_saved = put_editor_font(&base);
    FmWriteOptions options;
    options.gzip = fm_name_is_gzip(name);
    options.name = fm_c_name(name);
    return fm_write(base, format, options, out, &error);
}
