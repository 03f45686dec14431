// Pixel access to the three planes for the tests of the drawing library:
// read and paint colours directly in host memory, take and compare copies of
// the screen, reporting how many pixels differ and the first of them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "gfx/gfx.h"
#include "platform/host.h"

using Planes = std::array<std::array<uint8_t, GR_PLANE_BYTES>, GR_PLANES>;

inline size_t pixel_offset(int x, int y) { return static_cast<size_t>(y * GR_ROW_BYTES + x / 8); }
inline uint8_t pixel_bit(int x) { return static_cast<uint8_t>(0x80 >> (x % 8)); }

// Colour 0..7 of one pixel: plane 0 gives bit 0, plane 1 bit 1, plane 2 bit 2.
inline int pixel(int x, int y) {
    int colour = 0;
    for (int k = 0; k < GR_PLANES; ++k)
        if (host_plane(k)[pixel_offset(x, y)] & pixel_bit(x)) colour |= 1 << k;
    return colour;
}

inline void set_pixel(int x, int y, int colour) {
    for (int k = 0; k < GR_PLANES; ++k) {
        uint8_t& byte = host_plane(k)[pixel_offset(x, y)];
        if ((colour >> k) & 1)
            byte |= pixel_bit(x);
        else
            byte &= static_cast<uint8_t>(~pixel_bit(x));
    }
}

inline Planes snapshot() {
    Planes planes;
    for (int k = 0; k < GR_PLANES; ++k) std::memcpy(planes[static_cast<size_t>(k)].data(), host_plane(k), GR_PLANE_BYTES);
    return planes;
}

inline void load(const Planes& planes) {
    for (int k = 0; k < GR_PLANES; ++k) std::memcpy(host_plane(k), planes[static_cast<size_t>(k)].data(), GR_PLANE_BYTES);
}

// Every pixel in colour f(x, y).
template <class F>
void paint(F f) {
    for (int y = 0; y <= GR_MAX_Y; ++y)
        for (int x = 0; x <= GR_MAX_X; ++x) set_pixel(x, y, f(x, y));
}

// A busy, repeatable screen: every colour next to every other.
inline int busy_colour(int x, int y) { return (x * 5 + y * 3 + (x * y) / 7) % 8; }
inline void paint_busy() { paint(busy_colour); }

inline int colour_in(const Planes& planes, int x, int y) {
    int colour = 0;
    for (int k = 0; k < GR_PLANES; ++k)
        if (planes[static_cast<size_t>(k)][pixel_offset(x, y)] & pixel_bit(x)) colour |= 1 << k;
    return colour;
}

inline void put(Planes& planes, int x, int y, int colour) {
    for (int k = 0; k < GR_PLANES; ++k) {
        uint8_t& byte = planes[static_cast<size_t>(k)][pixel_offset(x, y)];
        if ((colour >> k) & 1)
            byte |= pixel_bit(x);
        else
            byte &= static_cast<uint8_t>(~pixel_bit(x));
    }
}

// What a pixel becomes when a set mask bit meets it in a draw mode (only
// the colour's low three bits show; an unknown mode changes nothing).
inline int combine(int old, int colour, int16_t mode) {
    colour &= 7;
    switch (mode) {
    case GR_REPLACE: return colour;
    case GR_AND: return old & colour;
    case GR_OR: return old | colour;
    case GR_XOR: return old ^ colour;
    default: return old;
    }
}

inline bool on_screen(int x, int y) { return x >= 0 && x <= GR_MAX_X && y >= 0 && y <= GR_MAX_Y; }

// The screen now against `expected`, pixel by pixel.
inline ::testing::AssertionResult screen_is(const Planes& expected) {
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y <= GR_MAX_Y; ++y)
        for (int x = 0; x <= GR_MAX_X; ++x)
            if (pixel(x, y) != colour_in(expected, x, y)) {
                if (differ++ == 0) first_x = x, first_y = y;
            }
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differ << " pixels differ, first at (" << first_x << ", " << first_y << "): colour "
           << pixel(first_x, first_y) << ", expected " << colour_in(expected, first_x, first_y);
}
