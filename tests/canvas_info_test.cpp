// The info line (F2): the number of the glyph under the editor cursor, its
// character or code point, and the dot's column and row in it, as the cursor
// moves, the view changes and an undo brings other rows back.
#include <gtest/gtest.h>

#include "fontfile_support.h"
#include "fontformats_support.h"

namespace {

using namespace fontfile_test;
using fontformats_test::data_console_font;

constexpr int CYAN = 3;  // colour 11, the labels' colour

std::string keys(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "; " + key;
    return s;
}

// The screen at (168, 42) shows exactly `text`, in the labels' colour.
::testing::AssertionResult info_is(const Screen& got, const std::string& text) {
    Screen want;
    draw_text(want, 168, 42, text, CYAN);
    return region_is(got, want, 150, 40, 639, 52) << " for \"" << text << "\"";
}

TEST(CanvasInfo, TheLineFollowsTheCursorTheViewAndUndo) {
    struct Case {
        const char* what;
        std::string keys;
        const char* line;  // "" when off
        const char* config = "";
        bool console_font = false;
    };
    const Case cases[] = {
        {"off at start", "", ""},
        {"on at start with INFO", "", "0020 0,0", "INFO\n"},
        {"the built-in font's space", "f2", "0020 0,0"},
        {"a glyph of the built-in font", "f2" + keys("right", 11) + keys("down", 21), "0041 'A' 3,5"},
        {"off again", "f2; f2", ""},
        {"0xB3 of a console font", "f2; ctrl+g; \"B3\"; return" + keys("down", 7), "00B3 U+2502 0,7", "", true},
        {"a glyph the table maps to a character", "f2; ctrl+g; \"41\"; return; right", "0041 'A' 1,0", "", true},
        {"after a page change", "f2; pgdn", "0080 0,0"},
        {"in Dot mode", "\"d\"; f2; right", "0020 1,0"},
        {"while choosing a rectangle", "\"e\"; \"f\"; f2; down", "0020 0,1"},
        {"after an undo that moves the view", "f2; ctrl+g; \"B3\"; return; \"d\"; \"z\"; esc; home; ctrl+z",
         "00B3 U+2502 0,0", "", true},
        {"after an undone Load, with the code points of the font put back",
         "f2; \"f\"; \"l\"; \"a.fnt\"; return; esc; ctrl+z; ctrl+g; \"B3\"; return", "00B3 U+2502 0,0", "", true},
        {"and a redone one, without", "f2; \"f\"; \"l\"; \"a.fnt\"; return; esc; ctrl+z; ctrl+y; ctrl+g; \"B3\"; return",
         "00B3 0,0", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::vector<std::string> args;
        if (*c.config) write_file(s.path("KALMO.CFG"), c.config);
        write_file(s.path("a.fnt"), real_font("Lat7-VGA8.fnt"));
        if (c.console_font) {
            write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
            args.push_back("lat2.psf.gz");
        }
        s.run((c.keys.empty() ? "" : c.keys + "; ") + s.shot("info"), args);
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(info_is(s.snap("info"), c.line));
    }
}

}  // namespace
