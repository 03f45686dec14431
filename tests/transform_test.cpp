// The transforms' laws over the glyphs of real fonts (a turn four times, a
// transpose, an inversion or a half turn twice, a shift and its opposite
// are the identity; a quarter turn right is a transpose, then a mirror),
// hand-drawn fixtures for bold and outline, tall cells, and rectangles of
// dots that keep their shape or are refused.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fontformats/fontformats.h"
#include "support/kalmo_run.h"
#include "transform/transform.h"

namespace {

using Rows = std::vector<uint8_t>;

// Taking `rows` by value leaves the caller's glyph untouched while the transform works in place on
// the copy. The width is fixed at 8 and the height is the number of rows. A refusal is a non-fatal
// failure: the rows come back anyway and the test goes on.
Rows apply(TfTransform t, Rows rows) {
    EXPECT_TRUE(tf_apply_rows(t, rows.data(), 8, static_cast<int>(rows.size()))) << tf_name(t);
    return rows;
}

// Applies the list from first to last, each step on the result of the one before. An empty list
// gives the glyph back unchanged, which is how the laws below express the identity.
Rows apply_all(const std::vector<TfTransform>& ts, Rows rows) {
    for (TfTransform t : ts) rows = apply(t, rows);
    return rows;
}

// The design's H mirror of each row: the dots reversed left to right.
Rows mirrored(Rows rows) {
    for (uint8_t& r : rows) {
        // Column x has the mask 0x80 >> x and its mirror 1 << x, so a row 0xE0 becomes 0x07.
        uint8_t m = 0;
        for (int x = 0; x < 8; ++x)
            if (r & (0x80 >> x)) m = static_cast<uint8_t>(m | (1 << x));
        r = m;
    }
    return rows;
}

// The glyphs with dots of the real 8x8 fonts of the test data.
std::vector<Rows> real_glyphs() {
    std::vector<Rows> glyphs;
    for (const char* name : {"fonts/clI8x8.fnt", "fonts/Lat7-VGA8.fnt", "consolefonts/Uni2-VGA8.psf.gz"}) {
        const std::string bytes = read_file(test_data(name));
        FmFont font;
        std::string error;
        // A font that can't be read is reported without ending the loop, so the other fonts still
        // give their glyphs. The rows are copied out because `font` lives for one pass only.
        EXPECT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, FmReadOptions{},
                            &font, &error))
            << error;
        for (const FmGlyph& g : font.glyphs)
            if (fm_has_dots(g)) glyphs.emplace_back(g.rows, g.rows + FM_CELL);
    }
    return glyphs;
}

// Both lists start from the same glyph and must end in equal rows; an empty `right` stands for the
// glyph itself.
struct Law {
    const char* what;
    std::vector<TfTransform> left;
    std::vector<TfTransform> right;  // the same glyph as `left` gives
};

const Law LAWS[] = {
    {"rotate right four times", {TF_ROTATE_RIGHT, TF_ROTATE_RIGHT, TF_ROTATE_RIGHT, TF_ROTATE_RIGHT}, {}},
    {"rotate left four times", {TF_ROTATE_LEFT, TF_ROTATE_LEFT, TF_ROTATE_LEFT, TF_ROTATE_LEFT}, {}},
    {"rotate left undoes rotate right", {TF_ROTATE_RIGHT, TF_ROTATE_LEFT}, {}},
    {"rotate 180 twice", {TF_ROTATE_180, TF_ROTATE_180}, {}},
    {"rotate right twice is rotate 180", {TF_ROTATE_RIGHT, TF_ROTATE_RIGHT}, {TF_ROTATE_180}},
    {"transpose twice", {TF_TRANSPOSE, TF_TRANSPOSE}, {}},
    {"invert twice", {TF_INVERT, TF_INVERT}, {}},
    {"shift left, then right", {TF_SHIFT_LEFT, TF_SHIFT_RIGHT}, {}},
    {"shift right, then left", {TF_SHIFT_RIGHT, TF_SHIFT_LEFT}, {}},
    {"shift up, then down", {TF_SHIFT_UP, TF_SHIFT_DOWN}, {}},
    {"shift down, then up", {TF_SHIFT_DOWN, TF_SHIFT_UP}, {}},
    {"shift left eight times",
     {TF_SHIFT_LEFT, TF_SHIFT_LEFT, TF_SHIFT_LEFT, TF_SHIFT_LEFT, TF_SHIFT_LEFT, TF_SHIFT_LEFT, TF_SHIFT_LEFT,
      TF_SHIFT_LEFT},
     {}},
    {"invert, then rotate, is rotate, then invert", {TF_INVERT, TF_ROTATE_RIGHT}, {TF_ROTATE_RIGHT, TF_INVERT}},
};

