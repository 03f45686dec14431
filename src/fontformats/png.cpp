// Sprite sheets as PNG (libpng): 16 columns of 8x8 cells, 6 rows from 0x20,
// 8 rows from 0x00 or 16 rows from 0x00, each dot a square of whole pixels.
// A dot is set where its pixel is dark and opaque. Written black on white.
#include "fontformats/formats_internal.h"

#if KALMO_HAVE_PNG
#include <png.h>

#include <cstring>

namespace {

constexpr int COLUMNS = 16;
constexpr int CELL_PIXELS = COLUMNS * FM_CELL;  // pixels of one row of cells at scale 1
constexpr int MAX_SCALE = 64;
struct SheetShape {
    int rows;
    uint32_t first;
};
constexpr SheetShape SHAPES[] = {{6, 0x20}, {8, 0x00}, {16, 0x00}};
constexpr SheetShape ASCII_SHEET = {6, 0x20};
constexpr SheetShape FULL_SHEET = {16, 0x00};
constexpr int OPAQUE_MIN = 128;  // alpha from which a pixel counts as opaque
constexpr int DARK_BELOW = 128;  // luminance below which a pixel counts as dark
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

bool dark(const uint8_t* pixel) {
    int luminance = (pixel[0] * 299 + pixel[1] * 587 + pixel[2] * 114) / 1000;
    return pixel[3] >= OPAQUE_MIN && luminance < DARK_BELOW;
}

}  // namespace

bool fm_read_png(const Bytes& in, FmFont* font, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, in.data(), in.size())) {
        *error = std::string("byte 0: no readable PNG (") + image.message + ")";
        return false;
    }
    int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    int scale = width / CELL_PIXELS;
    SheetShape shape{};
    if (width % CELL_PIXELS != 0 || scale < 1 || scale > MAX_SCALE || height % (FM_CELL * scale) != 0 ||
        !sheet_shape(height / (FM_CELL * scale), &shape)) {
        png_image_free(&image);
        *error = fm_format("%dx%d pixels: no sheet of 16 columns and 6, 8 or 16 rows of 8x8 cells at a whole scale",
                           width, height);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        *error = std::string("damaged PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    size_t stride = static_cast<size_t>(width) * CHANNELS;
    int half = scale / 2;  // each dot's pixel is read at the middle of its square
    for (int cell = 0; cell < shape.rows * COLUMNS; ++cell) {
        FmGlyph glyph;
        glyph.codes.push_back(shape.first + static_cast<uint32_t>(cell));
        int x0 = (cell % COLUMNS) * FM_CELL * scale, y0 = (cell / COLUMNS) * FM_CELL * scale;
        for (int r = 0; r < FM_CELL; ++r)
            for (int c = 0; c < FM_CELL; ++c) {
                size_t y = static_cast<size_t>(y0 + r * scale + half), x = static_cast<size_t>(x0 + c * scale + half);
                if (dark(pixels.data() + y * stride + x * CHANNELS))
                    glyph.rows[r] = static_cast<uint8_t>(glyph.rows[r] | (0x80 >> c));
            }
        font->glyphs.push_back(glyph);
    }
    font->png_scale = scale;
    font->png_rows = shape.rows;
    return true;
}

// The ASCII sheet unless the font has codes outside 0x20 to 0x7F below 256
// (then all 256 cells); a sheet read before keeps its shape and its scale.
bool fm_write_png(const FmFont& font, int scale, Bytes* out, std::string* error) {
    SheetShape shape = ASCII_SHEET;
    if (!(font.format == FM_PNG && sheet_shape(font.png_rows, &shape))) {
        for (const FmGlyph& glyph : font.glyphs)
            for (uint32_t code : glyph.codes)
                if (code < ASCII_SHEET.first || (code >= ASCII_SHEET.first + ASCII_SHEET.rows * COLUMNS &&
                                                 code < static_cast<uint32_t>(FULL_SHEET.rows * COLUMNS)))
                    shape = FULL_SHEET;
    }
    if (scale <= 0) scale = font.format == FM_PNG ? font.png_scale : 1;
    if (scale > MAX_SCALE) {
        *error = fm_format("scale %d: at most %d", scale, MAX_SCALE);
        return false;
    }
    int width = CELL_PIXELS * scale, height = shape.rows * FM_CELL * scale;
    Bytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height), PAPER);
    for (int cell = 0; cell < shape.rows * COLUMNS; ++cell) {
        const FmGlyph* glyph = fm_glyph_for(font, shape.first + static_cast<uint32_t>(cell));
        if (!glyph) continue;
        int x0 = (cell % COLUMNS) * FM_CELL * scale, y0 = (cell / COLUMNS) * FM_CELL * scale;
        for (int r = 0; r < FM_CELL * scale; ++r)
            for (int c = 0; c < FM_CELL * scale; ++c)
                if (glyph->rows[r / scale] & (0x80 >> (c / scale)))
                    pixels[static_cast<size_t>(y0 + r) * static_cast<size_t>(width) + static_cast<size_t>(x0 + c)] =
                        INK;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        *error = std::string("the PNG can not be made (") + image.message + ")";
        return false;
    }
    out->resize(size);
    if (!png_image_write_to_memory(&image, out->data(), &size, 0, pixels.data(), 0, nullptr)) {
        *error = std::string("the PNG can not be made (") + image.message + ")";
        return false;
    }
    out->resize(size);
    return true;
}

#else  // a build without libpng

bool fm_read_png(const Bytes&, FmFont*, std::string* error) {
    *error = "PNG sheets are not supported in this build";
    return false;
}

bool fm_write_png(const FmFont&, int, Bytes*, std::string* error) {
    *error = "PNG sheets are not supported in this build";
    return false;
}

#endif
