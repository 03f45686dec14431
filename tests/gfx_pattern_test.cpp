// Bit patterns drawn at any pixel (clipped to the view window) against a
// per-pixel model, the row shifter, and screen images taken and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx_pixels.h"
#include "support/test_host.h"

namespace {

// The tests draw on the screen planes of a test host, set up afresh before each one. Some compare
// with empty planes without clearing first, so they depend on that set-up leaving the screen
// blank.
class GfxPattern : public ::testing::Test {
protected:
    void SetUp() override { use_test_host(); }
};

// A bit pattern in the layout gr_put_pattern reads: width and height as two bytes each, low byte
// first, then the rows from the top, each filled up to whole bytes.
struct Pattern {
    int width, height;
    std::vector<uint8_t> bytes;  // the whole bit pattern, header first

    int row_bytes() const { return (width + 7) / 8; }
    // The high bit of a byte is its leftmost pixel. In a pattern 13 wide, pixel (9, 1) is in byte
    // 4 + 1 * 2 + 1 = 7, under mask 0x40. The pixel must lie inside the pattern, as nothing is
    // checked here.
    bool bit(int i, int j) const { return bytes[static_cast<size_t>(4 + j * row_bytes() + i / 8)] & (0x80 >> (i % 8)); }
};

// A pattern whose rows differ from each other and are not symmetric; bits
// past the width are left 0.
Pattern make_pattern(int width, int height) {
    Pattern p{width, height, {}};
    // Low byte first: a width of 2040, 0x07F8, is stored as F8 07.
    p.bytes = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
               static_cast<uint8_t>(height >> 8)};
    for (int j = 0; j < height; ++j)
        for (int b = 0; b < p.row_bytes(); ++b) {
            // Mixing in both the row and the byte column makes a misplaced row or byte show: row 0
            // starts with C5 CE, row 1 with E0.
            uint8_t v = static_cast<uint8_t>(0xC5 ^ (j * 37) ^ (b * 11));
            // For a width of 13 the last byte keeps its five left bits, mask 0xF8. Whole-byte
            // widths must skip this, since a shift by 8 would leave a mask of 0 and wipe the last
            // byte.
            if (b == p.row_bytes() - 1 && width % 8) v &= static_cast<uint8_t>(0xFF << (8 - width % 8));
            p.bytes.push_back(v);
        }
    return p;
}

// Sets every byte after the four of the header, including bits past the width. With a width or
// height of 0 there are no such bytes and the fill does nothing.
Pattern solid_pattern(int width, int height) {
    Pattern p = make_pattern(width, height);
    std::fill(p.bytes.begin() + 4, p.bytes.end(), 0xFF);
    return p;
}

// The model the drawing is held against: one pixel at a time, with no bytes or shifts. Clear bits
// leave the background alone, and pixels off the screen are skipped, which is all the clipping
// there is.
Planes drawn(const Planes& before, const Pattern& p, int x, int y, int colour, int16_t mode) {
    Planes e = before;
    for (int j = 0; j < p.height; ++j)
        for (int i = 0; i < p.width; ++i)
            if (p.bit(i, j) && on_screen(x + i, y + j))
                put(e, x + i, y + j, combine(colour_in(before, x + i, y + j), colour, mode));
    return e;
}

