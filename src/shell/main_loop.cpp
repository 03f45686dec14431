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

void run_file() { main_state.quit = file_menu(); }
void run_option() { option_menu(); }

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
bool run_command(uint16_t c) {
    if (c == IN_ESC) return true;
    const UiCommand* command = ui_bar_command(BAR, c);
    if (!command) return false;
    try {
        command->run();
    } catch (const std::bad_alloc&) {
        cv_history_out_of_memory();
    }
    return true;
}

}  // namespace

const UiBar& shell_main_bar() { return BAR; }

void main_menu_loop() {
    bool redraw = true;
    main_state = MainState{};
    while (main_state.quit == 0) {
        // The user asked the host to close the window: the same question as Quit.
        if (host_take_quit_request() == 1) {
            if (file_confirm_quit() == 1) break;
            redraw = true;
        }
        if (redraw) {
            ui_bar_draw(BAR);
            redraw = false;
        }
        uint16_t c = ui_bar_poll(BAR);
        if (in_is_motion(c)) {
            cv_move_cursor_by_motion(c);
        } else if (ui_help_key(c, UI_HELP_MAIN)) {
            // the page has put the screen back
        } else if (const CvKeyResult key = cv_key(c)) {
            redraw = key == CV_KEY_BAND;  // undo, redo and the view keep the band; Go to used it
        } else if (run_command(c)) {
            // Drop any Esc codes left over from an escape to the top.
            in_flush();
            redraw = true;
        }
    }
}