TEST(TransformLaws, HoldForEveryGlyphOfRealFonts) {
    const std::vector<Rows> glyphs = real_glyphs();
    // Without this floor the loops below would pass with nothing to check if the fonts gave no
    // glyphs.
    ASSERT_GT(glyphs.size(), 500u);
    for (const Law& law : LAWS) {
        // Every failing glyph is counted, but the `&&` prints just the first one of each law,
        // which keeps a broken transform from flooding the log.
        int failures = 0;
        for (const Rows& g : glyphs)
            if (apply_all(law.left, g) != apply_all(law.right, g) && ++failures == 1)
                ADD_FAILURE() << law.what << " fails first for a glyph with rows " << testing::PrintToString(g);
        EXPECT_EQ(failures, 0) << law.what;
    }
}

TEST(TransformLaws, RotateRightIsTransposeThenMirror) {
    for (const Rows& g : real_glyphs()) {
        // The order of the two steps decides the direction. A dot at the top left stays there
        // under a transpose and the mirror takes it to the top right: a right turn. Mirrored
        // first, it goes to the top right and the transpose takes it to the bottom left: a left
        // turn.
        ASSERT_EQ(apply(TF_ROTATE_RIGHT, g), mirrored(apply(TF_TRANSPOSE, g)));
        ASSERT_EQ(apply(TF_ROTATE_LEFT, g), apply(TF_TRANSPOSE, mirrored(g)));
    }
}

// Shifts belong here because dots pushed over one edge come back at the opposite one. Bold and
// outline are left out, as they change the count; an inversion has its own rule, the 64 dots of
// the cell less those set.
TEST(TransformLaws, KeepTheNumberOfDots) {
    auto count = [](const Rows& rows) {
        int n = 0;
        for (uint8_t r : rows) n += __builtin_popcount(r);
        return n;
    };
    for (const Rows& g : real_glyphs())
        for (TfTransform t : {TF_ROTATE_RIGHT, TF_ROTATE_LEFT, TF_ROTATE_180, TF_TRANSPOSE, TF_SHIFT_LEFT,
                              TF_SHIFT_RIGHT, TF_SHIFT_UP, TF_SHIFT_DOWN}) {
            ASSERT_EQ(count(apply(t, g)), count(g)) << tf_name(t);
            ASSERT_EQ(count(apply(TF_INVERT, g)), 64 - count(g));
        }
}

// Hand-drawn glyphs: "#" a dot, "." none.
Rows drawn(const std::vector<std::string>& lines) {
    Rows rows;
    for (const std::string& line : lines) {
        // The leftmost character is the high bit, so ".#......" gives 0x40. The number of lines
        // sets the height.
        uint8_t r = 0;
        for (size_t x = 0; x < line.size(); ++x)
            if (line[x] == '#') r = static_cast<uint8_t>(r | (0x80 >> x));
        rows.push_back(r);
    }
    return rows;
}

