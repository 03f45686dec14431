// The main menu loop: the top-level command bar with File, Dot, Edit, Option.
#include <new>

#include "areaedit/areaedit.h"
#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "platform/host.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// Five blocks, the name and version, five blocks.
constexpr char TITLE[] = "\x7F\x7F\x7F\x7F\x7F  Kalmo  Version 0.50  \x7F\x7F\x7F\x7F\x7F";
static_assert(sizeof TITLE - 1 == 33);
struct MainState {
    int16_t quit = 0;  // the File menu's Quit was confirmed
};
MainState main_state;

InTask<> run_file() { main_state.quit = co_await file_menu(); }
InTask<> run_option() { co_await option_menu(); }

constexpr UiCommand COMMANDS[] = {
    {"File", 'F', "File: Load, Save, Ms-dos, Quit, Initialize", run_file},
    {"Dot", 'D', "Dot: set and clear dots", dot_edit},
    {"Edit", 'E', "Edit: copy, move, mirror, fill, delete", edit_menu},
    {"Option", 'O', "Option: the mouse speed", run_option},
};
constexpr UiBar BAR = {TITLE, GR_YELLOW, COMMANDS};

// Runs the command of the upper-cased code c. False when c is no command,
// which leaves the screen as it is (a cancelled pull-down has restored it).
// Memory that runs out in a mode fails the step under way and ends the mode.
InTask<bool> run_command(uint16_t c) {
    if (c == IN_ESC) co_return true;
    const UiCommand* command = ui_bar_command(BAR, c);
    if (!command) co_return false;
    bool out_of_memory = false;
    try {
        co_await command->run();
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    if (out_of_memory) co_await cv_history_out_of_memory();
    co_return true;
}

}  // namespace

const UiBar& shell_main_bar() { return BAR; }

InTask<> main_menu_loop() {
    bool redraw = true;
    main_state = MainState{};
    while (main_state.quit == 0) {
        // The user asked the host to close the window: the same question as Quit.
        if (host_take_quit_request() == 1) {
            const int16_t yes = co_await file_confirm_quit();
            if (yes == 1) break;
            redraw = true;
        }
        if (redraw) {
            ui_bar_draw(BAR);
            redraw = false;
        }
        const uint16_t c = co_await ui_bar_poll(BAR);
        if (in_is_motion(c)) {
            cv_move_cursor_by_motion(c);
            continue;
        }
        const bool help = co_await ui_help_key(c, UI_HELP_MAIN);
        if (help) continue;  // the page has put the screen back
        const CvKeyResult key = co_await cv_key(c);
        if (key) {
            redraw = key == CV_KEY_BAND;  // undo, redo and the view keep the band; Go to used it
            continue;
        }
        const bool ran = co_await run_command(c);
        if (ran) {
            // Drop any Esc codes left over from an escape to the top.
            in_flush();
            redraw = true;
        }
    }
}
