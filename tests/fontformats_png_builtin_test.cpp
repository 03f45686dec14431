// The browser build's own PNG codec (fm_png_decode_builtin,
// fm_png_encode_builtin) held to libpng (fm_png_decode natively): every
// colour type at every bit depth, with and without tRNS, interlaced or not,
// each row in every filter and the image data over many IDAT chunks (made
// here with zlib), and what Pillow writes, decode to libpng's pixels; files
// libpng refuses it refuses, with its own message, and what libpng lets
// pass (a damaged ancillary chunk, data after the image) it reads as libpng
// does; the size check is asked before any pixel. What it encodes libpng
// and Pillow decode to the image, compressed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "fontformats/formats_internal.h"
#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

// These are PNG's own colour type numbers, written as they stand into IHDR: 1 stands for a
// palette, 2 for colour and 4 for alpha, so RGB with alpha is 2 + 4 = 6 and a palette image is 1 +
// 2 = 3.
constexpr int GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGB_ALPHA = 6;
// A sample converted to sRGB (16 bits taken for linear, a stated gamma) may
// be rounded apart from libpng's tables by this much near black (and by one
// level at most around the half brightness that tells ink from paper).
constexpr int TONE_TOLERANCE = 8;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Appends the high byte first, the order PNG uses for lengths, sizes and CRCs: 300 is written as
// 00 00 01 2C.
void put_be32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// Frames `data` as a PNG chunk of 12 bytes more than the data: length, type, data, CRC. The length
// counts the data alone, while the CRC covers type and data. `bad_crc` flips the lowest bit of the
// CRC and leaves the rest well formed, so a decoder can object to the CRC only.
Bytes chunk(const char* type, const Bytes& data, bool bad_crc = false) {
    Bytes out;
    put_be32(&out, static_cast<uint32_t>(data.size()));
    // Takes exactly four characters of `type`; the string's closing zero must not get into the
    // chunk.
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_be32(&out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))) ^ (bad_crc ? 1u : 0u));
    return out;
}

// A palette image falls through to 1 like grey, since its one sample is an index and not a colour.
int channels_of(int colour_type) {
    return colour_type == RGB ? 3 : colour_type == GREY_ALPHA ? 2 : colour_type == RGB_ALPHA ? 4 : 1;
}

// A PNG file made here, byte by byte as the format defines it: random samples, the rows
// filtered in turn by each filter, the zlib stream cut into IDAT chunks of
// `idat_bytes`, the chunks given before the image data.
struct Made {
    uint32_t width = 13, height = 11;
    int depth = 8, colour_type = GREY;
    bool interlaced = false;
    // Must be above 0, because make_png steps through the stream by it. The default is larger than
    // the stream of the small default image, which therefore goes into one IDAT.
    size_t idat_bytes = 1 << 20;
    // Written in the order given, so a test that needs PLTE ahead of tRNS must push it first.
    std::vector<std::pair<std::string, Bytes>> before;  // chunks between IHDR and IDAT
    uint32_t seed = 1;
};

