// The command bar every mode offers: its header band, and its commands taken
// as single keys or chosen from its pull-down under the band.
#include <cstring>
#include <new>

#include "input/input.h"
#include "ui/ui.h"

namespace {

struct BarState {
    uint8_t* save_under = nullptr;  // the screen behind the open pull-down; never freed
};
BarState bar_state;

}  // namespace

void ui_init_bar() {
    if (bar_state.save_under) std::memset(bar_state.save_under, 0, UI_SAVE_UNDER_BYTES);
}

int16_t ui_alloc_save_under() {
    if (!bar_state.save_under) bar_state.save_under = new (std::nothrow) uint8_t[UI_SAVE_UNDER_BYTES];
    return bar_state.save_under ? 1 : 0;
}

uint8_t* ui_save_under() { return bar_state.save_under; }

uint16_t ui_bar_menu(int16_t count, const char* const items[], const char* hot_keys) {
    int16_t r = ui_menu(count, items, count, 0, UI_MENU_Y, bar_state.save_under, hot_keys);
    return r < 0 ? IN_NONE : static_cast<uint8_t>(hot_keys[r]);
}

void ui_bar_draw(const UiBar& bar) { ui_header(bar.title, bar.prompt, bar.title_colour); }

uint16_t ui_bar_poll(const UiBar& bar) {
    uint16_t c = in_poll();
    if (in_is_motion(c) || in_is_function_key(c)) return c;
    if (c == IN_ENTER) c = ui_bar_menu(bar.count, bar.items, bar.hot_keys);
    return in_upper(c);
}
