// The PNG codec (codec.h) natively and the sheets written through it: what
// it encodes in grey, RGB and RGBA Pillow reads as the same pixels, and the
// image data is compressed, not stored; what it decodes is the image it
// encoded, as RGBA; the size check is asked before the pixels are decoded;
// a damaged file and a sheet too large give their error; a chunk longer
// than the file costs no memory to refuse.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <random>

#include "fontformats/formats_internal.h"
#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

constexpr size_t SIGNATURE_BYTES = 8;
constexpr size_t CHUNK_HEADER = 8, CHUNK_CRC = 4;
constexpr int STORED = 0;  // the DEFLATE block type of uncompressed bytes

// An image of `channels` of noise over a pattern (so that it can be compressed).
FmImage sample_image(uint32_t width, uint32_t height, int channels) {
    FmImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    std::mt19937 random(2083);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width * static_cast<uint32_t>(channels); x++)
            image.pixels.push_back(static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 255 : random() % 4));
    return image;
}

Bytes encode(const FmImage& image) {
    Bytes png;
    std::string error;
    EXPECT_TRUE(fm_png_encode(image, &png, &error)) << error;
    return png;
}

// The DEFLATE type of the first block of the image data.
int first_block_type(const Bytes& png) {
    for (size_t at = SIGNATURE_BYTES; at + CHUNK_HEADER <= png.size();) {
        uint32_t length = static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) return (png[at + CHUNK_HEADER + 2] >> 1) & 3;  // after the zlib header
        at += CHUNK_HEADER + length + CHUNK_CRC;
    }
    ADD_FAILURE() << "no IDAT";
    return -1;
}

TEST(PngCodec, PillowReadsWhatItEncodesAndTheDataIsCompressed) {
    struct Case {
        int channels;
        const char* mode;
    };
    const Case cases[] = {{1, "L"}, {3, "RGB"}, {4, "RGBA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FmImage image = sample_image(128, 48, c.channels);
        Bytes png = encode(image);
        EXPECT_NE(first_block_type(png), STORED);
        EXPECT_LT(png.size(), image.pixels.size() / 2);
        RunResult r = pillow_read_png(png, image.pixels);
        if (r.status == PILLOW_MISSING) SKIP_WITHOUT_TOOL("python3-pil is not installed");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.mode) + " (128, 48) True\n");
    }
}

TEST(PngCodec, DecodesWhatItEncodedAsRgbaAfterTheSizeCheck) {
    for (int channels : {1, 3, 4}) {
        SCOPED_TRACE(channels);
        FmImage image = sample_image(24, 16, channels), got;
        Bytes png = encode(image);
        uint32_t asked[2] = {};
        auto check = [&](uint32_t width, uint32_t height, std::string*) {
            asked[0] = width;
            asked[1] = height;
            return true;
        };
        std::string error;
        ASSERT_TRUE(fm_png_decode(png.data(), png.size(), check, &got, &error)) << error;
        EXPECT_EQ(asked[0], 24u);
        EXPECT_EQ(asked[1], 16u);
        ASSERT_EQ(got.channels, 4);
        ASSERT_EQ(got.pixels.size(), 24u * 16u * 4u);
        for (size_t p = 0; p < 24u * 16u; p++) {
            const uint8_t* want = &image.pixels[p * static_cast<size_t>(channels)];
            const uint8_t* rgba = &got.pixels[p * 4];
            for (int k = 0; k < 3; k++) ASSERT_EQ(rgba[k], want[channels >= 3 ? k : 0]) << "pixel " << p;
            ASSERT_EQ(rgba[3], channels == 4 ? want[3] : 255) << "pixel " << p;
        }
    }
}

TEST(PngCodec, RefusalsAndDamageGiveTheirError) {
    Bytes png = encode(sample_image(8, 8, 1));
    FmImage image;
    std::string error;
    auto refuse = [](uint32_t, uint32_t, std::string* why) {
        *why = "too large";
        return false;
    };
    EXPECT_FALSE(fm_png_decode(png.data(), png.size(), refuse, &image, &error));
    EXPECT_EQ(error, "too large");
    EXPECT_TRUE(image.pixels.empty());

    auto any = [](uint32_t, uint32_t, std::string*) { return true; };
    Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
    EXPECT_FALSE(fm_png_decode(text.data(), text.size(), any, &image, &error));
    EXPECT_EQ(error.rfind("byte 0: no readable PNG (", 0), 0u) << error;
    Bytes cut(png.begin(), png.end() - 20);
    EXPECT_FALSE(fm_png_decode(cut.data(), cut.size(), any, &image, &error));
    EXPECT_EQ(error.rfind("damaged PNG (", 0), 0u) << error;

    // A sheet of a scale past the largest is refused before anything is encoded.
    FmFont font;
    FmGlyph glyph;
    glyph.number = 'A';
    glyph.codes.push_back('A');
    font.glyphs.push_back(glyph);
    Bytes out;
    FmWriteOptions options;
    options.scale = FM_MAX_SCALE + 1;
    EXPECT_FALSE(fm_write(font, fm_format_by_name("png"), options, &out, &error));
    EXPECT_EQ(error, "scale 17: at most 16");
}

// A file whose text chunk states 1.5 GB (61 bytes in all: libpng's reader
// alone took the 1.5 GB), or that is cut inside a chunk before its image
// data, is refused with libpng's message, at no cost; both decoders refuse it.
TEST(PngCodec, AChunkLongerThanTheFileCostsNoMemory) {
    const Bytes head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 5,
                        0, 0, 0, 3, 8, 0, 0, 0, 0, 0x7E, 0x5D, 0x9A, 0x24, 0, 0, 0, 1, 's', 'R', 'G', 'B', 0, 0xAE,
                        0xCE, 0x1C, 0xE9, 0x5F, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 0xDC, 0x49, 0xA2, 0x3B};
    Bytes inside = head;  // the text chunk of 3 bytes, then one of 26, cut after its first
    inside[46] = 0;
    const Bytes cut_chunk = {0, 0, 0, 26, 'z', 'z', 'z', 'z', 1};
    inside.insert(inside.end(), cut_chunk.begin(), cut_chunk.end());
    auto any = [](uint32_t, uint32_t, std::string*) { return true; };
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (const Bytes* png : {&head, static_cast<const Bytes*>(&inside)}) {
        FmImage image;
        std::string error;
        EXPECT_FALSE(fm_png_decode(png->data(), png->size(), any, &image, &error));
        EXPECT_EQ(error, "byte 0: no readable PNG (read beyond end of data)");
        EXPECT_FALSE(fm_png_decode_builtin(png->data(), png->size(), any, &image, &error));
        EXPECT_EQ(error, fm_at_byte(png == &head ? 46 : head.size()) + ": no readable PNG (cut short)");
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "KiB more at the most";
}

}  // namespace
