// The Option menu: its one command opens the mouse speed dialog.
#include "gfx/gfx.h"
#include "input/input.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr const char* ITEMS[] = {"Mouse speed"};
constexpr UiBar BAR = {"Option", "Mouse_speed", GR_WHITE, sizeof ITEMS / sizeof ITEMS[0], ITEMS, "M"};
constexpr uint8_t KEY_MOUSE_SPEED = 'M';

}  // namespace

int16_t option_menu() {
    bool redraw = true;
    bool done = false;
    while (!done) {
        if (redraw) {
            ui_bar_draw(BAR);
            redraw = false;
        }
        // Motion codes are no command: the editor cursor stays put here.
        switch (ui_bar_poll(BAR)) {
            case KEY_MOUSE_SPEED:
                in_mouse_speed_dialog();
                redraw = true;
                break;
            case IN_ESC: done = true; break;
            default: break;
        }
    }
    return 1;
}
