// The header band every mode draws: the title line and the prompt line.
#include "gfx/gfx.h"
#include "ui/ui.h"

namespace {

constexpr int16_t BAND_LEFT = 0;
constexpr int16_t BAND_TOP = 0;
// A long name or message runs on past x 511, so the band is cleared to the
// screen's edge: nothing of it may stay beside the next, shorter text.
constexpr int16_t CLEAR_RIGHT = GR_MAX_X;

}  // namespace

void ui_header(const char* title, const char* prompt, int16_t title_colour) {
    gr_full_view();
    gr_set_color(title_colour);
    gr_fill_box(BAND_LEFT, BAND_TOP, CLEAR_RIGHT, UI_BAND_BOTTOM, GR_BLACK, 0);
    gr_text(BAND_LEFT, UI_TITLE_Y, title, 0);
    gr_set_color(GR_WHITE);
    gr_text(BAND_LEFT, UI_PROMPT_Y, prompt, 0);
    gr_restore_view();
}

void ui_prompt(const char* prompt) {
    gr_full_view();
    gr_set_color(GR_WHITE);
    gr_fill_box(BAND_LEFT, UI_PROMPT_Y, CLEAR_RIGHT, UI_BAND_BOTTOM, GR_BLACK, 0);
    gr_text(BAND_LEFT, UI_PROMPT_Y, prompt, 0);
    gr_restore_view();
}
