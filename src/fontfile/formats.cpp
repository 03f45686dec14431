// Choosing the format of a file for Load and Save. Load knows a file by its
// content (752 bytes are always the editor's own; a raw dump of 768, 1024,
// 2048 or 4096 bytes by its .rom or .bin name; other unknown content is read
// as its first 752 bytes); Save writes the format the name's extension names,
// through the one save of the font formats, which keeps everything but the
// glyphs of the file it replaces, or of the file that was loaded.
#include <cstring>

#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "fontformats/fontformats.h"

namespace {

// The font of the file last loaded (no source when none): where a new file
// of a richer format takes the glyphs beyond the editor's.
FmFont loaded_font;

// The format Load reads a file as; FM_NONE for the editor's own reading.
FmFormat load_format(const uint8_t* data, size_t size, const char* name) {
    if (size == FF_SIZE) return FM_NONE;
    FmFormat format = fm_detect(data, size);
    if (format == FM_NONE && fm_format_of_name(name) == FM_RAW) {
        FmFont raw;
        std::string ignored;
        if (fm_read(data, size, name, FmReadOptions{FM_RAW, -1, false}, &raw, &ignored)) return FM_RAW;
    }
    return format;
}

}  // namespace

FfReadResult ff_read_font_bytes(const uint8_t* data, size_t size, const char* name) {
    FmFormat format = load_format(data, size, name);
    if (format == FM_NONE && size < FF_SIZE) return FF_READ_SHORT;
    if (format != FM_NONE) {
        FmFont font;
        std::string error;
        if (!fm_read(data, size, name, FmReadOptions{format, -1, false}, &font, &error)) return FF_READ_UNUSABLE;
        uint8_t* buffer = ff_buffer();
        for (int16_t number = FF_FIRST; number <= FF_LAST; ++number) {
            const FmGlyph* glyph = fm_glyph_at(font, static_cast<uint32_t>(number));
            uint8_t* rows = buffer + (number - FF_FIRST) * FF_GLYPH_BYTES;
            if (glyph)
                std::memcpy(rows, glyph->rows, FF_GLYPH_BYTES);
            else
                std::memset(rows, 0, FF_GLYPH_BYTES);
        }
        loaded_font = std::move(font);
        return FF_READ_OK;
    }
    std::memcpy(ff_buffer(), data, FF_SIZE);
    loaded_font = FmFont{};
    return FF_READ_OK;
}

void ff_forget_loaded_font() { loaded_font = FmFont{}; }

bool ff_save_bytes(const char* name, const uint8_t* existing, size_t existing_size, std::vector<uint8_t>* out) {
    FmFormat format = fm_format_of_name(name);
    if (format == FM_NONE || format == FM_FNT || !fm_can_write(format)) {
        out->assign(ff_buffer(), ff_buffer() + FF_SIZE);
        return true;
    }
    // The font loaded, with the editor's glyphs in it.
    FmFont edited = loaded_font;
    for (int16_t number = FF_FIRST; number <= FF_LAST; ++number) {
        FmGlyph* glyph = fm_glyph_make(&edited, static_cast<uint32_t>(number));
        std::memcpy(glyph->rows, ff_buffer() + (number - FF_FIRST) * FF_GLYPH_BYTES, FF_GLYPH_BYTES);
    }
    FmWriteOptions options;
    options.gzip = fm_name_is_gzip(name);
    options.name = fm_c_name(name);
    FmLoss loss;
    std::string error;
    return fm_save_over(edited, name, format, options, existing, existing_size, out, &loss, &error);
}
