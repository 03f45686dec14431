// The input poll on the in-process test host: key table, button edges,
// motion in whole mouse steps, the pending queue and the escape to top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "support/test_host.h"

namespace {

// Feeds made-up keys, button levels and mouse counts to the test host, then calls in_poll and
// compares the code it returns. The expected results fix the order in which a poll serves its
// sources: queued codes, then a waiting key, then a button press, then motion. What one poll does
// not take stays where it is for the next, which the checks on the driver's position and on the
// keys waiting bring out. Host, queue, mouse step and seen buttons outlive a test, so the fixture
// builds them anew and the table tests do so again for each row.
constexpr uint8_t SHIFT = 0x01;
constexpr uint8_t CTRL = 0x10;
constexpr int16_t CENTRE_X = 296;
constexpr int16_t CENTRE_Y = 96;

// Builds the expected code for a motion in steps, seven bits an axis in two's complement. For
// example motion(-1, 0) is 0x7F << 8 with 0x8080 set, 0xFF80. Only -64 to 63 fits: 64 would read
// back as -64.
uint16_t motion(int dx, int dy) {
    return static_cast<uint16_t>(0x8080 | ((dx & 0x7F) << 8) | (dy & 0x7F));
}


// Calls start before each test. Tests that walk a table call start again themselves, so that held
// buttons, a shift state or leftover motion of one row cannot reach the next.
class InputPoll : public ::testing::Test {
protected:
    void SetUp() override { start(true); }

    // A fresh host, default step, empty queue, mouse parked, buttons seen up.
    void start(bool mouse) {
        use_test_host(mouse);
        in_reset();
        in_set_mouse_step(IN_MOUSE_STEP_DEFAULT);
        in_init_mouse();
        host_set_buttons(0, 0);
        // This poll sees both buttons up, so a level set later counts as a new press. A failure
        // here returns from start alone; called from SetUp it also keeps the test body from
        // running, but called inside a loop the row goes on.
        ASSERT_EQ(in_poll(), IN_NONE);
    }

    // The flags are those the latest poll left behind, so call this after in_poll; setting host
    // levels alone does not change them.
    void expect_flags(int16_t shift, int16_t left, int16_t right) {
        EXPECT_EQ(in_shift_held(), shift);
        EXPECT_EQ(in_left_held(), left);
        EXPECT_EQ(in_right_held(), right);
    }

