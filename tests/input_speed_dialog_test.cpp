// The mouse speed dialog, run through the Option menu of the real program:
// what it shows in the header band, and the mouse step it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "gfx/gfx.h"
#include "support/kalmo_run.h"

namespace {

// Runs the program with scripted input and judges the dialog from screen snapshots alone. One test
// stops the script while the dialog is open and compares the header band with one drawn here; the
// other leaves the dialog and finds the stored step by moving the editor cursor. Both bounds of
// the band are inclusive.
constexpr int BAND_RIGHT = 511;
constexpr int BAND_BOTTOM = 19;
constexpr int WHITE = 7;

const std::string OPEN = "\"o\"; \"m\"";

// Joins with "; " only between steps, so the result can be put into a longer script; n = 0 gives
// an empty string.
std::string repeat(const std::string& step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "; " : "") + step;
    return s;
}

// Text as the interface draws it: glyph rows one below the cell's top.
void put_text(Screen& s, int x, int y, const std::string& text) {
    for (char ch : text) {
        const uint8_t* g = gr_glyph(static_cast<uint8_t>(ch));
        for (int r = 0; r < GR_GLYPH_BYTES; ++r)
            for (int b = 0; b < 8; ++b)
                if (g[r] & (0x80 >> b)) s.set(x + b, y + 1 + r, WHITE);
        x += 8;
    }
}

// The label's 13 characters of 8 pixels fill columns 0 to 103, and the value starts at 105. Since
// the whole band is compared, a digit left over from a longer value shows as a difference.
Screen dialog_band(const std::string& value) {
    Screen s;
    put_text(s, 0, 0, "Mouse speed :");
    put_text(s, 0, 10, "\x03:fast  \x04:slow");
    put_text(s, 105, 0, value);
    return s;
}

// Writes to first only at the first pixel that differs, in row order, and leaves it alone when the
// bands match.
int band_differences(const Screen& got, const Screen& want, std::string* first) {
    int n = 0;
    for (int y = 0; y <= BAND_BOTTOM; ++y)
        for (int x = 0; x <= BAND_RIGHT; ++x)
            if (got.at(x, y) != want.at(x, y) && n++ == 0)
                *first = std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(got.at(x, y)) +
                         " want " + std::to_string(want.at(x, y));
    return n;
}

struct FieldCase {
    const char* name;
    std::string keys;  // after the dialog opened
    const char* shown;
};

TEST(InputSpeedDialog, DrawsTheBandAndTheWorkingValue) {
    const FieldCase cases[] = {
        {"the mouse step on opening", "", "8"},
        {"two digits", "down; down", "10"},
        {"one digit after two", "down; down; up", "9"},
        {"held at 4", repeat("up", 6), "4"},
        {"held at 32", repeat("down", 30), "32"},
        {"sideways motion changes nothing", "left; right", "8"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Screen got = run_and_snap(c.keys.empty() ? OPEN : OPEN + "; " + c.keys);
        std::string first;
        EXPECT_EQ(band_differences(got, dialog_band(c.shown), &first), 0) << first;
    }
}

// The mouse step in force, judged by its effect at the top level: `step`
// counts of motion move the editor cursor one dot, one count fewer do not.
void expect_mouse_step(const std::string& script, int step) {
    // The two reference screens are made once and shared by later calls. The second is one dot at
    // the default step of 8.
    static const Screen fresh = run_and_snap("");
    static const Screen one_dot = run_and_snap("move 8 0");
    // If the cursor's move did not show on the screen, the comparisons below would prove nothing.
    ASSERT_GT(count_differences(one_dot, fresh), 0) << "the cursor shows where it is";

    std::string first;
    EXPECT_EQ(count_differences(run_and_snap(script), fresh, &first), 0) << "back at the top level: " << first;
    // Together the two moves pin the step down. For 10, no move after 9 counts means at least 10,
    // and one dot after 10 counts means at most 10.
    EXPECT_EQ(count_differences(run_and_snap(script + "; move " + std::to_string(step - 1) + " 0"), fresh, &first), 0)
        << "less than a step: " << first;
    EXPECT_EQ(count_differences(run_and_snap(script + "; move " + std::to_string(step) + " 0"), one_dot, &first), 0)
        << "one step: " << first;
}

struct StepCase {
    const char* name;
    std::string script;
    int step;
};

// Scripts must end at the top level, hence the last esc to close the Option menu; the rows with
// SHIFT need none. In the mouse row, 24 counts are three steps of 8, so 8 becomes 11 with no rest
// to upset the later moves.
TEST(InputSpeedDialog, StoresOnEnterOnly) {
    const StepCase cases[] = {
        {"down twice, Return", OPEN + "; down; down; return; esc", 10},
        {"through the pull-down", "\"o\"; return; return; down; return; esc", 9},
        {"held at 4", OPEN + "; " + repeat("up", 6) + "; return; esc", 4},
        {"held at 32", OPEN + "; " + repeat("down", 30) + "; return; esc", 32},
        {"mouse 24 counts down in one poll", OPEN + "; move 0 24; return; esc", 11},
        {"sideways motion", OPEN + "; left; right; move 40 0; return; esc", 8},
        {"Esc drops the change", OPEN + "; down; down; esc; esc", 8},
        {"right button drops the change", OPEN + "; down; hold right; release right; esc", 8},
        {"left button stores", OPEN + "; down; hold left; release left; esc", 9},
        {"SHIFT ESC leaves the Option menu too", OPEN + "; down; down; hold shift; esc; release shift", 8},
        {"SHIFT right button leaves it too", OPEN + "; down; hold shift right; release shift right", 8},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        expect_mouse_step(c.script, c.step);
    }
}

}  // namespace
