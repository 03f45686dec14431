// The canvas's dots as the tests read and write them: through the font, of
// which the canvas is a view (a write stores, paints nothing).
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

struct CanvasDot {
    int16_t x, y;
    operator uint8_t() const { return static_cast<uint8_t>(cv_dot(x, y)); }
    CanvasDot& operator=(int value) {
        cv_put_dot(x, y, value != 0 ? 1 : 0);
        return *this;
    }
    CanvasDot& operator=(const CanvasDot& other) { return *this = static_cast<int>(static_cast<uint8_t>(other)); }
};

inline CanvasDot canvas_dot(int x, int y) { return CanvasDot{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// Every dot of the canvas, 128 a row, 1 set.
inline std::vector<uint8_t> canvas_dots() {
    const CvCanvas canvas = cv_canvas();
    return std::vector<uint8_t>(canvas.begin(), canvas.end());
}