    // Looks at the driver directly instead of polling, so the check itself takes no motion: counts
    // found here still come out of the next in_poll.
    void expect_parked(int16_t x, int16_t y) {
        MousePosition p = mouse_driver_position();
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
    }
};

// ---- Keys ------------------------------------------------------------------

struct KeyCase {
    const char* name;
    uint16_t event;  // scan << 8 | character
    uint8_t shift;
    uint16_t code;
};

// A code of 0 marks a key that is taken but reports nothing. The scan code counts only when the
// character is zero: 0x3A00 is IN_UP, yet 0x3A61 with the same scan code is 'a', and 0x3C01 with
// CTRL gives nothing rather than IN_RIGHT.
constexpr KeyCase KEY_CASES[] = {
    {"letter", 0x1D61, 0, 'a'},
    {"capital", 0x1D41, SHIFT, 'A'},
    {"space", 0x3420, 0, ' '},
    {"tilde", 0x0C7E, 0, '~'},
    {"letter with a cursor scan code", 0x3A61, 0, 'a'},
    {"DEL", 0x397F, 0, 0},
    {"high 80h", 0x0080, 0, 0},
    {"high FFh", 0x00FF, 0, 0},
    {"1Ch", 0x001C, 0, 0},
    {"1Fh", 0x001F, 0, 0},
    {"BS", 0x0E08, 0, IN_BS},
    {"SHIFT BS", 0x0E08, SHIFT, IN_BS},
    {"CTRL BS", 0x0E08, CTRL, 0},
    {"Return", 0x1C0D, 0, IN_ENTER},
    {"SHIFT Return", 0x1C0D, SHIFT, IN_ENTER},
    {"CTRL Return", 0x1C0D, CTRL, 0},
    {"ESC", 0x001B, 0, IN_ESC},
    {"CTRL ESC", 0x001B, CTRL, IN_ESC},
    {"TAB: the next glyph with dots", 0x0F09, 0, IN_TAB},
    {"SHIFT TAB: the previous, told by the shift state", 0x0F09, SHIFT, IN_TAB},
    {"CTRL TAB", 0x0F09, CTRL, 0},
    {"CTRL U: the glyph's codes", 0x1615, CTRL, IN_CTRL_U},
    {"CTRL A", 0x1D01, CTRL, 0},
    {"CTRL X", 0x2A18, CTRL, 0},
    {"CTRL Y: redo", 0x1519, CTRL, IN_CTRL_Y},
    {"CTRL Z: undo", 0x291A, CTRL, IN_CTRL_Z},
    {"CTRL SHIFT Z: redo, told by the shift state", 0x291A, CTRL | SHIFT, IN_CTRL_Z},
    {"CTRL letter with a cursor scan code", 0x3C01, CTRL, 0},
    {"cursor up", 0x3A00, 0, IN_UP},
    {"cursor left", 0x3B00, 0, IN_LEFT},
    {"cursor right", 0x3C00, 0, IN_RIGHT},
    {"cursor down", 0x3D00, 0, IN_DOWN},
    {"SHIFT cursor up", 0x3A00, SHIFT, IN_UP},
    {"f1", 0x6200, 0, IN_F1},
    {"f10", 0x6B00, 0, in_function_key(10)},
    {"other scan, no character", 0x3900, 0, 0},
};

TEST_F(InputPoll, KeyTable) {
    for (const KeyCase& k : KEY_CASES) {
        SCOPED_TRACE(k.name);
        start(true);
        host_set_shift_state(k.shift);
        host_push_key(k.event);
        EXPECT_EQ(in_poll(), k.code);
        EXPECT_EQ(host_keys_waiting(), 0) << "every key read is consumed";
        // A second poll shows that the key left nothing behind, neither in the keyboard nor in the
        // pending queue.
        EXPECT_EQ(in_poll(), IN_NONE);
    }
}

// A cursor key is one step by definition and is not divided by the mouse step, so both ends of the
// step's range must give the plain unit code.
TEST_F(InputPoll, CursorKeysIgnoreTheMouseStep) {
    in_set_mouse_step(IN_MOUSE_STEP_MIN);
    host_push_key(0x3C00);
    EXPECT_EQ(in_poll(), IN_RIGHT);
    in_set_mouse_step(IN_MOUSE_STEP_MAX);
    host_push_key(0x3D00);
    EXPECT_EQ(in_poll(), IN_DOWN);
}

TEST_F(InputPoll, KeysArriveInOrder) {
    for (char c : std::string("Kalmo")) host_push_key(static_cast<uint8_t>(c));
    std::string got;
    // The loop ends at the first IN_NONE, so it works only for characters that give a code of
    // their own.
    for (uint16_t code; (code = in_poll()) != IN_NONE;) got += static_cast<char>(code);
    EXPECT_EQ(got, "Kalmo");
}

// ---- Motion codes ------------------------------------------------------------

TEST(InputMotion, SplitsEveryEncodableMotion) {
    // These bounds are the whole range of a signed seven-bit field, so the two loops cover all 128
    // x 128 motions.
    for (int dx = -64; dx <= 63; ++dx) {
        for (int dy = -64; dy <= 63; ++dy) {
            // 99 lies outside the range tested, so an output that in_motion left unwritten would
            // show.
            int16_t gx = 99, gy = 99;
            in_motion(motion(dx, dy), &gx, &gy);
            ASSERT_EQ(gx, dx) << "dy " << dy;
            ASSERT_EQ(gy, dy) << "dx " << dx;
        }
    }
}

// Cursor keys and mouse share one kind of code, so a caller can split either with in_motion. Up is
// negative y, as on the screen.
TEST(InputMotion, SplitsTheUnitCodes) {
    struct Case {
        uint16_t code;
        int16_t dx, dy;
    };
    constexpr Case cases[] = {{IN_UP, 0, -1}, {IN_LEFT, -1, 0}, {IN_RIGHT, 1, 0}, {IN_DOWN, 0, 1}};
    for (const Case& c : cases) {
        int16_t dx = 0, dy = 0;
        in_motion(c.code, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << std::hex << c.code;
        EXPECT_EQ(dy, c.dy) << std::hex << c.code;
    }
}

// ---- Mouse motion ------------------------------------------------------------

struct MoveCase {
    const char* name;
    int16_t step;
    int counts_x, counts_y;
    uint16_t code;
    int16_t park_x, park_y;
};

// Division goes towards zero and the rest keeps its sign. At step 8, -13 counts are one step left
// with -5 over, so the driver is parked at 296 - 5 = 291; the 3 counts down make no step and leave
// y at 96 + 3 = 99. Rounding down instead would give two steps left.
constexpr MoveCase MOVE_CASES[] = {
    {"13 left, 3 down at step 8", 8, -13, 3, 0xFF80, 291, 99},
    {"9 right, 2 up at step 4", 4, 9, -2, 0x8280, 297, 94},
    {"below a step on both axes", 8, 7, -7, 0, 303, 89},
    {"exactly one step each way", 8, 8, 8, 0x8181, CENTRE_X, CENTRE_Y},
    {"several steps up and left", 5, -17, -11, 0xFDFE, 294, 95},
    {"step 32, just below", 32, 31, 0, 0, 327, CENTRE_Y},
    {"step 32, two steps down", 32, 0, 70, 0x8082, CENTRE_X, 102},
};

TEST_F(InputPoll, MotionInWholeStepsKeepsTheRemainder) {
    for (const MoveCase& m : MOVE_CASES) {
        SCOPED_TRACE(m.name);
        start(true);
        in_set_mouse_step(m.step);
        host_add_mouse_motion(m.counts_x, m.counts_y);
        EXPECT_EQ(in_poll(), m.code);
        expect_parked(m.park_x, m.park_y);
    }
}

TEST_F(InputPoll, SmallMotionAddsUpOverPolls) {
    host_add_mouse_motion(5, 0);
    EXPECT_EQ(in_poll(), IN_NONE);
    // Polling again must not count the same 5 twice, since 10 would pass the step of 8. With 4
    // more the sum is 9: one step, and 1 left over.
    EXPECT_EQ(in_poll(), IN_NONE);
    expect_parked(CENTRE_X + 5, CENTRE_Y);
    host_add_mouse_motion(4, 0);
    EXPECT_EQ(in_poll(), IN_RIGHT);
    expect_parked(CENTRE_X + 1, CENTRE_Y);
}

// Counts are divided when polled, not when they arrive: the 12 were added under step 8, yet give
// two steps of 6 with no rest.
TEST_F(InputPoll, NewStepAppliesFromTheNextPoll) {
    host_add_mouse_motion(12, 0);
    in_set_mouse_step(6);
    EXPECT_EQ(in_poll(), motion(2, 0));
    expect_parked(CENTRE_X, CENTRE_Y);
}

// A count beyond what a motion code carries is reported as the largest that
// fits, with the rest left in the driver position for the next poll; it never
// turns into motion the other way.
struct FarCase {
    const char* name;
    int16_t step;
    int counts_x, counts_y;
    int first_dx, first_dy;
    int16_t park_x, park_y;
    int second_dx, second_dy;
};

// In the first row 300 counts at step 4 are 75 steps. The first poll gives 63, which takes 252
// counts and leaves 48, so the driver stands at 344; the second gives 48 / 4 = 12. In the edge
// rows the driver's range cuts the motion first: -400 from 296 stops at 0, so -296 counts make 74
// steps, given as -64 and -10. Uncapped, 75 in seven bits would read as -53.
constexpr FarCase FAR_CASES[] = {
    {"step 4, far right", 4, 300, 0, 63, 0, 344, CENTRE_Y, 12, 0},
    {"step 4, to the left edge", 4, -400, 0, -64, 0, 256, CENTRE_Y, -10, 0},
    {"step 4, to the bottom edge", 4, 0, 400, 0, 63, CENTRE_X, 147, 0, 12},
    {"step 5, to the right edge", 5, 400, 0, 63, 0, 324, CENTRE_Y, 5, 0},
    {"step 4, far right and down", 4, 260, 280, 63, 63, 304, 124, 2, 7},
};

TEST_F(InputPoll, CountsBeyondAMotionCodeComeInTwoPolls) {
    for (const FarCase& f : FAR_CASES) {
        SCOPED_TRACE(f.name);
        start(true);
        in_set_mouse_step(f.step);
        host_add_mouse_motion(f.counts_x, f.counts_y);
        EXPECT_EQ(in_poll(), motion(f.first_dx, f.first_dy));
        expect_parked(f.park_x, f.park_y);
        EXPECT_EQ(in_poll(), motion(f.second_dx, f.second_dy));
    }
}

// ---- Buttons -----------------------------------------------------------------

struct ButtonStep {
    int16_t left, right;
    uint16_t code;
};
struct ButtonCase {
    const char* name;
    std::vector<ButtonStep> steps;  // levels set before each poll, and its result
};

// A press counts only if the other button is up at that poll. Pressing right while left is held
// gives nothing, and letting go of left afterwards does not turn the held right button into a late
// Esc.
const std::vector<ButtonCase> BUTTON_CASES = {
    {"left held gives Enter once", {{1, 0, IN_ENTER}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, IN_ENTER}}},
    {"right held gives Esc once", {{0, 1, IN_ESC}, {0, 1, 0}, {0, 0, 0}, {0, 1, IN_ESC}}},
    {"both at once give nothing", {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}}},
    {"releasing one of both gives nothing", {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, IN_ESC}}},
    {"right pressed while left held", {{1, 0, IN_ENTER}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
    {"left pressed while right held", {{0, 1, IN_ESC}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
};

TEST_F(InputPoll, ButtonEdges) {
    for (const ButtonCase& b : BUTTON_CASES) {
        SCOPED_TRACE(b.name);
        start(true);
        for (size_t i = 0; i < b.steps.size(); ++i) {
            const ButtonStep& s = b.steps[i];
            host_set_buttons(s.left, s.right);
            EXPECT_EQ(in_poll(), s.code) << "poll " << i;
            // The held flags follow the levels even in polls that return no code.
            expect_flags(0, s.left, s.right);
        }
    }
}

// The poll that returns the key already reports the button as held, but must not mark the press as
// seen; otherwise the Enter would be lost.
TEST_F(InputPoll, PressDuringAWaitingKeyComesAfterIt) {
    host_push_key('x');
    host_set_buttons(1, 0);
    EXPECT_EQ(in_poll(), 'x');
    EXPECT_EQ(in_left_held(), 1);
    EXPECT_EQ(in_poll(), IN_ENTER);
    EXPECT_EQ(in_poll(), IN_NONE);
}

// A press put off by a key is not stored as an event. The next poll compares levels again, and by
// then the button is up.
TEST_F(InputPoll, PressReleasedBeforeTheKeyIsReadIsLost) {
    host_push_key('x');
    host_set_buttons(0, 1);
    EXPECT_EQ(in_poll(), 'x');
    host_set_buttons(0, 0);
    EXPECT_EQ(in_poll(), IN_NONE);
}

// A poll returns one code, and the press goes first. The 8 counts stay in the driver, at 304,
// until the next poll turns them into a step.
TEST_F(InputPoll, PressLeavesTheMotionForTheNextPoll) {
    host_add_mouse_motion(8, 0);
    host_set_buttons(1, 0);
    EXPECT_EQ(in_poll(), IN_ENTER);
    expect_parked(CENTRE_X + 8, CENTRE_Y);
    EXPECT_EQ(in_poll(), IN_RIGHT);
    expect_parked(CENTRE_X, CENTRE_Y);
}

TEST_F(InputPoll, HeldFlagsDescribeThePollThatSetThem) {
    host_set_shift_state(SHIFT | CTRL);
    host_set_buttons(1, 0);
    EXPECT_EQ(in_poll(), IN_ENTER);
    expect_flags(1, 1, 0);
    host_set_shift_state(0);
    host_set_buttons(0, 0);
    EXPECT_EQ(in_poll(), IN_NONE);
    expect_flags(0, 0, 0);
}

// ---- Escape to top and the pending queue ----------------------------------------

struct EscapeCase {
    const char* name;
    bool by_key;
};

TEST_F(InputPoll, EscapeToTopGivesFiveEscapes) {
    for (const EscapeCase& e : {EscapeCase{"SHIFT ESC", true}, EscapeCase{"SHIFT right button", false}}) {
        SCOPED_TRACE(e.name);
        start(true);
        host_set_shift_state(SHIFT);
        if (e.by_key)
            host_push_key(0x001B);
        else
            host_set_buttons(0, 1);
        // The poll that sees the escape to top returns nothing itself; it only fills the queue
        // that the following polls empty.
        EXPECT_EQ(in_poll(), IN_NONE);

        // Meanwhile: a key typed, shift and left button down, the mouse moved.
        host_push_key('q');
        host_set_buttons(1, 0);
        host_add_mouse_motion(16, 0);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(in_poll(), IN_ESC) << "escape " << i;
            // Shift and the left button are down here, yet the flags read 0: a poll served from
            // the queue reports no held state, so callers see plain escapes.
            expect_flags(0, 0, 0);
            EXPECT_EQ(host_keys_waiting(), 1) << "the typed key waits";
            expect_parked(CENTRE_X + 16, CENTRE_Y);
        }
        EXPECT_EQ(in_poll(), 'q');
        EXPECT_EQ(in_poll(), IN_ENTER);
        EXPECT_EQ(in_poll(), motion(2, 0));
    }
}

TEST_F(InputPoll, FlushDropsTheEscapesLeft) {
    host_set_shift_state(SHIFT);
    host_push_key(0x001B);
    EXPECT_EQ(in_poll(), IN_NONE);
    EXPECT_EQ(in_poll(), IN_ESC);
    // One of the five escapes has been taken, so four are dropped here and 'z' is the next code to
    // come out.
    in_flush();
    host_set_shift_state(0);
    host_push_key('z');
    EXPECT_EQ(in_poll(), 'z');
    EXPECT_EQ(in_poll(), IN_NONE);
}

TEST_F(InputPoll, QueueHoldsSixtyThreeAndWrapsAround) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The codes are 100 to 163. A full queue refuses the newest code and keeps the older ones,
        // so 100 to 162 come back in order.
        for (int i = 0; i < 64; ++i) in_queue_push(static_cast<uint16_t>(100 + i));
        for (int i = 0; i < 63; ++i) ASSERT_EQ(in_poll(), 100 + i);
        EXPECT_EQ(in_poll(), IN_NONE) << "the 64th code was dropped";
        in_queue_push(1);  // moves both indexes on, so the next round wraps
        EXPECT_EQ(in_poll(), 1);
    }
    in_queue_push(7);
    in_reset();
    EXPECT_EQ(in_poll(), IN_NONE);
}

