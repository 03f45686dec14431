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

// The font file buffer as a font of the editor's 94 glyphs.
FmFont buffer_font() {
    FmFont font;
    std::string ignored;
    fm_read(ff_buffer(), FF_SIZE, "", FmReadOptions{FM_FNT, -1}, &font, &ignored);
    return font;
}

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

bool ff_save_bytes(const char* name, const uint8_t* existing, size_t existing_size, std::vector<uint8_t>* out) {
    FmFormat format = fm_format_of_name(name);
    if (format == FM_NONE || format == FM_FNT) {
        out->assign(ff_buffer(), ff_buffer() + FF_SIZE);
        return true;
    }
    FmFont edited = buffer_font();
    FmFont base;
    std::string error;
    // The file replaced is rewritten in place when it is of the format and
    // holds more than the editor's glyphs.
    bool in_place = existing && fm_read(existing, existing_size, name, FmReadOptions{format, -1}, &base, &error) &&
                    base.glyphs.size() > static_cast<size_t>(FF_GLYPHS);
    if (!in_place) base = loaded_font.format != FM_NONE ? loaded_font : FmFont{};
    fm_merge(&base, edited);
    FmWriteOptions options;
    options.gzip = fm_name_is_gzip(name);
    options.name = fm_c_name(name);
    return fm_write(base, format, options, out, &error);
}
