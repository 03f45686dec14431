// Raw ROM dumps: 8 row bytes a glyph, no header; the size tells where the
// glyphs start (96 glyphs from 0x20, else 128, 256 or 512 from 0x00).
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

struct RawSize {
    size_t bytes;
    uint32_t first;
};
constexpr RawSize RAW_SIZES[] = {{768, 0x20}, {1024, 0x00}, {2048, 0x00}, {4096, 0x00}};
constexpr size_t RAW_WRITE_GLYPHS = 256;
constexpr uint32_t MAX_CODE = 0x10FFFF;

}  // namespace

bool fm_read_raw(const Bytes& in, int32_t first, FmFont* font, std::string* error) {
    int64_t start = first;
    if (first < 0) {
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
    if (static_cast<uint64_t>(start) + count - 1 > MAX_CODE) {
        *error = fm_format("%zu glyphs from code %lld pass the last code point", count,
                           static_cast<long long>(start));
        return false;
    }
    for (size_t g = 0; g < count; ++g) {
        FmGlyph glyph;
        std::memcpy(glyph.rows, in.data() + g * FM_CELL, FM_CELL);
        glyph.codes.push_back(static_cast<uint32_t>(start + static_cast<int64_t>(g)));
        font->glyphs.push_back(glyph);
    }
    return true;
}

// 256 glyphs from 0x00: glyph c at byte c * 8. A dump read before keeps
// its size and first code: its glyphs are written back where they were.
void fm_write_raw(const FmFont& font, Bytes* out) {
    if (font.format == FM_RAW && font.bytes.size() == font.glyphs.size() * FM_CELL) {
        *out = font.bytes;
        for (size_t g = 0; g < font.glyphs.size(); ++g)
            std::memcpy(out->data() + g * FM_CELL, font.glyphs[g].rows, FM_CELL);
        return;
    }
    out->assign(RAW_WRITE_GLYPHS * FM_CELL, 0);
    for (uint32_t code = 0; code < RAW_WRITE_GLYPHS; ++code)
        if (const FmGlyph* glyph = fm_glyph_for(font, code))
            std::memcpy(out->data() + code * FM_CELL, glyph->rows, FM_CELL);
}
