// Display mode and plane memory: the plane table, clearing, and the display
// state through open, close and set.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx_pixels.h"
#include "support/test_host.h"

namespace {

// Each test starts on a text screen with blank planes and both switch counts at zero. Drawing and
// display calls go through gr_ functions, while results are read from the host's planes and
// counters, so a wrong stored state and a missing mode switch show up separately.
class GfxDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // Back to the text screen with a saved state of 0, whatever ran before.
        use_test_host();
        // Open saves the current state for close to return to, so the state must be 0 before this
        // pair runs.
        gr_set_display(0);
        gr_open();
        gr_close();
        // Installed again so that the switches made just above don't count in the tests.
        use_test_host();
    }
};

bool planes_blank() {
    for (int k = 0; k < GR_PLANES; ++k)
        for (int i = 0; i < GR_PLANE_BYTES; ++i)
            if (host_plane(k)[i] != 0) return false;
    return true;
}

TEST_F(GfxDisplay, PlaneTableIsTheHostMemory) {
    for (int k = 0; k < GR_PLANES; ++k) EXPECT_EQ(gr_plane(k), host_plane(k)) << "plane " << k;
    EXPECT_EQ(gr_plane(3), nullptr);  // the intensity plane is never written
}

TEST_F(GfxDisplay, CornerPixelsSitAtTheEndsOfThePlanes) {
    gr_pset(0, 0, GR_WHITE, 0);
    gr_pset(GR_MAX_X, GR_MAX_Y, GR_WHITE, 0);
    for (int k = 0; k < GR_PLANES; ++k) {
        // White sets its bit in each plane, and a byte's high bit is its leftmost pixel: 0x80 for
        // x = 0, 0x01 for the last x.
        EXPECT_EQ(host_plane(k)[0], 0x80);
        EXPECT_EQ(host_plane(k)[GR_PLANE_BYTES - 1], 0x01);
    }
}

TEST_F(GfxDisplay, ClearZeroesEveryByte) {
    paint_busy();
    gr_clear();
    EXPECT_TRUE(planes_blank());
}

TEST_F(GfxDisplay, SetDisplayClearsStoresAndSwitches) {
    struct Case {
        int16_t state;
        int on, off;
    };
    // Non-zero states, even negative ones, switch graphics on and are stored unchanged.
    const Case cases[] = {{1, 1, 0}, {18, 1, 0}, {-1, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        use_test_host();
        paint_busy();
        gr_set_display(c.state);
        EXPECT_TRUE(planes_blank()) << "state " << c.state;
        EXPECT_EQ(gr_get_display(), c.state);
        EXPECT_EQ(test_host_graphics_on_count(), c.on) << "state " << c.state;
        EXPECT_EQ(test_host_graphics_off_count(), c.off) << "state " << c.state;
    }
}

TEST_F(GfxDisplay, OpenShowsBlankGraphicsAndCloseReturnsToText) {
    paint_busy();
    gr_open();
    EXPECT_NE(gr_get_display(), 0);
    EXPECT_TRUE(planes_blank());
    EXPECT_EQ(test_host_graphics_on_count(), 1);

    paint_busy();
    gr_close();
    EXPECT_EQ(gr_get_display(), 0);
    EXPECT_TRUE(planes_blank());
    EXPECT_EQ(test_host_graphics_off_count(), 1);
}

TEST_F(GfxDisplay, CloseWithoutOpenClearsAndShowsText) {
    paint_busy();
    gr_close();
    EXPECT_EQ(gr_get_display(), 0);
    EXPECT_TRUE(planes_blank());
    EXPECT_EQ(test_host_graphics_on_count(), 0);
    EXPECT_EQ(test_host_graphics_off_count(), 1);
}

// Only one state is saved: the second open overwrites the saved 0 with the graphics state, so
// close switches graphics on a third time.
TEST_F(GfxDisplay, SecondOpenMakesCloseKeepGraphics) {
    gr_open();
    gr_open();
    paint_busy();
    gr_close();
    EXPECT_NE(gr_get_display(), 0);
    EXPECT_TRUE(planes_blank());
    EXPECT_EQ(test_host_graphics_on_count(), 3);
    EXPECT_EQ(test_host_graphics_off_count(), 0);
}

}  // namespace
