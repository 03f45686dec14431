// The canvas display as the real program shows it: the start-up screen pixel
// for pixel, and the editor cursor held within the canvas.
#include <gtest/gtest.h>

#include <string>

#include "canvas_model.h"
#include "support/kalmo_run.h"

using canvas_model::expected_screen;
using canvas_model::Header;
using canvas_model::Model;

namespace {

std::string repeat(const std::string& step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "; " : "") + step;
    return s;
}

void expect_screen(const Screen& got, const Screen& want) {
    std::string first;
    int n = count_differences(got, want, &first);
    EXPECT_EQ(n, 0) << n << " pixels differ, first at " << first;
}

TEST(CanvasScreen, StartUpShowsDefaultFontGridLabelsAndCursor) {
    Model m = canvas_model::default_font();
    ASSERT_NE(gr_glyph('A'), nullptr);
    expect_screen(run_and_snap(""), expected_screen(m, Header::Main));
}

// Cursor moves at the top level: a target outside the canvas is dropped
// whole, never shortened or slid along the edge.
struct CursorCase {
    const char* name;
    std::string script;
    int x, y;
};

TEST(CanvasScreen, CursorMovesAllOrNothing) {
    const CursorCase cases[] = {
        {"left and up at the origin", "left; up; move -8 -8", 0, 0},
        {"right edge reached, not passed", repeat("right", 128), 127, 0},
        {"bottom edge reached, not passed", repeat("down", 48), 0, 47},
        {"diagonal at the right edge", repeat("right", 127) + "; " + repeat("down", 10) + "; move 8 8", 127, 10},
        {"three left from x 2", "right; right; move -24 0", 2, 0},
        {"mouse steps of several dots", "move 24 16; move -8 0", 2, 2},
    };
    Model start = canvas_model::default_font();
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = start;
        m.cursor_x = c.x;
        m.cursor_y = c.y;
        expect_screen(run_and_snap(c.script), expected_screen(m, Header::Main));
    }
}

}  // namespace
