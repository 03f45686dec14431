// The Option menu: its one command opens the mouse speed dialog.
#include "gfx/gfx.h"
#include "input/input.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

InTask<> mouse_speed() { co_await in_mouse_speed_dialog(); }

constexpr UiCommand COMMANDS[] = {{"Mouse speed", 'M', "Mouse speed: up faster, down slower", mouse_speed}};
constexpr UiBar BAR = {"Option", GR_WHITE, COMMANDS};

}  // namespace

const UiBar& shell_option_bar() { return BAR; }

InTask<int16_t> option_menu() {
    bool redraw = true;
    bool done = false;
    while (!done) {
        if (redraw) {
            ui_bar_draw(BAR);
            redraw = false;
        }
        // Motion codes are no command: the editor cursor stays put here.
        const uint16_t c = co_await ui_bar_poll(BAR);
        if (c == IN_ESC) {
            done = true;
        } else if (const UiCommand* command = ui_bar_command(BAR, c)) {
            co_await command->run();
            redraw = true;
        }
    }
    co_return 1;
}
