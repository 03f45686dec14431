// The area state and the fill and transfer steps on a canvas in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areaedit/areaedit.h"
#include "canvas/canvas.h"
#include "canvas_dots.h"
#include "support/test_host.h"

namespace {

// Drives the area choice and its fill and transfer steps on the in-memory canvas, then compares
// the result dot by dot. Tests place an anchor and a cursor through choose(), run a step on the
// resulting rectangle and read back dots, limits or the rectangle. Expected pictures are built as
// whole canvases from short dot lists, so a stray change outside the rectangle fails too. Canvas,
// cursor, limits and area state are shared by all these calls, so the fixture sets them up before
// each test.
struct Dot {
    int x, y;
};

// The result is assigned to as well as read: tests set a dot with dot(x, y) = 1.
CanvasDot dot(int x, int y) { return canvas_dot(x, y); }

std::vector<uint8_t> canvas_copy() {
    return canvas_dots();
}

// A dot's place in a copy of the canvas.
size_t canvas_index(int x, int y) { return static_cast<size_t>(y * CV_STRIDE + x); }

// The canvas as it would be with only `dots` set.
std::vector<uint8_t> canvas_with(const std::vector<Dot>& dots) {
    // The size counts dots while canvas_index steps by CV_STRIDE, so the two agree only while a
    // row's stride equals its width.
    std::vector<uint8_t> c(CV_DOTS_X * CV_DOTS_Y, 0);
    for (const Dot& d : dots) c[canvas_index(d.x, d.y)] = 1;
    return c;
}

// The first differing dot, or "" when the canvas equals `want`.
std::string first_difference(const std::vector<uint8_t>& want) {
    // Dots compare as zero or nonzero, so the value of a set dot doesn't matter. Rows are scanned
    // from the top, so the difference named is the topmost, then the leftmost.
    for (int y = 0; y < CV_DOTS_Y; ++y)
        for (int x = 0; x < CV_DOTS_X; ++x)
            if ((dot(x, y) != 0) != (want[canvas_index(x, y)] != 0))
                return "dot (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       std::to_string(static_cast<uint8_t>(dot(x, y)));
    return "";
}

// Chooses a rectangle the way the Edit menu does: anchor, then cursor.
void choose(int ax, int ay, int cx, int cy) {
    // ae_begin and ae_track take no position, so the cursor has to be moved before each of them.
    cv_move_cursor_to(static_cast<int16_t>(ax), static_cast<int16_t>(ay));
    ae_begin();
    cv_move_cursor_to(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
    ae_track();
}

class areaedit_steps : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_host();
        ASSERT_EQ(cv_alloc(), 1);
        cv_home();
        // Drops a choice an earlier test may have left under way.
        ae_set_inactive();
    }
};

TEST_F(areaedit_steps, TrackSpansAnchorAndCursorInEitherOrder) {
    // The anchor is right of and below the cursor, yet the corners must come out ordered, with x1
    // <= x2 and y1 <= y2.
    choose(20, 15, 10, 10);
    CvRect r = ae_rect();
    EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2}), (std::vector<int>{10, 10, 20, 15}));
    EXPECT_EQ(ae_active(), 1);

    // A refused motion leaves the rectangle as it was.
    cv_set_limits(0, 0, 11, 11);
    // Row 40 is outside the limits, so the cursor stays at (10,10). Had it moved, tracking from
    // anchor (20,15) would give (5,15)-(20,40).
    cv_move_cursor_to(5, 40);
    ae_track();
    r = ae_rect();
    EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2}), (std::vector<int>{10, 10, 20, 15}));
    cv_full_limits();
}

