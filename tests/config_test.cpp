// The configuration file, through the real program: each file is read at
// start-up and its effect observed. The mouse step shows in how far one
// mouse movement carries the cursor, the no-beep flag in the log while a
// message box is shown, the right-button erase flag in a right click in dot
// mode. An unknown keyword ends the program before the display comes on.
#include <gtest/gtest.h>

#include <optional>

#include "shell_model.h"

using namespace shell_model;

namespace {

constexpr int MOTION_COUNTS = 96;  // one movement: 96 / step dots

struct Case {
    Case(const char* what_, std::optional<std::string> content_, int step_ = 8, bool beep_ = true,
         bool right_erases_ = false, std::string unknown_ = "", std::string file_name_ = "KALMO.CFG")
        : what(what_), content(std::move(content_)), step(step_), beep(beep_), right_erases(right_erases_),
          unknown(std::move(unknown_)), file_name(std::move(file_name_)) {}
    const char* what;
    std::optional<std::string> content;  // none: no file at all
    int step;
    bool beep;
    bool right_erases;
    std::string unknown;  // the word reported, when the file is refused
    std::string file_name;
};

std::vector<Case> cases() {
    const std::string blanks(121, ' ');  // "NOBEEP" and these fill one 127-character piece
    return {
        {"no file", std::nullopt},
        {"mouse 16", "mouse 16\n", 16},
        {"MOUSE, a tab, 20", "MOUSE\t20\n", 20},
        {"MOUSE 12abc", "MOUSE 12abc\n", 12},
        {"MOUSE 100", "MOUSE 100\n", 32},
        {"MOUSE 2", "MOUSE 2\n", 4},
        {"MOUSE -5", "MOUSE -5\n", 4},
        {"MOUSE +20 and more", "MOUSE +20 30\n", 20},
        {"MOUSE x", "MOUSE x\n", 4},
        {"MOUSE alone", "MOUSE\n", 8},
        {"MOUSE;12", "MOUSE;12\n", 8},
        {"beyond 16 bits", "MOUSE 65540\n", 32},
        {"far below 16 bits", "MOUSE -65530\n", 4},
        {"many digits", "MOUSE 99999999999999999999\n", 32},
        {"the last MOUSE wins", "MOUSE 4\nmouse 16\n", 16},
        {"no line end", "MOUSE 20", 20},
        {"NOBEEP with blanks and a comment", "  NOBEEP  ; quiet\n", 8, false},
        {"NOBEEP followed by more words", "NOBEEP please now\n", 8, false},
        {"nobeep", "nobeep\n", 8, false},
        {"rb_dot_off", "rb_dot_off\n", 8, true, true},
        {"a comment", "; MOUSE 16\n"},
        {"empty and blank lines", "\n   \t \n\n"},
        {"DOS line ends and Ctrl-Z", "mouse 16\r\nnobeep\r\nrb_dot_off\r\n\x1A", 16, false, true},
        {"carriage returns are dropped anywhere", "MOUSE 1\r2\r\n", 12},
        {"Ctrl-Z ends the file", "nobeep\r\n\x1A" "bogus\r\n", 8, false},
        {"a long line is read in pieces", "NOBEEP" + blanks + "rb_dot_off\n", 8, false, true},
        {"lower-case file name", "mouse 16\n", 16, true, false, "", "kalmo.cfg"},
        {"BEEP", "BEEP\n", 8, true, false, "BEEP"},
        {"beep", "beep\n", 8, true, false, "BEEP"},
        {"unknown after good lines", "mouse 16\nnobeep\nBogus 3\nalso bad\n", 8, true, false, "BOGUS"},
        {"a long line's second piece", "NOBEEP" + blanks + "nonsense\n", 8, true, false, "NONSENSE"},
        {"control bytes are shown, not sent", "\x1b[2J\x07\n", 8, true, false, "\\x1B[2J\\x07"},
    };
}

}  // namespace

TEST(Config, EachFileAndItsEffect) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        std::string cwd = make_temp_dir(), dir = make_temp_dir();
        std::string snap = dir + "/s.bin", log = dir + "/log.txt";
        if (c.content) write_file(cwd + "/" + c.file_name, *c.content);
        // A missing font makes a message box (and its beep) at start-up; then
        // a dot is set and right-clicked in dot mode, and the mouse moved.
        std::string keys = "return; \"d\"; \"z\"; hold right; release right; esc; move " + std::to_string(MOTION_COUNTS) +
                           " 0; snap " + snap;
        RunOptions options;
        options.cwd = cwd;
        RunResult r = run_kalmo({"--headless", "--log", log, "--keys", keys, "--", "missing.fnt"}, options);
        std::string events = read_file(log);

        if (!c.unknown.empty()) {
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "Unknown keyword : " + c.unknown + "\n");
            EXPECT_EQ(events.find("display on"), std::string::npos);
            EXPECT_FALSE(file_exists(snap));
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(events.find("beep") != std::string::npos, c.beep);
        ASSERT_TRUE(file_exists(snap));
        Model want = default_font();
        if (!c.right_erases) want.set(0, 0, 1);
        want.cursor_x = MOTION_COUNTS / c.step;
        expect_same(read_snap(snap), expected_screen(want, Header::Main));
    }
}