TEST_F(GfxPattern, ShiftRowMovesTheBytesRightIntoOneMore) {
    struct Case {
        int16_t s;
        uint8_t expected[3];
    };
    const uint8_t source[] = {0xFF, 0x81};
    // With s = 3, FF 81 becomes 1F F0 20: the low three bits of FF move into the top of the second
    // byte, and the low three of 81 into the extra one.
    const Case cases[] = {{0, {0xFF, 0x81, 0x00}}, {1, {0x7F, 0xC0, 0x80}}, {3, {0x1F, 0xF0, 0x20}},
                          {7, {0x01, 0xFF, 0x02}}};
    for (const Case& c : cases) {
        // One byte longer than the n + 1 that may be written; the 0xAA in the last one shows a
        // write too far.
        uint8_t destination[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        gr_shift_row(source, destination, 2, c.s);
        EXPECT_EQ(destination[0], c.expected[0]) << "s " << c.s;
        EXPECT_EQ(destination[1], c.expected[1]) << "s " << c.s;
        EXPECT_EQ(destination[2], c.expected[2]) << "s " << c.s;
        EXPECT_EQ(destination[3], 0xAA) << "only n + 1 bytes are written";
    }
}

// Nineteen bytes are two eight-byte words and three bytes more, so a carry lost at a word or byte
// boundary shows at some bit.
TEST_F(GfxPattern, LongRowsShiftAsOneStringOfBits) {
    uint8_t source[19];
    for (int i = 0; i < 19; ++i) source[i] = static_cast<uint8_t>(0x9D * (i + 1) ^ (i << 3));
    // Positions before or after the source read as 0, so the s bits ahead of the row and those
    // left over behind it must be cleared, not left as they were.
    auto source_bit = [&](int b) { return b >= 0 && b < 8 * 19 && (source[b / 8] & (0x80 >> (b % 8))); };
    for (int16_t s = 0; s < 8; ++s) {
        uint8_t destination[20];
        gr_shift_row(source, destination, 19, s);
        for (int b = 0; b < 8 * 20; ++b)
            ASSERT_EQ(bool(destination[b / 8] & (0x80 >> (b % 8))), source_bit(b - s)) << "s " << s << " bit " << b;
    }
}

TEST_F(GfxPattern, PatternsDrawTheirSetBitsClippedAtTheScreenEdges) {
    const Pattern patterns[] = {make_pattern(16, 16), make_pattern(3, 3), make_pattern(13, 5),
                                make_pattern(2040, 2)};
    // The places cut patterns at each edge and at corners; some put the smaller ones wholly
    // outside. At x = -2030 the pattern 2040 wide still shows its last ten columns, and at (639,
    // 399) a single pixel remains.
    const int16_t places[][2] = {{100, 50}, {-5, 50}, {630, 50}, {0, -3},     {3, 390},
                                 {-13, -7}, {623, 385}, {632, 397}, {-2030, 9}, {639, 399}};
    struct Ink {
        int16_t colour, mode;
    };
    const Ink inks[] = {{GR_WHITE, GR_REPLACE}, {GR_BLACK, GR_REPLACE}, {GR_WHITE, GR_XOR}, {GR_YELLOW, GR_OR},
                        {GR_CYAN, GR_AND},      {GR_WHITE, 0x0400}};
    paint_busy();
    const Planes busy = snapshot();
    for (const Pattern& p : patterns)
        for (const auto& at : places)
            for (const Ink& ink : inks) {
                // Each draw starts from the same busy background; otherwise the result of one case
                // would become the background of the next and the model would no longer match.
                load(busy);
                gr_put_pattern(at[0], at[1], p.bytes.data(), ink.colour, ink.mode);
                EXPECT_TRUE(screen_is(drawn(busy, p, at[0], at[1], ink.colour, ink.mode)))
                    << p.width << " x " << p.height << " at " << at[0] << ", " << at[1] << " colour " << ink.colour
                    << " mode " << ink.mode;
            }
}

// Rows drawn a word at a time must give what byte by byte gives: widths
// around the eight-byte word, at every bit position, cut by either screen
// edge, in every draw mode and with colour bits above the three planes.
TEST_F(GfxPattern, EveryWidthAtEveryAlignmentMatchesTheModel) {
    const int widths[] = {1, 7, 9, 57, 64, 65, 72, 73, 130};
    // Some pairs end exactly on the last column, 583 + 57 = 640 and 631 + 9 = 640, while others
    // run one or more pixels past it. At x = -70 the width 72 leaves two pixels and 65 leaves
    // none.
    const int16_t xs[] = {-70, -9, -8, -1, 0, 1, 5, 7, 300, 571, 583, 600, 631, 639};
    struct Ink {
        int16_t colour, mode;
    };
    const Ink inks[] = {{GR_WHITE, GR_REPLACE}, {0x7FF2, GR_REPLACE}, {GR_CYAN, GR_AND},
                        {GR_RED, GR_OR},        {0x0F0D, GR_XOR},     {GR_WHITE, 0x1801}};
    paint_busy();
    const Planes busy = snapshot();
    size_t n = 0;
    for (int width : widths)
        for (int16_t x : xs) {
            const Pattern p = make_pattern(width, 3);
            // The inks take turns over the 126 draws, 21 each, so not every ink meets every width
            // and x. Adding a width or an x changes which ink falls to which case.
            const Ink& ink = inks[n++ % std::size(inks)];
            load(busy);
            gr_put_pattern(x, 200, p.bytes.data(), ink.colour, ink.mode);
            ASSERT_TRUE(screen_is(drawn(busy, p, x, 200, ink.colour, ink.mode)))
                << width << " wide at x " << x << " colour " << ink.colour << " mode " << ink.mode;
        }
}

// Checks the bytes themselves, without the pixel model: 100 = 12 * 8 + 4, so sixteen set bits
// spread over three columns as 0F FF F0. White sets all three planes, so each holds the same
// bytes.
TEST_F(GfxPattern, ShiftedRowsLandInTheirByteColumns) {
    const Pattern p = solid_pattern(16, 16);
    gr_put_pattern(100, 50, p.bytes.data(), GR_WHITE, GR_REPLACE);  // s = 4: columns 12, 13, 14
    for (int k = 0; k < GR_PLANES; ++k)
        for (int r = 50; r < 66; ++r) {
            const uint8_t* row = host_plane(k) + r * GR_ROW_BYTES;
            EXPECT_EQ(row[11], 0x00);
            EXPECT_EQ(row[12], 0x0F);
            EXPECT_EQ(row[13], 0xFF);
            EXPECT_EQ(row[14], 0xF0);
            EXPECT_EQ(row[15], 0x00);
        }
}

TEST_F(GfxPattern, RefusedPatternsDrawNothing) {
    struct Case {
        Pattern p;
        int16_t x, y;
    };
    // The cases lie just past the limits: one pixel wider than 2040, the first place wholly beyond
    // each screen edge, and a width or height of 0.
    const Case cases[] = {
        {solid_pattern(2041, 1), 0, 0}, {solid_pattern(16, 16), 640, 0}, {solid_pattern(16, 16), -16, 0},
        {solid_pattern(16, 16), 0, 400}, {solid_pattern(16, 16), 0, -16}, {solid_pattern(0, 4), 8, 8},
        {solid_pattern(8, 0), 8, 8},
    };
    for (const Case& c : cases) gr_put_pattern(c.x, c.y, c.p.bytes.data(), GR_WHITE, GR_REPLACE);
    EXPECT_TRUE(screen_is(Planes{}));

    // The widest pattern allowed does draw, clipped to the screen, which pins the limit between
    // 2040 and 2041.
    gr_put_pattern(0, 0, solid_pattern(2040, 1).bytes.data(), GR_WHITE, GR_REPLACE);
    for (int x = 0; x <= GR_MAX_X; ++x) ASSERT_EQ(pixel(x, 0), 7) << x;
}

// Exclusive-or undoes itself only if both calls touch the same pixels, so this also covers
// patterns cut at the lower left and upper right corners.
TEST_F(GfxPattern, XorPatternTwiceRestoresTheScreen) {
    paint_busy();
    const Planes busy = snapshot();
    const Pattern p = make_pattern(16, 16);
    for (const auto& at : {std::pair<int16_t, int16_t>{296, 96}, {-7, 390}, {633, -9}}) {
        gr_put_pattern(at.first, at.second, p.bytes.data(), GR_WHITE, GR_XOR);
        gr_put_pattern(at.first, at.second, p.bytes.data(), GR_WHITE, GR_XOR);
        EXPECT_TRUE(screen_is(busy)) << at.first << ", " << at.second;
    }
}

std::vector<uint8_t> take_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Room for the header and a whole screen of three planes, the largest image a test takes. The
    // 0xAB filling lets callers see which bytes were left unwritten.
    std::vector<uint8_t> image(GR_IMAGE_HEADER + GR_PLANES * GR_PLANE_BYTES, 0xAB);
    gr_get_image(x1, y1, x2, y2, image.data());
    return image;
}

