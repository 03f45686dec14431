// Sprite sheets as PNG: 16 columns of 8xH cells (8x8 unless the height is
// given: a sheet does not say it), 6 rows from 0x20, 8 rows from 0x00 or 16
// rows from 0x00, each dot a square of whole pixels; cell i
// is glyph number FIRST + i. A pixel less than half opaque is background;
// the background is light or dark as the cell of 0x20 is, when the sheet has
// it and it is of one colour, else as most opaque pixels are; a dot is an
// opaque pixel on the other side of half brightness (so black on white,
// white on black and transparent sheets read as they look, and every sheet
// written reads back). Written black on white, 8-bit grey.
// The PNG files themselves are decoded and encoded by the codec (codec.h).
#include "fontformats/formats_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* PNG_EXTENSIONS[] = {".png", nullptr};

constexpr uint8_t SIGNATURE_BYTES[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int COLUMNS = 16;
constexpr int CELL_PIXELS = COLUMNS * FM_CELL;  // pixels of one row of cells at scale 1
constexpr int MAX_SCALE = FM_MAX_SCALE;
struct SheetShape {
    int rows;
    uint32_t first;
    int height = FM_CELL;  // dots a cell down
};
constexpr SheetShape SHAPES[] = {{6, 0x20}, {8, 0x00}, {16, 0x00}};
constexpr SheetShape ASCII_SHEET = {6, 0x20};
constexpr SheetShape FULL_SHEET = {16, 0x00};
constexpr int CHANNELS = 4;      // RGBA as read
constexpr uint8_t INK = 0x00, PAPER = 0xFF;

bool sheet_shape(int rows, SheetShape* shape) {
    for (const SheetShape& s : SHAPES)
        if (s.rows == rows) {
            *shape = s;
            return true;
        }
    return false;
}

// What a sheet read keeps: its scale and its rows, which a sheet written from it keeps.
struct SheetSource : FmLayout {
    int scale = 1;  // pixels a dot
    int rows = 0;   // rows of cells
    long field(const char* name) const override {
        if (std::strcmp(name, "scale") == 0) return scale;
        return std::strcmp(name, "rows") == 0 ? rows : -1;
    }
};

// A pixel less than half opaque is background; of the others, a dot is one
// on the other side of half brightness from the background.
constexpr int HALF = 128;
constexpr int LUMA_RED = 299, LUMA_GREEN = 587, LUMA_BLUE = 114, LUMA_SCALE = 1000;
constexpr uint32_t SPACE = 0x20;  // the cell that tells the background, where it is one colour

bool is_opaque(const uint8_t* pixel) { return pixel[3] >= HALF; }
bool is_light(const uint8_t* pixel) {
    return (LUMA_RED * pixel[0] + LUMA_GREEN * pixel[1] + LUMA_BLUE * pixel[2]) / LUMA_SCALE >= HALF;
}

// Whether the background is light: as the cell of 0x20 is, when the sheet
// has it and it is of one opaque colour; else as most opaque pixels are
// (the other side of them when most pixels are transparent).
template <typename RgbaAt>
bool light_background(const SheetShape& shape, int scale, const RgbaAt& rgba_at) {
    const int half = scale / 2;  // each dot's pixel is read at the middle of its square
    auto pixel_at = [&](int x, int y, uint8_t* pixel) {
        rgba_at(static_cast<size_t>(x * scale + half), static_cast<size_t>(y * scale + half), pixel);
    };
    const int space = static_cast<int>(SPACE - shape.first);
    if (space >= 0 && space < shape.rows * COLUMNS) {
        const int x0 = (space % COLUMNS) * FM_CELL, y0 = (space / COLUMNS) * shape.height;
        uint8_t first[CHANNELS];
        pixel_at(x0, y0, first);
        bool one_colour = is_opaque(first);
        for (int y = 0; y < shape.height && one_colour; ++y)
            for (int x = 0; x < FM_CELL && one_colour; ++x) {
                uint8_t pixel[CHANNELS];
                pixel_at(x0 + x, y0 + y, pixel);
                one_colour = std::memcmp(pixel, first, CHANNELS) == 0;
            }
        if (one_colour) return is_light(first);
    }
    size_t light = 0, dark = 0, clear = 0;
    for (int y = 0; y < shape.rows * shape.height; ++y)
        for (int x = 0; x < COLUMNS * FM_CELL; ++x) {
            uint8_t pixel[CHANNELS];
            pixel_at(x, y, pixel);
            if (is_opaque(pixel))
                ++(is_light(pixel) ? light : dark);
            else
                ++clear;
        }
    // On paper that is mostly transparent the opaque pixels are the dots:
    // the background is on their other side.
    if (clear > light + dark) return light < dark;
    return light >= dark;
}

// The shape and scale of a sheet of width x height pixels.
bool sheet_layout(int64_t width, int64_t height, int cell, SheetShape* shape, int* scale, std::string* error) {
    int64_t s = width / CELL_PIXELS;
    if (width % CELL_PIXELS != 0 || s < 1 || s > MAX_SCALE || height % (cell * s) != 0 ||
        !sheet_shape(static_cast<int>(height / (cell * s)), shape)) {
        *error = fm_format("%lldx%lld pixels: no sheet of 16 columns and 6, 8 or 16 rows of 8x%d cells at a whole scale",
                           static_cast<long long>(width), static_cast<long long>(height), cell);
        return false;
    }
    shape->height = cell;
    *scale = static_cast<int>(s);
    return true;
}

// The glyphs of a sheet; rgba_at(x, y, pixel) puts the 8-bit RGBA of a pixel.
template <typename RgbaAt>
void sheet_glyphs(const SheetShape& shape, int scale, const RgbaAt& rgba_at, FmFont* font) {
    int half = scale / 2;  // each dot's pixel is read at the middle of its square
    const bool light = light_background(shape, scale, rgba_at);
    font->glyphs.reserve(static_cast<size_t>(shape.rows * COLUMNS));
    for (int cell = 0; cell < shape.rows * COLUMNS; ++cell) {
        FmGlyph glyph;
        glyph.number = shape.first + static_cast<uint32_t>(cell);
        int x0 = (cell % COLUMNS) * FM_CELL * scale, y0 = (cell / COLUMNS) * shape.height * scale;
        for (int r = 0; r < shape.height; ++r)
            for (int c = 0; c < FM_CELL; ++c) {
                uint8_t pixel[CHANNELS];
                rgba_at(static_cast<size_t>(x0 + c * scale + half), static_cast<size_t>(y0 + r * scale + half), pixel);
                if (is_opaque(pixel) && is_light(pixel) != light)
                    glyph.rows[r] = static_cast<uint8_t>(glyph.rows[r] | (0x80 >> c));
            }
        font->glyphs.push_back(glyph);
    }
    font->height = shape.height;
    auto source = std::make_shared<SheetSource>();
    source->scale = scale;
    source->rows = shape.rows;
    font->source.layout = std::move(source);
}

// The sheet of a font as 8-bit grey pixels, row by row. The ASCII sheet
// unless the font has glyphs with dots outside 0x20 to 0x7F below 256 (then
// all 256 cells); a sheet read before keeps its shape and its scale.
bool sheet_pixels(const FmFont& font, int scale, int* width, int* height, Bytes* pixels, std::string* error) {
    SheetShape shape = ASCII_SHEET;
    const SheetSource* source = fm_layout<SheetSource>(font.source);
    if (!(source && sheet_shape(source->rows, &shape))) {
        for (const FmGlyph& glyph : font.glyphs) {
            uint32_t n = glyph.number;
            if (fm_has_dots(glyph) && (n < ASCII_SHEET.first || (n >= ASCII_SHEET.first + ASCII_SHEET.rows * COLUMNS &&
                                                                 n < static_cast<uint32_t>(FULL_SHEET.rows * COLUMNS))))
                shape = FULL_SHEET;
        }
    }
    shape.height = font.height;
    if (scale <= 0) scale = source ? source->scale : 1;
    if (scale > MAX_SCALE) {
        *error = fm_format("scale %d: at most %d", scale, MAX_SCALE);
        return false;
    }
    *width = CELL_PIXELS * scale;
    *height = shape.rows * shape.height * scale;
    pixels->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), PAPER);
    for (int cell = 0; cell < shape.rows * COLUMNS; ++cell) {
        const FmGlyph* glyph = fm_glyph_at(font, shape.first + static_cast<uint32_t>(cell));
        if (!glyph) continue;
        int x0 = (cell % COLUMNS) * FM_CELL * scale, y0 = (cell / COLUMNS) * shape.height * scale;
        for (int r = 0; r < shape.height * scale; ++r)
            for (int c = 0; c < FM_CELL * scale; ++c)
                if (glyph->rows[r / scale] & (0x80 >> (c / scale)))
                    (*pixels)[static_cast<size_t>(y0 + r) * static_cast<size_t>(*width) + static_cast<size_t>(x0 + c)] =
                        INK;
    }
    return true;
}


