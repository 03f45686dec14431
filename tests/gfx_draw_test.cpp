// Lines, pixels, filled boxes and outlines against a per-pixel model of the
// draw modes, on a busy screen so that untouched pixels show as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "gfx/gfx.h"
#include "gfx_pixels.h"
#include "support/test_host.h"

namespace {

// Each test draws through gr_ calls and compares the whole screen with an expected copy worked out
// pixel by pixel, so a stray write anywhere fails as surely as a missing one. Most tests paint a
// busy pattern, keep a snapshot of it and load that again before each case, which keeps cases
// independent. Lines and outlines are clipped to the screen, whereas a filled box that leaves it
// is refused whole. Tests without the busy pattern rely on the blank planes that the fixture's new
// host gives them.
class GfxDraw : public ::testing::Test {
protected:
    void SetUp() override { use_test_host(); }
};

// Vertical lines, pixels and filled boxes take a flag instead of a mode: 0 replaces, and any other
// value inverts. GR_OR or GR_AND passed as the flag therefore inverts too.
int16_t flag_mode(int16_t xor_flag) { return xor_flag != 0 ? GR_XOR : GR_REPLACE; }

// 0x0400 is none of the four named modes; it checks what a line does with an unknown one.
const int16_t MODES[] = {GR_REPLACE, GR_AND, GR_OR, GR_XOR, 0x0400};
// 0x01F3 has bits beyond the three planes; only its low three bits, 3 (cyan), may show.
const int16_t COLOURS[] = {GR_BLACK, GR_BLUE, GR_RED, GR_YELLOW, GR_WHITE, 0x01F3};

TEST_F(GfxDraw, HlineCombinesEachModeOverItsClippedSpan) {
    struct Span {
        int16_t x1, x2, y;
        int from, to;  // the pixels that change, after ordering and clipping
    };
    // The ends may come in either order and are clipped to 0..639: 5..2 draws 2..5, -10..5 draws
    // 0..5, and 630..700 draws 630..639.
    const Span spans[] = {
        {3, 20, 7, 3, 20}, {5, 2, 8, 2, 5}, {0, 639, 9, 0, 639}, {3, 4, 0, 3, 4},
        {-10, 5, 0, 0, 5}, {630, 700, 399, 630, 639}, {17, 17, 200, 17, 17},
    };
    paint_busy();
    const Planes busy = snapshot();
    for (const Span& s : spans)
        for (int16_t mode : MODES)
            for (int16_t colour : COLOURS) {
                load(busy);
                Planes expected = busy;
                // The expected colour comes from the pattern's own formula, not from the screen,
                // so a drawing error can't leak into the model.
                for (int x = s.from; x <= s.to; ++x)
                    put(expected, x, s.y, combine(busy_colour(x, s.y), colour, mode));
                EXPECT_EQ(gr_hline(s.x1, s.x2, s.y, colour, mode), 1);
                EXPECT_TRUE(screen_is(expected))
                    << "hline " << s.x1 << ".." << s.x2 << " y " << s.y << " colour " << colour << " mode " << mode;
            }
}

TEST_F(GfxDraw, HlineWritesWholeBytesBetweenItsEndMasks) {
    gr_hline(3, 4, 0, GR_WHITE, GR_REPLACE);
    for (int k = 0; k < GR_PLANES; ++k) {
        // Pixels 3 and 4 are bits 0x10 and 0x08 of byte 0, together 0x18. Both ends share that
        // byte, so the two end masks must be combined, and byte 1 must stay untouched.
        EXPECT_EQ(host_plane(k)[0], 0x18);
        EXPECT_EQ(host_plane(k)[1], 0x00);
    }
    gr_hline(0, GR_MAX_X, 10, GR_WHITE, GR_REPLACE);
    for (int k = 0; k < GR_PLANES; ++k)
        for (int b = 0; b < GR_ROW_BYTES; ++b) ASSERT_EQ(host_plane(k)[10 * GR_ROW_BYTES + b], 0xFF) << b;
}

// A line with no pixel on the screen returns 0. The coordinates include the first ones past each
// edge (640, 400 and -1), and the last pair is the extremes of int16_t. Nothing may be drawn by
// any of these calls, so one comparison at the end covers them all.
TEST_F(GfxDraw, LinesAndPixelsOutsideTheViewDrawNothing) {
    paint_busy();
    const Planes busy = snapshot();
    EXPECT_EQ(gr_hline(640, 700, 0, GR_WHITE, GR_REPLACE), 0);
    EXPECT_EQ(gr_hline(-20, -1, 0, GR_WHITE, GR_REPLACE), 0);
    EXPECT_EQ(gr_hline(0, 10, -1, GR_WHITE, GR_REPLACE), 0);
    EXPECT_EQ(gr_hline(0, 10, 400, GR_WHITE, GR_REPLACE), 0);
    EXPECT_EQ(gr_vline(-1, 0, 10, GR_WHITE, 0), 0);
    EXPECT_EQ(gr_vline(640, 0, 10, GR_WHITE, 0), 0);
    EXPECT_EQ(gr_vline(5, 400, 500, GR_WHITE, 0), 0);
    EXPECT_EQ(gr_vline(5, -10, -1, GR_WHITE, 0), 0);
    const int16_t outside[][2] = {{-1, 0}, {640, 0}, {0, -1}, {0, 400}, {-32768, 32767}};
    for (const auto& p : outside) EXPECT_EQ(gr_pset(p[0], p[1], GR_WHITE, 0), 0) << p[0] << ", " << p[1];
    EXPECT_TRUE(screen_is(busy));
}

TEST_F(GfxDraw, VlineAndPsetSetOrInvertTheirPixels) {
    struct Column {
        int16_t x, y1, y2;
        int from, to;
    };
    // As with horizontal lines, the ends are ordered and then clipped: 390..420 draws 390..399,
    // and -5..3 draws 0..3.
    const Column columns[] = {
        {5, 390, 420, 390, 399}, {5, 20, 10, 10, 20}, {639, -5, 3, 0, 3}, {8, 0, 399, 0, 399}, {300, 7, 7, 7, 7},
    };
    paint_busy();
    const Planes busy = snapshot();
    for (const Column& c : columns)
        for (int16_t xor_flag : {int16_t{0}, GR_XOR, int16_t{1}})
            for (int16_t colour : COLOURS) {
                load(busy);
                Planes expected = busy;
                for (int y = c.from; y <= c.to; ++y)
                    put(expected, c.x, y, combine(busy_colour(c.x, y), colour, flag_mode(xor_flag)));
                EXPECT_EQ(gr_vline(c.x, c.y1, c.y2, colour, xor_flag), 1);
                EXPECT_TRUE(screen_is(expected))
                    << "vline x " << c.x << " " << c.y1 << ".." << c.y2 << " colour " << colour << " xor " << xor_flag;

                // A column one pixel high must equal a single gr_pset, so the same expected screen
                // serves for both. Of the columns above, only the one at x = 300 gets this far.
                if (c.from != c.to) continue;
                load(busy);
                EXPECT_EQ(gr_pset(c.x, c.y1, colour, xor_flag), 1);
                EXPECT_TRUE(screen_is(expected)) << "pset " << c.x << ", " << c.y1;
            }
}

TEST_F(GfxDraw, PsetReachesTheFourCorners) {
    const int16_t corners[][2] = {{0, 0}, {GR_MAX_X, 0}, {0, GR_MAX_Y}, {GR_MAX_X, GR_MAX_Y}};
    for (const auto& p : corners) {
        EXPECT_EQ(gr_pset(p[0], p[1], GR_CYAN, 0), 1);
        EXPECT_EQ(pixel(p[0], p[1]), 3);
    }
}

// The pixels a filled box covers: whole byte columns from x1's to x2's.
Planes filled(const Planes& before, int x1, int y1, int x2, int y2, int16_t colour, int16_t xor_flag) {
    Planes expected = before;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The box is widened to whole bytes: x from 9 to 17 covers byte columns 1 and 2, which is
    // pixels 8..23. Rows are exact. Each pixel is written once, so its old colour can be read from
    // the untouched copy.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1 / 8 * 8; x <= x2 / 8 * 8 + 7; ++x)
            put(expected, x, y, combine(colour_in(before, x, y), colour, flag_mode(xor_flag)));
    return expected;
}

TEST_F(GfxDraw, FillBoxCoversWholeBytesOfItsRows) {
    struct Box {
        int16_t x1, y1, x2, y2, colour, xor_flag;
    };
    // Full-width boxes appear in several colours, flags and heights, since a shortcut for whole
    // rows must give the same pixels as the general case. In 0x7FF9 only bit 0 counts within the
    // three planes, so it draws blue.
    const Box boxes[] = {
        {3, 0, 4, 0, GR_WHITE, 0},                // pixels 0..7 of row 0
        {9, 5, 17, 6, GR_RED, 0},                 // byte columns 1 and 2
        {17, 6, 9, 5, GR_RED, GR_XOR},            // corners in either order
        {0, 20, 639, 399, GR_BLACK, 0},           // the black clear of the lower screen
        {0, 20, 639, 398, GR_BLACK, 0},           // the same stopping a row short
        {0, 0, 639, 399, GR_WHITE, GR_XOR},       // inverts every pixel
        {5, 50, 634, 60, GR_CYAN, GR_XOR},        // full-width rows inverted, rows above and below kept
        {639, 398, 0, 397, 0x7FF9, 0},            // full width in a colour with high bits
        {0, 20, 639, 399, GR_YELLOW, 0},          // full width in a colour
        {632, 399, 639, 399, GR_CYAN, 0},         // the last byte of the screen
        {100, 100, 100, 100, 0x0F0E, GR_XOR},     // colour bits above 2 do nothing
    };
    paint_busy();
    const Planes busy = snapshot();
    for (const Box& b : boxes) {
        load(busy);
        gr_fill_box(b.x1, b.y1, b.x2, b.y2, b.colour, b.xor_flag);
        EXPECT_TRUE(screen_is(filled(busy, b.x1, b.y1, b.x2, b.y2, b.colour, b.xor_flag)))
            << "box " << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2 << " colour " << b.colour;
    }
}

// Unlike lines, a box with any corner off the screen draws nothing, not even its visible part; the
// last entry has its corners in reverse order as well. White and black are both tried because on a
// busy screen either one would show.
TEST_F(GfxDraw, FillBoxLeavingTheScreenIsRefusedWhole) {
    paint_busy();
    const Planes busy = snapshot();
    const int16_t boxes[][4] = {{0, 0, 640, 10}, {-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, 5, 400}, {700, 0, 600, 5}};
    for (const auto& b : boxes) {
        gr_fill_box(b[0], b[1], b[2], b[3], GR_WHITE, 0);
        gr_fill_box(b[0], b[1], b[2], b[3], GR_BLACK, 0);
    }
    gr_fill_box(0, 20, 639, 400, GR_BLACK, 0);  // the clear of the lower screen, one row too far
    EXPECT_TRUE(screen_is(busy));
}

// An outline as its four lines draw it: the horizontal edges in the mode,
// then the vertical edges over the full height, inverting unless the mode is replace.
Planes outlined(const Planes& before, int x1, int y1, int x2, int y2, int16_t colour, int16_t mode) {
    Planes expected = before;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Reads from the screen as drawn so far, not from the original, because corners belong to two
    // edges. A busy colour of 0 under a cyan OR box becomes 3 from the horizontal edge, then 0
    // again when the vertical edge inverts it. Pixels off the screen are skipped one by one, which
    // gives the clipping.
    auto mark = [&](int x, int y, int16_t m) {
        if (on_screen(x, y)) put(expected, x, y, combine(colour_in(expected, x, y), colour, m));
    };
    for (int y : {y1, y2}) {
        for (int x = x1; x <= x2; ++x) mark(x, y, mode);
        // A box one row high has a single horizontal edge; drawing it twice would undo it in XOR.
        // The vertical loop stops for the same reason when the box is one column wide.
        if (y1 == y2) break;
    }
    for (int x : {x1, x2}) {
        for (int y = y1; y <= y2; ++y) mark(x, y, flag_mode(mode));
        if (x1 == x2) break;
    }
    return expected;
}

TEST_F(GfxDraw, BoxDrawsFourEdgesWithTheModeAsTheVerticalXorFlag) {
    struct Outline {
        int16_t x1, y1, x2, y2, colour, mode;
    };
    // The last box has its left and bottom edges off the screen, so only row 390 for x 0..7 and
    // column 7 for rows 390..399 remain. Their shared corner (7, 390) is inverted twice and keeps
    // its colour.
    const Outline outlines[] = {
        {10, 10, 20, 20, GR_RED, GR_XOR},     // corners inverted twice keep their colour
        {20, 20, 10, 10, GR_BLUE, GR_REPLACE}, // a closed outline
        {30, 40, 90, 41, GR_CYAN, GR_OR},     // vertical edges invert
        {30, 40, 90, 60, GR_GREEN, GR_AND},
        {5, 5, 5, 5, GR_WHITE, GR_XOR},       // one pixel inverted twice
        {5, 5, 5, 9, GR_WHITE, GR_REPLACE},   // one column
        {600, 10, 700, 20, GR_WHITE, GR_REPLACE},  // right edge off the screen
        {-5, 390, 7, 405, GR_YELLOW, GR_XOR},
    };
    paint_busy();
    const Planes busy = snapshot();
    for (const Outline& o : outlines) {
        load(busy);
        // One visible edge is enough for a return of 1; the boxes that run off the screen count as
        // drawn.
        EXPECT_EQ(gr_box(o.x1, o.y1, o.x2, o.y2, o.colour, o.mode), 1);
        EXPECT_TRUE(screen_is(outlined(busy, o.x1, o.y1, o.x2, o.y2, o.colour, o.mode)))
            << "box " << o.x1 << "," << o.y1 << " " << o.x2 << "," << o.y2 << " mode " << o.mode;
    }
}

TEST_F(GfxDraw, XorBoxTwiceRestoresAndCornersStay) {
    paint_busy();
    const Planes busy = snapshot();
    gr_box(10, 10, 20, 20, GR_RED, GR_XOR);
    for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {10, 20}, {20, 20}})
        EXPECT_EQ(pixel(x, y), busy_colour(x, y)) << x << ", " << y;
    // Between the corners an edge pixel is inverted once, so exactly the red bit, 4, flips.
    EXPECT_EQ(pixel(15, 10), busy_colour(15, 10) ^ 4);
    EXPECT_EQ(pixel(10, 15), busy_colour(10, 15) ^ 4);
    gr_box(10, 10, 20, 20, GR_RED, GR_XOR);
    EXPECT_TRUE(screen_is(busy));
}

