// The pull-down menu: the highlight bar under vertical motion, Shift and the
// clamps, keys without meaning; and the menu on its own with the test host.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backend.h"
#include "input/input.h"
#include "shell_model.h"
#include "support/test_host.h"
#include "ui/ui.h"

using namespace shell_model;

TEST(UiMenu, HighlightFollowsVerticalMotionOnly) {
    struct Case {
        const char* script;  // typed once the pull-down is open
        int row;
    };
    // The Edit pull-down: six items. SHIFT is held on a line of its own, so
    // that it is down before the key arrives.
    const Case cases[] = {
        {"", 0},
        {"down", 1},
        {"down; down; down; down; down; down; down; down", 5},
        {"down; down; up; up; up; up", 0},
        {"shift+down", 4},
        {"down; down; shift+down", 5},
        {"shift+down; shift+down; shift+up", 1},
        {"move 0 16", 2},
        {"down; move 0 -8", 0},
        {"down; right; left; move 24 0", 1},
        {"down; \"5\"; \"x\"; bs; \" \"", 1},  // no hot key: ignored, the menu stays open
    };
    Screen ground = start_screen();
    MenuBox box = menu_box(EDIT_ITEMS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = std::string("\"e\"; return") + (*c.script ? "; " : "") + c.script;
        Screen want = ground;
        draw_pull_down(want, EDIT_ITEMS, c.row);
        expect_same(run_and_snap(script), want, 0, box.y, box.right + 8, box.bottom + 8);
    }
}

TEST(UiMenu, ShiftStepStopsAtTheLastItemOfAShortList) {
    Screen want = start_screen();
    draw_pull_down(want, MAIN_ITEMS, 3);
    expect_same(run_and_snap("return; shift+down"), want);
}

TEST(UiMenu, FileMenuHotKeyChoosesAtOnce) {
    // "q" is item 3, Quit: its question comes up straight away.
    Screen got = run_and_snap("\"f\"; return; \"q\"");
    Screen want;
    draw_text(want, 0, 10, "No  Yes", WHITE);
    expect_same(got, want, 0, 10, BAND_RIGHT, BAND_BOTTOM);
    expect_same(got, start_screen(), 0, 20, 639, 399);
}

namespace {

// The menu on the in-process test host, with the keys queued before it opens.
class UiMenuInProcess : public ::testing::Test {
protected:
    void SetUp() override { use_test_host(false); }
    static void press(uint16_t key_event) { ASSERT_TRUE(host_push_key(key_event)); }
    uint8_t buffer[16000] = {};
};

constexpr uint16_t KEY_DOWN = 0x3D00, KEY_RETURN = 0x1C0D, KEY_ESC = 0x001B;

}  // namespace

TEST_F(UiMenuInProcess, LongestItem) {
    const char* items[] = {"ab", "", "abcd", "abc"};
    EXPECT_EQ(ui_longest(4, items), 4);
    EXPECT_EQ(ui_longest(0, items), 0);
}

TEST_F(UiMenuInProcess, AnItemOverSeventyEightCharactersDrawsNothing) {
    std::string too_long(79, 'w');
    const char* refused[] = {"a", too_long.c_str()};
    press(KEY_ESC);  // would close the menu, were it open
    EXPECT_EQ(in_run(ui_menu(2, refused, 2, 0, 20, buffer, "AB")), 0);
    EXPECT_TRUE(planes_blank());
    EXPECT_EQ(host_keys_waiting(), 1) << "the refused menu polled";
}

TEST_F(UiMenuInProcess, ReturnsIndexOrCancelAndRestoresTheScreen) {
    const char* items[] = {"One", "Two", "Three"};
    press(KEY_DOWN);
    press(KEY_DOWN);
    press(KEY_RETURN);
    EXPECT_EQ(in_run(ui_menu(3, items, 3, 13, 100, buffer, nullptr)), 2);
    EXPECT_TRUE(planes_blank());
    press('t');  // no hot keys given: letters are ignored
    press(KEY_ESC);
    EXPECT_EQ(in_run(ui_menu(3, items, 3, 13, 100, buffer, nullptr)), -1);
    EXPECT_TRUE(planes_blank());
}

TEST_F(UiMenuInProcess, FewerRowsThanItemsScrollsTheList) {
    const char* items[] = {"a0", "a1", "a2", "a3", "a4", "a5"};
    for (int i = 0; i < 4; ++i) press(KEY_DOWN);
    press(KEY_RETURN);
    EXPECT_EQ(in_run(ui_menu(6, items, 3, 0, 20, buffer, nullptr)), 4);
    // A hot key reaches an item that is not shown.
    press('6');
    EXPECT_EQ(in_run(ui_menu(6, items, 3, 0, 20, buffer, "123456")), 5);
    EXPECT_TRUE(planes_blank());
}