struct Fixture {
    TfTransform transform;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// Bold adds a dot to the right of each dot without wrapping: "#......#" becomes "##.....#".
// Outline clears the dots and sets the empty cells that touch one, diagonals included, so a lone
// dot gives a ring of eight and one in a corner only three.
const Fixture FIXTURES[] = {
    {TF_BOLD,
     {"........", ".#......", ".#.#....", "#......#", "...##...", "........", "#######.", "........"},
     {"........", ".##.....", ".####...", "##.....#", "...###..", "........", "########", "........"}},
    {TF_OUTLINE,
     {"........", "........", "...#....", "........", "........", "........", "........", "........"},
     {"........", "..###...", "..#.#...", "..###...", "........", "........", "........", "........"}},
    {TF_OUTLINE,
     {"#.......", "........", "........", "...##...", "...##...", "........", "........", ".......#"},
     {".#......", "##......", "..####..", "..#..#..", "..#..#..", "..####..", "......##", "......#."}},
    {TF_ROTATE_RIGHT,
     {"###.....", "#.......", "........", "........", "........", "........", "........", "........"},
     {"......##", ".......#", ".......#", "........", "........", "........", "........", "........"}},
    {TF_SHIFT_RIGHT,
     {"#......#", "........", "........", "........", "........", "........", "........", "..#....."},
     {"##......", "........", "........", "........", "........", "........", "........", "...#...."}},
    {TF_SHIFT_UP,
     {"#.......", "........", "........", "........", "........", "........", "........", "..#....."},
     {"........", "........", "........", "........", "........", "........", "..#.....", "#......."}},
};

TEST(TransformFixtures, BoldOutlineAndTurnsDrawnByHand) {
    for (const Fixture& f : FIXTURES)
        EXPECT_EQ(apply(f.transform, drawn(f.before)), drawn(f.after)) << tf_name(f.transform);
}

TEST(TransformRows, TallCellsShiftAndTurnHalfButRefuseAQuarterTurn) {
    // A half turn swaps row y with row 15 - y and mirrors it: 0x80 in row 0 trades places with
    // 0x01 in row 15, and 0x3C, its own mirror, sits in rows 6 and 9, which add up to 15.
    Rows tall(16, 0);
    tall[0] = 0x80;
    tall[15] = 0x01;
    tall[6] = tall[9] = 0x3C;
    for (TfTransform t : {TF_ROTATE_RIGHT, TF_ROTATE_LEFT, TF_TRANSPOSE}) {
        // A fresh copy for each transform shows that a refusal leaves the rows as they were.
        Rows copy = tall;
        EXPECT_FALSE(tf_apply_rows(t, copy.data(), 8, 16)) << tf_name(t);
        EXPECT_EQ(copy, tall);
    }
    EXPECT_EQ(apply(TF_ROTATE_180, tall), tall);  // this one is symmetric by construction
    Rows down = apply(TF_SHIFT_DOWN, tall);
    EXPECT_EQ(down[0], 0x01);  // the last row came round to the top
    EXPECT_EQ(down[1], 0x80);
    EXPECT_EQ(down[7], 0x3C);
    EXPECT_EQ(down[10], 0x3C);
    EXPECT_EQ(apply(TF_SHIFT_UP, down), tall);
    Rows thirty_two(32, 0x11);
    EXPECT_TRUE(tf_apply_rows(TF_INVERT, thirty_two.data(), 8, 32));
    EXPECT_EQ(thirty_two, Rows(32, 0xEE));
    // The buffer holds 32 rows, so the height has to be refused before any row is touched.
    EXPECT_FALSE(tf_apply_rows(TF_INVERT, thirty_two.data(), 8, 33));
    EXPECT_FALSE(tf_apply_rows(TF_INVERT, thirty_two.data(), 8, 0));
}

// A cell narrower than the row byte: the dots stay inside it.
TEST(TransformRows, NarrowCellsKeepTheirDotsInside) {
    // Six columns use bits 7 to 2, 0x80 down to 0x04; the two low bits lie outside the cell and
    // must stay clear.
    Rows six = {0x84, 0x00, 0x00, 0x00, 0x00, 0x00};  // the first and the last of six dots
    Rows copy = six;
    EXPECT_TRUE(tf_apply_rows(TF_SHIFT_RIGHT, copy.data(), 6, 6));
    EXPECT_EQ(copy[0], 0xC0);  // the sixth dot came round to the first
    copy = six;
    EXPECT_TRUE(tf_apply_rows(TF_INVERT, copy.data(), 6, 6));
    // An empty row inverts to 0xFC rather than 0xFF, because only the six columns of the cell
    // flip.
    EXPECT_EQ(copy[1], 0xFC);
    copy = six;
    EXPECT_TRUE(tf_apply_rows(TF_ROTATE_RIGHT, copy.data(), 6, 6));
    // The top left dot turns to the top right, and the top right one to the bottom right, both in
    // column 5, 0x04.
    EXPECT_EQ(copy, (Rows{0x04, 0, 0, 0, 0, 0x04}));
    // Six by five is not square, so it can't take a quarter turn; nine columns don't fit in a row
    // byte.
    EXPECT_FALSE(tf_apply_rows(TF_ROTATE_RIGHT, copy.data(), 6, 5));
    EXPECT_FALSE(tf_apply_rows(TF_INVERT, copy.data(), 9, 5));
}

// A picture of w x h dots inside a larger buffer, the dots around it marked 7.
struct Canvas {
    static constexpr int STRIDE = 20;
    std::array<uint8_t, STRIDE * 12> bytes{};
    // The result points into `bytes`, so it is valid only while the canvas lives. Rows lie STRIDE
    // bytes apart, whatever `w` is, and nothing checks that the rectangle fits.
    TfDots at(int x, int y, int w, int h) { return TfDots{bytes.data() + y * STRIDE + x, w, h, STRIDE}; }
};

TEST(TransformDots, RectanglesKeepTheirShapeOrAreRefused) {
    for (int t = 0; t < TF_COUNT; ++t) {
        const TfTransform transform = static_cast<TfTransform>(t);
        Canvas c;
        c.bytes.fill(7);
        const TfDots picture = c.at(3, 2, 5, 3);
        // Overwrites every 7 inside the rectangle with 0 or 1. The dots fall at x 0 and 3, then 1
        // and 4, then 2, a pattern without symmetry between its rows.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) picture.dots[y * Canvas::STRIDE + x] = (x + 2 * y) % 3 == 0;
        const auto before = c.bytes;
        const bool done = tf_apply_dots(transform, picture);
        // Five by three is not square, so the table's `needs_square` alone tells which transforms
        // must refuse it.
        EXPECT_EQ(done, !tf_rows()[t].needs_square) << tf_name(transform);
        if (!done) {
            EXPECT_EQ(c.bytes, before) << tf_name(transform);
        }
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < Canvas::STRIDE; ++x)
                if (x < 3 || x >= 8 || y < 2 || y >= 5) {
                    ASSERT_EQ(c.bytes[static_cast<size_t>(y * Canvas::STRIDE + x)], 7) << tf_name(transform);
                }
    }
}

