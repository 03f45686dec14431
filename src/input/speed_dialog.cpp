// The mouse speed dialog: shows the mouse step in the header band, changes a
// working copy by vertical motion and stores it on Enter; Esc drops it.
#include <algorithm>
#include <cstdio>

#include "gfx/gfx.h"
#include "input/input.h"

namespace {

constexpr char TITLE[] = "Mouse speed :";
// Up-arrow and down-arrow glyphs of the built-in font.
constexpr char PROMPT[] = "\x03:fast  \x04:slow";

constexpr int16_t BAND_LEFT = 0;
constexpr int16_t BAND_TOP = 0;
constexpr int16_t BAND_RIGHT = 511;
constexpr int16_t BAND_BOTTOM = 19;
constexpr int16_t PROMPT_Y = 10;
constexpr int16_t FIELD_X = 105;
constexpr int16_t FIELD_BOTTOM = 9;
constexpr int VALUE_TEXT = 7;  // room for any 16-bit value and the NUL

void draw_band() {
    gr_full_view();
    gr_set_color(GR_WHITE);
    gr_fill_box(BAND_LEFT, BAND_TOP, BAND_RIGHT, BAND_BOTTOM, GR_BLACK, 0);
    gr_text(BAND_LEFT, BAND_TOP, TITLE, 0);
    gr_text(BAND_LEFT, PROMPT_Y, PROMPT, 0);
    gr_restore_view();
}

// Clears the whole field first, so no digit of a longer former value remains.
void draw_value(int16_t value) {
    char text[VALUE_TEXT] = {};
    gr_full_view();
    gr_set_color(GR_WHITE);
    gr_fill_box(FIELD_X, BAND_TOP, BAND_RIGHT, FIELD_BOTTOM, GR_BLACK, 0);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    gr_text(FIELD_X, BAND_TOP, text, 0);
    gr_restore_view();
}

}  // namespace

InTask<int16_t> in_mouse_speed_dialog() {
    draw_band();
    int16_t value = in_mouse_step();
    bool redraw = true;
    for (;;) {
        if (redraw) {
            draw_value(value);
            redraw = false;
        }
        const uint16_t code = co_await in_key();
        if (in_is_motion(code)) {
            int16_t dx = 0, dy = 0;
            in_motion(code, &dx, &dy);
            value = static_cast<int16_t>(
                std::clamp(value + dy, static_cast<int>(IN_MOUSE_STEP_MIN), static_cast<int>(IN_MOUSE_STEP_MAX)));
            redraw = true;
        } else if (code == IN_ENTER) {
            in_set_mouse_step(value);
            co_return 1;
        } else if (code == IN_ESC) {
            co_return 1;
        }
    }
}
