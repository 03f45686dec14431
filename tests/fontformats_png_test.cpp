// The PNG sheet reader and writer of a build without libpng (the browser's),
// compiled into this test under a namespace of its own beside the libpng
// branch: every sheet the libpng branch writes, sheets libpng writes in every
// colour type and bit depth (interlaced or not) and sheets Pillow writes give
// the same font through both; what it writes libpng and Pillow read as the
// libpng branch's image; each damaged PNG gives an error.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <random>

#include "fontformats/formats_internal.h"
#include "support/kalmo_run.h"

namespace own_png {
bool fm_read_png(const Bytes& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_png(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
}  // namespace own_png

namespace {

constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";  // the one with python3-pil
constexpr int SKIPPED = 77;
constexpr size_t SIGNATURE_BYTES = 8;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
FmWriteOptions at_scale(int scale) {
    FmWriteOptions options;
    options.scale = scale;
    return options;
}
std::string string_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

FmFont font_file(const std::string& name) {
    FmFont font;
    std::string error;
    EXPECT_TRUE(fm_read_fnt(bytes_of(read_file(test_data("fonts/" + name))), FmReadOptions{}, &font, &error)) << error;
    return font;
}

// A font of all 256 codes of random dots: written as the sheet of 16 rows.
FmFont full_font() {
    FmFont font;
    std::mt19937 random(2083);
    for (uint32_t code = 0; code < 256; code++) {
        FmGlyph glyph;
        glyph.number = code;
        for (uint8_t& row : glyph.rows) row = static_cast<uint8_t>(random());
        glyph.codes.push_back(code);
        font.glyphs.push_back(glyph);
    }
    return font;
}

std::vector<std::pair<std::string, FmFont>> sample_fonts() {
    return {{"Uni1-VGA8", font_file("Uni1-VGA8.fnt")},
            {"Lat7-VGA8", font_file("Lat7-VGA8.fnt")},
            {"clI8x8", font_file("clI8x8.fnt")},
            {"256 codes", full_font()}};
}

Bytes libpng_write(const FmFont& font, int scale) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(fm_write_png(font, at_scale(scale), &out, &error)) << error;
    return out;
}

Bytes own_write(const FmFont& font, int scale) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(own_png::fm_write_png(font, at_scale(scale), &out, &error)) << error;
    return out;
}

// Both readers give the same font (the same glyphs, codes, scale and rows):
// the fallback reading `png`, libpng reading `libpng_png` (the same image).
void expect_same_font(const Bytes& png, const Bytes& libpng_png) {
    FmFont want, got;
    std::string want_error, got_error;
    ASSERT_TRUE(fm_read_png(libpng_png, FmReadOptions{}, &want, &want_error)) << want_error;
    ASSERT_TRUE(own_png::fm_read_png(png, FmReadOptions{}, &got, &got_error)) << got_error;
    ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
    for (size_t i = 0; i < want.glyphs.size(); i++) {
        EXPECT_EQ(got.glyphs[i].codes, want.glyphs[i].codes) << "glyph " << i;
        EXPECT_EQ(std::memcmp(got.glyphs[i].rows, want.glyphs[i].rows, FM_CELL), 0) << "glyph " << i;
    }
    EXPECT_EQ(got.source.png_scale, want.source.png_scale);
    EXPECT_EQ(got.source.png_rows, want.source.png_rows);
}
void expect_same_font(const Bytes& png) { expect_same_font(png, png); }

// libpng's reading of a PNG as 8-bit grey, with its size.
struct Grey {
    uint32_t width = 0, height = 0;
    Bytes pixels;
};
Grey libpng_grey(const Bytes& png) {
    Grey g;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_GRAY;
    g.pixels.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, g.pixels.data(), 0, nullptr)) << image.message;
    g.width = image.width;
    g.height = image.height;
    return g;
}

TEST(PngWithoutLibpng, ReadsEverySheetTheLibpngBranchWrites) {
    for (const auto& [name, font] : sample_fonts())
        for (int scale : {1, 2, 3, 8}) {
            SCOPED_TRACE(name + " at scale " + std::to_string(scale));
            expect_same_font(libpng_write(font, scale));
        }
}

