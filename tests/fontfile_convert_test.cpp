// The font file layout and its conversions, in process: the font file buffer
// against the glyph cells of the canvas, and the default font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas/canvas.h"
#include "canvas_dots.h"
#include "fontfile/fontfile.h"
#include "gfx/gfx.h"
#include "support/kalmo_run.h"

namespace {

constexpr int SPACE_CELL = 0;   // code 0x20: top left
constexpr int DELETE_CELL = 95; // code 0x7F: bottom right

// Dot (i, j) of the glyph in cell k (k = code - 0x20).
CanvasDot dot(int k, int i, int j) { return canvas_dot(8 * (k % 16) + i, 8 * (k / 16) + j); }

class FontFileConvert : public ::testing::Test {
protected:
    void SetUp() override {
        static bool allocated = cv_alloc() == 1;
        ASSERT_TRUE(allocated);
        cv_clear();
    }
};

TEST_F(FontFileConvert, FirstByteIsTopRowOfExclamationLastIsBottomRowOfTilde) {
    dot('!' - 0x20, 0, 0) = 1;  // leftmost dot of the top row
    dot('~' - 0x20, 7, 7) = 1;  // rightmost dot of the bottom row
    dot('A' - 0x20, 2, 3) = 1;  // row 3 of "A": offset (0x41 - 0x21) * 8 + 3, bit 7 - 2
    uint8_t b[FF_SIZE];
    ff_file_from_font(b);
    EXPECT_EQ(b[0], 0x80);
    EXPECT_EQ(b[FF_SIZE - 1], 0x01);
    EXPECT_EQ(b[(0x41 - 0x21) * 8 + 3], 0x20);
    int others = 0;
    for (int n = 0; n < FF_SIZE; ++n) others += b[n] != 0;
    EXPECT_EQ(others, 3);
}

TEST_F(FontFileConvert, AnyNonZeroDotIsSavedAsSetAndLoadsBackAsOne) {
    const uint8_t values[] = {1, 2, 0x7F, 0x80, 0xFF};
    for (int i = 0; i < 5; ++i) dot('B' - 0x20, i, 0) = values[i];
    uint8_t file[FF_SIZE];
    ff_file_from_font(file);
    EXPECT_EQ(file[('B' - 0x21) * 8], 0xF8);
    cv_clear();
    ff_font_from_file(file);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dot('B' - 0x20, i, 0), i < 5 ? 1 : 0) << "dot " << i;
}

// The file holds "!" to "~" only: 0x20 and 0x7F are not written, and a
// file read clears them as it clears every other glyph.
TEST_F(FontFileConvert, CellsOfSpaceAndDeleteAreNotWrittenAndReadBlank) {
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) dot(SPACE_CELL, i, j) = dot(DELETE_CELL, i, j) = 1;
    uint8_t file[FF_SIZE];
    ff_file_from_font(file);
    for (int n = 0; n < FF_SIZE; ++n) ASSERT_EQ(file[n], 0) << "byte " << n;

    std::memset(file, 0xFF, FF_SIZE);
    ff_font_from_file(file);
    for (int k = 0; k < 96; ++k)
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(dot(k, i, j), k == SPACE_CELL || k == DELETE_CELL ? 0 : 1) << "cell " << k;
}

TEST_F(FontFileConvert, DefaultFontIsTheInterfaceFont) {
    ff_default();
    uint8_t file[FF_SIZE];
    ff_file_from_font(file);
    EXPECT_EQ(std::memcmp(file, gr_glyph(FF_FIRST), FF_SIZE), 0);
    for (int code : {'!', 'A', 'g', '~'}) {
        const uint8_t* glyph = gr_glyph(static_cast<uint8_t>(code));
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(dot(code - 0x20, i, j), (glyph[j] >> (7 - i)) & 1)
                    << "code " << code << " dot " << i << "," << j;
    }
}

// Each real font goes file -> editor's font -> file unchanged, and the
// canvas holds each glyph where the layout puts it.
TEST_F(FontFileConvert, RealFontsRoundTrip) {
    for (const char* name : {"Uni1-VGA8.fnt", "Lat7-VGA8.fnt", "clI8x8.fnt"}) {
        SCOPED_TRACE(name);
        std::string font = read_file(test_data(std::string("fonts/") + name));
        ASSERT_EQ(font.size(), static_cast<size_t>(FF_SIZE));
        cv_clear();
        ff_font_from_file(reinterpret_cast<const uint8_t*>(font.data()));
        for (int code = FF_FIRST; code <= FF_LAST; ++code)
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    uint8_t row = static_cast<uint8_t>(font[static_cast<size_t>((code - FF_FIRST) * 8 + j)]);
                    ASSERT_EQ(dot(code - 0x20, i, j), (row >> (7 - i)) & 1) << "code " << code;
                }
        uint8_t file[FF_SIZE];
        std::memset(file, 0x55, FF_SIZE);
        ff_file_from_font(file);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file), FF_SIZE), font);
    }
}

TEST(FontFileName, HoldsAtMostSixtyThreeCharacters) {
    const std::string seventy(70, 'n');
    ff_set_file_name(seventy.c_str());
    EXPECT_EQ(std::string(ff_file_name()), seventy.substr(0, 63));
    ff_set_file_name("font.dat");
    EXPECT_STREQ(ff_file_name(), "font.dat");
    ff_set_file_name("");
    EXPECT_STREQ(ff_file_name(), "");
}

}  // namespace
