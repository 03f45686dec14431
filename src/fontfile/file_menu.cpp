// The File menu: Load, Save, the command interpreter (Ms-dos), Quit and
// Initialize, offered on the header band and in its pull-down.
#include <cstring>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "platform/host.h"
#include "ui/ui.h"

namespace {

constexpr const char* QUIT_QUESTION = "Quit OK?";
constexpr const char* INITIALIZE_QUESTION = "Data initialize OK?";

// The canvas display drawn again from the canvas, with the pointer on the cursor.
void redraw_canvas() {
    ptr_hide();
    cv_redraw();
    ptr_show();
}

void initialize_font() {
    ff_default();
    redraw_canvas();
    ff_set_file_name("");
    ff_name_goes_with_font();
}

// The name before a Load or Initialize, for its step of the history.
struct NameBefore {
    char text[FF_NAME_MAX + 1] = {};
    NameBefore() { std::memcpy(text, ff_file_name(), sizeof text); }
};

// One run of the menu: whether it is done and whether Quit was confirmed.
struct FileMenuState {
    bool done = false;
    int16_t quit = 0;
};
FileMenuState file_state;

// Load always asks, in an empty field; the canvas is drawn again whatever
// came of it. Only a Load that succeeded is a step (and only when it changed
// the canvas).
InTask<> load() {
    {
        const NameBefore before;
        cv_history_begin();
        ff_set_file_name("");
        const int16_t loaded = co_await ff_load();
        if (loaded) {
            cv_mark_saved();  // first, so the title never shows the loaded font as modified
            co_await cv_history_commit_named(before.text, ff_file_name());
        }
    }
    redraw_canvas();
    ff_title_update();  // the name is kept after a failed Load too
}

InTask<> save() {
    const int16_t saved = co_await ff_save();
    if (saved) {
        cv_mark_saved();
        cv_history_saved();
    }
    ff_title_update();
}

InTask<> ms_dos() {
    run_shell();
    co_return;
}

InTask<> quit() {
    const int16_t yes = co_await file_confirm_quit();
    if (yes) file_state.quit = 1;
    file_state.done = true;
}

InTask<> initialize() {
    const int16_t yes = co_await ui_confirm(INITIALIZE_QUESTION);
    if (!yes) co_return;
    const NameBefore before;
    cv_history_begin();
    initialize_font();
    cv_mark_saved();
    co_await cv_history_commit_named(before.text, ff_file_name());  // which sends the title
}

constexpr UiCommand FILE_COMMANDS[] = {
    {"Load", 'L', "Load: a font file by its name, in any format it reads", load},
    {"Save", 'S', "Save: the font under its name, in the format the name says", save},
    {"Ms-dos", 'M', "Ms-dos: the command interpreter, then back", ms_dos},
    {"Quit", 'Q', "Quit: end the editor, after a question", quit},
    {"Initialize", 'I', "Initialize: the built-in font again, after a question", initialize},
};
constexpr UiBar FILE_BAR = {"File", GR_WHITE, FILE_COMMANDS};

}  // namespace

const UiBar& ff_file_bar() { return FILE_BAR; }

InTask<int16_t> file_menu() {
    bool redraw = true;
    file_state = FileMenuState{};
    while (!file_state.done) {
        if (redraw) {
            ui_bar_draw(FILE_BAR);
            redraw = false;
        }
        // The editor cursor moves while the menu is open; the band stays.
        uint16_t code = co_await ui_bar_poll(FILE_BAR);
        if (in_is_motion(code)) {
            cv_move_cursor_by_motion(code);
            continue;
        }
        if (code == IN_ESC) {
            file_state.done = true;
        } else if (const UiCommand* command = ui_bar_command(FILE_BAR, code)) {
            co_await command->run();
            redraw = true;
        }
    }
    co_return file_state.quit;
}

// The screen is given up while the user's command interpreter runs, then
// built again: blank graphics, the canvas display (the File menu draws its
// own header band). A shell that can not be started is not reported.
int16_t run_shell() {
    gr_close();
    const char* shell = host_shell_name();
    const char* const argv[] = {shell, nullptr};
    host_run_program(shell, argv);
    gr_open();
    redraw_canvas();
    return 1;
}

InTask<int16_t> file_confirm_quit() { return ui_confirm(QUIT_QUESTION); }