bool detect_png(const uint8_t* data, size_t size) {
    return size >= sizeof SIGNATURE_BYTES && std::memcmp(data, SIGNATURE_BYTES, sizeof SIGNATURE_BYTES) == 0;
}

bool read_png(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    SheetShape shape{};
    int scale = 0;
    const int cell = options.height > 0 ? options.height : FM_CELL;
    FmImage image;
    auto check = [&](uint32_t width, uint32_t height, std::string* why) {
        return sheet_layout(width, height, cell, &shape, &scale, why);
    };
    if (!fm_png_decode(in.data(), in.size(), check, &image, error)) return false;
    size_t stride = static_cast<size_t>(image.width) * CHANNELS;
    sheet_glyphs(
        shape, scale,
        [&](size_t x, size_t y, uint8_t* pixel) { std::memcpy(pixel, image.pixels.data() + y * stride + x * CHANNELS, CHANNELS); },
        font);
    return true;
}

bool write_png(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error) {
    FmImage image;
    int width = 0, height = 0;
    if (!sheet_pixels(font, options.scale, &width, &height, &image.pixels, error)) return false;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.channels = 1;
    return fm_png_encode(image, out, error);
}

}  // namespace

extern const FmFormatRow fm_format_png = {
    .name = "png",
    .extensions = PNG_EXTENSIONS,
    .numbering = FM_BY_POSITION,
    .order = 50,
    .about = "16 columns of 8x8 cells (8xH with --height H, 1 to 32): 6 rows from 0x20, 8 or 16 rows from 0x00",
    .detect = detect_png,
    .read = read_png,
    .write = write_png,
    .holds = "a sheet holds 0x00 to 0xFF only",
};
