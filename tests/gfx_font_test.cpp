// The built-in font: the properties its glyphs keep, a few exact glyphs, and
// the 752-byte default font block taken from it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "gfx/gfx.h"

namespace {

using Rows = std::array<uint8_t, 8>;

// Copies the eight row bytes that gr_glyph points at into an array, so that two glyphs compare by
// their bytes; comparing the pointers themselves would compare addresses. The code is narrowed to
// a byte, so callers keep it within 0 to 255.
Rows rows_of(int code) {
    Rows rows;
    const uint8_t* g = gr_glyph(static_cast<uint8_t>(code));
    for (size_t r = 0; r < 8; ++r) rows[r] = g[r];
    return rows;
}

// The whole table as the font's sheet gives it, two glyphs a line: the
// interface text and the default edit font both stand on every byte.
constexpr const char* SHEET[GR_FONT_GLYPHS] = {
        "00 00 00 00 00 00 00 00", "06 0E 1C 38 70 E0 C0 00",  // 00, 01
        "C0 E0 70 38 1C 0E 06 00", "10 38 7C FE 38 38 38 38",  // 02, 03
        "38 38 38 38 FE 7C 38 10", "00 10 30 7F FF 7F 30 10",  // 04, 05
        "00 08 0C FE FF FE 0C 08", "00 1F 20 40 80 40 20 1F",  // 06, 07
        "00 F8 04 02 01 02 04 F8", "00 FF 80 80 80 80 80 FF",  // 08, 09
        "00 FF 01 01 01 01 01 FF", "00 02 04 08 10 20 40 80",  // 0A, 0B
        "00 80 40 20 10 08 04 02", "00 00 00 00 00 00 00 00",  // 0C, 0D
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 0E, 0F
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 10, 11
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 12, 13
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 14, 15
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 16, 17
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 18, 19
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 1A, 1B
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 1C, 1D
        "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",  // 1E, 1F
        "00 00 00 00 00 00 00 00", "00 38 38 38 10 10 00 10",  // 20, 21
        "00 28 28 28 00 00 00 00", "00 28 28 FE 28 FE 28 28",  // 22, 23
        "00 10 7C 90 7C 12 7C 10", "00 E2 A4 E8 10 2E 4A 8E",  // 24, 25
        "00 30 48 48 30 4A 44 3A", "00 38 38 08 10 00 00 00",  // 26, 27
        "00 10 20 20 20 20 20 10", "00 10 08 08 08 08 08 10",  // 28, 29
        "00 00 10 54 38 38 54 10", "00 10 10 10 FE 10 10 10",  // 2A, 2B
        "00 00 00 00 18 18 08 10", "00 00 00 00 FE 00 00 00",  // 2C, 2D
        "00 00 00 00 00 00 18 18", "00 02 04 08 10 20 40 80",  // 2E, 2F
        "00 7C 86 8A 92 A2 C2 7C", "00 10 30 10 10 10 10 38",  // 30, 31
        "00 7C 82 02 7C 80 80 FE", "00 7C 82 02 1C 02 82 7C",  // 32, 33
        "00 18 28 48 88 FE 08 08", "00 FE 80 FC 02 02 82 7C",  // 34, 35
        "00 7C 80 80 FC 82 82 7C", "00 FE 82 04 08 10 10 10",  // 36, 37
        "00 7C 82 82 7C 82 82 7C", "00 7C 82 82 7C 04 08 10",  // 38, 39
        "00 18 18 00 00 00 18 18", "18 18 00 00 18 18 08 10",  // 3A, 3B
        "00 06 18 60 80 60 18 06", "00 00 00 FE 00 00 FE 00",  // 3C, 3D
        "00 C0 30 0C 02 0C 30 C0", "00 7C 82 82 0C 10 00 10",  // 3E, 3F
        "00 7C 82 9E 92 92 92 5C", "00 38 44 82 82 FE 82 82",  // 40, 41
        "00 FC 82 82 FC 82 82 FC", "00 7C 82 80 80 80 82 7C",  // 42, 43
        "00 F8 84 82 82 82 84 F8", "00 FE 80 80 F8 80 80 FE",  // 44, 45
        "00 FE 80 80 F8 80 80 80", "00 7C 82 80 9E 82 82 7C",  // 46, 47
        "00 82 82 82 FE 82 82 82", "00 7C 10 10 10 10 10 7C",  // 48, 49
        "00 02 02 02 02 82 82 7C", "00 82 84 88 90 A8 C4 82",  // 4A, 4B
        "00 80 80 80 80 80 80 FE", "00 82 C6 AA 92 82 82 82",  // 4C, 4D
        "00 82 C2 A2 92 8A 86 82", "00 7C 82 82 82 82 82 7C",  // 4E, 4F
        "00 FC 82 82 FC 80 80 80", "00 7C 82 82 92 8A 84 7A",  // 50, 51
        "00 FC 82 82 FC 88 84 82", "00 7E 80 80 7C 02 02 FC",  // 52, 53
        "00 FE 10 10 10 10 10 10", "00 82 82 82 82 82 82 7C",  // 54, 55
        "00 82 82 82 82 44 28 10", "00 82 82 82 82 92 AA 44",  // 56, 57
        "00 82 44 28 10 28 44 82", "00 82 44 28 10 10 10 10",  // 58, 59
        "00 FE 04 08 10 20 40 FE", "00 3C 20 20 20 20 20 3C",  // 5A, 5B
        "00 80 40 20 10 08 04 02", "00 78 08 08 08 08 08 78",  // 5C, 5D
        "00 10 28 44 82 00 00 00", "00 00 00 00 00 00 00 FE",  // 5E, 5F
        "00 38 38 20 10 00 00 00", "00 00 00 7C 02 7E 82 7E",  // 60, 61
        "00 80 80 BC C2 82 C2 BC", "00 00 00 7C 82 80 80 7E",  // 62, 63
        "00 02 02 7A 86 82 86 7A", "00 00 00 7C 82 FE 80 7E",  // 64, 65
        "00 1C 22 20 FE 20 20 20", "00 00 00 7A 86 7A 02 FC",  // 66, 67
        "00 80 80 BC C2 82 82 82", "00 10 00 30 10 10 10 7C",  // 68, 69
        "00 04 00 0C 04 04 44 38", "00 80 80 86 98 E0 90 8E",  // 6A, 6B
        "00 18 24 24 24 28 30 CE", "00 00 00 EC 92 92 92 92",  // 6C, 6D
        "00 00 00 BC C2 82 82 82", "00 00 00 7C 82 82 82 7C",  // 6E, 6F
        "00 00 00 BC C2 C2 BC 80", "00 00 00 7A 86 86 7A 02",  // 70, 71
        "00 00 00 BC C2 80 80 80", "00 00 00 7E 80 FE 02 FC",  // 72, 73
        "00 20 20 FE 20 20 22 1C", "00 00 00 82 82 82 86 7A",  // 74, 75
        "00 00 00 82 82 44 28 10", "00 00 00 82 92 92 92 6C",  // 76, 77
        "00 00 00 C6 28 10 28 C6", "00 00 00 82 86 7A 02 7C",  // 78, 79
        "00 00 00 FE 04 38 40 FE", "00 1C 20 20 40 20 20 1C",  // 7A, 7B
        "00 10 10 10 00 10 10 10", "00 70 08 08 04 08 08 70",  // 7C, 7D
        "00 00 FE 00 00 00 00 00", "FF FF FF FF FF FF FF FF",  // 7E, 7F
};

// Each glyph is turned into the same text form as its SHEET entry and the two strings are
// compared, so a failure prints both rows of hex in the notation of the table. The code is the
// index into SHEET, which makes the order of the entries part of the test.
TEST(GfxFont, EveryGlyphByteForByte) {
    for (int code = 0; code < GR_FONT_GLYPHS; ++code) {
        // Three characters a byte is exactly enough for eight bytes: seven groups of two digits
        // and a space take 21, the last two digits 2, and the closing zero 1, which makes 24.
        char shown[3 * GR_GLYPH_BYTES] = {};
        const uint8_t* g = gr_glyph(static_cast<uint8_t>(code));
        // Each snprintf ends its group with a zero that the next group's first digit overwrites,
        // so the string is closed once, after the last byte. The last group has no trailing space;
        // with one, it would neither match the sheet nor leave room for the zero.
        for (int r = 0; r < GR_GLYPH_BYTES; ++r)
            std::snprintf(shown + 3 * r, 4, r + 1 < GR_GLYPH_BYTES ? "%02X " : "%02X", g[r]);
        EXPECT_STREQ(shown, SHEET[code]) << "glyph " << std::hex << code;
    }
}

// Compares a few glyphs as numbers, without the text formatting of the test above, so a mistake in
// that formatting cannot hide a wrong glyph here.
TEST(GfxFont, SomeGlyphsRowByRow) {
    struct Case {
        int code;
        Rows rows;
    };
    // Rows run from top to bottom, with the high bit at the left. In 'A' the second row, 0x38, is
    // the three-dot tip and the sixth, 0xFE, the crossbar seven dots wide.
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

// Blank here means code 0 and the run from 0x0D up to and including the space, 0x20. Codes 0x01 to
// 0x0C between them hold arrows and line pieces, so they are left out of the blank check.
TEST(GfxFont, OnlyTheBlockIsSolidAndTheControlRunIsBlank) {
    const Rows solid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Rows blank = {};
    for (int code = 0; code < GR_FONT_GLYPHS; ++code) {
        // Comparing two truth values tests both directions at once: the block glyph must be solid,
        // and no other code may be.
        EXPECT_EQ(rows_of(code) == solid, code == GR_BLOCK_GLYPH) << "glyph " << std::hex << code;
        if (code == 0x00 || (code >= 0x0D && code <= 0x20)) {
            EXPECT_EQ(rows_of(code), blank) << "glyph " << std::hex << code;
        }
    }
}

// The clear column and row keep neighbouring characters apart when text is set cell against cell.
// The range stops short of 0x7F, the solid block, and leaves out the codes below 0x21, since
// arrows such as 0x05 (with rows 7F FF 7F) do reach the right column.
TEST(GfxFont, PrintableGlyphsLeaveTheRightColumnAndTopRowClear) {
    for (int code = 0x21; code <= 0x7E; ++code) {
        Rows rows = rows_of(code);
        bool any = false;
        for (uint8_t row : rows) {
            EXPECT_EQ(row & 0x01, 0) << "glyph " << std::hex << code;
            // Gathers whether some row has a dot. Without this a blank glyph would pass, because
            // empty rows also leave the column and the top row clear.
            any |= row != 0;
        }
        EXPECT_TRUE(any) << "glyph " << std::hex << code << " is blank";
        // The semicolon is the one exception: its upper dot starts in row 0 (18 18 00 00 18 18 08
        // 10). It is required to be there, so the exception must be removed if the glyph ever
        // moves down.
        if (code == ';') {
            EXPECT_NE(rows[0], 0);
        } else {
            EXPECT_EQ(rows[0], 0) << "glyph " << std::hex << code;
        }
    }
}

// Compares pointers, not bytes: code 0xC1 must give the very address of 0x41. A second table with
// equal contents would fail.
TEST(GfxFont, HighCodesShowTheGlyphOfTheirLowSevenBits) {
    for (int code = 0x80; code <= 0xFF; ++code) EXPECT_EQ(gr_glyph(static_cast<uint8_t>(code)), gr_glyph(code & 0x7F));
}

// The default font must be a stretch of the glyph table itself and not a copy, so the checks work
// on addresses as well as on bytes. A change to a printable glyph therefore changes the default
// font too.
TEST(GfxFont, DefaultFontIsTheGlyphRunFromExclamationToTilde) {
    const uint8_t* font = gr_default_font();
    // '!' is code 0x21, or 33, and 33 glyphs of 8 bytes come before it: 33 * 8 = 264. The
    // subtraction has a meaning only because both pointers lie in one table.
    EXPECT_EQ(font - gr_glyph(0), 264);
    // 752 bytes are 94 glyphs of 8 rows. Byte 751 is glyph 0x21 + 93 = 0x7E, row 7, so the run
    // ends with the last row of '~'.
    for (int i = 0; i < 752; ++i) ASSERT_EQ(font[i], gr_glyph(static_cast<uint8_t>(0x21 + i / 8))[i % 8]) << "byte " << i;
    EXPECT_EQ(font, gr_glyph('!'));
    EXPECT_EQ(font + 751, gr_glyph('~') + 7);
}

}  // namespace