TEST_F(areaedit_steps, PlacementLimitsKeepTheShiftedRectangleOnTheCanvas) {
    choose(10, 10, 20, 15);
    ae_limit_placement();
    int16_t l = 0, t = 0, r = 0, b = 0;
    cv_get_limits(&l, &t, &r, &b);
    // The cursor sits on the far corner, 10 right of and 5 below the top left one, so going below
    // x 10 or y 5 would push the rectangle off the canvas. The right and bottom limits are
    // exclusive: 128 and 48 still allow (127,47).
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{10, 5, 128, 48}));
    EXPECT_EQ(cv_allowed(10, 5), 1);
    EXPECT_EQ(cv_allowed(9, 5), 0);
    EXPECT_EQ(cv_allowed(10, 4), 0);
    EXPECT_EQ(cv_allowed(127, 47), 1);
}

TEST_F(areaedit_steps, OneDotOrNoAreaKeepsTheFullLimits) {
    choose(7, 9, 7, 9);
    ae_limit_placement();
    int16_t l = 0, t = 0, r = 0, b = 0;
    cv_get_limits(&l, &t, &r, &b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{0, 0, 128, 48}));

    // Without a choice under way the rectangle falls back to the cursor's dot.
    choose(1, 1, 30, 30);
    // Ends the choice, so the earlier (1,1)-(30,30) must not show in ae_rect.
    ae_set_inactive();
    cv_move_cursor_to(3, 4);
    EXPECT_EQ(ae_has_area(), 0);
    const CvRect one = ae_rect();
    EXPECT_EQ((std::vector<int>{one.x1, one.y1, one.x2, one.y2}), (std::vector<int>{3, 4, 3, 4}));
}

// One operation on a small picture: the dots set before, the rectangle
// (anchor, cursor), the step and the dots set after, on the whole canvas.
struct StepCase {
    const char* name;
    std::vector<Dot> before;
    int ax, ay, cx, cy;
    int op;      // area operation code, or FILL_STEP + fill value
    int dx, dy;  // offset of Copy and Move
    std::vector<Dot> after;
};
// Splits the one op field in two: values from 10 up go to ae_fill_area with 10 taken off, lower
// ones to ae_transfer_area. Area operation codes must therefore stay below 10.
constexpr int FILL_STEP = 10;

