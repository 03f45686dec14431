// The canvas display routines in-process on the test host: single dots,
// the full redraw, the XOR frame and the cursor moves, each checked against
// an independently drawn picture of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/canvas.h"
#include "canvas_model.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "support/kalmo_run.h"
#include "support/test_host.h"

using canvas_model::Model;

namespace {

// Rebuilds the picture from the bit planes themselves, so a test sees what the drawing code left
// in memory. Plane k supplies bit k of each pixel's colour.
Screen planes() {
    Screen s;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            // The leftmost pixel of a byte is its top bit: x = 10 lies in byte 1 of its row under
            // mask 0x20.
            int offset = y * GR_ROW_BYTES + x / 8, bit = 0x80 >> (x % 8), colour = 0;
            for (int k = 0; k < GR_PLANES; ++k)
                if (gr_plane(k)[offset] & bit) colour |= 1 << k;
            s.set(x, y, colour);
        }
    return s;
}

// Reads the planes at the moment of the call, so the pointer must already be in the state that the
// wanted picture shows.
void expect_screen(const Screen& want, const char* what) {
    std::string first;
    int n = count_differences(planes(), want, &first);
    EXPECT_EQ(n, 0) << what << ": " << n << " pixels differ, first at " << first;
}

// Puts the model's dots into the canvas and moves the cursor to its place.
void load(const Model& m) {
    // Clear dots are written too, so nothing of a previously loaded model survives. This only
    // stores the dots; the screen follows with redraw().
    for (int y = 0; y < CV_DOTS_Y; ++y)
        for (int x = 0; x < CV_DOTS_X; ++x) cv_put_dot(static_cast<int16_t>(x), static_cast<int16_t>(y), m.at(x, y) ? 1 : 0);
    // The limits are opened first, so that narrower ones cannot keep the cursor from the model's
    // place.
    cv_full_limits();
    cv_move_cursor_to(static_cast<int16_t>(m.cursor_x), static_cast<int16_t>(m.cursor_y));
}

// The pointer is an XOR crosshair, so it has to be off the screen while the pixels under it are
// repainted; otherwise taking it away later would leave marks.
void redraw() {
    ptr_hide();
    cv_redraw();
    ptr_show();
}

// A few set dots over several cells, around (9, 9) and in both corner cells.
Model sample() {
    Model m;
    for (int y = 8; y <= 10; ++y)
        for (int x = 8; x <= 10; ++x) m.set(x, y, 1);
    // Two diagonals, from (0, 0) to (7, 7) and from (127, 47) back to (120, 40), and a sloping row
    // of separate dots from (40, 20) to (61, 27).
    for (int i = 0; i < 8; ++i) {
        m.set(i, i, 1);
        m.set(127 - i, 47 - i, 1);
        m.set(40 + 3 * i, 20 + i, 1);
    }
    return m;
}

class CanvasDisplay : public ::testing::Test {
protected:
    // Each test starts from an empty canvas and a forgotten pointer. A failed allocation ends the
    // set-up, and the test body is then not run.
    void SetUp() override {
        use_test_host();
        ptr_forget();
        ASSERT_EQ(cv_alloc(), 1);
        cv_clear();
        cv_home();
    }
};