// The image's rows (random samples, packed), then each pass's rows of
// them (the whole image, or Adam7's seven), each filtered by the next filter.
Bytes filtered_rows(const Made& m) {
    // The standard fixes the numbers this generator gives for a seed, and the samples are drawn
    // before the passes are chosen. Two Made values that differ only in `interlaced` therefore
    // hold the same image, which the comparison with a flat reference relies on.
    std::mt19937 random(m.seed);
    const size_t bpp = static_cast<size_t>(m.depth * channels_of(m.colour_type));
    // PNG filters work on bytes, with the left neighbour one whole pixel back, or one byte back
    // when a pixel is smaller than a byte: 6 for 16-bit RGB, 1 for 1-bit grey.
    const size_t step = bpp < 8 ? 1 : bpp / 8;
    // Rounds up to whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2 bytes. It serves the
    // whole image and the narrower rows of a pass alike.
    auto row_bytes = [&](uint32_t w) { return (w * bpp + 7) / 8; };
    std::vector<Bytes> image(m.height, Bytes(row_bytes(m.width)));
    for (Bytes& row : image)
        for (auto& b : row) {
            // About a third of the bytes are 0xFF, so full samples are common and a tRNS key of
            // 255 finds pixels to match.
            b = static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random());
            // The palette used by the tests has 7 entries, so this gives an index of 0 to 6.
            // Samples of 4 bits are not reduced and can name entries past the palette's end.
            if (m.colour_type == PALETTE && m.depth == 8) b = static_cast<uint8_t>(b % 7);  // mostly in the palette
        }
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    // Adam7's first column, first row, column step and row step for each pass. The order is part
    // of the format: a decoder tells the passes apart only by their place in the stream.
    const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass whole[] = {{0, 0, 1, 1}};
    const Pass* passes = m.interlaced ? adam7 : whole;
    Bytes out;
    int filter = 0;
    for (int p = 0; p < (m.interlaced ? 7 : 1); ++p) {
        // Counts the columns x0, x0 + dx and so on that lie inside the image, rounding up. At
        // width 13 the second pass has (13 - 4 + 7) / 8 = 2 columns, 4 and 12. The comparison
        // comes first because the unsigned subtraction would wrap for an image narrower than x0.
        const uint32_t w = m.width > passes[p].x0 ? (m.width - passes[p].x0 + passes[p].dx - 1) / passes[p].dx : 0;
        const uint32_t h = m.height > passes[p].y0 ? (m.height - passes[p].y0 + passes[p].dy - 1) / passes[p].dy : 0;
        // An empty pass puts nothing in the stream, not even filter bytes; a stray one would shift
        // all that follows.
        if (!w || !h) continue;
        const size_t n = row_bytes(w);
        // The format takes the row above a pass's first row as zeros, so this starts afresh for
        // each pass instead of keeping the last row of the pass before.
        Bytes above(n, 0);
        for (uint32_t r = 0; r < h; ++r) {
            const Bytes& from = image[passes[p].y0 + r * passes[p].dy];
            Bytes row(n, 0);
            for (uint32_t i = 0; i < w; ++i) {
                const size_t x = passes[p].x0 + i * passes[p].dx;
                for (size_t bit = 0; bit < bpp; ++bit) {
                    // Moving single bits lets one loop serve every depth. Bits count from the high
                    // end of a byte, as PNG packs pixels: at 1 bit, the second pixel of a pass
                    // with x0 = 4 and dx = 8 is column 12, read from byte 1 with mask 0x08 and put
                    // in byte 0 with mask 0x40.
                    const size_t f = x * bpp + bit, t = i * bpp + bit;
                    if (from[f / 8] & (0x80 >> (f % 8))) row[t / 8] = static_cast<uint8_t>(row[t / 8] | (0x80 >> (t % 8)));
                }
            }
            out.push_back(static_cast<uint8_t>(filter));
            for (size_t i = 0; i < n; ++i) {
                // Left, above and above-left, taken from the unfiltered bytes because those are
                // what a decoder has rebuilt by then. Neighbours left of the row count as 0.
                const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
                const int pp = a + b - c, pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
                // One prediction for each PNG filter type, in its number order: none, sub, up,
                // average, Paeth. Paeth takes the neighbour nearest to a + b - c, with ties going
                // to a and then b: for a = 10, b = 20, c = 15 the estimate is 15, so c is taken.
                const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                // The difference is kept modulo 256, which the decoder's addition undoes: 3 - 5 is
                // stored as 254.
                out.push_back(static_cast<uint8_t>(row[i] - predicted[filter]));
            }
            above = row;
            // The count runs on from pass to pass, so short passes do not all start with filter 0.
            // The 11 rows of a default image use each of the five filters at least twice.
            filter = (filter + 1) % 5;
        }
    }
    return out;
}

Bytes zlib_compress(const Bytes& raw) {
    // `n` goes in as the room available and comes out as the length used, so the buffer is cut to
    // it afterwards.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(n);
    // An EXPECT, since an ASSERT returns without a value and can not stand in a function that
    // returns Bytes.
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(n);
    return out;
}

// The 13 bytes of IHDR data: width at 0, height at 4, depth at 8, colour type at 9, compression at
// 10, filter method at 11 and interlace at 12. The refusal tests change fields by these offsets.
Bytes ihdr(const Made& m) {
    Bytes d;
    put_be32(&d, m.width);
    put_be32(&d, m.height);
    d.push_back(static_cast<uint8_t>(m.depth));
    d.push_back(static_cast<uint8_t>(m.colour_type));
    d.push_back(0);
    d.push_back(0);
    d.push_back(m.interlaced ? 1 : 0);
    return d;
}