// Overlapping cases catch steps that read dots they have already written: copying (0,0)-(3,0)
// right by 1 in place, left to right, would smear the dot at 0 as far as 4. In the mirror over
// columns 20 to 24, x becomes 44 - x, so 20 and 21 land on 24 and 23 while 22 stays.
const std::vector<StepCase> STEP_CASES = {
    {"copy right over itself takes the snapshot", {{0, 0}}, 0, 0, 3, 0, AE_COPY, 1, 0,
     {{0, 0}, {1, 0}}},
    {"move right over itself", {{0, 0}}, 0, 0, 3, 0, AE_MOVE, 1, 0, {{1, 0}}},
    {"copy left over itself", {{4, 0}}, 4, 0, 1, 0, AE_COPY, -1, 0, {{3, 0}, {4, 0}}},
    {"move left over itself", {{1, 0}, {3, 0}}, 1, 0, 3, 0, AE_MOVE, -1, 0, {{0, 0}, {2, 0}}},
    {"copy of clear dots clears", {{40, 20}, {41, 21}, {60, 30}}, 30, 20, 31, 21, AE_COPY, 10, 0,
     {{60, 30}}},
    {"copy by nothing", {{5, 5}, {6, 7}}, 5, 5, 7, 7, AE_COPY, 0, 0, {{5, 5}, {6, 7}}},
    {"move by nothing", {{5, 5}, {6, 7}}, 5, 5, 7, 7, AE_MOVE, 0, 0, {{5, 5}, {6, 7}}},
    {"move across cells, destination wins", {{8, 8}, {9, 9}, {12, 12}}, 8, 8, 12, 12, AE_MOVE, 2, 2,
     {{10, 10}, {11, 11}, {14, 14}}},
    {"copy one dot", {{0, 47}}, 0, 47, 0, 47, AE_COPY, 127, -47, {{0, 47}, {127, 0}}},
    {"move one dot", {{0, 47}}, 0, 47, 0, 47, AE_MOVE, 127, -47, {{127, 0}}},
    {"h mirror odd width", {{20, 3}, {21, 3}}, 20, 3, 24, 3, AE_H_MIRROR, 0, 0, {{23, 3}, {24, 3}}},
    {"h mirror keeps the middle column", {{22, 1}, {20, 2}}, 20, 1, 24, 2, AE_H_MIRROR, 0, 0,
     {{22, 1}, {24, 2}}},
    {"v mirror one column", {{50, 10}}, 50, 10, 50, 12, AE_V_MIRROR, 0, 0, {{50, 12}}},
    {"v mirror keeps the middle row", {{50, 11}, {51, 10}}, 51, 12, 50, 10, AE_V_MIRROR, 0, 0,
     {{50, 11}, {51, 12}}},
    {"h mirror one dot", {{9, 9}}, 9, 9, 9, 9, AE_H_MIRROR, 0, 0, {{9, 9}}},
    {"v mirror one dot", {{9, 9}}, 9, 9, 9, 9, AE_V_MIRROR, 0, 0, {{9, 9}}},
    {"fill", {{2, 2}}, 1, 1, 3, 2, FILL_STEP + AE_FILL, 0, 0,
     {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
    {"delete", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1, 1, 2, 2, FILL_STEP + AE_DELETE, 0, 0,
     {{0, 0}, {3, 3}}},
    {"fill one dot", {}, 127, 47, 127, 47, FILL_STEP + AE_FILL, 0, 0, {{127, 47}}},
    {"delete one dot", {{127, 47}, {126, 47}}, 127, 47, 127, 47, FILL_STEP + AE_DELETE, 0, 0,
     {{126, 47}}},
};

TEST_F(areaedit_steps, StepsChangeExactlyTheirRectangles) {
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.name);
        // The cases share one canvas, so dots of the previous one must go first.
        cv_clear();
        for (const Dot& d : c.before) dot(d.x, d.y) = 1;
        choose(c.ax, c.ay, c.cx, c.cy);
        const CvRect chosen = ae_rect();
        if (c.op >= FILL_STEP) {
            ae_fill_area(static_cast<int16_t>(c.op - FILL_STEP));
        } else {
            ae_transfer_area(static_cast<int16_t>(c.op), static_cast<int16_t>(c.dx),
                             static_cast<int16_t>(c.dy));
        }
        EXPECT_EQ(first_difference(canvas_with(c.after)), "");
        // The rectangle must stay on the source, even after a Copy or Move to another place.
        const CvRect kept = ae_rect();
        EXPECT_EQ((std::vector<int>{kept.x1, kept.y1, kept.x2, kept.y2}),
                  (std::vector<int>{chosen.x1, chosen.y1, chosen.x2, chosen.y2}));
        ae_set_inactive();
    }
}

TEST_F(areaedit_steps, WholeCanvasHMirrorExchangesGlyphColumns) {
    // A different, lopsided picture in every cell.
    for (int y = 0; y < CV_DOTS_Y; ++y)
        for (int x = 0; x < CV_DOTS_X; ++x) dot(x, y) = ((x * 7 + y * 3 + x * y) % 5 == 0) ? 1 : 0;
    // Taken before the mirror, which overwrites the canvas it reads from.
    const std::vector<uint8_t> before = canvas_copy();
    choose(0, 0, 127, 47);
    ae_transfer_area(AE_H_MIRROR, 0, 0);

    for (int code = 0x20; code <= 0x7F; ++code) {
        // The 96 codes fill 16 columns and 6 rows of 8x8 cells. Code 0x41 gives k = 1 and r = 2,
        // the cell starting at (8,16).
        const int k = code & 15, r = (code >> 4) - 2;
        const int to = 15 - k;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                // Mirroring sends x to 127 - x, which swaps cells and also reverses the dots
                // within each. For k = 1 and i = 0, the dot at x 112 must be the one that was at x
                // 15.
                const uint8_t was = before[canvas_index(8 * k + (7 - i), 8 * r + j)];
                ASSERT_EQ(dot(8 * to + i, 8 * r + j), was)
                    << "glyph " << std::hex << code << " dot " << i << "," << j;
            }
    }
}

}  // namespace