TEST(PngWithoutLibpng, WritesTheImageTheLibpngBranchWrites) {
    for (const auto& [name, font] : sample_fonts())
        for (int scale : {1, 2, 5}) {
            SCOPED_TRACE(name + " at scale " + std::to_string(scale));
            Bytes theirs = libpng_write(font, scale), ours = own_write(font, scale);
            // The same header: size, 8-bit grey, not interlaced.
            ASSERT_GT(ours.size(), SIGNATURE_BYTES + 25);
            EXPECT_EQ(Bytes(ours.begin(), ours.begin() + SIGNATURE_BYTES + 25),
                      Bytes(theirs.begin(), theirs.begin() + SIGNATURE_BYTES + 25));
            Grey want = libpng_grey(theirs), got = libpng_grey(ours);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_TRUE(got.pixels == want.pixels);
            expect_same_font(ours);
        }
    // A sheet too large stays refused with the same words.
    Bytes out;
    std::string want, got;
    EXPECT_FALSE(fm_write_png(full_font(), at_scale(65), &out, &want));
    EXPECT_FALSE(own_png::fm_write_png(full_font(), at_scale(65), &out, &got));
    EXPECT_EQ(got, want);
}

// ---- Sheets libpng writes in every colour type and bit depth ------------------------
struct Layout {
    int colour, depth, interlace;
};

void write_to(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void flush_nothing(png_structp) {}

// `sheet` (8-bit grey, ink 0, paper 255) again in a layout: ink and paper
// as the darkest and lightest values, with some pixels see-through where
// there is transparency, so that both readers' alpha is compared too.
Bytes relayout(const Grey& sheet, const Layout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the layout";
        return {};
    }
    png_set_write_fn(png, &out, write_to, flush_nothing);
    png_set_IHDR(png, info, sheet.width, sheet.height, layout.depth, layout.colour, layout.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[] = {{0, 0, 0}, {255, 255, 255}, {30, 20, 10}};
    png_byte palette_alpha[] = {255, 255, 0};
    int entries = layout.depth == 1 ? 2 : 3;  // a see-through ink where the depth has room
    png_color_16 key{};
    key.gray = 1;
    key.red = key.green = key.blue = 1;
    if (layout.colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, entries);
        png_set_tRNS(png, info, palette_alpha, entries, nullptr);
    } else if (layout.colour == PNG_COLOR_TYPE_GRAY || layout.colour == PNG_COLOR_TYPE_RGB) {
        png_set_tRNS(png, info, nullptr, 0, &key);  // a value that marks some ink see-through
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    int channels = layout.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                   : layout.colour == PNG_COLOR_TYPE_RGB     ? 3
                   : layout.colour == PNG_COLOR_TYPE_GA      ? 2
                                                             : 1;
    size_t row_bytes = (static_cast<size_t>(sheet.width) * channels * layout.depth + 7) / 8;
    std::vector<Bytes> rows(sheet.height, Bytes(row_bytes, 0));
    uint32_t max = (1u << layout.depth) - 1;
    for (uint32_t y = 0; y < sheet.height; y++)
        for (uint32_t x = 0; x < sheet.width; x++) {
            bool ink = sheet.pixels[y * sheet.width + x] < 128;
            bool clear = (x * 3 + y) % 7 == 0;  // see-through pixels
            std::vector<uint32_t> samples;
            if (layout.colour == PNG_COLOR_TYPE_PALETTE) {
                samples = {ink ? (clear && entries > 2 ? 2u : 0u) : 1u};
            } else {
                uint32_t v = ink ? (clear ? 1u : 0u) : max;
                int colours = channels >= 3 ? 3 : 1;
                for (int c = 0; c < colours; c++) samples.push_back(v);
                if (channels == 2 || channels == 4) samples.push_back(clear ? 0 : max);
            }
            for (size_t c = 0; c < samples.size(); c++) {
                size_t bit = (static_cast<size_t>(x) * channels + c) * layout.depth;
                if (layout.depth == 16) {
                    rows[y][bit / 8] = static_cast<uint8_t>(samples[c] >> 8);
                    rows[y][bit / 8 + 1] = static_cast<uint8_t>(samples[c]);
                } else {
                    rows[y][bit / 8] = static_cast<uint8_t>(rows[y][bit / 8] | (samples[c] << (8 - layout.depth - bit % 8)));
                }
            }
        }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    if (layout.interlace) png_set_interlace_handling(png);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngWithoutLibpng, ReadsEveryColourTypeAndBitDepthInterlacedOrNot) {
    const Layout layouts[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 0},       {PNG_COLOR_TYPE_GRAY, 2, 0},    {PNG_COLOR_TYPE_GRAY, 4, 0},
        {PNG_COLOR_TYPE_GRAY, 8, 0},       {PNG_COLOR_TYPE_GRAY, 16, 0},   {PNG_COLOR_TYPE_RGB, 8, 0},
        {PNG_COLOR_TYPE_RGB, 16, 0},       {PNG_COLOR_TYPE_PALETTE, 1, 0}, {PNG_COLOR_TYPE_PALETTE, 2, 0},
        {PNG_COLOR_TYPE_PALETTE, 4, 0},    {PNG_COLOR_TYPE_PALETTE, 8, 0}, {PNG_COLOR_TYPE_GA, 8, 0},
        {PNG_COLOR_TYPE_GA, 16, 0},        {PNG_COLOR_TYPE_RGBA, 8, 0},    {PNG_COLOR_TYPE_RGBA, 16, 0},
    };
    std::vector<std::pair<std::string, FmFont>> fonts = sample_fonts();
    for (int scale : {1, 3}) {
        Grey sheets[] = {libpng_grey(libpng_write(fonts[2].second, scale)),
                         libpng_grey(libpng_write(fonts[3].second, scale))};
        for (const Grey& sheet : sheets)
            for (const Layout& l : layouts)
                for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
                    SCOPED_TRACE("colour type " + std::to_string(l.colour) + ", depth " + std::to_string(l.depth) +
                                 (interlace ? ", Adam7" : "") + ", " + std::to_string(sheet.height) + " rows, scale " +
                                 std::to_string(scale));
                    Bytes png = relayout(sheet, {l.colour, l.depth, interlace});
                    // libpng's simplified reader misplaces the transparency of
                    // 16-bit Adam7 images (Pillow reads them as the same image
                    // not interlaced): those are checked against that image.
                    if (interlace && l.depth == 16)
                        expect_same_font(png, relayout(sheet, {l.colour, l.depth, PNG_INTERLACE_NONE}));
                    else
                        expect_same_font(png);
                }
    }
}