TEST_F(GfxPattern, GetImageWritesHeaderThenWholeBytesPlaneByPlane) {
    paint_busy();
    // The same rectangle with its corners in either order. Columns 3 to 12 widen to the byte
    // columns 0 and 1, so the header says 16 wide, 10 high and 3 planes.
    for (const auto& corners : {std::array<int16_t, 4>{3, 10, 12, 19}, {12, 19, 3, 10}}) {
        std::vector<uint8_t> image = take_image(corners[0], corners[1], corners[2], corners[3]);
        const uint8_t header[] = {16, 0, 10, 0, 3, 0};
        EXPECT_EQ(0, std::memcmp(image.data(), header, sizeof header));
        const uint8_t* data = image.data() + GR_IMAGE_HEADER;
        for (int k = 0; k < GR_PLANES; ++k)
            for (int r = 0; r < 10; ++r)
                for (int b = 0; b < 2; ++b)
                    EXPECT_EQ(*data++, host_plane(k)[(10 + r) * GR_ROW_BYTES + b]) << k << " " << r << " " << b;
        EXPECT_EQ(*data, 0xAB) << "nothing written past the image";
    }
}

// Each box leaves the screen by a single pixel. It is refused whole, not clipped: not even a
// header is written.
TEST_F(GfxPattern, GetImageOffTheScreenLeavesTheBuffer) {
    paint_busy();
    const int16_t boxes[][4] = {{0, 0, 640, 10}, {-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, 5, 400}};
    for (const auto& b : boxes) {
        std::vector<uint8_t> image = take_image(b[0], b[1], b[2], b[3]);
        for (size_t i = 0; i < 64; ++i) ASSERT_EQ(image[i], 0xAB) << b[0] << "," << b[1] << " " << b[2] << "," << b[3];
    }
}

