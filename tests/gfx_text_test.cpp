// Text cells: glyph and bar rows over what was on the screen, at every bit
// position, in each colour, clipped cell by cell.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/gfx.h"
#include "gfx_pixels.h"
#include "support/test_host.h"

namespace {

// Checks the drawing of characters, strings and cell erasing against model_char, which applies one
// nine-row cell to a copy of the planes. A test prepares the screen, applies the model to its
// expected copy, makes the library calls and compares every pixel. The text colour is state kept
// by the library between calls, so the setup resets it to white and tests needing another colour
// set it before drawing.
class GfxText : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_host();
        gr_set_color(GR_WHITE);
    }
};

// A character as the screen should show it: the set pixels of its glyph (and
// the bar row for codes with bit 7) take the colour, or are inverted by it.
void model_char(Planes& e, int x, int y, int code, int colour, bool xor_mode) {
    // Only the low byte counts, so 0x1C1 draws as 0xC1, an A with a bar.
    code &= 0xFF;
    const uint8_t* glyph = gr_glyph(static_cast<uint8_t>(code));
    for (int row = 0; row < 9; ++row) {
        // Row 0 is the bar, full or empty; glyph rows follow one lower, in rows 1 to 8.
        uint8_t bits = row == 0 ? ((code & 0x80) ? 0xFF : 0x00) : glyph[row - 1];
        for (int col = 0; col < 8; ++col) {
            // Clear bits are skipped, so the background shows through.
            if (!(bits & (0x80 >> col))) continue;
            int old = colour_in(e, x + col, y + row);
            put(e, x + col, y + row, xor_mode ? old ^ (colour & 7) : colour & 7);
        }
    }
}

TEST_F(GfxText, CharDrawsGlyphAndBarOverTheScreen) {
    const int16_t places[][2] = {{0, 0}, {3, 0}, {21, 20}, {107, 200}, {631, 390}};
    const int16_t codes[] = {0x41, 0xC1, 0x1C1, 0x7F, 0x3B};
    const int16_t colours[] = {GR_WHITE, GR_YELLOW, GR_BLACK, GR_RED};
    paint_busy();
    const Planes busy = snapshot();
    for (const auto& p : places)
        for (int16_t code : codes)
            for (int16_t colour : colours)
                for (int16_t xor_flag : {int16_t{0}, GR_XOR}) {
                    load(busy);
                    Planes expected = busy;
                    model_char(expected, p[0], p[1], code, colour, xor_flag != 0);
                    gr_set_color(colour);
                    gr_char(p[0], p[1], code, xor_flag);
                    EXPECT_TRUE(screen_is(expected)) << "char " << code << " at " << p[0] << ", " << p[1]
                                                     << " colour " << colour << " xor " << xor_flag;
                }
}

// For glyph row 0x82 at x = 3, the first byte gets 0x82 >> 3 = 0x10 and the second the low byte of
// 0x82 << 5, 0x40.
TEST_F(GfxText, CharOffTheByteGridSplitsEachRowOverTwoBytes) {
    gr_char(3, 0, 'A', 0);
    const uint8_t* glyph = gr_glyph('A');
    for (int k = 0; k < GR_PLANES; ++k) {
        EXPECT_EQ(host_plane(k)[0], 0) << "bar row";
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(host_plane(k)[(r + 1) * GR_ROW_BYTES], glyph[r] >> 3) << "row " << r;
            EXPECT_EQ(host_plane(k)[(r + 1) * GR_ROW_BYTES + 1], static_cast<uint8_t>(glyph[r] << 5)) << "row " << r;
        }
    }
}

TEST_F(GfxText, CellsBeyondTheLastPlaceDrawNothing) {
    // The last place is (631, 390). A cell at x = 632 or y = 391 would still end on the screen's
    // last pixel, yet it is refused.
    const int16_t places[][2] = {{632, 0}, {639, 0}, {0, 391}, {-1, 0}, {0, -1}, {-8, -9}, {700, 500}};
    for (const auto& p : places) {
        gr_char(p[0], p[1], 0xFF, 0);
        gr_erase_cell(p[0], p[1]);
    }
    EXPECT_TRUE(screen_is(Planes{}));
}

TEST_F(GfxText, TextSkipsCellsOutsideTheViewOneByOne) {
    struct Case {
        int16_t x, y;
        const char* text;
    };
    const Case cases[] = {{600, 0, "ABCDEFGH"}, {-16, 30, "abc"}, {100, 391, "xyz"}, {50, 50, ""},
                          {0, 100, "\xC1~"}};
    paint_busy();
    const Planes busy = snapshot();
    for (const Case& c : cases) {
        load(busy);
        Planes expected = busy;
        // Skipped cells still advance x: from 600 only A to D appear, and from -16 only the c, at
        // x = 0.
        for (int i = 0; c.text[i] != '\0'; ++i) {
            int x = c.x + 8 * i;
            if (x >= 0 && x <= 631 && c.y >= 0 && c.y <= 390)
                model_char(expected, x, c.y, static_cast<unsigned char>(c.text[i]), GR_WHITE, false);
        }
        gr_text(c.x, c.y, c.text, 0);
        EXPECT_TRUE(screen_is(expected)) << "\"" << c.text << "\" at " << c.x << ", " << c.y;
    }
}

TEST_F(GfxText, EraseThenCharShowsJustTheGlyphOnBlack) {
    paint_busy();
    Planes expected = snapshot();
    // Erasing covers the eight glyph rows only; bar row 50 keeps its background, and g has no bar
    // to draw there.
    for (int y = 51; y <= 58; ++y)
        for (int x = 45; x <= 52; ++x) put(expected, x, y, 0);
    model_char(expected, 45, 50, 'g', GR_YELLOW, false);

    gr_set_color(GR_YELLOW);
    gr_erase_cell(45, 50);
    gr_char(45, 50, 'g', 0);  // still yellow: erasing put the text colour back
    EXPECT_TRUE(screen_is(expected));
}

}  // namespace