TEST_F(CanvasDisplay, DotSquareCentreAndPreviewPixel) {
    struct Case {
        int16_t x, y;
        int square_x, square_y, centre_x, centre_y, preview_x, preview_y;
    };
    // Squares lie 4 pixels apart from (21, 151), with the centre one pixel further in. The preview
    // starts at (20, 30) and leaves 4 pixel rows after every 8 dot rows: y = 40 gives 30 + 40 + 5
    // * 4 = 90.
    const Case cases[] = {
        {0, 0, 21, 151, 22, 152, 20, 30},       {127, 47, 529, 339, 530, 340, 147, 97},
        {5, 8, 41, 183, 42, 184, 25, 42},       {0, 7, 21, 179, 22, 180, 20, 37},
        {8, 40, 53, 311, 54, 312, 28, 90},      {120, 0, 501, 151, 502, 152, 140, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int16_t sx = 0, sy = 0;
        cv_dot_to_screen(c.x, c.y, &sx, &sy);
        EXPECT_EQ(sx, c.centre_x);
        EXPECT_EQ(sy, c.centre_y);

        Screen want;
        // A square is 3 by 3 pixels of the 4-pixel pitch, so the line between neighbouring dots
        // stays unpainted.
        want.fill(c.square_x, c.square_y, c.square_x + 2, c.square_y + 2, canvas_model::YELLOW);
        want.set(c.preview_x, c.preview_y, canvas_model::YELLOW);
        cv_set_dot(c.x, c.y);
        expect_screen(want, "set");
        EXPECT_EQ(cv_canvas()[c.y * CV_STRIDE + c.x], 1);

        cv_clear_dot(c.x, c.y);
        // Besides checking the clearing, this proves the screen blank again, which the next case's
        // picture starts from.
        expect_screen(Screen{}, "cleared");
        EXPECT_EQ(cv_canvas()[c.y * CV_STRIDE + c.x], 0);
    }
}

TEST_F(CanvasDisplay, RedrawClearsBelowTheBandAndShowsThePointerOnce) {
    // White everywhere first, so that any pixel the redraw fails to clear shows up; rows 0 to 19
    // must stay white.
    gr_fill_box(0, 0, GR_MAX_X, GR_MAX_Y, GR_WHITE, 0);
    Model m = sample();
    m.cursor_x = 9;
    m.cursor_y = 9;
    load(m);
    redraw();
    Screen want;
    want.fill(0, 0, 639, 19, canvas_model::WHITE);
    canvas_model::draw_canvas_display(want, m);
    expect_screen(want, "redraw");

    // An empty canvas: lines and labels only, the preview all black.
    load(Model{});
    // No clearing in between: the second redraw itself has to remove the first one's dots and
    // pointer.
    redraw();
    canvas_model::draw_canvas_display(want, Model{});
    expect_screen(want, "empty canvas");
}

TEST_F(CanvasDisplay, ClearingADotRepaintsOnlyTheInteriorOfItsSquare) {
    Model m = sample();
    m.cursor_x = 9;
    m.cursor_y = 9;
    load(m);
    redraw();
    ptr_hide();
    // Dot (9, 9) is the middle of the 3 by 3 block, so painting one pixel too far on any side
    // would damage a set neighbour.
    cv_clear_dot(9, 9);
    ptr_show();
    m.set(9, 9, 0);
    Screen want;
    canvas_model::draw_canvas_display(want, m);
    expect_screen(want, "dot (9, 9) cleared among set neighbours");
}

TEST_F(CanvasDisplay, SettingASetDotPaintsItAgain) {
    Model m = sample();
    m.cursor_x = 30;
    m.cursor_y = 30;
    load(m);
    redraw();
    ptr_hide();
    // The canvas still holds 1 for this dot, so the pixel comes back only if cv_set_dot paints
    // without first comparing the old value.
    gr_pset(22 + 4 * 9, 152 + 4 * 9, GR_BLACK, 0);  // spoil the centre of dot (9, 9)
    cv_set_dot(9, 9);
    ptr_show();
    EXPECT_EQ(cv_canvas()[9 * CV_STRIDE + 9], 1);
    Screen want;
    canvas_model::draw_canvas_display(want, m);
    expect_screen(want, "dot (9, 9) set again");
}

TEST_F(CanvasDisplay, FrameDrawnTwiceLeavesNoTrace) {
    Model m = sample();
    load(m);
    redraw();
    ptr_hide();
    // Taken with the pointer hidden, so the crosshair is in neither picture.
    const Screen base = planes();

    // Besides plain rectangles: the whole canvas, corners given in reverse, a horizontal line, a
    // vertical line and a single dot.
    const CvRect rects[] = {
        {0, 0, 127, 47}, {3, 2, 10, 9}, {10, 9, 3, 2}, {5, 5, 20, 5}, {7, 1, 7, 30}, {4, 4, 4, 4},
    };
    for (const CvRect& r : rects) {
        SCOPED_TRACE(std::to_string(r.x1) + "," + std::to_string(r.y1) + " - " + std::to_string(r.x2) + "," +
                     std::to_string(r.y2));
        // Each edge inverts the red plane once along its line through the dot
        // centres; where two edges meet (the corners) the pixel keeps its colour.
        int x1 = 4 * std::min(r.x1, r.x2) + 22, x2 = 4 * std::max(r.x1, r.x2) + 22;
        int y1 = 4 * std::min(r.y1, r.y2) + 152, y2 = 4 * std::max(r.y1, r.y2) + 152;
        Screen want = base;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                // Edges that coincide count once, or a flat frame would cancel itself. The line
                // from (5, 5) to (20, 5) inverts all but its two end pixels, and the single dot
                // has two edges on one pixel, so nothing changes.
                int edges = (y == y1) + (y2 != y1 && y == y2) + (x == x1) + (x2 != x1 && x == x2);
                if (edges % 2) want.set(x, y, base.at(x, y) ^ canvas_model::RED);
            }
        cv_xor_frame(r);
        expect_screen(want, "frame drawn once");
        cv_xor_frame(r);
        expect_screen(base, "frame drawn twice");
    }
}

