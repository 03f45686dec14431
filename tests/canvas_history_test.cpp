// Undo and redo through the real program: every kind of step undone and
// redone, checked by comparing the whole screen with a run that never made
// the step (same cursor, same mode), and by the files a later Save writes;
// the depth of the history, the keys ignored where they must be, and the
// window title with its "*" in the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "support/kalmo_run.h"

namespace {

constexpr const char* FONT_A = "fonts/Lat7-VGA8.fnt";
constexpr const char* FONT_B = "fonts/Uni1-VGA8.fnt";
constexpr int FONT_BYTES = 752;

// A working directory holding A.FNT and B.FNT (and KALMO.CFG when given).
RunOptions in_dir_with_fonts(const std::string& config = "") {
    RunOptions options;
    options.cwd = make_temp_dir();
    write_file(options.cwd + "/A.FNT", read_file(test_data(FONT_A)));
    write_file(options.cwd + "/B.FNT", read_file(test_data(FONT_B)));
    if (!config.empty()) write_file(options.cwd + "/KALMO.CFG", config);
    return options;
}

// The screen after a script, each run in a fresh directory of its own.
Screen screen_after(const std::string& script, const std::vector<std::string>& args = {},
                    const std::string& config = "") {
    return run_and_snap(script, args, in_dir_with_fonts(config));
}

::testing::AssertionResult same_screen(const Screen& got, const Screen& want) {
    std::string first;
    int n = count_differences(got, want, &first);
    if (n == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << " pixels differ, first at " << first;
}

// A step, the script that makes it after a common start, and the script
// that only moves the cursor to where the step leaves it.
struct StepCase {
    const char* name;
    std::string start;      // common to both runs
    std::string step;       // the step itself
    std::string same_cursor;  // what leaves the cursor (and mode) where the step does
    std::vector<std::string> args = {};
    std::string config = "";
};

// Undone, the screen is that of the run without the step; redone (by both
// redo keys), that of the run with it; and the step changed the screen.
void check_undo_and_redo(const StepCase& c) {
    SCOPED_TRACE(c.name);
    const std::string start = c.start.empty() ? "" : c.start + "; ";
    const std::string without = start + c.same_cursor;
    const std::string with = start + c.step;
    Screen never = screen_after(without, c.args, c.config);
    Screen made = screen_after(with, c.args, c.config);
    EXPECT_FALSE(same_screen(made, never)) << "the step changed nothing on the screen";
    EXPECT_TRUE(same_screen(screen_after(with + "; ctrl+z", c.args, c.config), never)) << "undo";
    EXPECT_TRUE(same_screen(screen_after(with + "; ctrl+z; ctrl+y", c.args, c.config), made)) << "redo";
    EXPECT_TRUE(same_screen(screen_after(with + "; ctrl+z; hold shift; ctrl+z; release shift", c.args, c.config),
                            made))
        << "Ctrl+Shift+Z redoes";
}

// Dot (0, 0) lies in the empty cell of 0x20; the default font's "F" has its
// cell at (48, 16)-(55, 23). One dot is 8 mouse counts.
const std::string TO_F = "move 384 128";
const std::string ACROSS_F = "move 56 56";

TEST(CanvasHistory, DotModeKeysAndClicks) {
    const std::vector<StepCase> cases = {
        {"Z sets a dot", "\"d\"; right", "\"z\"; right", "right"},
        {"X clears a dot", "\"d\"; \"z\"; right; \"z\"", "\"x\"", ""},
        {"Return sets a dot", "\"d\"", "return", ""},
        {"Shift+Return clears a dot", "\"d\"; \"z\"", "hold shift; return; release shift", ""},
        {"a click sets a dot", "\"d\"; move 16 8", "hold left; release left", ""},
        {"a key after an earlier step undoes only itself", "\"d\"; \"z\"; right", "\"z\"", ""},
    };
    for (const StepCase& c : cases) check_undo_and_redo(c);
}

TEST(CanvasHistory, AStrokeIsOneStep) {
    const std::vector<StepCase> cases = {
        {"a left drag, after a step of its own",
         "\"d\"; \"z\"; right",
         "hold left; move 8 0; move 8 0; move 0 8; move 8 8; release left",
         "move 8 0; move 8 0; move 0 8; move 8 8"},
        {"arrows pressed during a drag", "\"d\"", "hold left; right; right; down; release left", "right; right; down"},
        {"a drag with Shift clears", "\"d\"; \"z\"; right; \"z\"; right; \"z\"; left; left",
         "hold shift left; move 8 0; move 8 0; release left shift", "move 8 0; move 8 0"},
        {"a right-button stroke with RB_DOT_OFF", "\"d\"; \"z\"; right; \"z\"; right; \"z\"; left; left",
         "hold right; move 8 0; move 8 0; release right", "move 8 0; move 8 0", {}, "RB_DOT_OFF\n"},
        {"a stroke the mode was left in", "\"d\"", "hold left; move 8 0; esc; release left", "move 8 0; esc"},
    };
    for (const StepCase& c : cases) check_undo_and_redo(c);
}

TEST(CanvasHistory, EditOperations) {
    const std::string at_f = "\"e\"; " + TO_F;
    const std::vector<StepCase> cases = {
        {"Fill", at_f, "\"f\"; " + ACROSS_F + "; return", ACROSS_F},
        {"Delete", at_f, "\"d\"; " + ACROSS_F + "; \"e\"", ACROSS_F},
        {"H mirror", at_f, "\"h\"; " + ACROSS_F + "; return", ACROSS_F},
        {"V mirror", at_f, "\"v\"; " + ACROSS_F + "; return", ACROSS_F},
        {"Copy", at_f, "\"c\"; " + ACROSS_F + "; return; move -64 0; return", ACROSS_F + "; move -64 0"},
        {"Move", at_f, "\"m\"; " + ACROSS_F + "; return; move -64 8; \"p\"", ACROSS_F + "; move -64 8"},
        {"an operation chosen in the pull-down", at_f, "return; down; down; down; down; return; " + ACROSS_F +
                                                        "; return", ACROSS_F},
        {"undone at the top level", at_f, "\"f\"; " + ACROSS_F + "; return; esc", ACROSS_F + "; esc"},
        {"undone in Dot mode", at_f, "\"d\"; " + ACROSS_F + "; return; esc; \"d\"", ACROSS_F + "; esc; \"d\""},
    };
    for (const StepCase& c : cases) check_undo_and_redo(c);
}

// An operation cancelled at any stage, or one that changed no dot, records
// nothing: the undo that follows it takes back the dot set before it.
TEST(CanvasHistory, OperationsThatChangeNothingRecordNothing) {
    struct Case {
        const char* name;
        std::string at_bar;       // after a dot at (0, 0) was set and the Edit menu entered
        std::string same_cursor;  // moves the cursor where at_bar leaves it
    };
    const std::vector<Case> cases = {
        {"Esc while choosing", "\"f\"; move 16 16; esc", "move 16 16"},
        {"a right click while choosing", "\"d\"; move 16 16; hold right; release right", "move 16 16"},
        {"Esc while placing a Copy", "\"c\"; move 16 16; return; move 16 0; esc", "move 32 16"},
        {"Esc while placing a Move", "\"m\"; move 16 16; return; move 0 16; esc", "move 16 32"},
        {"a Copy placed where it stands", "\"c\"; move 16 16; return; return", "move 16 16"},
        {"a Move placed where it stands", "\"m\"; move 16 16; return; return", "move 16 16"},
        {"a mirror of one dot", "\"h\"; return; \"v\"; return", ""},
        {"a Fill of set dots", "\"f\"; return", ""},
        {"the pull-down cancelled", "return; esc", ""},
        {"the escape to top while choosing", "\"f\"; move 8 0; shift+esc; \"e\"", "move 8 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen want = screen_after("\"d\"; esc; \"e\"" + (c.same_cursor.empty() ? "" : "; " + c.same_cursor));
        Screen got = screen_after("\"d\"; \"z\"; esc; \"e\"; " + c.at_bar + "; ctrl+z");
        EXPECT_TRUE(same_screen(got, want));
    }
}

TEST(CanvasHistory, LoadAndInitialize) {
    const std::vector<StepCase> cases = {
        {"a Load of B over A", "", "\"f\"; \"l\"; \"b.fnt\"; return; esc", "", {"A.FNT"}},
        {"Initialize", "", "\"f\"; \"i\"; \"y\"; esc", "", {"A.FNT"}},
        {"Initialize over the default font with a dot", "\"d\"; \"z\"; esc", "\"f\"; \"i\"; \"y\"; esc", ""},
    };
    for (const StepCase& c : cases) check_undo_and_redo(c);
}

// What the history holds besides the dots: the file name. After a step and a
// Load (or Initialize) undone, Save offers A's name and writes A's canvas.
TEST(CanvasHistory, UndoPutsBackTheFileName) {
    const std::string font_a = read_file(test_data(FONT_A));
    ASSERT_EQ(font_a.size(), static_cast<size_t>(FONT_BYTES));
    // Dot (8, 0) is bit 7 of the first byte ("!", row 0): toggled.
    const bool was_set = (static_cast<uint8_t>(font_a[0]) & 0x80) != 0;
    std::string edited = font_a;
    edited[0] = static_cast<char>(static_cast<uint8_t>(font_a[0]) ^ 0x80);
    const std::string toggle = std::string("\"d\"; move 64 0; ") + (was_set ? "\"x\"" : "\"z\"") + "; esc";
    const std::string save_offered = "\"f\"; \"s\"; return; \"y\"; esc";

    struct Case {
        const char* name;
        std::string replaced;  // a step that replaces the canvas and the name
    };
    for (const Case& c : {Case{"Load", "\"f\"; \"l\"; \"b.fnt\"; return; esc"},
                          Case{"Initialize", "\"f\"; \"i\"; \"y\"; esc"}}) {
        SCOPED_TRACE(c.name);
        RunOptions options = in_dir_with_fonts();
        RunResult r;
        run_and_snap(toggle + "; " + c.replaced + "; ctrl+z; " + save_offered, {"A.FNT"}, options, &r);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(options.cwd + "/A.FNT"), edited);
        EXPECT_EQ(read_file(options.cwd + "/B.FNT"), read_file(test_data(FONT_B)));
    }
}

TEST(CanvasHistory, LoadsThatChangeNoDotRecordNothing) {
    // Dot (8, 0) of the stored cell of "!" is clear in font A.
    Screen want = screen_after("\"d\"; move 64 0; esc", {"A.FNT"});
    // A dot set, the font saved as A2.FNT and loaded again: that Load left
    // the canvas as it was, so the undo after it takes back the dot.
    EXPECT_TRUE(same_screen(screen_after("\"d\"; move 64 0; \"z\"; esc; \"f\"; \"s\"; bs bs bs bs bs \"a2.fnt\"; return; "
                                         "\"l\"; \"a2.fnt\"; return; esc; ctrl+z",
                                         {"A.FNT"}),
                            want));
    // A Load that failed is no step either.
    EXPECT_TRUE(same_screen(screen_after("\"d\"; move 64 0; \"z\"; esc; \"f\"; \"l\"; \"nofile.fnt\"; return; return; esc; "
                                         "ctrl+z",
                                         {"A.FNT"}),
                            want));
}

TEST(CanvasHistory, ANewStepDiscardsTheRedo) {
    Screen want = screen_after("\"d\"; right; \"z\"");
    EXPECT_TRUE(same_screen(screen_after("\"d\"; \"z\"; ctrl+z; right; \"z\"; ctrl+y"), want));
    EXPECT_TRUE(same_screen(screen_after("\"d\"; \"z\"; ctrl+z; right; \"z\"; hold shift; ctrl+z; release shift"),
                            want));
    // With nothing to undo or redo the keys do nothing.
    EXPECT_TRUE(same_screen(screen_after("ctrl+z; ctrl+y; \"d\""), screen_after("\"d\"")));
}

std::string repeated(const std::string& step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + step;
    return s;
}

// One dot set and cleared by turns: after step k the dot is set when k is
// odd. The oldest steps beyond the depth are gone, so undo stops there.
TEST(CanvasHistory, DepthOfTheHistory) {
    const int depth = CV_HISTORY_STEPS;
    auto toggles = [](int n) {
        std::string keys;
        for (int i = 0; i < n; ++i) keys += (i % 2 == 0) ? 'z' : 'x';
        return "\"d\"; \"" + keys + "\"";
    };
    const Screen clear = screen_after("\"d\"");
    const Screen set = screen_after("\"d\"; \"z\"");
    struct Case {
        int steps, undos;
        const Screen* want;
    };
    for (const Case& c : {Case{depth, depth, &clear}, Case{depth + 1, depth - 1, &clear},
                          Case{depth + 1, depth, &set}, Case{depth + 1, depth + 1, &set}}) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps, " + std::to_string(c.undos) + " undos");
        EXPECT_TRUE(same_screen(screen_after(toggles(c.steps) + "; " + repeated("ctrl+z", c.undos)), *c.want));
    }
}

