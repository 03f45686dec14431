// Choosing the format of a file for Load and Save. Load knows a file by its
// content (752 bytes are always the editor's own; a raw dump of 768, 1024,
// 2048 or 4096 bytes by its .rom or .bin name; other unknown content is read
// as its first 752 bytes); Save writes the format the name's extension names
// (compressed for a name ending ".gz"; a read-only format is refused),
// through the one save of the font formats, which keeps everything but the
// glyphs of the file it replaces, or of the file that was loaded. Every glyph
// goes between a file and the editor's font by its number.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "fontformats/fontformats.h"

namespace {

// What the file last loaded holds beyond the dots of its glyphs (null when
// none): its format, its own layout and bytes, its glyphs' numbers and code
// points, each glyph's rows left blank, since the editor's font is their one
// copy. Save makes the font it writes from this and the editor's font: where
// a new file of a richer format takes what it holds beyond the glyphs.
// Shared with the steps of the history, which give it back on undo and redo;
// never changed.
std::shared_ptr<const FmFont> loaded_font;

// The font read without the rows of its glyphs, once the editor's font has them.
std::shared_ptr<const FmFont> source_of(FmFont&& font) {
    for (FmGlyph& glyph : font.glyphs) std::memset(glyph.rows, 0, sizeof glyph.rows);
    return std::make_shared<const FmFont>(std::move(font));
}

// Every glyph of the font into the editor's font, the view at the design's
// rows; the code points of each glyph of a Unicode font go with it.
void to_editor_font(const FmFont& font) {
    cv_font_start(font.numbering == FM_BY_CODE, !fm_codes_are_numbers(font),
                  static_cast<int16_t>(std::max(font.height, FM_CELL)));
    for (const FmGlyph& glyph : font.glyphs) {
        cv_font_put(glyph.number, glyph.rows);
        if (font.unicode && !glyph.codes.empty()) cv_font_set_codes(glyph.number, glyph.codes);
    }
    cv_view_home();
}

bool has_dots(const CvGlyph& glyph) {
    for (int16_t r = 0; r < cv_font_cell_height(); ++r)
        if (glyph.rows[r]) return true;
    return false;
}

// A font numbered by position that has codes (its table's, or codes given
// with Ctrl+U) is written with them: each glyph the editor's codes. A font
// without a table whose codes came from Ctrl+U has only those, but for the
// editor's own 752-byte file and built-in font, whose glyphs are "!" to "~".
void put_codes(FmFont* edited) {
    if (cv_font_by_code() || !cv_font_has_codes()) return;
    const bool ascii = !cv_font_has_table() && !loaded_font;
    for (const CvGlyph& glyph : cv_font_glyphs())
        if (!cv_font_codes(glyph.number).empty()) fm_glyph_make(edited, glyph.number);
    for (FmGlyph& glyph : edited->glyphs) {
        glyph.codes = cv_font_codes(glyph.number);
        if (glyph.codes.empty() && ascii && glyph.number >= static_cast<uint32_t>(FF_FIRST) &&
            glyph.number <= static_cast<uint32_t>(FF_LAST))
            glyph.codes.push_back(glyph.number);
    }
    edited->unicode = true;
}

}  // namespace

FfReadResult ff_read_font_bytes(const uint8_t* data, size_t size, const char* name) {
    FmFont font;
    std::string error;
    FmKnown known = size == FF_SIZE ? FM_KNOWN_NOT : fm_read_known(data, size, name, &font, &error);
    // Memory running out fails the step under way, as anywhere else.
    if (known == FM_KNOWN_NO_MEMORY) throw std::bad_alloc();
    if (known == FM_KNOWN_READ && !fm_fits_cell(font, name, &error)) known = FM_KNOWN_UNUSABLE;
    if (known == FM_KNOWN_UNUSABLE) return FF_READ_UNUSABLE;
    if (known == FM_KNOWN_NOT && size < FF_SIZE) return FF_READ_SHORT;
    if (known == FM_KNOWN_READ) {
        to_editor_font(font);
        loaded_font = source_of(std::move(font));
        return FF_READ_OK;
    }
    ff_font_from_file(data);
    loaded_font = nullptr;
    return FF_READ_OK;
}

void ff_forget_loaded_font() { loaded_font = nullptr; }

CvSource ff_loaded_font() { return loaded_font; }

void ff_put_loaded_font(const CvSource& font) { loaded_font = std::static_pointer_cast<const FmFont>(font); }

size_t ff_loaded_font_bytes(const CvSource& source) {
    if (!source) return 0;
    const FmFont& font = *std::static_pointer_cast<const FmFont>(source);
    size_t bytes = sizeof font + (font.glyphs.capacity() + font.unnumbered.capacity()) * sizeof(FmGlyph) +
                   font.source.bytes.capacity();
    for (const FmGlyph& glyph : font.glyphs) bytes += glyph.codes.capacity() * sizeof(uint32_t);
    for (const FmGlyph& glyph : font.unnumbered) bytes += glyph.codes.capacity() * sizeof(uint32_t);
    return bytes;
}

bool ff_can_save_as(const char* name) {
    FmFormat format = fm_format_of_name(name);
    return format == FM_NONE || fm_can_write(format);
}

const char* ff_formats_saved() {
    static const std::string names = fm_writable_format_names();
    return names.c_str();
}

int16_t ff_cell_height_held(const char* name) {
    FmFormat format = fm_format_of_name(name);
    if (format == FM_NONE) format = fm_editor_format();
    // The editor's own file holds 8x8 glyphs only.
    return format == fm_editor_format() && cv_font_cell_height() > FF_GLYPH_BYTES ? FF_GLYPH_BYTES : 0;
}

bool ff_save_bytes(const char* name, const uint8_t* existing, size_t existing_size, std::vector<uint8_t>* out,
                   int* not_saved) {
    *not_saved = 0;
    if (!ff_can_save_as(name)) return false;
    const bool gzip = fm_name_is_gzip(name);
    FmFormat format = fm_format_of_name(name);
    if (format == FM_NONE) format = fm_editor_format();
    if (format == fm_editor_format() && !gzip) {
        out->resize(FF_SIZE);
        ff_file_from_font(out->data());
        for (const CvGlyph& glyph : cv_font_glyphs())
            if (has_dots(glyph) && (glyph.number < static_cast<uint32_t>(FF_FIRST) ||
                                    glyph.number > static_cast<uint32_t>(FF_LAST)))
                ++*not_saved;
        return true;
    }
    // The font loaded, with every glyph of the editor's in it: those it has
    // (every glyph it has is one of the editor's), and those with dots where
    // it has none.
    FmFont edited = loaded_font ? *loaded_font : FmFont{};
    if (cv_font_cell_height() > FM_CELL) edited.height = cv_font_cell_height();
    // Without a file loaded the font is the editor's own, "!" to "~" at
    // their code points; a dump or a sheet loaded has no table to write.
    if (!loaded_font) edited.numbers_are_code_points = true;
    for (const CvGlyph& glyph : cv_font_glyphs()) {
        if (!has_dots(glyph) && !fm_glyph_at(edited, glyph.number)) continue;
        std::memcpy(fm_glyph_make(&edited, glyph.number)->rows, glyph.rows, CV_GLYPH_ROWS);
    }
    put_codes(&edited);
    FmWriteOptions options;
    options.gzip = gzip;
    options.name = fm_c_name(name);
    FmLoss loss;
    std::string error;
    if (!fm_save_over(edited, name, format, options, existing, existing_size, out, &loss, &error)) return false;
    *not_saved = static_cast<int>(loss.glyphs);
    return true;
}