const Bytes SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The layout is one the tests count on. IHDR starts at byte 8 and takes 12 + 13 bytes, so what
// follows starts at byte 33, which is the first IDAT when `before` is empty. IEND is the last 12
// bytes.
Bytes make_png(const Made& m) {
    Bytes f = SIGNATURE, c = chunk("IHDR", ihdr(m));
    f.insert(f.end(), c.begin(), c.end());
    for (const auto& [type, data] : m.before) {
        c = chunk(type.c_str(), data);
        f.insert(f.end(), c.begin(), c.end());
    }
    const Bytes z = zlib_compress(filtered_rows(m));
    // Cuts wherever the count falls, so a zlib header, a code or the closing checksum may lie
    // across two chunks; the last IDAT takes what is left.
    for (size_t at = 0; at < z.size(); at += m.idat_bytes) {
        c = chunk("IDAT", Bytes(z.begin() + static_cast<long>(at), z.begin() + static_cast<long>(std::min(z.size(), at + m.idat_bytes))));
        f.insert(f.end(), c.begin(), c.end());
    }
    c = chunk("IEND", {});
    f.insert(f.end(), c.begin(), c.end());
    return f;
}

const auto ANY_SIZE = [](uint32_t, uint32_t, std::string*) { return true; };

// Filled by libpng() and builtin() from the same kind of call with the same size check, so a
// difference between two of them comes from the decoders.
struct Decoded {
    bool ok;
    FmImage image;
    std::string error;
};
Decoded libpng(const Bytes& png) {
    Decoded d;
    d.ok = fm_png_decode(png.data(), png.size(), ANY_SIZE, &d.image, &d.error);
    return d;
}
Decoded builtin(const Bytes& png) {
    Decoded d;
    d.ok = fm_png_decode_builtin(png.data(), png.size(), ANY_SIZE, &d.image, &d.error);
    return d;
}

// The builtin decoder gives libpng's pixels (within `tolerance` a sample),
// those libpng gives for `reference` where that is another file of the same image.
void expect_as_libpng(const Bytes& png, int tolerance = 0, const Bytes* reference = nullptr) {
    const Decoded want = libpng(reference ? *reference : png), got = builtin(png);
    // Checked before the builtin result, so that a test file libpng itself can not read shows up
    // as such and not as a mismatch.
    ASSERT_TRUE(want.ok) << "libpng: " << want.error;
    ASSERT_TRUE(got.ok) << got.error;
    ASSERT_EQ(got.image.width, want.image.width);
    ASSERT_EQ(got.image.height, want.image.height);
    ASSERT_EQ(got.image.channels, 4);
    // Equal sizes are needed before the loop below, which indexes both buffers by the expected
    // one's length.
    ASSERT_EQ(got.image.pixels.size(), want.image.pixels.size());
    // Keeping just the largest difference gives one failure line for an image instead of one for
    // each sample.
    int worst = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < want.image.pixels.size(); ++i) {
        const int d = std::abs(got.image.pixels[i] - want.image.pixels[i]);
        if (d > worst) {
            worst = d;
            worst_at = i;
        }
    }
    // The number shown counts samples of four to a pixel: sample 42 is channel 2 of pixel 10.
    EXPECT_LE(worst, tolerance) << "sample " << worst_at << ": " << int(got.image.pixels[worst_at]) << ", libpng "
                                << int(want.image.pixels[worst_at]);
}

// Seven entries of three bytes, so indices 0 to 6 have a colour.
const Bytes PALETTE_CHUNK = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 0, 10, 20, 30, 200, 100, 50, 1, 2, 3};

