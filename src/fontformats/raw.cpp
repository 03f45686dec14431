// Raw ROM dumps: a byte a row, the cell's height of rows a glyph, no
// header, glyph i at byte i * height. The size tells the cell and the
// number of the first glyph: 768, 1024, 2048 and 4096 bytes are 96 glyphs of
// 8x8 from 0x20, else 128, 256 or 512 from 0x00; 256 x H bytes for H from 9
// to 32 (3584: 8x14) are 256 glyphs of 8xH. Any other size, or another cell,
// is read with the height (and first number) given.
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

struct RawSize {
    size_t bytes;
    uint32_t first;
};
constexpr RawSize RAW_SIZES[] = {{768, 0x20}, {1024, 0x00}, {2048, 0x00}, {4096, 0x00}};
constexpr int RAW_SIZES_HEIGHT = 8;
constexpr size_t RAW_TALL_GLYPHS = 256;  // a dump of taller glyphs by its size
constexpr size_t RAW_WRITE_GLYPHS = 256;
constexpr size_t RAW_WRITE_MORE_GLYPHS = 512;

// The height and first number a dump of this size has; false for a size that says none.
bool by_size(size_t size, int* height, uint32_t* first) {
    for (const RawSize& s : RAW_SIZES)
        if (s.bytes == size) {
            *height = RAW_SIZES_HEIGHT;
            *first = s.first;
            return true;
        }
    if (size % RAW_TALL_GLYPHS != 0) return false;
    const size_t rows = size / RAW_TALL_GLYPHS;
    if (rows <= static_cast<size_t>(RAW_SIZES_HEIGHT) || rows > static_cast<size_t>(FM_MAX_HEIGHT)) return false;
    *height = static_cast<int>(rows);
    *first = 0;
    return true;
}

}  // namespace

bool fm_raw_size(size_t size) {
    int height;
    uint32_t first;
    return by_size(size, &height, &first);
}

bool fm_read_raw(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    int64_t start = options.first;
    int size_height = 0;
    uint32_t size_first = 0;
    const bool sized = by_size(in.size(), &size_height, &size_first);
    // The size's cell unless another is given; the size's first number for its own cell only.
    int height = options.height > 0 ? options.height : sized ? size_height : RAW_SIZES_HEIGHT;
    if (start < 0) {
        if (sized && height == size_height) start = size_first;
        else if (options.height > 0) start = 0;
        if (start < 0) {
            *error = fm_format("%zu bytes: a raw dump is 768, 1024, 2048 or 4096 bytes, or 256 glyphs of 9 to 32 rows "
                               "(or give --first or --height)",
                               in.size());
            return false;
        }
    }
    const size_t rows = static_cast<size_t>(height);
    if (in.empty() || in.size() % rows != 0) {
        *error = fm_format("%zu bytes: no whole number of %d-byte glyphs", in.size(), height);
        return false;
    }
    size_t count = in.size() / rows;
    if (static_cast<uint64_t>(start) + count - 1 > FM_MAX_NUMBER) {
        *error = fm_format("%zu glyphs from code %lld pass the last code point", count,
                           static_cast<long long>(start));
        return false;
    }
    font->height = height;
    font->source.first = static_cast<uint32_t>(start);
    font->glyphs.resize(count);
    for (size_t g = 0; g < count; ++g) {
        FmGlyph& glyph = font->glyphs[g];
        glyph.number = static_cast<uint32_t>(start + static_cast<int64_t>(g));
        std::memcpy(glyph.rows, in.data() + g * rows, rows);
    }
    return true;
}

// 256 glyphs from 0x00 (512 when a number past 0xFF holds dots).
bool fm_write_raw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    size_t glyphs = RAW_WRITE_GLYPHS;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number >= RAW_WRITE_GLYPHS && glyph.number < RAW_WRITE_MORE_GLYPHS && fm_has_dots(glyph))
            glyphs = RAW_WRITE_MORE_GLYPHS;
    const size_t rows = static_cast<size_t>(font.height);
    out->assign(glyphs * rows, 0);
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number < glyphs) std::memcpy(out->data() + glyph.number * rows, glyph.rows, rows);
    return true;
}

// The dump read keeps its size and first number: its glyphs go back where they were.
bool fm_rewrite_raw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    *out = font.source.bytes;
    const size_t rows = static_cast<size_t>(font.height);
    size_t count = out->size() / rows;
    uint32_t first = font.source.first;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number >= first && glyph.number - first < count)
            std::memcpy(out->data() + (glyph.number - first) * rows, glyph.rows, rows);
    return true;
}
