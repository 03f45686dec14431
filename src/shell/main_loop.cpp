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
constexpr const char* ITEMS[] = {"File", "Dot", "Edit", "Option"};
constexpr UiBar BAR = {TITLE, "File  Dot  Edit  Option", GR_YELLOW, sizeof ITEMS / sizeof ITEMS[0], ITEMS, "FDEO"};
constexpr uint8_t KEY_FILE = 'F';
constexpr uint8_t KEY_DOT = 'D';
constexpr uint8_t KEY_EDIT = 'E';
constexpr uint8_t KEY_OPTION = 'O';

// Runs the command of the upper-cased code c. False when c is no command,
// which leaves the screen as it is; the quit flag takes the File menu's result.
// Memory that runs out in a mode fails the step under way and ends the mode.
bool run_command(uint16_t c, int16_t* quit) {
    try {
        switch (c) {
            case KEY_FILE: *quit = file_menu(); return true;
            case KEY_DOT: dot_edit(); return true;
            case KEY_EDIT: edit_menu(); return true;
            case KEY_OPTION: option_menu(); return true;
            case IN_ESC: return true;
            default: return false;  // a cancelled pull-down has restored the screen already
        }
    } catch (const std::bad_alloc&) {
        cv_history_out_of_memory();
        return true;
    }
}

}  // namespace

void main_menu_loop() {
    bool redraw = true;
    int16_t quit = 0;
    while (quit == 0) {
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
        } else if (run_command(c, &quit)) {
            // Drop any Esc codes left over from an escape to the top.
            in_flush();
            redraw = true;
        }
    }
}