TEST(PngBuiltin, DecodesEveryColourTypeDepthAndInterlaceAsLibpng) {
    struct Kind {
        int colour_type;
        std::vector<int> depths;
    };
    const Kind kinds[] = {{GREY, {1, 2, 4, 8, 16}}, {RGB, {8, 16}}, {PALETTE, {1, 2, 4, 8}},
                          {GREY_ALPHA, {8, 16}},    {RGB_ALPHA, {8, 16}}};
    for (const Kind& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true})
                for (int transparency = 0; transparency < 2; ++transparency) {
                    Made m;
                    m.colour_type = kind.colour_type;
                    m.depth = depth;
                    m.interlaced = interlaced;
                    // Set before `flat` is copied from `m`, so both images get the same samples
                    // although `interlaced` is part of the sum.
                    m.seed = static_cast<uint32_t>(kind.colour_type * 100 + depth * 2 + interlaced);
                    m.idat_bytes = transparency ? 7 : 1 << 20;  // with tRNS, over many IDAT chunks too
                    if (kind.colour_type == PALETTE) m.before.push_back({"PLTE", PALETTE_CHUNK});
                    if (transparency) {
                        // Alpha for palette entries 0 to 3; the entries after them stay opaque.
                        if (kind.colour_type == PALETTE) m.before.push_back({"tRNS", {0, 128, 255, 7}});
                        // A grey key is one 16-bit number whatever the depth. 1 is a value every
                        // depth up to 8 bits can hold; at 16 bits the key is 0x00FF.
                        if (kind.colour_type == GREY) m.before.push_back({"tRNS", {0, static_cast<uint8_t>(depth == 16 ? 0xFF : 1)}});
                        // Three 16-bit numbers, which at 8 bits match a pixel of 255, 255, 255.
                        // The two colour types with alpha get no tRNS, which PNG forbids there, so
                        // for them this round changes only the IDAT size.
                        if (kind.colour_type == RGB) m.before.push_back({"tRNS", {0, 0xFF, 0, 0xFF, 0, 0xFF}});
                    }
                    SCOPED_TRACE(fm_format("colour type %d, %d bits%s%s", kind.colour_type, depth,
                                           interlaced ? ", interlaced" : "", transparency ? ", tRNS" : ""));
                    const int tolerance = depth == 16 ? TONE_TOLERANCE : 0;
                    // An interlaced image is the same image as the one that is
                    // not: libpng's pixels of that one, and of its own (but at
                    // 16 bits, which libpng's simplified reader mixes up).
                    Made flat = m;
                    flat.interlaced = false;
                    const Bytes png = make_png(m), flat_png = make_png(flat);
                    expect_as_libpng(png, tolerance, &flat_png);
                    if (depth != 16) expect_as_libpng(png, tolerance);
                }
    // Sizes where passes of Adam7 are empty, and one pixel.
    for (uint32_t w : {1u, 2u, 5u, 9u})
        for (uint32_t h : {1u, 3u, 8u}) {
            // At 1x1 only the first pass holds a pixel; at 2x1 the first and the sixth do.
            Made m;
            m.width = w;
            m.height = h;
            m.interlaced = true;
            m.colour_type = RGB_ALPHA;
            SCOPED_TRACE(fm_format("%ux%u", w, h));
            expect_as_libpng(make_png(m));
        }
}

// A stated gamma and sRGB as libpng takes them: the samples brought from
// the file's gamma to sRGB, none when the gamma is near sRGB's.
TEST(PngBuiltin, BringsAStatedGammaToSrgbAsLibpng) {
    // gAMA holds the gamma times 100000: 00 01 86 A0 is 100000 for 1.0, 00 00 C3 50 is 50000 for
    // 0.5, and 00 00 B1 8F is 45455, about 1/2.2.
    const std::vector<std::pair<std::string, Bytes>> chunks[] = {
        {{"gAMA", {0, 1, 0x86, 0xA0}}},                         // 1.0
        {{"gAMA", {0, 0, 0xC3, 0x50}}},                         // 0.5
        {{"gAMA", {0, 0, 0xB1, 0x8F}}},                         // sRGB's own
        {{"sRGB", {0}}},
        {{"gAMA", {0, 1, 0x86, 0xA0}}, {"sRGB", {0}}},          // sRGB holds
        {{"gAMA", {0, 1, 0x86, 0xA0}}, {"gAMA", {0, 0, 0xC3, 0x50}}},  // the first holds
        {{"gAMA", {0x7F, 0, 0, 0}}, {"gAMA", {0, 1, 0x86, 0xA0}}},     // out of range: none holds
    };
    for (int colour_type : {GREY, RGB_ALPHA, PALETTE})
        for (int depth : {8, 16}) {
            // PNG has no palette images of 16 bits.
            if (colour_type == PALETTE && depth == 16) continue;
            for (const auto& before : chunks) {
                Made m;
                m.colour_type = colour_type;
                m.depth = depth;
                m.before = before;
                // Added after the gamma chunks, because PNG wants gAMA and sRGB ahead of PLTE.
                if (colour_type == PALETTE) m.before.push_back({"PLTE", PALETTE_CHUNK});
                SCOPED_TRACE(fm_format("colour type %d, %d bits, %s", colour_type, depth, before[0].first.c_str()));
                // The tolerance holds at 8 bits too, since a stated gamma sends those samples
                // through the conversion as well.
                expect_as_libpng(make_png(m), TONE_TOLERANCE);
            }
        }
}

