// Sprite sheets as PNG: 16 columns of 8x8 cells, 6 rows from 0x20, 8 rows
// from 0x00 or 16 rows from 0x00, each dot a square of whole pixels; cell i
// is glyph number FIRST + i. A dot is set where its pixel differs from the
// sheet's background, its most common colour (so white on black and
// transparent sheets read as they look). Written black on white, 8-bit grey.
// The sheet's layout and its dots are the same in every build; only the
// decoding and encoding of the PNG differ: libpng where it is there, and a
// decoder and a writer of stored blocks of its own in the browser build
// (with the zlib stream and CRC-32 of inflate.cpp).
//
// A native test compiles this file once more, without libpng, with
// KALMO_GZIP_NAMESPACE set, to check that decoder against libpng.
#include "fontformats/formats_internal.h"

#if KALMO_HAVE_PNG
#include <png.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef KALMO_GZIP_NAMESPACE
namespace KALMO_GZIP_NAMESPACE {
#endif

namespace {

constexpr uint8_t SIGNATURE_BYTES[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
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
constexpr int CHANNELS = 4;      // RGBA as read
constexpr uint8_t INK = 0x00, PAPER = 0xFF;
constexpr size_t MAX_COLOURS_COUNTED = 256;

bool sheet_shape(int rows, SheetShape* shape) {
    for (const SheetShape& s : SHAPES)
        if (s.rows == rows) {
            *shape = s;
            return true;
        }
    return false;
}

using Rgba = uint32_t;  // a pixel's 8-bit RGBA as one word
constexpr uint8_t TRANSPARENT = 0;

// Every fully transparent pixel is one colour, whatever its RGB.
Rgba rgba_of(const uint8_t* pixel) {
    if (pixel[3] == TRANSPARENT) return 0;
    return static_cast<Rgba>(pixel[0]) << 24 | static_cast<Rgba>(pixel[1]) << 16 | static_cast<Rgba>(pixel[2]) << 8 |
           pixel[3];
}

// The most common colour of the dots' pixels (the first seen of a tie).
template <typename RgbaAt>
Rgba background(const SheetShape& shape, int scale, const RgbaAt& rgba_at) {
    std::vector<std::pair<Rgba, size_t>> counts;
    int half = scale / 2;
    for (int y = 0; y < shape.rows * FM_CELL; ++y)
        for (int x = 0; x < COLUMNS * FM_CELL; ++x) {
            uint8_t pixel[CHANNELS];
            rgba_at(static_cast<size_t>(x * scale + half), static_cast<size_t>(y * scale + half), pixel);
            Rgba colour = rgba_of(pixel);
            auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == colour; });
            if (at == counts.end())
                counts.push_back({colour, 1});
            else
                ++at->second;
            // A sheet of dots in a few colours: the counts stay few, bounded anyway.
            if (counts.size() > MAX_COLOURS_COUNTED) counts.pop_back();
        }
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most->first;
}

// The shape and scale of a sheet of width x height pixels.
bool sheet_layout(int64_t width, int64_t height, SheetShape* shape, int* scale, std::string* error) {
    int64_t s = width / CELL_PIXELS;
    if (width % CELL_PIXELS != 0 || s < 1 || s > MAX_SCALE || height % (FM_CELL * s) != 0 ||
        !sheet_shape(static_cast<int>(height / (FM_CELL * s)), shape)) {
        *error = fm_format("%lldx%lld pixels: no sheet of 16 columns and 6, 8 or 16 rows of 8x8 cells at a whole scale",
                           static_cast<long long>(width), static_cast<long long>(height));
        return false;
    }
    *scale = static_cast<int>(s);
    return true;
}

// The glyphs of a sheet; rgba_at(x, y, pixel) puts the 8-bit RGBA of a pixel.
template <typename RgbaAt>
void sheet_glyphs(const SheetShape& shape, int scale, const RgbaAt& rgba_at, FmFont* font) {
    int half = scale / 2;  // each dot's pixel is read at the middle of its square
    Rgba paper = background(shape, scale, rgba_at);
    for (int cell = 0; cell < shape.rows * COLUMNS; ++cell) {
        FmGlyph glyph;
        glyph.number = shape.first + static_cast<uint32_t>(cell);
        glyph.codes.push_back(glyph.number);
        int x0 = (cell % COLUMNS) * FM_CELL * scale, y0 = (cell / COLUMNS) * FM_CELL * scale;
        for (int r = 0; r < FM_CELL; ++r)
            for (int c = 0; c < FM_CELL; ++c) {
                uint8_t pixel[CHANNELS];
                rgba_at(static_cast<size_t>(x0 + c * scale + half), static_cast<size_t>(y0 + r * scale + half), pixel);
                if (rgba_of(pixel) != paper) glyph.rows[r] = static_cast<uint8_t>(glyph.rows[r] | (0x80 >> c));
            }
        font->glyphs.push_back(glyph);
    }
    font->source.png_scale = scale;
    font->source.png_rows = shape.rows;
}

// The sheet of a font as 8-bit grey pixels, row by row. The ASCII sheet
// unless the font has glyphs with dots outside 0x20 to 0x7F below 256 (then
// all 256 cells); a sheet read before keeps its shape and its scale.
bool sheet_pixels(const FmFont& font, int scale, int* width, int* height, Bytes* pixels, std::string* error) {
    SheetShape shape = ASCII_SHEET;
    if (!(font.source.format == FM_PNG && sheet_shape(font.source.png_rows, &shape))) {
        for (const FmGlyph& glyph : font.glyphs) {
            uint32_t n = glyph.number;
            if (fm_has_dots(glyph) && (n < ASCII_SHEET.first || (n >= ASCII_SHEET.first + ASCII_SHEET.rows * COLUMNS &&
                                                                 n < static_cast<uint32_t>(FULL_SHEET.rows * COLUMNS))))
                shape = FULL_SHEET;
        }
    }
    if (scale <= 0) scale = font.source.format == FM_PNG ? font.source.png_scale : 1;
    if (scale > MAX_SCALE) {
        *error = fm_format("scale %d: at most %d", scale, MAX_SCALE);
        return false;
    }
    *width = CELL_PIXELS * scale;
    *height = shape.rows * FM_CELL * scale;
    pixels->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), PAPER);
    for (int cell = 0; cell < shape.rows * COLUMNS; ++cell) {
        const FmGlyph* glyph = fm_glyph_at(font, shape.first + static_cast<uint32_t>(cell));
        if (!glyph) continue;
        int x0 = (cell % COLUMNS) * FM_CELL * scale, y0 = (cell / COLUMNS) * FM_CELL * scale;
        for (int r = 0; r < FM_CELL * scale; ++r)
            for (int c = 0; c < FM_CELL * scale; ++c)
                if (glyph->rows[r / scale] & (0x80 >> (c / scale)))
                    (*pixels)[static_cast<size_t>(y0 + r) * static_cast<size_t>(*width) + static_cast<size_t>(x0 + c)] =
                        INK;
    }
    return true;
}

}  // namespace

