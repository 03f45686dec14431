// The shared mouse driver as the hosts feed it: motion that reaches it while
// the program polls is never lost, neither at a range limit (it goes in
// pieces) nor by the program parking the position from what it read before.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/host.h"
#include "support/test_host.h"

namespace {


class HostMouse : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_host(true);
        ASSERT_EQ(host_mouse_reset(), 1);
        host_mouse_set_range(0, 0, 639, 399);
        host_mouse_set_ratio(8, 8);
        host_mouse_set_position(296, 96);
    }
};

// A motion posted alone larger than the driver holds from where the
// program parks it arrives in pieces, each a batch of its own: 600 counts
// right are taken at the program's idles, none lost at the range's limit.
TEST_F(HostMouse, ALargeMotionPostedGoesInPiecesOfABatchEach) {
    host_post({.kind = HostEventKind::move, .dx = 600, .dy = -130});
    int taken_x = 0, taken_y = 0;
    for (int sense = 0; sense < 100; ++sense) {
        host_key_sense();
        host_take_turn();  // as the system's loop takes it after each poll
        int16_t left = 0, right = 0, x = 0, y = 0;
        host_mouse_read(&left, &right, &x, &y);
        taken_x += x - 296;
        taken_y += y - 96;
        EXPECT_LE(std::abs(x - 296), 64);
        EXPECT_LE(std::abs(y - 96), 64);
        host_mouse_set_position(296, 96);
    }
    EXPECT_EQ(taken_x, 600);
    EXPECT_EQ(taken_y, -130);
}

// The program reads the position, the host adds motion, the program parks
// the position from what it had read: the motion added meanwhile stays.
TEST_F(HostMouse, MotionAfterTheReadSurvivesTheParking) {
    host_add_mouse_motion(8, 0);
    int16_t left = 0, right = 0, x = 0, y = 0;
    host_mouse_read(&left, &right, &x, &y);
    ASSERT_EQ(x, 304);
    host_add_mouse_motion(8, 3);
    host_mouse_set_position(296, 96);  // one step of 8 taken from what was read
    MousePosition p = mouse_driver_position();
    EXPECT_EQ(p.x, 304);
    EXPECT_EQ(p.y, 99);
    // Nothing was added after this read: a parking is exact.
    host_mouse_read(&left, &right, &x, &y);
    host_mouse_set_position(296, 96);
    p = mouse_driver_position();
    EXPECT_EQ(p.x, 296);
    EXPECT_EQ(p.y, 96);
}

}  // namespace
