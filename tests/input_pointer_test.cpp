// The pointer sprite: an XOR crosshair whose hot spot is its centre, drawn
// only when it has to be.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "input/input.h"
#include "support/test_host.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 400;
constexpr int ARM = 7;  // the bars reach 7 pixels either side of the hot spot

using Planes = std::vector<uint8_t>;

Planes planes_now() {
    Planes p(GR_PLANES * GR_PLANE_BYTES);
    for (int k = 0; k < GR_PLANES; ++k) std::memcpy(&p[static_cast<size_t>(k * GR_PLANE_BYTES)], gr_plane(k), GR_PLANE_BYTES);
    return p;
}

int colour_at(const Planes& p, int x, int y) {
    const int offset = y * GR_ROW_BYTES + x / 8;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    int c = 0;
    for (int k = 0; k < GR_PLANES; ++k)
        if (p[static_cast<size_t>(k * GR_PLANE_BYTES + offset)] & bit) c |= 1 << k;
    return c;
}

bool on_crosshair(int x, int y, int hx, int hy) {
    return (x == hx && y >= hy - ARM && y <= hy + ARM) || (y == hy && x >= hx - ARM && x <= hx + ARM);
}

// Every pixel of `now` is that of `under`, XOR 7 on the crosshairs at the hot spots given.
void expect_crosshairs(const Planes& under, const Planes& now, const std::vector<std::pair<int, int>>& hot) {
    int wrong = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            int want = colour_at(under, x, y);
            for (auto [hx, hy] : hot)
                if (on_crosshair(x, y, hx, hy)) want ^= 7;
            const int got = colour_at(now, x, y);
            if (got != want && wrong++ == 0) ADD_FAILURE() << "first at " << x << "," << y << ": got " << got << " want " << want;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differing";
}

class InputPointer : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_host();
        gr_clear();
        ptr_forget();
        blank = planes_now();
    }
    Planes blank;
};

TEST_F(InputPointer, MoveDrawsTheCrosshairAroundTheHotSpot) {
    ptr_move(100, 200);
    expect_crosshairs(blank, planes_now(), {{100, 200}});
}

TEST_F(InputPointer, MoveToTheSamePlaceDrawsNothing) {
    ptr_move(300, 160);
    const Planes once = planes_now();
    ptr_move(300, 160);
    EXPECT_EQ(planes_now(), once);
    ptr_show();
    EXPECT_EQ(planes_now(), once) << "show right after move";
}

TEST_F(InputPointer, MoveTakesTheSpriteAwayFromTheOldPlace) {
    ptr_move(300, 160);
    ptr_move(304, 163);
    expect_crosshairs(blank, planes_now(), {{304, 163}});
}

TEST_F(InputPointer, MoveWhileHiddenLeavesTheOldPlaceAlone) {
    ptr_move(300, 160);
    ptr_hide();
    EXPECT_EQ(planes_now(), blank);
    ptr_move(300, 160);  // same place, but hidden: drawn again
    expect_crosshairs(blank, planes_now(), {{300, 160}});
    ptr_hide();
    ptr_move(40, 380);
    expect_crosshairs(blank, planes_now(), {{40, 380}});
    ptr_show();
    expect_crosshairs(blank, planes_now(), {{40, 380}});
}

TEST_F(InputPointer, HideAndShowAreIdempotent) {
    ptr_move(20, 152);
    const Planes shown = planes_now();
    ptr_hide();
    ptr_hide();
    EXPECT_EQ(planes_now(), blank);
    ptr_show();
    ptr_show();
    EXPECT_EQ(planes_now(), shown);
}

TEST_F(InputPointer, XorLeavesNoTraceOnAnyColours) {
    // Every colour under the sprite: a different pattern in each plane.
    for (int k = 0; k < GR_PLANES; ++k)
        for (int i = 0; i < GR_PLANE_BYTES; ++i) gr_plane(k)[i] = static_cast<uint8_t>(i * (37 + 64 * k) + k);
    const Planes under = planes_now();
    ptr_move(250, 250);
    expect_crosshairs(under, planes_now(), {{250, 250}});
    ptr_hide();
    EXPECT_EQ(planes_now(), under);
}

TEST_F(InputPointer, ClippedAtTheScreenEdge) {
    ptr_move(2, 398);
    expect_crosshairs(blank, planes_now(), {{2, 398}});
    ptr_hide();
    EXPECT_EQ(planes_now(), blank);
}

// Mouse set-up forgets the sprite: after the screen has been cleared, the
// next move draws it even at the place it had.
TEST_F(InputPointer, MouseSetUpForgetsTheSprite) {
    ptr_move(300, 160);
    ASSERT_EQ(in_init_mouse(), 1);
    gr_clear();
    ptr_move(300, 160);
    expect_crosshairs(blank, planes_now(), {{300, 160}});
}

}  // namespace