// 2,000 steps held (half of them dropped again) on a font of 3,000 glyphs
// cost little memory: a step keeps what changed, not the whole font.
TEST(CanvasHistory, PeakMemoryOfTwoThousandSteps) {
    constexpr long BOUND_KIB = 8 * 1024;
    constexpr int STEPS = 2000;
    constexpr int GLYPHS = 3000;
    std::string keys;
    for (int i = 0; i < STEPS; ++i) keys += (i % 2 == 0) ? 'z' : 'x';
    std::string untouched(STEPS, 'q');  // as many keys that change nothing
    RunOptions options;
    options.cwd = make_temp_dir();
    std::string hex;
    for (int code = 0x20; code < 0x20 + GLYPHS; ++code) {
        char line[32];
        std::snprintf(line, sizeof line, "%04X:%016X\n", code, static_cast<unsigned>(code) * 2654435761u);
        hex += line;
    }
    write_file(options.cwd + "/big.hex", hex);
    RunResult none, many;
    run_and_snap("\"d\"; \"" + untouched + "\"", {"big.hex"}, options, &none);
    run_and_snap("\"d\"; \"" + keys + "\"", {"big.hex"}, options, &many);
    ASSERT_EQ(none.status, 0) << none.err;
    ASSERT_EQ(many.status, 0) << many.err;
    ASSERT_GT(none.peak_rss_kib, 0);
    RecordProperty("peak_rss_increase_kib", static_cast<int>(many.peak_rss_kib - none.peak_rss_kib));
    EXPECT_LE(many.peak_rss_kib - none.peak_rss_kib, BOUND_KIB)
        << "without steps " << none.peak_rss_kib << " KiB, with " << many.peak_rss_kib << " KiB";
}