TEST_F(GfxPattern, PutImageCopiesBackAtTheByteColumnAtOrLeftOfX) {
    struct Case {
        int16_t x1, y1, x2, y2;  // the rectangle taken
        int16_t x, y;            // where it is put
        int to_x;                // the pixel column it lands on
    };
    const Case cases[] = {
        {37, 45, 200, 90, 37, 45, 32},   // back where it came from
        {0, 10, 15, 19, 5, 10, 0},       // x = 5 puts it at 0
        {3, 0, 12, 3, 631, 396, 624},    // the last place a 16-wide image fits
        {0, 0, 639, 399, 0, 0, 0},       // the whole screen
        {0, 100, 639, 150, 3, 200, 0},   // full-width rows, moved down
    };
    for (const Case& c : cases) {
        paint_busy();
        std::vector<uint8_t> image = take_image(c.x1, c.y1, c.x2, c.y2);
        // Clearing after the image is taken makes sure that what is compared came from the image
        // and was not still on the screen.
        gr_clear();
        gr_put_image(c.x, c.y, image.data());

        Planes expected{};
        // The image begins at the byte column holding x1 and ends with the one holding x2. For 37
        // to 200 that is pixels 32 to 207, 176 wide, and those extra pixels are expected back as
        // well.
        int from_x = c.x1 / 8 * 8;
        for (int j = 0; j <= c.y2 - c.y1; ++j)
            for (int i = 0; i < c.x2 / 8 * 8 + 8 - from_x; ++i)
                put(expected, c.to_x + i, c.y + j, busy_colour(from_x + i, c.y1 + j));
        EXPECT_TRUE(screen_is(expected)) << "put at " << c.x << ", " << c.y;
    }
}

TEST_F(GfxPattern, PutImageLeavingTheScreenIsRefused) {
    paint_busy();
    std::vector<uint8_t> image = take_image(0, 0, 15, 7);  // 16 x 8
    gr_clear();
    // Unlike patterns, images are not clipped. At x = -3 plain integer division would give column
    // 0, so the sign has to count before the rounding; at y = 393 eight rows end one past the
    // screen.
    const int16_t places[][2] = {{632, 0}, {-3, 0}, {-8, 0}, {0, 393}, {0, -1}};
    for (const auto& at : places) gr_put_image(at[0], at[1], image.data());
    EXPECT_TRUE(screen_is(Planes{}));
}

TEST_F(GfxPattern, PutImageCopiesOnlyThePlanesItCounts) {
    struct Case {
        uint8_t count;
        int planes_written;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}};
    for (const Case& c : cases) {
        paint([](int, int) { return 7; });
        std::vector<uint8_t> image = take_image(8, 8, 23, 15);
        // Overwrites the low byte of the plane count in the header. A count of 4 must still stop
        // at the three planes the screen has.
        image[4] = c.count;
        gr_clear();
        gr_put_image(8, 8, image.data());
        // The image was taken from an all-white screen, so a plane that was copied shows FF at row
        // 8, byte column 1, and one that was not stays 0 from the clear.
        for (int k = 0; k < GR_PLANES; ++k)
            EXPECT_EQ(host_plane(k)[8 * GR_ROW_BYTES + 1], k < c.planes_written ? 0xFF : 0x00)
                << "count " << int(c.count) << " plane " << k;
    }
}

}  // namespace