TEST_F(GfxDraw, BoxWhollyOutsideReportsNothingDrawn) {
    EXPECT_EQ(gr_box(700, 10, 800, 20, GR_WHITE, GR_REPLACE), 0);
    EXPECT_EQ(gr_box(-30, -30, -1, -1, GR_WHITE, GR_REPLACE), 0);
    EXPECT_TRUE(screen_is(Planes{}));
}

TEST_F(GfxDraw, WriteByteUsesTheColourAndModeOfTheLastLine) {
    gr_hline(0, 0, 0, 0x1C, GR_XOR);  // colour reduced to its low four bits: red
    // Taken after the line, so the pixel it drew is already part of the expected screen.
    Planes expected = snapshot();
    gr_write_byte(100, 0xF0);
    // Red is bit 2 of the colour, so only plane 2 changes. XOR on the blank byte 100 gives 0xF0
    // there.
    expected[2][100] ^= 0xF0;
    EXPECT_TRUE(screen_is(expected));

    // The expected screen is deliberately not taken again: in this unknown mode neither the line
    // on row 1 nor the byte written after it may change anything.
    gr_hline(0, 0, 1, GR_WHITE, 0x0400);
    gr_write_byte(200, 0xFF);
    EXPECT_TRUE(screen_is(expected));
}

// Two full views are followed by one restore and later a second. After each restore, drawing must
// still reach the edges of the screen, so neither may leave a smaller view behind.
TEST_F(GfxDraw, FullViewAndRestoreKeepTheWholeScreen) {
    gr_full_view();
    gr_full_view();
    gr_restore_view();
    EXPECT_EQ(gr_pset(GR_MAX_X, GR_MAX_Y, GR_WHITE, 0), 1);
    EXPECT_EQ(gr_pset(0, 0, GR_WHITE, 0), 1);
    gr_restore_view();
    EXPECT_EQ(gr_hline(0, GR_MAX_X, GR_MAX_Y, GR_WHITE, GR_REPLACE), 1);
}

}  // namespace