// ---- Pillow ---------------------------------------------------------------------------
// Pillow's sheets of a sheet: grey 1 and 8 bits (with greys on both sides of
// the dark line), RGB, RGBA, grey with alpha, a palette with tRNS and 16-bit
// grey (with values that are dark or not by the gamma libpng takes).
constexpr const char* PILLOW_SHEETS =
    "import sys\n"
    "try:\n"
    "    from PIL import Image\n"
    "except ImportError:\n"
    "    sys.exit(77)\n"
    "src, out = sys.argv[1], sys.argv[2]\n"
    "sheet = Image.open(src).convert('L')\n"
    "w, h = sheet.size\n"
    "ink = [[sheet.getpixel((x, y)) < 128 for x in range(w)] for y in range(h)]\n"
    "def make(mode, pixel):\n"
    "    im = Image.new(mode, (w, h))\n"
    "    im.putdata([pixel(x, y, ink[y][x]) for y in range(h) for x in range(w)])\n"
    "    return im\n"
    "sheet.convert('1').save(out + '/grey1.png')\n"
    "make('L', lambda x, y, i: (x * 7 + y * 3) % 128 if i else 128 + (x * 5 + y) % 128).save(out + '/grey8.png')\n"
    "make('RGB', lambda x, y, i: (x % 256, 0, y % 64) if i else (255, 200, (x + y) % 256)).save(out + '/rgb.png')\n"
    "make('RGBA', lambda x, y, i: (0, 0, 0, (x * 11 + y * 5) % 256) if i else (255, 255, 255, 255))"
    ".save(out + '/rgba.png')\n"
    "make('LA', lambda x, y, i: (20, 255 if (x + y) % 3 else 60) if i else (230, 255)).save(out + '/greyalpha.png')\n"
    "p = make('P', lambda x, y, i: (0 if (x + y) % 4 else 2) if i else 1)\n"
    "p.putpalette([0, 0, 0, 255, 255, 255, 10, 10, 10])\n"
    "p.save(out + '/palette.png', transparency=bytes([255, 255, 0]))\n"
    "make('I;16', lambda x, y, i: (0 if (x + y) % 2 else 3000) if i else (65535 if x % 3 else 16000))"
    ".save(out + '/grey16.png')\n";
