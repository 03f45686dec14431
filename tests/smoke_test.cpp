/*
 * A compile check: gfx.h must build and give 639 for GR_MAX_X.
 */
#include <gtest/gtest.h>

#include "gfx/gfx.h"

TEST(Smoke, Builds) { EXPECT_EQ(GR_MAX_X, 639); }