TEST(TransformDots, ShiftWrapsInsideTheRectangleAndBoldStopsAtItsEdge) {
    Canvas c;
    const TfDots picture = c.at(1, 1, 3, 2);
    picture.dots[2] = 1;  // the right-hand dot of the top row
    ASSERT_TRUE(tf_apply_dots(TF_BOLD, picture));
    EXPECT_EQ(c.bytes[1 * Canvas::STRIDE + 4], 0);  // nothing beyond the rectangle
    ASSERT_TRUE(tf_apply_dots(TF_SHIFT_RIGHT, picture));
    EXPECT_EQ(picture.dots[0], 1);
    EXPECT_EQ(picture.dots[1], 0);
    EXPECT_EQ(picture.dots[2], 0);
    // Rows 5 to 8 are clear of the first picture, so its dots can't disturb this one.
    const TfDots square = c.at(0, 5, 4, 4);
    square.dots[0] = 1;
    ASSERT_TRUE(tf_apply_dots(TF_ROTATE_RIGHT, square));
    EXPECT_EQ(square.dots[3], 1);
    EXPECT_EQ(square.dots[0], 0);
}

// The table is indexed by the enum's value, so each name must lead back to its own index. TF_COUNT
// is the answer for an unknown name; it lies past the last row and must not be used as an index.
TEST(TransformNames, EveryNameFindsItsRow) {
    for (int t = 0; t < TF_COUNT; ++t) EXPECT_EQ(tf_by_name(tf_rows()[t].name), t);
    EXPECT_EQ(tf_by_name("rotate"), TF_COUNT);
    EXPECT_EQ(tf_by_name(""), TF_COUNT);
}

}  // namespace
