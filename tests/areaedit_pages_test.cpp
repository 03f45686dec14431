// Copy and Move placed across pages of a 512-glyph console font: the page
// keys and Go to move the view while placing and the frame's dots go along;
// saved and read back, undone and redone as one step. While choosing, the
// page keys do nothing.
#include <gtest/gtest.h>

#include "areaedit_support.h"

namespace {

using namespace fontfile_test;
using namespace areaedit_test;

// At the main menu, cursor at (0, 0): "A" (0x41) chosen for Copy or Move.
std::string choose_a(const std::string& op) {
    return steps({repeat("right", 8), repeat("down", 16), "\"e\"", op, repeat("right", 7), repeat("down", 7),
                  "return"});
}

// Four pages on the view shows 0x1A0 to 0x1FF: 0x1C0 is the first cell of
// its third row, one cell left of where "A" was.
const std::string TO_1C0_BY_PAGES = steps({repeat("pgdn", 4), repeat("left", 8), "return"});
const std::string TO_1C0_BY_GO_TO = steps({"ctrl+g", "\"1C0\"", "return", "return"});

TEST(AreaEditPages, ACopyFrom41To1C0) {
    for (const std::string& placing : {TO_1C0_BY_PAGES, TO_1C0_BY_GO_TO}) {
        SCOPED_TRACE(placing);
        const Saved r = run_with_undo(steps({choose_a("\"c\""), placing}));
        Glyphs want = original();
        want[0x1C0] = want[0x41];
        ASSERT_NE(original().at(0x1C0), original().at(0x41));
        EXPECT_TRUE(r.done == want);
        EXPECT_TRUE(r.undone == original());
        EXPECT_TRUE(r.redone == want);
    }
}

// A Move clears its source on its own page, also when that page is partly
// shown still (one row on, the source is the second row of the view).
TEST(AreaEditPages, AMoveClearsItsSourceOnItsOwnPage) {
    const std::string a = original().at(0x41);
    const std::string blank(8, '\0');
    struct Case {
        std::string placing;
        Glyphs changes;  // the glyphs the Move changes, as they become
    };
    const Case cases[] = {
        {TO_1C0_BY_PAGES, {{0x41, blank}, {0x1C0, a}}},
        {steps({"shift+pgdn", "return"}), {{0x41, blank}, {0x51, a}}},
        // Two dots higher: the top two rows of "A" at the bottom of 0x41, the
        // others at the top of 0x51, whose own last two rows stay.
        {steps({"shift+pgdn", "up", "up", "return"}),
         {{0x41, std::string(6, '\0') + a.substr(0, 2)}, {0x51, a.substr(2) + original().at(0x51).substr(6)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placing);
        const Saved r = run_with_undo(steps({choose_a("\"m\""), c.placing}));
        Glyphs want = original();
        for (const auto& [number, rows] : c.changes) want[number] = rows;
        EXPECT_TRUE(r.done == want);
        EXPECT_TRUE(r.undone == original());
        EXPECT_TRUE(r.redone == want);
    }
}

// Undone from the design's rows, the copy takes the view back to the row it
// touched, as every undo does: the screen is that of four pages on.
TEST(AreaEditPages, UndoMovesTheViewBack) {
    Session s;
    write_file(s.path(FONT), font_bytes());
    s.run(steps({choose_a("\"c\""), TO_1C0_BY_PAGES, "esc", "home", "ctrl+z", s.shot("undone")}), {FONT});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    Session t;
    write_file(t.path(FONT), font_bytes());
    t.run(steps({repeat("pgdn", 4), t.shot("paged")}), {FONT});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    // The preview and the line naming the numbers shown; the cursor is elsewhere.
    EXPECT_TRUE(region_is(s.snap("undone"), t.snap("paged"), 0, 20, 639, 140));
}

// While choosing, PgUp, PgDn, Shift+PgUp, Shift+PgDn, Home and Ctrl+G do
// nothing: the screen stays, and the choice goes on.
TEST(AreaEditPages, PageKeysDoNothingWhileChoosing) {
    Session s;
    write_file(s.path(FONT), font_bytes());
    s.run(steps({"pgdn", "\"e\"", "\"c\"", "right", s.shot("before"), "pgdn", "pgup", "shift+pgdn", "shift+pgup",
                 "home", "ctrl+g", s.shot("after"), "return", "right", "return", save_as("copied.psf")}),
          {FONT});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    std::string first;
    EXPECT_EQ(count_differences(s.snap("after"), s.snap("before"), &first), 0) << first;
    // The two dots chosen (the top left of 0x80) copied one dot right: the
    // choice went on in the view it began in.
    Glyphs want = original();
    const uint8_t top = static_cast<uint8_t>(want[0x80][0]);
    want[0x80][0] = static_cast<char>((top & 0x9F) | ((top & 0xC0) >> 1));
    EXPECT_TRUE(glyphs_of(read_file(s.path("copied.psf"))) == want);
}

}  // namespace
