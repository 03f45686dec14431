// Dot edit mode through the real program: keys, clicks and drags, checked on
// the whole screen (magnified squares, preview pixels, header band and the
// pointer drawn exactly once on the editor cursor).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_model.h"
#include "support/kalmo_run.h"

using canvas_model::expected_screen;
using canvas_model::Header;
using canvas_model::Model;

namespace {

struct DotChange {
    int x, y, value;
};

// One run of the program and the state it must end in. A dot missing from the list is expected as
// the default font has it, so a stray change anywhere fails the case.
struct DotCase {
    const char* name;
    std::string script;             // after "d" has entered dot edit mode
    std::vector<DotChange> dots;    // the canvas afterwards, where it differs from the default font
    int cursor_x, cursor_y;
    Header header;                  // Dot while the mode is still running
};

// Sets dots 0..n-1 of row 0 in the empty cell of 0x20 and goes back to (0, 0).
std::string preset_row(int n) {
    // For n = 3 the script is z, right, z, right, z, left, left: one step back fewer than there
    // are dots, which ends on dot 0. It has no trailing separator, so callers add their own.
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? "; right; " : "") + "\"z\"";
    for (int i = 1; i < n; ++i) s += "; left";
    return s;
}

void run_cases(const std::vector<DotCase>& cases, const RunOptions& options = {}) {
    Model start = canvas_model::default_font();
    for (const DotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, as each script runs from the start and inherits no dots from
        // the case before.
        Model m = start;
        for (const DotChange& d : c.dots) m.set(d.x, d.y, d.value);
        m.cursor_x = c.cursor_x;
        m.cursor_y = c.cursor_y;
        // The leading d enters dot edit mode, so the scripts begin inside it.
        Screen got = run_and_snap("\"d\"; " + c.script, {}, options);
        std::string first;
        int n = count_differences(got, expected_screen(m, c.header), &first);
        EXPECT_EQ(n, 0) << n << " pixels differ, first at " << first;
    }
}

// The file goes into a new temporary directory that becomes the program's working directory, so
// the setting reaches only runs given these options.
RunOptions with_config(const std::string& text) {
    RunOptions options;
    options.cwd = make_temp_dir();
    write_file(options.cwd + "/KALMO.CFG", text);
    return options;
}

TEST(CanvasDotEdit, HeaderBandOnEntry) {
    run_cases({{"entered, nothing done", "", {}, 0, 0, Header::Dot},
               {"Esc leaves, display kept", "right; \"z\"; esc", {{1, 0, 1}}, 1, 0, Header::Main}});
}

TEST(CanvasDotEdit, KeysSetAndClearTheDotUnderTheCursor) {
    // Dots set and then cleared in an empty cell do not appear in the lists. Mouse moves count 8
    // to a dot: 3 * 336 + 8 = 1016 across and 296 + 80 = 376 down lead to dot (127, 47).
    run_cases({
        {"z and Z set, x and X clear",
         "\"z\"; right; \"Z\"; right; \"Z\"; \"x\"; right; \"z\"; \"X\"",
         {{0, 0, 1}, {1, 0, 1}},
         3, 0, Header::Dot},
        {"Enter sets, Shift+Enter clears, no drag follows",
         "return; right; right; return; hold shift; return; release shift; right; move 8 0",
         {{0, 0, 1}},
         4, 0, Header::Dot},
        {"setting a set dot keeps it set", "\"z\"; \"z\"; return", {{0, 0, 1}}, 0, 0, Header::Dot},
        {"dots of a glyph's cell",
         "down; down; down; down; down; down; down; down; right; right; right; \"x\"; \"z\"; right; \"x\"",
         {{3, 8, 1}, {4, 8, 0}},
         4, 8, Header::Dot},
        {"the cell of 0x7F like any other",
         "move 336 0; move 336 0; move 336 0; move 8 0; move 0 296; move 0 80; \"z\"; left; \"z\"; \"x\"",
         {{127, 47, 1}, {126, 47, 0}},
         126, 47, Header::Dot},
        {"other keys ignored", "\"q\"; \"1\"; bs; del; f3", {}, 0, 0, Header::Dot},
    });
}

TEST(CanvasDotEdit, LeftDragPaintsWhereTheCursorRests) {
    // Painting happens at the press and at each place a motion ends, not along the way: 24 counts
    // go from dot 0 to dot 3 and leave 1 and 2 clear. In the Shift case dots 2 and 3 are set
    // beforehand, so their clearing is visible, and dot 4 is set once Shift is up.
    run_cases({
        {"click, drag, release, move on",
         "hold left; move 8 0; move 8 0; release left; move 8 0; move 0 8",
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
         3, 1, Header::Dot},
        {"a motion of three dots paints the end dot only",
         "hold left; move 24 0; release left",
         {{0, 0, 1}, {3, 0, 1}},
         3, 0, Header::Dot},
        {"arrow keys during a drag paint the new place",
         "hold left; down; right; release left",
         {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}},
         1, 1, Header::Dot},
        {"Shift read again at every dot",
         "right; right; \"z\"; right; \"z\"; left; left; left; "
         "hold left; move 8 0; hold shift; move 8 0; move 8 0; release shift; move 8 0; release left",
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 1}},
         4, 0, Header::Dot},
        {"Shift held from the start clears the whole drag",
         preset_row(3) + "; hold shift left; move 8 0; release left; release shift; move 8 0",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}},
         2, 0, Header::Dot},
    });
}

TEST(CanvasDotEdit, RightButtonLeavesWhenEraseFlagClear) {
    // Without the setting, the right button ends the mode. The x typed afterwards reaches the main
    // menu, so the dot under the cursor must survive it.
    run_cases({
        {"right click leaves without touching the dot",
         "\"z\"; hold right; release right; \"x\"",
         {{0, 0, 1}},
         0, 0, Header::Main},
        {"right drag does not erase", "\"z\"; right; \"z\"; left; hold right; move 8 0; release right",
         {{0, 0, 1}, {1, 0, 1}}, 1, 0, Header::Main},
    });
}

TEST(CanvasDotEdit, RightButtonErasesWhenEraseFlagSet) {
    // With RB_DOT_OFF the button erases and the mode goes on: of four set dots the drag clears 0
    // to 2, and the move after the release leaves dot 3 set. Shift with the right button still
    // leaves the mode, and dot 0 must stay set.
    run_cases(
        {
            {"right drag erases where the cursor rests",
             preset_row(4) + "; hold right; move 8 0; move 8 0; release right; move 8 0",
             {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 1}},
             3, 0, Header::Dot},
            {"Esc still leaves", preset_row(2) + "; hold right; release right; esc; \"z\"",
             {{0, 0, 0}, {1, 0, 1}}, 0, 0, Header::Main},
            {"Shift+right click escapes to the top without clearing",
             preset_row(1) + "; hold shift right; release shift right",
             {{0, 0, 1}},
             0, 0, Header::Main},
        },
        with_config("RB_DOT_OFF\n"));
}

}  // namespace
