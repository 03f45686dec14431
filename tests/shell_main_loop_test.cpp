// The main menu loop and the Option menu through the real program: command
// letters, the pull-down, Esc and the escape to the top, cursor motion.
#include <gtest/gtest.h>

#include "shell_model.h"

using namespace shell_model;

namespace {

struct Band {
    std::string title, prompt;
    int title_colour = WHITE;
};
const Band MAIN = {MAIN_TITLE, MAIN_PROMPT, YELLOW};
const Band FILE_BAND = {"File", "Load  Save  Ms-dos  Quit  Initialize"};
const Band DOT = {"Dot", "on:[Enter] or [Z]   off:[Shift]+[Enter] or [X]"};
const Band EDIT = {"Edit", "Copy  Move  H_mirror  V_mirror  Fill  Delete"};
const Band OPTION = {"Option", "Mouse_speed"};

}  // namespace

TEST(ShellMainLoop, CommandsReachTheirModes) {
    struct Case {
        const char* script;
        const Band* band;
    };
    const Case cases[] = {
        {"\"f\"", &FILE_BAND}, {"\"F\"", &FILE_BAND}, {"\"d\"", &DOT},   {"\"D\"", &DOT},
        {"\"e\"", &EDIT},      {"\"E\"", &EDIT},      {"\"o\"", &OPTION}, {"\"O\"", &OPTION},
        // The pull-down: Return chooses the highlighted item, a hot key at once.
        {"return; return", &FILE_BAND},
        {"return; down; return", &DOT},
        {"return; \"e\"", &EDIT},
        {"return; \"O\"", &OPTION},
        // Esc, a cancelled pull-down and keys that are no command leave the loop
        // waiting for the next command.
        {"esc; \"d\"", &DOT},
        {"return; esc; \"e\"", &EDIT},
        {"\"5\"; \"z\"; bs; \"o\"", &OPTION},
        {"esc", &MAIN},
        // Esc leaves a mode; Shift+Esc leaves every level at once, and the Esc
        // codes left over do not reach the next command.
        {"\"d\"; esc", &MAIN},
        {"\"o\"; esc", &MAIN},
        {"\"f\"; \"s\"; shift+esc", &MAIN},
        {"\"o\"; \"m\"; shift+esc; \"d\"", &DOT},
        {"\"f\"; \"s\"; shift+esc; \"e\"", &EDIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        expect_band(run_and_snap(c.script), c.band->title, c.band->prompt, c.band->title_colour);
    }
}

TEST(ShellMainLoop, BackAtTheTopTheScreenIsAsAtStartUp) {
    const char* scripts[] = {"esc", "return; esc", "return; down; hold right; release right", "\"d\"; esc",
                             "\"f\"; \"s\"; shift+esc", "\"o\"; \"m\"; esc; esc"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        expect_same(run_and_snap(script), start_screen());
    }
}

TEST(ShellMainLoop, MotionMovesTheCursorAtTheTopButNotInTheOptionMenu) {
    struct Case {
        const char* script;
        int x, y;
    };
    const Case cases[] = {
        {"right", 1, 0},
        {"down; down; right", 1, 2},
        {"right; right; left", 1, 0},
        {"move 8 0", 1, 0},
        {"move 0 16", 0, 2},
        {"up", 0, 0},  // held by the canvas limits
        {"\"o\"; right; down; move 16 8; esc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        expect_same(run_and_snap(c.script), start_screen(c.x, c.y));
    }
}

TEST(ShellMainLoop, PullDownOpensBelowTheBandAndRestoresTheScreen) {
    // 72 x 50 pixels at (0, 20), over the preview's glyphs.
    MenuBox box = menu_box(MAIN_ITEMS);
    ASSERT_EQ(box.right, 71);
    ASSERT_EQ(box.bottom, 69);
    Screen want = start_screen();
    draw_pull_down(want, MAIN_ITEMS, 0);
    expect_same(run_and_snap("return"), want);
    expect_same(run_and_snap("return; down; down; up; esc"), start_screen());
}

TEST(ShellOptionMenu, MouseSpeedOpensTheDialogAndComesBackToTheOptionBand) {
    for (const char* open : {"\"o\"; \"m\"", "\"o\"; \"M\"", "\"o\"; return; return"}) {
        SCOPED_TRACE(open);
        Screen dialog = run_and_snap(open);
        Screen want;
        draw_text(want, 0, 0, "Mouse speed :", WHITE);
        expect_same(dialog, want, 0, 0, 103, 9);

        std::string back = std::string(open) + "; esc";
        expect_band(run_and_snap(back), OPTION.title, OPTION.prompt);
    }
}
