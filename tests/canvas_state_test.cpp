// The font canvas buffers, the cursor limits and the editor cursor's home.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas/canvas.h"
#include "ui/ui.h"

namespace {

// A rectangle of dots, half-open as the cases below show: left and top belong to it, right and
// bottom lie one past its last column and row, so {0, 0, 128, 48} is the full canvas.
struct Limits {
    int16_t left, top, right, bottom;
};

Limits limits() {
    Limits l{};
    cv_get_limits(&l.left, &l.top, &l.right, &l.bottom);
    return l;
}

void expect_limits(const Limits& want) {
    Limits l = limits();
    EXPECT_EQ(l.left, want.left);
    EXPECT_EQ(l.top, want.top);
    EXPECT_EQ(l.right, want.right);
    EXPECT_EQ(l.bottom, want.bottom);
}

TEST(CanvasState, AllocGivesTheTwoBuffersAndTheCanvasOfAnEmptyFontIsClear) {
    cv_init();
    ASSERT_EQ(cv_alloc(), 1);
    ASSERT_NE(cv_work_buffer(), nullptr);
    ASSERT_NE(ui_save_under(), nullptr);
    EXPECT_NE(cv_work_buffer(), ui_save_under());
    const CvCanvas canvas = cv_canvas();
    // ASSERT ends the test at the first set dot, so a canvas that isn't clear gives one message,
    // not thousands.
    for (int i = 0; i < CV_DOTS_X * CV_DOTS_Y; ++i) ASSERT_EQ(canvas[i], 0) << "dot " << i;
    // The buffers are kept: a second call hands out the same ones.
    uint8_t* work = cv_work_buffer();
    ASSERT_EQ(cv_alloc(), 1);
    EXPECT_EQ(cv_work_buffer(), work);
}

TEST(CanvasState, ClearEmptiesEveryDotTheCellsOf20hAnd7FhIncluded) {
    ASSERT_EQ(cv_alloc(), 1);
    for (int16_t y = 0; y < CV_DOTS_Y; ++y)
        for (int16_t x = 0; x < CV_DOTS_X; ++x) cv_put_dot(x, y, 1);
    // Shows that the dots were really set; without it the checks after cv_clear would also pass on
    // a canvas that had been empty all along.
    EXPECT_EQ(cv_canvas()[0], 1);
    cv_clear();
    EXPECT_EQ(cv_canvas()[0], 0);                     // top-left dot of 0x20
    EXPECT_EQ(cv_canvas()[47 * CV_STRIDE + 127], 0);  // bottom-right dot of 0x7F
    const CvCanvas canvas = cv_canvas();
    for (int i = 0; i < CV_DOTS_X * CV_DOTS_Y; ++i) ASSERT_EQ(canvas[i], 0) << "dot " << i;
}

// A negative left or top becomes 0, and a right past 128 or a bottom past 48 is cut to that. Left
// and top have no upper clamp: {130, 50, 200, 60} keeps 130 and 50, giving a rectangle with left >
// right that holds no dot.
TEST(CanvasState, SetLimitsClampsOnlyEdgesThatLeaveTheCanvas) {
    struct Case {
        Limits in, out;
    };
    const Case cases[] = {
        {{0, 0, 600, 400}, {0, 0, 128, 48}},
        {{-5, -1, 10, 12}, {0, 0, 10, 12}},
        {{3, 4, 100, 40}, {3, 4, 100, 40}},
        {{130, 50, 200, 60}, {130, 50, 128, 48}},
        {{0, 0, 128, 48}, {0, 0, 128, 48}},
    };
    for (const Case& c : cases) {
        cv_set_limits(c.in.left, c.in.top, c.in.right, c.in.bottom);
        expect_limits(c.out);
    }
}

// With {10, 5, 20, 9} the allowed columns are 10 to 19 and the rows 5 to 8, so (19, 8) passes
// while (20, 8) and (19, 9) fail.
TEST(CanvasState, AllowedIncludesLeftTopExcludesRightBottom) {
    struct Case {
        Limits limits;
        int16_t x, y, allowed;
    };
    const Case cases[] = {
        {{0, 0, 128, 48}, 0, 0, 1},    {{0, 0, 128, 48}, 127, 47, 1}, {{0, 0, 128, 48}, 128, 0, 0},
        {{0, 0, 128, 48}, 0, 48, 0},   {{0, 0, 128, 48}, -1, 0, 0},   {{0, 0, 128, 48}, 0, -1, 0},
        {{10, 5, 20, 9}, 10, 5, 1},    {{10, 5, 20, 9}, 19, 8, 1},    {{10, 5, 20, 9}, 20, 8, 0},
        {{10, 5, 20, 9}, 19, 9, 0},    {{10, 5, 20, 9}, 9, 6, 0},     {{10, 5, 20, 9}, 12, 4, 0},
    };
    for (const Case& c : cases) {
        // The limits persist between calls, so each case sets its own before asking.
        cv_set_limits(c.limits.left, c.limits.top, c.limits.right, c.limits.bottom);
        EXPECT_EQ(cv_allowed(c.x, c.y), c.allowed) << c.x << "," << c.y << " in " << c.limits.left << ","
                                                   << c.limits.top << "," << c.limits.right << ","
                                                   << c.limits.bottom;
    }
}

TEST(CanvasState, HomePutsTheCursorAtTheOriginWithFullLimits) {
    cv_set_limits(5, 5, 9, 9);
    cv_home();
    EXPECT_EQ(cv_cursor_x(), 0);
    EXPECT_EQ(cv_cursor_y(), 0);
    expect_limits({0, 0, 128, 48});
    // Narrowed again, because cv_home has already restored the full limits and cv_full_limits
    // would otherwise have nothing to change.
    cv_set_limits(1, 2, 3, 4);
    cv_full_limits();
    expect_limits({0, 0, 128, 48});
}

}  // namespace