// Everywhere but the top level, Dot mode and the Edit menu's bar the keys do
// nothing and make no beep: the screen and the log are those of the same run
// without them. A dot set first would be taken back by an undo.
TEST(CanvasHistory, KeysIgnoredElsewhere) {
    struct Case {
        const char* name;
        std::string before, after;  // the keys come between
        std::string config = "";
    };
    const std::vector<Case> cases = {
        {"main pull-down", "return", "esc"},
        {"File bar", "\"f\"", "esc"},
        {"File pull-down", "\"f\"; return", "esc; esc"},
        {"Option bar", "\"o\"", "esc"},
        {"Option pull-down", "\"o\"; return", "esc; esc"},
        {"mouse speed dialog", "\"o\"; \"m\"", "return; esc"},
        {"Quit question", "\"f\"; \"q\"", "\"n\""},
        {"Initialize question", "\"f\"; \"i\"", "\"n\"; esc"},
        {"message box", "\"f\"; \"l\"; \"nofile\"; return", "return; esc"},
        {"name prompt", "\"f\"; \"s\"; \"new\"", "\".fnt\"; return; esc"},
        {"Edit pull-down", "\"e\"; return", "esc; esc"},
        {"Edit pull-down's item", "\"e\"; return; down", "esc; esc"},
        {"choosing a rectangle", "\"e\"; \"f\"; move 8 8", "esc; esc"},
        {"placing a Copy", "\"e\"; \"c\"; move 8 8; return; move 8 0", "esc; esc"},
        {"Dot mode with the left button held", "\"d\"; move 8 0; hold left", "release left; esc"},
        {"Dot mode with the right button held", "\"d\"; move 8 0; hold right", "release right; esc",
         "RB_DOT_OFF\n"},
    };
    // A dot set before, which the undo key would take back; or set and
    // undone, which the redo keys would put back. F2 also works while a
    // rectangle is chosen or placed, the view's keys while a Copy or Move
    // is placed (areaedit_pages_test).
    const struct {
        const char* name;
        std::string made, keys;
        bool while_choosing = false;
        bool while_placing = false;
    } key_sets[] = {
        {"undo", "\"d\"; \"z\"; esc", "ctrl+z"},
        {"redo", "\"d\"; \"z\"; ctrl+z; esc", "ctrl+y; hold shift; ctrl+z; release shift"},
        {"page down and Go to", "", "pgdn; shift+pgdn; ctrl+g", false, true},
        {"home and page up", "pgdn", "home; pgup; shift+pgup", false, true},
        {"the info line", "", "f2", true, true},
    };
    for (const auto& k : key_sets) {
        for (const Case& c : cases) {
            const std::string place = c.name;
            if (k.while_choosing && place.rfind("choosing", 0) == 0) continue;
            if (k.while_placing && place.rfind("placing", 0) == 0) continue;
            SCOPED_TRACE(std::string(k.name) + " in " + c.name);
            const std::string prefix = k.made + "; " + c.before + "; ";
            RunOptions quiet = in_dir_with_fonts(c.config), pressed = in_dir_with_fonts(c.config);
            quiet.host_args = {"--log", quiet.cwd + "/log"};
            pressed.host_args = {"--log", pressed.cwd + "/log"};
            RunResult r;
            Screen want = run_and_snap(prefix + c.after, {}, quiet);
            Screen got = run_and_snap(prefix + k.keys + "; " + c.after, {}, pressed, &r);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(same_screen(got, want));
            EXPECT_EQ(read_file(pressed.cwd + "/log"), read_file(quiet.cwd + "/log")) << "beeps or title";
        }
    }
    // The name typed around the keys holds none of them.
    RunOptions options = in_dir_with_fonts();
    run_and_snap("\"f\"; \"s\"; \"new\"; ctrl+z; ctrl+y; \".fnt\"; return; esc", {}, options);
    EXPECT_TRUE(file_exists(options.cwd + "/NEW.FNT") || file_exists(options.cwd + "/new.fnt"));
}

