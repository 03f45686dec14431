// The main menu loop: the top-level command bar with File, Dot, Edit, Option.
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
constexpr const char* PROMPT = "File  Dot  Edit  Option";
constexpr const char* ITEMS[] = {"File", "Dot", "Edit", "Option"};
constexpr int16_t ITEM_COUNT = sizeof ITEMS / sizeof ITEMS[0];
constexpr const char* HOT_KEYS = "FDEO";
constexpr const char* CLOSE_QUESTION = "Quit OK?";

}  // namespace

void main_menu_loop() {
    bool redraw = true;
    int16_t quit = 0;
    while (quit == 0) {
        // The user asked the host to close the window: the same question as Quit.
        if (host_take_quit_request() == 1) {
            if (ui_confirm(CLOSE_QUESTION) == 1) break;
            redraw = true;
        }
        if (redraw) {
            ui_header(TITLE, PROMPT, GR_YELLOW);
            redraw = false;
        }
        uint16_t c = in_poll();
        if (in_is_motion(c)) {
            int16_t dx = 0, dy = 0;
            in_motion(c, &dx, &dy);
            cv_move_cursor_by(dx, dy);
            continue;
        }
        if (c == IN_ENTER) c = ui_bar_menu(ITEM_COUNT, ITEMS, HOT_KEYS);
        switch (in_upper(c)) {
            case 'F': quit = file_menu(); break;
            case 'D': dot_edit(); break;
            case 'E': edit_menu(); break;
            case 'O': option_menu(); break;
            case IN_ESC: break;
            default: continue;  // the pull-down has restored the screen already
        }
        // Drop any Esc codes left over from an escape to the top.
        in_flush();
        redraw = true;
    }
}