// ---- Mouse step, set-up and no mouse ---------------------------------------------

TEST(InputMouseStep, IsHeldWithinFourToThirtyTwo) {
    struct Case {
        int16_t n, stored;
    };
    constexpr Case cases[] = {{-32768, 4}, {-1, 4}, {3, 4}, {4, 4}, {17, 17}, {32, 32}, {33, 32}, {32767, 32}};
    for (const Case& c : cases) {
        in_set_mouse_step(c.n);
        EXPECT_EQ(in_mouse_step(), c.stored) << c.n;
    }
}

TEST_F(InputPoll, InitParksTheMouseAndSetsItsRange) {
    host_add_mouse_motion(50, -20);
    EXPECT_EQ(in_init_mouse(), 1);
    expect_parked(CENTRE_X, CENTRE_Y);
    // From (296, 96) this stops at (0, 399). Counts past the edge are forgotten, so 1000 back the
    // other way runs to 639 rather than returning to 296.
    host_add_mouse_motion(-1000, 1000);
    expect_parked(0, 399);
    host_add_mouse_motion(1000, -1000);
    expect_parked(639, 0);
}

TEST_F(InputPoll, WithoutAMouseOnlyTheKeyboardCounts) {
    start(false);
    EXPECT_EQ(in_init_mouse(), 0);
    host_add_mouse_motion(100, 100);
    // Taken after the motion was added, so the comparison below is about the polls alone: without
    // a mouse they must not park the driver.
    const MousePosition before = mouse_driver_position();
    // With Shift down, the right button would ask for the escape to top if a mouse were there, so
    // this also checks that no escapes are queued.
    host_set_shift_state(SHIFT);
    for (auto [left, right] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        host_set_buttons(static_cast<int16_t>(left), static_cast<int16_t>(right));
        EXPECT_EQ(in_poll(), IN_NONE);
        expect_flags(1, 0, 0);
    }
    const MousePosition after = mouse_driver_position();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    host_push_key(0x3A00);
    EXPECT_EQ(in_poll(), IN_UP);
    EXPECT_EQ(in_poll(), IN_NONE);
}

}  // namespace
