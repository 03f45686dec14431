// The help page of F1: where it opens and what it shows, that any key or
// click closes it with the screen exactly as it was and nothing else done,
// and that F1 does nothing where the help is not offered.
#include <gtest/gtest.h>

#include <string>

#include "shell_model.h"
#include "ui/ui.h"

using namespace shell_model;

namespace {

// Where the help opens, and what its page starts with.
struct Place {
    const char* name;
    const char* script;  // typed from start-up to reach the place
    const char* title;   // the page's title line
    const char* keys;    // its first line: the keys, and what they do
    const char* what;
};
const Place PLACES[] = {
    {"main menu", "right", "Help: Main menu", "F", "File: Load, Save, Ms-dos, Quit, Initialize"},
    {"Dot", "\"d\"; right; \"z\"", "Help: Dot", "Z, Return, left click", "set the dot under the cursor"},
    {"Edit bar", "\"e\"; down", "Help: Edit", "C, M", "Copy, Move: choose a rectangle, place it"},
    {"choosing", "\"e\"; \"f\"; right; right", "Help: Edit: choosing the rectangle", "Arrow keys, mouse",
     "move the opposite corner; the frame follows"},
    {"placing", "\"e\"; \"c\"; right; return; down; down", "Help: Edit: placing Copy or Move", "Arrow keys, mouse",
     "move the frame to where it goes"},
};

constexpr int PAGE_TOP = 20, TITLE_Y = 28, FIRST_LINE_Y = 48, WHAT_X = 16 + 30 * 8;

// The top of the page as it should look over `under`: the band unchanged,
// the canvas area cleared and framed like a pull-down, the title in yellow,
// the first line's keys in cyan and what they do in white.
Screen page_top(const Screen& under, const Place& p) {
    Screen s = under;
    s.fill(0, PAGE_TOP, 639, 399, 0);
    outline(s, 4, PAGE_TOP + 2, 635, 397, BLUE);
    outline(s, 3, PAGE_TOP + 1, 636, 398, BLUE);
    draw_text(s, 16, TITLE_Y, p.title, YELLOW);
    draw_text(s, 16, FIRST_LINE_Y, p.keys, CYAN);
    draw_text(s, WHAT_X, FIRST_LINE_Y, p.what, WHITE);
    return s;
}

std::string then(const std::string& script, const std::string& more) { return script + "; " + more; }

}  // namespace

TEST(UiHelp, F1OpensThePageOfItsPlace) {
    for (const Place& p : PLACES) {
        SCOPED_TRACE(p.name);
        const Screen before = run_and_snap(p.script);
        const Screen got = run_and_snap(then(p.script, "f1"));
        const Screen want = page_top(before, p);
        expect_same(got, want, 0, 0, 639, FIRST_LINE_Y + 9);  // band, frame, title, first line
        expect_same(got, want, 0, 396, 639, 399);              // the frame's bottom edge
    }
}

TEST(UiHelp, AnyKeyOrClickClosesItAndIsNotPassedOn) {
    // Each of these would change the screen if it reached the place below.
    const char* closers[] = {"esc", "return", "\"z\"", "\"p\"", "up", "tab", "f1", "ctrl+z",
                             "hold left; release left", "hold right; release right",
                             // the escape to the main menu closes only the help: it is used up there
                             "shift+esc", "hold shift right; release right shift"};
    for (const Place& p : PLACES) {
        const Screen before = run_and_snap(p.script);
        for (const char* key : closers) {
            SCOPED_TRACE(std::string(p.name) + ", closed by " + key);
            expect_same(run_and_snap(then(then(p.script, "f1"), key)), before);
        }
    }
}

TEST(UiHelp, MouseMotionLeavesThePageOpen) {
    const Place& dot = PLACES[1];
    const Screen before = run_and_snap(dot.script);
    const std::string open = then(then(dot.script, "f1"), "move 40 0; move 0 -24");
    const Screen got = run_and_snap(open);
    const Screen want = page_top(before, dot);
    expect_same(got, want, 0, 0, 639, FIRST_LINE_Y + 9);
    // Closed, the cursor has not moved either.
    expect_same(run_and_snap(then(open, "esc")), before);
}

TEST(UiHelp, F1DoesNothingElsewhere) {
    const char* places[] = {
        "return",                          // the main pull-down
        "\"e\"; return",                   // the Edit pull-down
        "\"f\"",                           // the File bar
        "\"f\"; \"q\"",                    // a yes/no question
        "\"f\"; \"l\"; \"ab\"",            // the name prompt
        "\"o\"",                           // the Option bar
        "\"o\"; \"m\"",                    // the mouse speed dialog
        "\"d\"; hold left; move 8 0",      // Dot with the button held
    };
    for (const char* script : places) {
        SCOPED_TRACE(script);
        expect_same(run_and_snap(then(script, "f1")), run_and_snap(script));
    }
}

TEST(UiHelp, TheTextOfEveryPlaceForThePage) {
    const std::string text = ui_help_text();
    for (const Place& p : PLACES) {
        SCOPED_TRACE(p.name);
        const std::string title = std::string(p.title).substr(sizeof "Help: " - 1);
        EXPECT_NE(text.find(title + "\n  " + p.keys), std::string::npos);
        EXPECT_NE(text.find(p.what), std::string::npos);
    }
    EXPECT_NE(text.find("Ctrl+Z"), std::string::npos);
    EXPECT_NE(text.find("F1"), std::string::npos);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << "a line wider than the screen: " << text.substr(start, end - start);
}

// The pages are made from the bars' commands: every text fits its column
// and every page the screen.
TEST(UiHelpPages, EveryPageFitsTheScreen) { EXPECT_TRUE(ui_help_fits()); }