TEST_F(CanvasDisplay, CursorMovesAllOrNothing) {
    struct Case {
        int16_t left, top, right, bottom;  // limits
        int16_t x, y, dx, dy;              // start and move
        int16_t want_x, want_y;
    };
    // Right and bottom are exclusive: with limits 10 to 20 the last place is 19. A move that
    // breaks a limit on one axis is dropped on both, so (127, 10) by (1, 1) stays at (127, 10) and
    // does not slide to (127, 11).
    const Case cases[] = {
        {0, 0, 128, 48, 127, 0, 1, 0, 127, 0},       {0, 0, 128, 48, 127, 10, 1, 1, 127, 10},
        {0, 0, 128, 48, 2, 0, -3, 0, 2, 0},          {0, 0, 128, 48, 2, 0, -2, 0, 0, 0},
        {0, 0, 128, 48, 126, 46, 1, 1, 127, 47},     {0, 0, 128, 48, 0, 47, 0, 1, 0, 47},
        {0, 0, 128, 48, 100, 20, 28, 0, 100, 20},     {0, 0, 128, 48, 60, 20, -60, 27, 0, 47},
        {10, 10, 20, 20, 19, 15, 1, 0, 19, 15},      {10, 10, 20, 20, 19, 15, -9, 0, 10, 15},
        {10, 10, 20, 20, 15, 10, 0, -1, 15, 10},     {10, 10, 20, 20, 15, 19, 4, 0, 19, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " by " + std::to_string(c.dx) + "," +
                     std::to_string(c.dy));
        cv_set_limits(c.left, c.top, c.right, c.bottom);
        cv_move_cursor_to(c.x, c.y);
        ASSERT_EQ(cv_cursor_x(), c.x);
        ASSERT_EQ(cv_cursor_y(), c.y);
        // Taken after the cursor is at its start, so the picture already contains the crosshair
        // there and only the relative move is judged.
        Screen want = planes();
        cv_move_cursor_by(c.dx, c.dy);
        EXPECT_EQ(cv_cursor_x(), c.want_x);
        EXPECT_EQ(cv_cursor_y(), c.want_y);
        // XOR at the old place removes the crosshair and at the new place draws it. A refused move
        // must leave every pixel as it was.
        if (c.want_x != c.x || c.want_y != c.y) {
            canvas_model::xor_crosshair(want, 4 * c.x + 22, 4 * c.y + 152);
            canvas_model::xor_crosshair(want, 4 * c.want_x + 22, 4 * c.want_y + 152);
        }
        expect_screen(want, "pointer");
    }
    // The last case left limits of 10 to 20, which do not contain (5, 5).
    cv_full_limits();
    cv_move_cursor_to(5, 5);
    const Screen before = planes();
    // One step past the right edge and one above the top: both calls must leave the cursor and the
    // screen alone.
    cv_move_cursor_to(128, 5);
    cv_move_cursor_to(5, -1);
    EXPECT_EQ(cv_cursor_x(), 5);
    EXPECT_EQ(cv_cursor_y(), 5);
    expect_screen(before, "targets off the canvas");
}

}  // namespace
