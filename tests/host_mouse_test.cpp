// The shared mouse driver as a host feeds it: motion that reaches it while
// the program polls is never lost, neither at a range limit nor by the
// program parking the position from what it read before.
#include <gtest/gtest.h>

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

// What fits before the limit goes in; the rest stays with the host.
TEST_F(HostMouse, FeedStopsAtTheLimitAndKeepsTheRest) {
    struct Case {
        int counts_x, counts_y;  // fed from the centre (296, 96)
        int16_t x, y;            // the driver position afterwards
        int left_x, left_y;      // what the host still holds
    };
    const Case cases[] = {
        {10, -10, 306, 86, 0, 0},
        {600, 0, 639, 96, 257, 0},
        {-300, 500, 0, 399, -4, 197},
        {0, -96, 296, 0, 0, 0},
        {0, -97, 296, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        int x = c.counts_x, y = c.counts_y;
        host_feed_mouse_motion(&x, &y);
        MousePosition p = mouse_driver_position();
        EXPECT_EQ(p.x, c.x) << c.counts_x;
        EXPECT_EQ(p.y, c.y) << c.counts_y;
        EXPECT_EQ(x, c.left_x) << c.counts_x;
        EXPECT_EQ(y, c.left_y) << c.counts_y;
    }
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