// The title lines of the log, in order.
std::vector<std::string> titles_of(const std::string& log) {
    std::vector<std::string> titles;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        if (line.rfind("title ", 0) == 0) titles.push_back(line.substr(6));
        at = end + 1;
    }
    return titles;
}

std::vector<std::string> titles_after(const std::string& script, const std::vector<std::string>& args = {}) {
    RunOptions options = in_dir_with_fonts();
    options.host_args = {"--log", options.cwd + "/log"};
    RunResult r;
    run_and_snap(script, args, options, &r);
    EXPECT_EQ(r.status, 0) << r.err;
    return titles_of(read_file(options.cwd + "/log"));
}

using Titles = std::vector<std::string>;

TEST(CanvasHistory, TitleShowsTheNameAndTheModifiedMark) {
    // Dot (8, 0) lies in the stored cell of "!", clear in font A.
    const std::string edit = "\"d\"; move 64 0; \"z\"; esc";
    EXPECT_EQ(titles_after("\"f\"; \"l\"; \"a.fnt\"; return; esc; " + edit + "; ctrl+z; ctrl+y; ctrl+z; "
                           "\"f\"; \"s\"; bs bs bs bs bs \"c.fnt\"; return; esc"),
              (Titles{"Kalmo", "Kalmo - A.FNT", "Kalmo - A.FNT*", "Kalmo - A.FNT", "Kalmo - A.FNT*",
                      "Kalmo - A.FNT", "Kalmo - C.FNT"}));
}