const char* const PILLOW_NAMES[] = {"grey1", "grey8", "rgb", "rgba", "greyalpha", "palette", "grey16"};

TEST(PngWithoutLibpng, ReadsPillowsSheetsAsLibpngDoes) {
    std::string dir = make_temp_dir();
    std::vector<std::pair<std::string, FmFont>> fonts = sample_fonts();
    for (const auto& [name, font] : {fonts[0], fonts[3]}) {
        SCOPED_TRACE(name);
        write_file(dir + "/sheet.png", string_of(libpng_write(font, 2)));
        RunResult r = run_command({DEBIAN_PYTHON, "-c", PILLOW_SHEETS, dir + "/sheet.png", dir});
        if (r.status == SKIPPED) GTEST_SKIP() << "python3-pil is not installed";
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* sheet : PILLOW_NAMES) {
            SCOPED_TRACE(sheet);
            expect_same_font(bytes_of(read_file(dir + "/" + sheet + ".png")));
        }
    }
}

TEST(PngWithoutLibpng, PillowReadsWhatItWrites) {
    std::string dir = make_temp_dir();
    std::vector<std::pair<std::string, FmFont>> fonts = sample_fonts();
    for (int scale : {1, 3}) {
        write_file(dir + "/ours.png", string_of(own_write(fonts[3].second, scale)));
        write_file(dir + "/theirs.png", string_of(libpng_write(fonts[3].second, scale)));
        RunResult r = run_command({DEBIAN_PYTHON, "-c",
                                   "import sys\n"
                                   "try:\n"
                                   "    from PIL import Image\n"
                                   "except ImportError:\n"
                                   "    sys.exit(77)\n"
                                   "a, b = Image.open(sys.argv[1]), Image.open(sys.argv[2])\n"
                                   "a.load(); b.load()\n"
                                   "print(a.mode, a.size, a.tobytes() == b.tobytes(), b.mode, b.size)\n",
                                   dir + "/ours.png", dir + "/theirs.png"});
        if (r.status == SKIPPED) GTEST_SKIP() << "python3-pil is not installed";
        ASSERT_EQ(r.status, 0) << r.err;
        std::string size = "(" + std::to_string(128 * scale) + ", " + std::to_string(128 * scale) + ")";
        EXPECT_EQ(r.out, "L " + size + " True L " + size + "\n");
    }
}

// ---- Damaged PNGs ---------------------------------------------------------------------
void put_be32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}
void put_chunk(Bytes* out, const char* type, const Bytes& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    put_be32(out, static_cast<uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(out->size() - start))));
}

// An ASCII sheet at scale 1 (128x48, 8-bit grey) of the filtered rows given,
// compressed by zlib; `damage` changes the zlib stream first.
Bytes sheet_of(const Bytes& filtered, void (*damage)(Bytes*) = nullptr) {
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    Bytes z(size);
    compress2(z.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 9);
    z.resize(size);
    if (damage) damage(&z);
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes header;
    put_be32(&header, 128);
    put_be32(&header, 48);
    for (uint8_t b : {8, 0, 0, 0, 0}) header.push_back(b);
    put_chunk(&png, "IHDR", header);
    put_chunk(&png, "IDAT", z);
    put_chunk(&png, "IEND", {});
    return png;
}

Bytes white_rows(int filter) {
    Bytes rows;
    for (int y = 0; y < 48; y++) {
        rows.push_back(static_cast<uint8_t>(filter));
        rows.insert(rows.end(), 128, 255);
    }
    return rows;
}

