// Raw ROM dumps: 8 row bytes a glyph, no header, glyph i at byte i * 8; the
// size tells the number of the first glyph (96 glyphs from 0x20, else 128,
// 256 or 512 from 0x00).
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

struct RawSize {
    size_t bytes;
    uint32_t first;
};
constexpr RawSize RAW_SIZES[] = {{768, 0x20}, {1024, 0x00}, {2048, 0x00}, {4096, 0x00}};
constexpr size_t RAW_WRITE_GLYPHS = 256;
constexpr size_t RAW_WRITE_MORE_GLYPHS = 512;
constexpr size_t RAW_FILE_SIZES[] = {768, 1024, 2048, 4096, 0};
constexpr const char* RAW_EXTENSIONS[] = {".rom", ".bin", nullptr};

// A dump keeps the number of its first glyph, where a rewrite puts its glyphs back.
struct RawLayout : FmLayout {
    uint32_t first = 0;
    long field(const char* name) const override {
        return std::strcmp(name, "first") == 0 ? static_cast<long>(first) : -1;
    }
};

// options.first: the number of glyph 0, or -1 for the one its size implies.
bool read_raw(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    int64_t start = options.first;
    if (start < 0) {
        for (const RawSize& s : RAW_SIZES)
            if (s.bytes == in.size()) start = s.first;
        if (start < 0) {
            *error = fm_format("%zu bytes: a raw dump is 768, 1024, 2048 or 4096 bytes (or give --first)",
                               in.size());
            return false;
        }
    }
    if (in.empty() || in.size() % FM_CELL != 0) {
        *error = fm_format("%zu bytes: no whole number of 8-byte glyphs", in.size());
        return false;
    }
    size_t count = in.size() / FM_CELL;
    if (static_cast<uint64_t>(start) + count - 1 > FM_MAX_NUMBER) {
        *error = fm_format("%zu glyphs from code %lld pass the last code point", count,
                           static_cast<long long>(start));
        return false;
    }
    auto layout = std::make_shared<RawLayout>();
    layout->first = static_cast<uint32_t>(start);
    font->source.layout = std::move(layout);
    font->glyphs.resize(count);
    for (size_t g = 0; g < count; ++g) {
        FmGlyph& glyph = font->glyphs[g];
        glyph.number = static_cast<uint32_t>(start + static_cast<int64_t>(g));
        std::memcpy(glyph.rows, in.data() + g * FM_CELL, FM_CELL);
    }
    return true;
}

// 256 glyphs from 0x00 (512 when a number past 0xFF holds dots).
bool write_raw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    size_t glyphs = RAW_WRITE_GLYPHS;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number >= RAW_WRITE_GLYPHS && glyph.number < RAW_WRITE_MORE_GLYPHS && fm_has_dots(glyph))
            glyphs = RAW_WRITE_MORE_GLYPHS;
    out->assign(glyphs * FM_CELL, 0);
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number < glyphs) std::memcpy(out->data() + glyph.number * FM_CELL, glyph.rows, FM_CELL);
    return true;
}

// The dump read keeps its size and first number: its glyphs go back where they were.
bool rewrite_raw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    *out = font.source.bytes;
    size_t count = out->size() / FM_CELL;
    const RawLayout* layout = fm_layout<RawLayout>(font.source);
    uint32_t first = layout ? layout->first : 0;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number >= first && glyph.number - first < count)
            std::memcpy(out->data() + (glyph.number - first) * FM_CELL, glyph.rows, FM_CELL);
    return true;
}

// What a rewrite kept is read from where the dump's glyphs start.
void read_back_raw(const FmSource& source, FmReadOptions* options) {
    if (const RawLayout* layout = fm_layout<RawLayout>(source)) options->first = static_cast<int32_t>(layout->first);
}

}  // namespace

extern const FmFormatRow fm_format_raw = {
    .name = "raw",
    .extensions = RAW_EXTENSIONS,
    .numbering = FM_BY_POSITION,
    .order = 90,
    .about = "768, 1024, 2048 or 4096 bytes; written as 2048 (4096 for more than 256 glyphs)",
    .read = read_raw,
    .write = write_raw,
    .rewrite = rewrite_raw,
    .holds = "a dump holds 0x000 to 0x1FF only",
    .sizes = RAW_FILE_SIZES,
    .read_back = read_back_raw,
};