TEST(CanvasHistory, TitleThroughLoadSaveAndInitialize) {
    // The cell of "!" filled: a change whatever the font. Dot (8, 0) is clear
    // in font A; the cell of 0x20 at (0, 0) is a glyph of the font too.
    const std::string fill_bang = "\"e\"; move 64 0; \"f\"; move 56 56; return; esc";
    const std::string set_bang = "\"d\"; move 64 0; \"z\"; esc";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        Titles want;
    } cases[] = {
        {"nothing done", {}, "", {"Kalmo"}},
        {"a font named at start", {"a.fnt"}, "", {"Kalmo - A.FNT"}},
        {"a new file named at start", {"new.fnt"}, "return", {"Kalmo - NEW.FNT"}},
        {"edited before a name is set", {}, fill_bang, {"Kalmo", "Kalmo*"}},
        {"the glyph of 0x20 counts too", {}, "\"d\"; \"z\"; esc", {"Kalmo", "Kalmo*"}},
        {"a drag marks it modified", {},
         "\"d\"; move 64 0; hold left; " + repeated("move 8 0;", 7) + " release left; esc",
         {"Kalmo", "Kalmo*"}},
        {"an edit operation, undone", {"a.fnt"}, "\"e\"; move 64 0; \"f\"; move 8 8; return; ctrl+z",
         {"Kalmo - A.FNT", "Kalmo - A.FNT*", "Kalmo - A.FNT"}},
        {"saved, then edited", {}, fill_bang + "; \"f\"; \"s\"; \"n.fnt\"; return; esc; \"d\"; \"x\"; esc",
         {"Kalmo", "Kalmo*", "Kalmo - N.FNT", "Kalmo - N.FNT*"}},
        {"a failed Load keeps the name of the font on screen", {"a.fnt"},
         "\"f\"; \"l\"; \"nofile.fnt\"; return; return; esc", {"Kalmo - A.FNT"}},
        {"Initialize empties the name", {"a.fnt"}, "\"f\"; \"i\"; \"y\"; esc",
         {"Kalmo - A.FNT", "Kalmo"}},
        {"Initialize of a modified font, undone", {"a.fnt"},
         set_bang + "; \"f\"; \"i\"; \"y\"; esc; ctrl+z",
         {"Kalmo - A.FNT", "Kalmo - A.FNT*", "Kalmo", "Kalmo - A.FNT*"}},
        {"a Load undone", {"a.fnt"}, "\"f\"; \"l\"; \"b.fnt\"; return; esc; ctrl+z; ctrl+y",
         {"Kalmo - A.FNT", "Kalmo - B.FNT", "Kalmo - A.FNT*", "Kalmo - B.FNT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles_after(c.script, c.args), c.want);
    }
}

}  // namespace