TEST(PngWithoutLibpng, EachDamagedPngGivesItsError) {
    Bytes good = sheet_of(white_rows(0));
    expect_same_font(good);
    Bytes bad_crc = good;
    bad_crc[SIGNATURE_BYTES + 8 + 13] ^= 0x01;  // IHDR's CRC
    // A damaged ancillary chunk (after IHDR) is dropped by both readers.
    Bytes bad_text = good;
    Bytes text;
    put_chunk(&text, "tEXt", bytes_of(std::string("Comment\0sheet", 13)));
    text.back() ^= 0x01;
    bad_text.insert(bad_text.begin() + SIGNATURE_BYTES + 25, text.begin(), text.end());
    expect_same_font(bad_text);
    Bytes bad_signature = good;
    bad_signature[1] = 'Q';
    Bytes cut_in_idat(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes cut_in_header(good.begin(), good.begin() + 20);
    Bytes no_end(good.begin(), good.end() - 12);
    Bytes bad_type = good;
    bad_type[SIGNATURE_BYTES + 4 + 2] = '1';
    struct Case {
        const char* name;
        Bytes png;
        const char* error;
    };
    const Case cases[] = {
        {"bad CRC", bad_crc, "byte 29: damaged PNG (bad CRC of chunk IHDR)"},
        {"no signature", bad_signature, "byte 0: no readable PNG (not a PNG signature)"},
        {"cut in the image data", cut_in_idat, "damaged PNG (cut short)"},
        {"cut in the header", cut_in_header, "byte 20: damaged PNG (cut short)"},
        {"no IEND", no_end, "damaged PNG (cut short)"},
        {"bad chunk type", bad_type, "damaged PNG (bad chunk type)"},
        {"bad filter type", sheet_of(white_rows(5)), "row 0: damaged PNG (bad filter type 5)"},
        {"bad zlib header", sheet_of(white_rows(0), [](Bytes* z) { (*z)[1] ^= 0x01; }),
         "image data: byte 1: corrupt zlib stream (incorrect header check)"},
        {"not deflate", sheet_of(white_rows(0), [](Bytes* z) { (*z)[0] = 0x79; (*z)[1] = 0xDA; }),
         "image data: byte 0: corrupt zlib stream (unknown compression method)"},
        {"preset dictionary", sheet_of(white_rows(0), [](Bytes* z) { (*z)[1] = 0xBB; }),
         "image data: byte 1: corrupt zlib stream (a preset dictionary)"},
        {"bad Adler-32", sheet_of(white_rows(0), [](Bytes* z) { z->back() ^= 0x01; }), "corrupt zlib stream (bad Adler-32)"},
        {"zlib stream cut", sheet_of(white_rows(0), [](Bytes* z) { z->resize(z->size() - 6); }),
         "zlib stream cut short"},
        {"too few rows", sheet_of([] { Bytes r = white_rows(0); r.resize(r.size() - 129); return r; }()),
         "damaged PNG (image data cut short)"},
        {"too many rows", sheet_of([] { Bytes r = white_rows(0); r.insert(r.end(), 129, 0); return r; }()),
         "zlib stream inflates past"},
        {"empty", {}, "byte 0: no readable PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FmFont font;
        std::string error;
        EXPECT_FALSE(own_png::fm_read_png(c.png, FmReadOptions{}, &font, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Every prefix of a sheet and every byte of it changed: an error or a font,
// never a crash (the sanitizer build runs this too).
TEST(PngWithoutLibpng, AnyDamageIsAnErrorOrAFont) {
    Bytes good = own_write(full_font(), 1);
    for (size_t n = 0; n < good.size(); n += 97) {
        FmFont font;
        std::string error;
        EXPECT_FALSE(own_png::fm_read_png(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), FmReadOptions{}, &font, &error));
    }
    Bytes interlaced = relayout(libpng_grey(good), {PNG_COLOR_TYPE_GRAY, 2, PNG_INTERLACE_ADAM7});
    std::mt19937 random(1950);
    for (int i = 0; i < 400; i++) {
        Bytes damaged = interlaced;
        damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        FmFont font;
        std::string error;
        if (!own_png::fm_read_png(damaged, FmReadOptions{}, &font, &error)) {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
