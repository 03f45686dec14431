// The Option menu: its one command opens the mouse speed dialog.
#include "gfx/gfx.h"
#include "input/input.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr const char* TITLE = "Option";
constexpr const char* PROMPT = "Mouse_speed";
constexpr const char* ITEMS[] = {"Mouse speed"};
constexpr int16_t ITEM_COUNT = sizeof ITEMS / sizeof ITEMS[0];
constexpr const char* HOT_KEYS = "M";

}  // namespace

int16_t option_menu() {
    bool redraw = true;
    bool done = false;
    while (!done) {
        if (redraw) {
            ui_header(TITLE, PROMPT, GR_WHITE);
            redraw = false;
        }
        uint16_t c = in_poll();
        if (in_is_motion(c)) continue;  // the editor cursor stays put here
        if (c == IN_ENTER) c = ui_bar_menu(ITEM_COUNT, ITEMS, HOT_KEYS);
        switch (in_upper(c)) {
            case 'M':
                in_mouse_speed_dialog();
                redraw = true;
                break;
            case IN_ESC: done = true; break;
            default: break;
        }
    }
    return 1;
}
