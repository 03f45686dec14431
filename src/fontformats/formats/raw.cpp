// Raw ROM dumps: a byte a row, the cell's height of rows a glyph, no
// header, glyph i at byte i * height. The size tells the cell and the
// number of the first glyph: 768, 1024, 2048 and 4096 bytes are 96 glyphs of
// 8x8 from 0x20, else 128, 256 or 512 from 0x00; 256 x H bytes for H from 9
// to 32 (3584: 8x14) are 256 glyphs of 8xH. Any other size, or another cell,
// is read with the height (and first number) given.
#include <array>
#include <cstring>
#include <iterator>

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
constexpr const char* RAW_EXTENSIONS[] = {".rom", ".bin", nullptr};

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

// The sizes a dump is known by, ending with 0: those of 8x8, then 256
// glyphs of each taller cell (4096 bytes are 512 glyphs of 8x8).
constexpr size_t TALL_SIZES = FM_MAX_HEIGHT - RAW_SIZES_HEIGHT;
constexpr std::array<size_t, std::size(RAW_SIZES) + TALL_SIZES + 1> file_sizes() {
    std::array<size_t, std::size(RAW_SIZES) + TALL_SIZES + 1> sizes{};
    size_t n = 0;
    for (const RawSize& s : RAW_SIZES) sizes[n++] = s.bytes;
    for (int rows = RAW_SIZES_HEIGHT + 1; rows <= FM_MAX_HEIGHT; ++rows) {
        const size_t bytes = RAW_TALL_GLYPHS * static_cast<size_t>(rows);
        bool known = false;
        for (const RawSize& s : RAW_SIZES) known = known || s.bytes == bytes;
        if (!known) sizes[n++] = bytes;
    }
    return sizes;
}
constexpr auto RAW_FILE_SIZES = file_sizes();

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
    auto layout = std::make_shared<RawLayout>();
    layout->first = static_cast<uint32_t>(start);
    font->source.layout = std::move(layout);
    font->glyphs.resize(count);
    for (size_t g = 0; g < count; ++g) {
        FmGlyph& glyph = font->glyphs[g];
        glyph.number = static_cast<uint32_t>(start + static_cast<int64_t>(g));
        std::memcpy(glyph.rows, in.data() + g * rows, rows);
    }
    return true;
}

// 256 glyphs from 0x00 (512 when a number past 0xFF holds dots).
bool write_raw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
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
bool rewrite_raw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    *out = font.source.bytes;
    const size_t rows = static_cast<size_t>(font.height);
    size_t count = out->size() / rows;
    const RawLayout* layout = fm_layout<RawLayout>(font.source);
    uint32_t first = layout ? layout->first : 0;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number >= first && glyph.number - first < count)
            std::memcpy(out->data() + (glyph.number - first) * rows, glyph.rows, rows);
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
    .about = "768, 1024, 2048 or 4096 bytes of 8x8, 256 glyphs of 8x9 to 8x32 by size, any with --height; written as 256 glyphs (512 for more)",
    .read = read_raw,
    .write = write_raw,
    .rewrite = rewrite_raw,
    .holds = "a dump holds 0x000 to 0x1FF only",
    .sizes = RAW_FILE_SIZES.data(),
    .read_back = read_back_raw,
};
