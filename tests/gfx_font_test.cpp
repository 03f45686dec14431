// The built-in font: the properties its glyphs keep, a few exact glyphs, and
// the 752-byte default font block taken from it.
#include <gtest/gtest.h>

#include <array>

#include "gfx/gfx.h"

namespace {

using Rows = std::array<uint8_t, 8>;

Rows rows_of(int code) {
    Rows rows;
    const uint8_t* g = gr_glyph(static_cast<uint8_t>(code));
    for (int r = 0; r < 8; ++r) rows[r] = g[r];
    return rows;
}

TEST(GfxFont, SomeGlyphsRowByRow) {
    struct Case {
        int code;
        Rows rows;
    };
    const Case cases[] = {
        {0x01, {0x06, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC0, 0x00}},
        {0x03, {0x10, 0x38, 0x7C, 0xFE, 0x38, 0x38, 0x38, 0x38}},
        {0x07, {0x00, 0x1F, 0x20, 0x40, 0x80, 0x40, 0x20, 0x1F}},
        {0x0A, {0x00, 0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF}},
        {'0', {0x00, 0x7C, 0x86, 0x8A, 0x92, 0xA2, 0xC2, 0x7C}},
        {';', {0x18, 0x18, 0x00, 0x00, 0x18, 0x18, 0x08, 0x10}},
        {'A', {0x00, 0x38, 0x44, 0x82, 0x82, 0xFE, 0x82, 0x82}},
        {'g', {0x00, 0x00, 0x00, 0x7A, 0x86, 0x7A, 0x02, 0xFC}},
        {'~', {0x00, 0x00, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0x7F, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(rows_of(c.code), c.rows) << "glyph " << std::hex << c.code;
}

TEST(GfxFont, OnlyTheBlockIsSolidAndTheControlRunIsBlank) {
    const Rows solid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Rows blank = {};
    for (int code = 0; code < GR_FONT_GLYPHS; ++code) {
        EXPECT_EQ(rows_of(code) == solid, code == GR_BLOCK_GLYPH) << "glyph " << std::hex << code;
        if (code == 0x00 || (code >= 0x0D && code <= 0x20)) {
            EXPECT_EQ(rows_of(code), blank) << "glyph " << std::hex << code;
        }
    }
}

TEST(GfxFont, PrintableGlyphsLeaveTheRightColumnAndTopRowClear) {
    for (int code = 0x21; code <= 0x7E; ++code) {
        Rows rows = rows_of(code);
        bool any = false;
        for (uint8_t row : rows) {
            EXPECT_EQ(row & 0x01, 0) << "glyph " << std::hex << code;
            any |= row != 0;
        }
        EXPECT_TRUE(any) << "glyph " << std::hex << code << " is blank";
        if (code == ';') {
            EXPECT_NE(rows[0], 0);
        } else {
            EXPECT_EQ(rows[0], 0) << "glyph " << std::hex << code;
        }
    }
}

TEST(GfxFont, HighCodesShowTheGlyphOfTheirLowSevenBits) {
    for (int code = 0x80; code <= 0xFF; ++code) EXPECT_EQ(gr_glyph(static_cast<uint8_t>(code)), gr_glyph(code & 0x7F));
}

TEST(GfxFont, DefaultFontIsTheGlyphRunFromExclamationToTilde) {
    const uint8_t* font = gr_default_font();
    EXPECT_EQ(font - gr_glyph(0), 264);
    for (int i = 0; i < 752; ++i) ASSERT_EQ(font[i], gr_glyph(0x21 + i / 8)[i % 8]) << "byte " << i;
    EXPECT_EQ(font, gr_glyph('!'));
    EXPECT_EQ(font + 751, gr_glyph('~') + 7);
}

}  // namespace
