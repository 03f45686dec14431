// The whole program driven by arbitrary bytes turned into input: every key,
// SHIFT and CTRL, both buttons, motion of any size, with and without a
// mouse. Between batches the editor's invariants must hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "areaedit/areaedit.h"
#include "canvas/canvas.h"
#include "fuzz_host.h"

namespace {

void check_invariants() {
    int16_t left, top, right, bottom;
    cv_get_limits(&left, &top, &right, &bottom);
    int16_t x = cv_cursor_x(), y = cv_cursor_y();
    // The cursor lies within its limits.
    if (x < left || x >= right || y < top || y >= bottom) std::abort();
    // Outside a placement the limits are the whole canvas again.
    if (!ae_active() && (left != 0 || top != 0 || right != CV_DOTS_X || bottom != CV_DOTS_Y)) std::abort();
    // Every dot is 0 or 1.
    const uint8_t* canvas = cv_canvas();
    for (int i = 0; i < CV_DOTS_X * CV_DOTS_Y; ++i)
        if (canvas[i] > 1) std::abort();
    // Once set, the window title ends in "*" exactly while the font is modified.
    const char* title = fuzz_title();
    const size_t length = std::strlen(title);
    if (length > 0 && (title[length - 1] == '*') != (cv_modified() != 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_run_program(data, size, check_invariants);
    return 0;
}