// What Pillow writes, in each of its modes: the sheets users make.
TEST(PngBuiltin, DecodesWhatPillowWritesAsLibpng) {
    std::string dir = make_temp_dir();
    // The fixed seed makes the same images on each run. A width of 37 is no multiple of 8, so
    // packed rows end in unused bits: at 1 bit, 5 bytes with 3 bits over. In the palette images, v
    // % (1 << bits) keeps each index within the 1 << bits colours given.
    RunResult r = run_command({PILLOW_PYTHON, "-c",
                               "import sys, random\n"
                               "try:\n"
                               "    from PIL import Image\n"
                               "except ImportError:\n"
                               "    sys.exit(77)\n"
                               "random.seed(7)\n"
                               "def noise(mode, size, n):\n"
                               "    im = Image.new(mode, size)\n"
                               "    im.putdata([tuple(random.randrange(256) for _ in range(n)) if n > 1 else random.randrange(256) for _ in range(size[0] * size[1])])\n"
                               "    return im\n"
                               "d = sys.argv[1]\n"
                               "noise('L', (37, 21), 1).convert('1').save(d + '/1.png')\n"
                               "noise('L', (37, 21), 1).save(d + '/L.png')\n"
                               "noise('L', (37, 21), 1).save(d + '/L-trns.png', transparency=7)\n"
                               "noise('LA', (37, 21), 2).save(d + '/LA.png')\n"
                               "noise('RGB', (37, 21), 3).save(d + '/RGB.png', optimize=True)\n"
                               "noise('RGB', (37, 21), 3).save(d + '/RGB-trns.png', transparency=(1, 2, 3))\n"
                               "noise('RGBA', (37, 21), 4).save(d + '/RGBA.png')\n"
                               "im = Image.new('I;16', (37, 21))\n"
                               "im.putdata([random.randrange(65536) for _ in range(37 * 21)])\n"
                               "im.save(d + '/I16.png')\n"
                               "for bits in (1, 2, 4, 8):\n"
                               "    p = noise('L', (37, 21), 1).point(lambda v: v % (1 << bits)).convert('P')\n"
                               "    p.putpalette([random.randrange(256) for _ in range(3 << bits)])\n"
                               "    p.save(d + '/P%d.png' % bits, bits=bits, transparency=bytes(range(0, 256, 37)))\n",
                               dir});
    // A missing Pillow is told apart from a script that fails: the next check reports the latter
    // with its error output.
    if (r.status == PILLOW_MISSING) SKIP_WITHOUT_TOOL("python3-pil is not installed");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"1", "L", "L-trns", "LA", "RGB", "RGB-trns", "RGBA", "I16", "P1", "P2", "P4", "P8"}) {
        SCOPED_TRACE(name);
        // Only I16 has 16-bit samples, so the others must match exactly.
        expect_as_libpng(bytes_of(read_file(dir + "/" + name + ".png")), std::strcmp(name, "I16") == 0 ? TONE_TOLERANCE : 0);
    }
}