#if KALMO_HAVE_PNG

bool fm_read_png(const Bytes& in, const FmReadOptions&, FmFont* font, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, in.data(), in.size())) {
        *error = std::string("byte 0: no readable PNG (") + image.message + ")";
        return false;
    }
    SheetShape shape{};
    int scale = 0;
    if (!sheet_layout(image.width, image.height, &shape, &scale, error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        *error = std::string("damaged PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    size_t stride = static_cast<size_t>(image.width) * CHANNELS;
    sheet_glyphs(
        shape, scale,
        [&](size_t x, size_t y, uint8_t* pixel) { std::memcpy(pixel, pixels.data() + y * stride + x * CHANNELS, CHANNELS); },
        font);
    return true;
}

bool fm_write_png(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error) {
    int width = 0, height = 0;
    Bytes pixels;
    if (!sheet_pixels(font, options.scale, &width, &height, &pixels, error)) return false;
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

#else  // a build without libpng: its own decoder (RFC 2083) and writer

namespace {

constexpr uint8_t SIGNATURE[] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t LENGTH_BYTES = 4, TYPE_BYTES = 4, CRC_BYTES = 4;
constexpr size_t CHUNK_OVERHEAD = LENGTH_BYTES + TYPE_BYTES + CRC_BYTES;
constexpr uint32_t MAX_LENGTH = 0x7FFFFFFFu;  // of a chunk, and of the width and height
constexpr size_t IHDR_BYTES = 13;
constexpr int BITS_PER_BYTE = 8;
constexpr uint8_t ANCILLARY_BIT = 0x20;  // lower case first letter of a chunk's type

enum ColourType { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGB_ALPHA = 6 };
struct ColourInfo {
    int type;
    int channels;
    int depths;  // the bit depths allowed, each its own bit (1, 2, 4, 8, 16)
};
constexpr ColourInfo COLOURS[] = {
    {GREY, 1, 1 | 2 | 4 | 8 | 16}, {RGB, 3, 8 | 16}, {PALETTE, 1, 1 | 2 | 4 | 8}, {GREY_ALPHA, 2, 8 | 16}, {RGB_ALPHA, 4, 8 | 16}};
constexpr int DEEP = 16;  // the bit depth of two bytes a sample
constexpr int MAX_PALETTE = 256;
constexpr uint8_t OPAQUE = 0xFF;
constexpr uint32_t SAMPLE_MAX_16 = 0xFFFF, SAMPLE_MAX_8 = 0xFF;
constexpr uint32_t HALF_16 = SAMPLE_MAX_16 / 2;

// Adam7: each pass's first column and row, and its steps.
struct Pass {
    int x0, y0, dx, dy;
};
constexpr Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass WHOLE = {0, 0, 1, 1};

enum Filter { FILTER_NONE, FILTER_SUB, FILTER_UP, FILTER_AVERAGE, FILTER_PAETH, FILTERS };

// Gamma: what the libpng branch does in its conversion to 8-bit sRGB. A file
// that says sRGB, or 8-bit samples with no gAMA, are taken as they are;
// 16-bit samples with no word on gamma are linear light.
constexpr uint32_t GAMMA_UNIT = 100000;   // of gAMA's value
constexpr double GAMMA_SRGB = 45455.0;    // gAMA of sRGB's curve, about
constexpr double GAMMA_SAME = 0.05;       // closer than this to sRGB's is sRGB
constexpr double SRGB_LINEAR_BELOW = 0.0031308, SRGB_SLOPE = 12.92;
constexpr double SRGB_SCALE = 1.055, SRGB_OFFSET = 0.055, SRGB_EXPONENT = 2.4;

struct Image {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, channels = 0;
    bool interlaced = false;
    uint8_t palette[MAX_PALETTE][CHANNELS] = {};
    int palette_size = 0;
    bool has_key = false;  // tRNS of grey or RGB: the transparent sample values
    uint32_t key[3] = {};
    bool srgb = false;
    uint32_t gamma = 0;  // gAMA's value, 0 when none
    Bytes data;          // the IDAT chunks' bytes, then the rows unfiltered
};

uint32_t big_endian(const uint8_t* p, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; i++) v = (v << BITS_PER_BYTE) | p[i];
    return v;
}

void put_be32(Bytes* out, uint32_t v) {
    for (size_t i = LENGTH_BYTES; i-- > 0;) out->push_back(static_cast<uint8_t>(v >> (BITS_PER_BYTE * i)));
}

bool damaged(size_t at, const std::string& what, std::string* error) {
    *error = fm_at_byte(at) + ": damaged PNG (" + what + ")";
    return false;
}

size_t row_bytes(const Image& im, size_t width) {
    return (width * static_cast<size_t>(im.channels) * static_cast<size_t>(im.depth) + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
}

// The columns and rows of a pass (0 when it is empty).
void pass_size(const Image& im, const Pass& p, size_t* columns, size_t* rows) {
    *columns = im.width > static_cast<uint32_t>(p.x0) ? (im.width - p.x0 + p.dx - 1) / p.dx : 0;
    *rows = im.height > static_cast<uint32_t>(p.y0) ? (im.height - p.y0 + p.dy - 1) / p.dy : 0;
    if (*columns == 0) *rows = 0;
}

bool read_header(const uint8_t* d, Image* im, std::string* error, size_t at) {
    im->width = big_endian(d, 4);
    im->height = big_endian(d + 4, 4);
    im->depth = d[8];
    im->colour = d[9];
    if (im->width == 0 || im->height == 0 || im->width > MAX_LENGTH || im->height > MAX_LENGTH)
        return damaged(at, "bad image size", error);
    const ColourInfo* info = nullptr;
    for (const ColourInfo& c : COLOURS)
        if (c.type == im->colour) info = &c;
    if (!info) return damaged(at + 9, fm_format("colour type %d", im->colour), error);
    if (im->depth > DEEP || !(info->depths & im->depth))
        return damaged(at + 8, fm_format("bit depth %d with colour type %d", im->depth, im->colour), error);
    im->channels = info->channels;
    if (d[10] != 0) return damaged(at + 10, "unknown compression method", error);
    if (d[11] != 0) return damaged(at + 11, "unknown filter method", error);
    if (d[12] > 1) return damaged(at + 12, "unknown interlace method", error);
    im->interlaced = d[12] == 1;
    return true;
}

// The chunks from IHDR to IEND, CRCs checked; the sheet's layout is checked
// as soon as IHDR gives its size.
bool read_chunks(const Bytes& in, Image* im, SheetShape* shape, int* scale, std::string* error) {
    if (in.size() < sizeof SIGNATURE || std::memcmp(in.data(), SIGNATURE, sizeof SIGNATURE) != 0) {
        *error = "byte 0: no readable PNG (not a PNG signature)";
        return false;
    }
    size_t at = sizeof SIGNATURE;
    bool header = false, idat = false, idat_ended = false;
    for (;;) {
        if (in.size() - at < CHUNK_OVERHEAD) return damaged(in.size(), "cut short", error);
        uint32_t length = big_endian(in.data() + at, LENGTH_BYTES);
        if (length > MAX_LENGTH) return damaged(at, "bad chunk length", error);
        if (in.size() - at - CHUNK_OVERHEAD < length) return damaged(in.size(), "cut short", error);
        const uint8_t* type = in.data() + at + LENGTH_BYTES;
        const uint8_t* d = type + TYPE_BYTES;
        size_t data_at = at + LENGTH_BYTES + TYPE_BYTES;
        std::string name(type, type + TYPE_BYTES);
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return damaged(at + LENGTH_BYTES, "bad chunk type", error);
        if (big_endian(d + length, CRC_BYTES) != fm_crc32(0, type, TYPE_BYTES + length)) {
            // A damaged ancillary chunk is dropped, as libpng does; a critical one is fatal.
            if (!(type[0] & ANCILLARY_BIT)) return damaged(data_at + length, "bad CRC of chunk " + name, error);
            at += CHUNK_OVERHEAD + length;
            continue;
        }
        if (!header && name != "IHDR") return damaged(at, "no IHDR first", error);
        if (idat && name != "IDAT") idat_ended = true;
        if (name == "IHDR") {
            if (header) return damaged(at, "a second IHDR", error);
            if (length != IHDR_BYTES) return damaged(at, "bad IHDR length", error);
            if (!read_header(d, im, error, data_at)) return false;
            if (!sheet_layout(im->width, im->height, shape, scale, error)) return false;
            header = true;
        } else if (name == "PLTE") {
            if (idat || im->palette_size > 0) return damaged(at, "PLTE out of place", error);
            if (im->colour == GREY || im->colour == GREY_ALPHA) return damaged(at, "PLTE in a grey image", error);
            size_t entries = length / 3;
            if (length % 3 != 0 || entries == 0 || entries > MAX_PALETTE) return damaged(at, "bad PLTE length", error);
            // Entries no pixel can name are dropped, as libpng does.
            if (im->colour == PALETTE) entries = std::min<size_t>(entries, 1u << im->depth);
            im->palette_size = static_cast<int>(entries);
            for (size_t i = 0; i < entries; i++) {
                std::memcpy(im->palette[i], d + 3 * i, 3);
                im->palette[i][3] = OPAQUE;
            }
        } else if (name == "tRNS") {
            if (idat) return damaged(at, "tRNS after IDAT", error);
            if (im->colour == PALETTE) {
                if (im->palette_size == 0) return damaged(at, "tRNS before PLTE", error);
                // One past the palette is ignored, as libpng does.
                if (length <= static_cast<uint32_t>(im->palette_size))
                    for (size_t i = 0; i < length; i++) im->palette[i][3] = d[i];
            } else if (im->colour == GREY || im->colour == RGB) {
                size_t samples = im->colour == GREY ? 1 : 3;
                if (length != 2 * samples) return damaged(at, "bad tRNS length", error);
                for (size_t i = 0; i < samples; i++) im->key[i] = big_endian(d + 2 * i, 2);
                im->has_key = true;
            }  // an image with alpha has none: ignored, as libpng does
        } else if (name == "gAMA") {
            if (length == 4) im->gamma = big_endian(d, 4);
        } else if (name == "sRGB") {
            im->srgb = true;
        } else if (name == "IDAT") {
            if (idat_ended) return damaged(at, "IDAT chunks apart", error);
            if (im->colour == PALETTE && im->palette_size == 0) return damaged(at, "no PLTE before IDAT", error);
            idat = true;
            im->data.insert(im->data.end(), d, d + length);
        } else if (name == "IEND") {
            break;
        } else if (!(type[0] & ANCILLARY_BIT)) {
            return damaged(at, "unknown critical chunk " + name, error);
        }
        at += CHUNK_OVERHEAD + length;
    }
    if (!idat) return damaged(at, "no IDAT", error);
    return true;
}

int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filters of `rows` rows of `bytes` bytes (after each one's
// filter byte) at `data`, in place: each row is left after its filter byte.
bool unfilter(uint8_t* data, size_t rows, size_t bytes, size_t pixel_bytes, std::string* error) {
    const uint8_t* prior = nullptr;
    for (size_t y = 0; y < rows; y++) {
        uint8_t* row = data + y * (bytes + 1) + 1;
        int filter = row[-1];
        for (size_t i = 0; i < bytes; i++) {
            int a = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
            int b = prior ? prior[i] : 0;
            int c = prior && i >= pixel_bytes ? prior[i - pixel_bytes] : 0;
            int add = 0;
            switch (filter) {
                case FILTER_NONE: break;
                case FILTER_SUB: add = a; break;
                case FILTER_UP: add = b; break;
                case FILTER_AVERAGE: add = (a + b) / 2; break;
                case FILTER_PAETH: add = paeth(a, b, c); break;
                default:
                    *error = fm_format("row %zu: damaged PNG (bad filter type %d)", y, filter);
                    return false;
            }
            row[i] = static_cast<uint8_t>(row[i] + add);
        }
        prior = row;
    }
    return true;
}

// Sample `channel` of pixel `x` of an unfiltered row.
uint32_t sample(const Image& im, const uint8_t* row, size_t x, int channel) {
    size_t index = x * static_cast<size_t>(im.channels) + static_cast<size_t>(channel);
    if (im.depth == DEEP) return big_endian(row + 2 * index, 2);
    if (im.depth == BITS_PER_BYTE) return row[index];
    size_t bit = index * static_cast<size_t>(im.depth);
    int shift = BITS_PER_BYTE - im.depth - static_cast<int>(bit % BITS_PER_BYTE);
    return (row[bit / BITS_PER_BYTE] >> shift) & ((1u << im.depth) - 1);
}

// A colour sample as 8 bits of sRGB.
uint8_t colour_8(const Image& im, uint32_t v) {
    uint32_t max = (1u << im.depth) - 1;
    bool as_is = im.srgb || (im.gamma == 0 && im.depth != DEEP) ||
                 (im.gamma != 0 && std::fabs(im.gamma / GAMMA_SRGB - 1.0) < GAMMA_SAME);
    if (as_is) {
        if (im.depth == DEEP) return static_cast<uint8_t>((v * SAMPLE_MAX_8 + HALF_16) / SAMPLE_MAX_16);
        return static_cast<uint8_t>(v * SAMPLE_MAX_8 / max);
    }
    double file_gamma = im.gamma ? static_cast<double>(im.gamma) / GAMMA_UNIT : 1.0;
    double light = std::pow(static_cast<double>(v) / max, 1.0 / file_gamma);
    double encoded = light <= SRGB_LINEAR_BELOW ? light * SRGB_SLOPE
                                                : SRGB_SCALE * std::pow(light, 1.0 / SRGB_EXPONENT) - SRGB_OFFSET;
    return static_cast<uint8_t>(std::lround(encoded * SAMPLE_MAX_8));
}

uint8_t alpha_8(const Image& im, uint32_t v) {
    if (im.depth == DEEP) return static_cast<uint8_t>((v * SAMPLE_MAX_8 + HALF_16) / SAMPLE_MAX_16);
    return static_cast<uint8_t>(v);
}

void pixel_rgba(const Image& im, const uint8_t* row, size_t x, uint8_t* pixel) {
    switch (im.colour) {
        case PALETTE: {
            uint32_t index = sample(im, row, x, 0);
            if (index < static_cast<uint32_t>(im.palette_size)) {
                std::memcpy(pixel, im.palette[index], CHANNELS);
            } else {  // past the palette: black, as libpng gives
                std::memset(pixel, 0, CHANNELS - 1);
                pixel[3] = OPAQUE;
            }
            return;
        }
        case GREY:
        case GREY_ALPHA: {
            uint32_t grey = sample(im, row, x, 0);
            pixel[0] = pixel[1] = pixel[2] = colour_8(im, grey);
            pixel[3] = im.colour == GREY_ALPHA ? alpha_8(im, sample(im, row, x, 1))
                                               : (im.has_key && grey == im.key[0] ? 0 : OPAQUE);
            return;
        }
        default: {
            uint32_t rgb[3];
            for (int c = 0; c < 3; c++) rgb[c] = sample(im, row, x, c);
            for (int c = 0; c < 3; c++) pixel[c] = colour_8(im, rgb[c]);
            bool keyed = im.has_key && rgb[0] == im.key[0] && rgb[1] == im.key[1] && rgb[2] == im.key[2];
            pixel[3] = im.colour == RGB_ALPHA ? alpha_8(im, sample(im, row, x, 3)) : (keyed ? 0 : OPAQUE);
            return;
        }
    }
}

// Copies the bits of pixel `from` of one row to pixel `to` of another.
void copy_pixel(const Image& im, const uint8_t* src, size_t from, uint8_t* dst, size_t to) {
    size_t bits = static_cast<size_t>(im.channels) * static_cast<size_t>(im.depth);
    if (bits >= BITS_PER_BYTE) {
        std::memcpy(dst + to * bits / BITS_PER_BYTE, src + from * bits / BITS_PER_BYTE, bits / BITS_PER_BYTE);
        return;
    }
    uint32_t value = sample(im, src, from, 0);
    size_t bit = to * bits;
    int shift = BITS_PER_BYTE - static_cast<int>(bits) - static_cast<int>(bit % BITS_PER_BYTE);
    dst[bit / BITS_PER_BYTE] = static_cast<uint8_t>(dst[bit / BITS_PER_BYTE] | (value << shift));
}

// The image data inflated and unfiltered; Adam7's passes put together in
// `rows` (each row of the whole width, no filter byte). Returns the rows and
// their stride through `first` and `stride`.
bool decode_rows(Image* im, Bytes* whole, const uint8_t** first, size_t* stride, std::string* error) {
    size_t pixel_bytes = std::max<size_t>(1, static_cast<size_t>(im->channels * im->depth) / BITS_PER_BYTE);
    size_t expected = 0;
    const Pass* passes = im->interlaced ? ADAM7 : &WHOLE;
    size_t pass_count = im->interlaced ? sizeof ADAM7 / sizeof ADAM7[0] : 1;
    for (size_t p = 0; p < pass_count; p++) {
        size_t columns, rows;
        pass_size(*im, passes[p], &columns, &rows);
        expected += rows * (row_bytes(*im, columns) + 1);
    }
    Bytes raw;
    if (!fm_zlib_inflate(im->data.data(), im->data.size(), expected, &raw, error)) {
        *error = "image data: " + *error;
        return false;
    }
    if (raw.size() != expected) return damaged(0, "image data cut short", error);
    im->data.clear();
    size_t full_bytes = row_bytes(*im, im->width);
    if (!im->interlaced) {
        if (!unfilter(raw.data(), im->height, full_bytes, pixel_bytes, error)) return false;
        im->data.swap(raw);
        *first = im->data.data() + 1;
        *stride = full_bytes + 1;
        return true;
    }
    whole->assign(full_bytes * im->height, 0);
    size_t at = 0;
    for (const Pass& p : ADAM7) {
        size_t columns, rows;
        pass_size(*im, p, &columns, &rows);
        size_t bytes = row_bytes(*im, columns);
        if (!unfilter(raw.data() + at, rows, bytes, pixel_bytes, error)) return false;
        for (size_t y = 0; y < rows; y++) {
            const uint8_t* row = raw.data() + at + y * (bytes + 1) + 1;
            uint8_t* to = whole->data() + (p.y0 + y * p.dy) * full_bytes;
            for (size_t x = 0; x < columns; x++) copy_pixel(*im, row, x, to, p.x0 + x * p.dx);
        }
        at += rows * (bytes + 1);
    }
    *first = whole->data();
    *stride = full_bytes;
    return true;
}

void put_chunk(Bytes* out, const char* type, const Bytes& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    size_t start = out->size();
    out->insert(out->end(), type, type + TYPE_BYTES);
    out->insert(out->end(), data.begin(), data.end());
    put_be32(out, fm_crc32(0, out->data() + start, out->size() - start));
}

}  // namespace

bool fm_read_png(const Bytes& in, const FmReadOptions&, FmFont* font, std::string* error) {
    Image im;
    SheetShape shape{};
    int scale = 0;
    if (!read_chunks(in, &im, &shape, &scale, error)) return false;
    Bytes whole;
    const uint8_t* first = nullptr;
    size_t stride = 0;
    if (!decode_rows(&im, &whole, &first, &stride, error)) return false;
    sheet_glyphs(
        shape, scale, [&](size_t x, size_t y, uint8_t* pixel) { pixel_rgba(im, first + y * stride, x, pixel); }, font);
    return true;
}

// IHDR, sRGB, one IDAT of rows of filter 0 in stored blocks, IEND: the image
// the libpng branch writes.
bool fm_write_png(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error) {
    int width = 0, height = 0;
    Bytes pixels;
    if (!sheet_pixels(font, options.scale, &width, &height, &pixels, error)) return false;
    constexpr int GREY_DEPTH = 8;
    constexpr uint8_t SRGB_PERCEPTUAL = 0;
    Bytes header;
    put_be32(&header, static_cast<uint32_t>(width));
    put_be32(&header, static_cast<uint32_t>(height));
    for (uint8_t b : {static_cast<uint8_t>(GREY_DEPTH), static_cast<uint8_t>(GREY), uint8_t{0}, uint8_t{0}, uint8_t{0}})
        header.push_back(b);
    Bytes rows;
    rows.reserve(pixels.size() + static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        rows.push_back(FILTER_NONE);
        auto start = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        rows.insert(rows.end(), start, start + width);
    }
    Bytes idat;
    fm_zlib_stored(rows, &idat);
    out->insert(out->end(), SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    put_chunk(out, "IHDR", header);
    put_chunk(out, "sRGB", Bytes{SRGB_PERCEPTUAL});
    put_chunk(out, "IDAT", idat);
    put_chunk(out, "IEND", Bytes{});
    return true;
}

#endif

bool fm_detect_png(const uint8_t* data, size_t size) {
    return size >= sizeof SIGNATURE_BYTES && std::memcmp(data, SIGNATURE_BYTES, sizeof SIGNATURE_BYTES) == 0;
}

#ifdef KALMO_GZIP_NAMESPACE
}  // namespace KALMO_GZIP_NAMESPACE
#endif