// libpng passes over these; so does the builtin decoder, with libpng's pixels.
TEST(PngBuiltin, PassesOverWhatLibpngPassesOver) {
    Made m;
    const Bytes good = make_png(m);
    const size_t iend = good.size() - 12;
    // Inserts at a byte offset of the good file: 8 is before IHDR, 33 between IHDR and IDAT, and
    // `iend` between IDAT and IEND.
    auto with = [&](size_t at, const Bytes& inserted) {
        Bytes b = good;
        b.insert(b.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
        return b;
    };
    Made more_rows = m;
    more_rows.height = m.height + 3;
    Bytes extra_data = make_png(more_rows);  // its IHDR says fewer rows than its data holds
    const Bytes fewer = chunk("IHDR", ihdr(m));
    // An IHDR chunk has a fixed length, so the shorter image's header, with its own valid CRC,
    // fits exactly over the old one. The data then holds 14 rows where the header says 11.
    std::copy(fewer.begin(), fewer.end(), extra_data.begin() + 8);
    const struct {
        const char* name;
        Bytes png;
    } cases[] = {
        {"a damaged ancillary chunk", with(33, chunk("tEXt", {'a', 0, 'b'}, true))},
        {"an unknown ancillary chunk", with(33, chunk("abCd", {1, 2}))},
        {"no IEND", Bytes(good.begin(), good.begin() + static_cast<long>(iend))},
        {"a damaged IEND", with(iend, chunk("IEND", {}, true))},
        {"bytes after IEND", with(good.size(), {1, 2, 3})},
        {"an IDAT after the stream", with(iend, chunk("IDAT", {1, 2, 3}))},
        {"more image data than rows", extra_data},
        {"an empty IDAT", with(33, chunk("IDAT", {}))},
        {"an unknown ancillary chunk before IHDR", with(8, chunk("abCd", {1}))},
        {"a second tRNS (the first counts)", [&] {
             Made twice = m;
             // The first key makes samples of 255 transparent, the second those of 0. As about a
             // third of the samples are 255, taking the wrong key shows in the alpha.
             twice.before = {{"tRNS", {0, 0xFF}}, {"tRNS", {0, 0x00}}};
             return make_png(twice);
         }()},
        {"a 16-bit image with an sRGB chunk of the wrong length (taken for linear)", [&] {
             Made linear = m;
             linear.depth = 16;
             linear.before = {{"sRGB", {0, 0}}};
             return make_png(linear);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison counts as 1 or 0, so the tolerance is 8 for the 16-bit case and 0 for the
        // rest.
        expect_as_libpng(c.png, TONE_TOLERANCE * (std::strstr(c.name, "16-bit") != nullptr));
    }
}

// Files libpng refuses, refused with the builtin decoder's message.
TEST(PngBuiltin, RefusesWhatLibpngRefuses) {
    Made m;
    const Bytes good = make_png(m);
    const size_t idat = 33, iend = good.size() - 12;
    // Flips the bits of `x` in one byte and leaves the CRCs as they were.
    auto changed = [&](size_t at, uint8_t x) {
        Bytes b = good;
        b[at] ^= x;
        return b;
    };
    // Builds a new IHDR whose CRC is right, so that the value of the field is what gets refused. A
    // `field2` of 0 means no second field. Field 3 is the width's low byte, so 0 there turns 13
    // into 0; 0x10 in field 1 makes the width 1,048,589.
    auto header_with = [&](size_t field, uint8_t value, size_t field2 = 0, uint8_t value2 = 0) {
        Bytes h = ihdr(m);
        h[field] = value;
        if (field2) h[field2] = value2;
        Bytes b = SIGNATURE, c = chunk("IHDR", h);
        b.insert(b.end(), c.begin(), c.end());
        b.insert(b.end(), good.begin() + 33, good.end());
        return b;
    };
    auto with = [&](size_t at, const Bytes& inserted) {
        Bytes b = good;
        b.insert(b.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
        return b;
    };
    Bytes split = good;  // a chunk between two IDATs: the image data ends at it
    {
        Made halves = m;
        halves.idat_bytes = 20;
        split = make_png(halves);
        // The first IDAT takes 12 + 20 = 32 bytes, so this cut falls exactly between two chunks,
        // at byte 65, where the tEXt goes in. The rest comes from a second make_png call, which
        // gives the same bytes for the same seed.
        split = Bytes(split.begin(), split.begin() + idat + 32);
        const Bytes text = chunk("tEXt", {'a', 0});
        split.insert(split.end(), text.begin(), text.end());
        const Bytes rest = make_png(halves);
        split.insert(split.end(), rest.begin() + idat + 32, rest.end());
    }
    Made palette = m;
    palette.colour_type = PALETTE;
    Bytes bad_filter = good;
    {
        Bytes raw = filtered_rows(m);
        // The first byte of the raw data is the first row's filter type, and 5 is one past the
        // last that PNG defines. Compressing again keeps the checksums right, so the filter is all
        // there is to refuse.
        raw[0] = 5;
        const Bytes z = zlib_compress(raw);
        bad_filter = Bytes(good.begin(), good.begin() + idat);
        const Bytes c = chunk("IDAT", z), e = chunk("IEND", {});
        bad_filter.insert(bad_filter.end(), c.begin(), c.end());
        bad_filter.insert(bad_filter.end(), e.begin(), e.end());
    }
    // Counting back from IEND: four bytes of IDAT's CRC, then the last byte of the stream's
    // Adler-32.
    const size_t adler = iend - 4 - 1;  // the stream's last byte
    Made shorter = m;
    shorter.height = m.height - 1;
    Bytes fewer_rows = make_png(shorter);
    const Bytes taller = chunk("IHDR", ihdr(m));
    // Here the header says 11 rows over the data of 10, the reverse of the case that libpng passes
    // over.
    std::copy(taller.begin(), taller.end(), fewer_rows.begin() + 8);
    // Trouble met before the image data is expected as "no readable PNG", trouble inside it as
    // "damaged PNG". The offset matters as much as the words: a bad IDAT CRC is told at byte 33,
    // where the chunk starts, but a bad Adler-32 at `iend - 4`, just past the stream.
    const struct {
        const char* name;
        Bytes png;
        std::string error;
    } cases[] = {
        {"not a PNG", bytes_of("GIF89a and more"), "byte 0: no readable PNG (not a PNG signature)"},
        {"cut in the signature", Bytes(good.begin(), good.begin() + 5), "byte 0: no readable PNG (not a PNG signature)"},
        {"cut in IHDR", Bytes(good.begin(), good.begin() + 20), "byte 8: no readable PNG (cut short)"},
        {"a bad IHDR CRC", changed(32, 1), "byte 8: no readable PNG (IHDR: CRC error)"},
        {"width 0", header_with(3, 0), "byte 8: no readable PNG (invalid IHDR data)"},
        {"depth 3", header_with(8, 3), "byte 8: no readable PNG (invalid IHDR data)"},
        {"RGB of 4 bits", header_with(9, RGB, 8, 4), "byte 8: no readable PNG (invalid IHDR data)"},
        {"colour type 5", header_with(9, 5), "byte 8: no readable PNG (invalid IHDR data)"},
        {"compression 1", header_with(10, 1), "byte 8: no readable PNG (invalid IHDR data)"},
        {"interlace 2", header_with(12, 2), "byte 8: no readable PNG (invalid IHDR data)"},
        {"wider than libpng reads", header_with(1, 0x10), "byte 8: no readable PNG (invalid IHDR data)"},
        {"no IHDR first", with(8, chunk("tEXt", {'a', 0})), "byte 8: no readable PNG (missing IHDR before tEXt)"},
        {"an unknown critical chunk", with(idat, chunk("ABCD", {1})),
         "byte 33: no readable PNG (ABCD: unhandled critical chunk)"},
        {"a palette image without PLTE", make_png(palette), "byte 33: no readable PNG (missing PLTE before IDAT)"},
        {"no IDAT", Bytes(good.begin(), good.begin() + static_cast<long>(idat)), "byte 33: no readable PNG (cut short)"},
        {"only IEND after IHDR", with(idat, chunk("IEND", {})), "byte 33: no readable PNG (IEND: out of place)"},
        {"a bad IDAT CRC", changed(iend - 1, 1), fm_at_byte(idat) + ": damaged PNG (IDAT: CRC error)"},
        {"a bad Adler-32", [&] {
             Bytes b = changed(adler, 1);
             // The chunk is made again around the changed stream, giving it a matching CRC;
             // otherwise the CRC error would hide the checksum error meant here.
             const Bytes fixed = chunk("IDAT", Bytes(b.begin() + idat + 8, b.begin() + static_cast<long>(iend) - 4));
             std::copy(fixed.begin(), fixed.end(), b.begin() + idat);
             return b;
         }(),
         fm_at_byte(iend - 4) + ": damaged PNG (IDAT: incorrect data check)"},
        {"cut in the IDAT", Bytes(good.begin(), good.begin() + static_cast<long>(iend) - 2),
         fm_at_byte(idat) + ": damaged PNG (cut short)"},
        {"fewer rows than the header says", fewer_rows,
         fm_at_byte(fewer_rows.size() - 12) + ": damaged PNG (not enough image data)"},
        {"a chunk between IDATs", split, fm_at_byte(idat + 32) + ": damaged PNG (not enough image data)"},
        {"filter 5", bad_filter, "byte 33: damaged PNG (bad adaptive filter value 5)"},
        {"an empty PLTE in an RGB image", [&] {
             Made rgb = m;
             rgb.colour_type = RGB;
             rgb.before = {{"PLTE", {}}};
             return make_png(rgb);
         }(),
         "byte 33: no readable PNG (PLTE: invalid)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // libpng need only fail; the text compared is the builtin decoder's.
        const Decoded want = libpng(c.png), got = builtin(c.png);
        EXPECT_FALSE(want.ok) << "libpng reads it";
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, c.error);
    }
}

TEST(PngBuiltin, AsksTheSizeBeforeAnyPixel) {
    Made m;
    m.width = 300;
    m.height = 2;
    Bytes png = make_png(m);
    // Starts as zeros, so a check that is not asked shows as 0 against 300 and 2.
    uint32_t asked[2] = {};
    auto refuse = [&](uint32_t width, uint32_t height, std::string* why) {
        asked[0] = width;
        asked[1] = height;
        *why = "too large";
        return false;
    };
    FmImage image;
    std::string error;
    // The image data damaged: the check is asked, not the data read.
    png[png.size() - 20] ^= 0xFF;
    EXPECT_FALSE(fm_png_decode_builtin(png.data(), png.size(), refuse, &image, &error));
    EXPECT_EQ(error, "too large");
    EXPECT_EQ(asked[0], 300u);
    EXPECT_EQ(asked[1], 2u);
    EXPECT_TRUE(image.pixels.empty());
}

// Makes a chequerboard of blocks 8 samples wide and 8 rows high, either 255 or noise of 0 to 3.
// Blocks count samples and not pixels: with 3 channels, pixel 2 has samples 6, 7 and 8 and so
// crosses an edge, which makes its channels differ and a swap of them visible.
FmImage sample_image(uint32_t width, uint32_t height, int channels, uint32_t seed) {
    FmImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    std::mt19937 random(seed);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width * static_cast<uint32_t>(channels); x++)
            image.pixels.push_back(static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 255 : random() % 4));
    return image;
}

// What it encodes libpng decodes to the image, as RGBA, and Pillow reads as
// the image, and a sheet's pixels are compressed about as well as libpng does.
TEST(PngBuiltin, EncodesWhatLibpngDecodes) {
    struct Case {
        uint32_t width, height;
        int channels;
    };
    // Besides sheet sizes in each channel count, the smallest image, a tall narrow one and one
    // with long rows of 4000 bytes.
    const Case cases[] = {{1, 1, 1}, {128, 48, 1}, {128, 48, 3}, {128, 48, 4}, {7, 300, 3}, {1000, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fm_format("%ux%u, %d channels", c.width, c.height, c.channels));
        const FmImage image = sample_image(c.width, c.height, c.channels, c.width + c.height);
        Bytes png, theirs;
        std::string error;
        ASSERT_TRUE(fm_png_encode_builtin(image, &png, &error)) << error;
        ASSERT_TRUE(fm_png_encode(image, &theirs, &error)) << error;
        // At most 1.3 times libpng's size, kept in whole numbers: where libpng needs 1000 bytes,
        // 1300 pass and 1301 do not.
        EXPECT_LE(png.size() * 10, theirs.size() * 13) << png.size() << " bytes, libpng " << theirs.size();
        const Decoded back = libpng(png);
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_EQ(back.image.width, c.width);
        ASSERT_EQ(back.image.height, c.height);
        for (size_t p = 0; p < static_cast<size_t>(c.width) * c.height; p++) {
            const uint8_t* want = &image.pixels[p * static_cast<size_t>(c.channels)];
            const uint8_t* rgba = &back.image.pixels[p * 4];
            // A grey image has one sample a pixel, which must come back in red, green and blue
            // alike.
            for (int k = 0; k < 3; k++) ASSERT_EQ(rgba[k], want[c.channels >= 3 ? k : 0]) << "pixel " << p;
            // Pixels encoded without alpha must decode as opaque.
            ASSERT_EQ(rgba[3], c.channels == 4 ? want[3] : 255) << "pixel " << p;
        }
        // The builtin decoder must also read the builtin encoder's output as libpng does, with no
        // tolerance.
        expect_as_libpng(png);
        // Pillow reads it as the image, in the mode of its channels.
        RunResult r = pillow_read_png(png, image.pixels);
        if (r.status == PILLOW_MISSING) SKIP_WITHOUT_TOOL("python3-pil is not installed");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.channels == 1 ? "L" : c.channels == 3 ? "RGB" : "RGBA") + " (" +
                             std::to_string(c.width) + ", " + std::to_string(c.height) + ") True\n");
    }
    // Each is wrong in one way: the first has all the pixels its size calls for but a channel
    // count that is refused, the second has 4 x 4 x 3 = 48 bytes less the one removed, the 47 its
    // message names.
    FmImage two_channels = sample_image(4, 4, 2, 1), short_pixels = sample_image(4, 4, 3, 1);
    short_pixels.pixels.pop_back();
    Bytes png;
    std::string error;
    EXPECT_FALSE(fm_png_encode_builtin(two_channels, &png, &error));
    EXPECT_EQ(error, "the PNG can not be made (2 channels a pixel)");
    EXPECT_FALSE(fm_png_encode_builtin(short_pixels, &png, &error));
    EXPECT_EQ(error, "the PNG can not be made (4x4 pixels of 47 bytes)");
}

}  // namespace
