// The program's entry: the start-up sequence, the main menu loop, shutdown.
#include <string>

#include "areaedit/areaedit.h"
#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "platform/host.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr int EXIT_EARLY = -1;  // an unknown keyword or a failed allocation
constexpr int EXIT_QUIT = 0;
constexpr int ONE_ARGUMENT = 2;  // the program name and a font file name

// The version is the build's (CMake's project version).
constexpr const char* BANNER = "Kalmo Version " KALMO_VERSION "  An editor for 8x8-dot fonts";
constexpr int16_t BANNER_X = 100;
constexpr int16_t BANNER_Y = 150;
constexpr int16_t BANNER_DELAY_MS = 1000;

constexpr const char* MEMORY_ERROR = "Memory allocation error\n";

}  // namespace

void kalmo_init() {
    cfg_init();
    ui_init();
    gr_init();
    in_init();
    cv_init();
    ae_init();
    ff_init();
}

InTask<int> kalmo_session(int argc, const char* const argv[]) {
    // The arguments are the caller's: what is needed is kept before the first wait.
    const bool font_given = argc == ONE_ARGUMENT;
    const std::string font = font_given ? argv[1] : "";
    kalmo_init();
    if (cfg_read() == 0) co_return EXIT_EARLY;
    if (cv_alloc() == 0) {
        host_print(MEMORY_ERROR);
        co_return EXIT_EARLY;
    }
    in_reset();
    gr_open();
    // Critical device errors: on this host a failing file operation simply
    // reports failure and nothing ever asks the user, so no handler is needed.

    gr_set_color(GR_YELLOW);
    gr_text(BANNER_X, BANNER_Y, BANNER, 0);
    co_await in_delay(BANNER_DELAY_MS);

    in_init_mouse();
    cv_home();
    ff_default();
    if (font_given) {
        co_await ff_load_at_start(font.c_str());
    }
    // The font at start is no step, and it is what the file holds.
    ff_history_start();
    ptr_hide();
    cv_redraw();
    ptr_show();

    co_await main_menu_loop();
    gr_close();
    co_return EXIT_QUIT;
}

void kalmo_start(int argc, const char* const argv[]) { in_loop_start(kalmo_session(argc, argv)); }

HostLoopTurn kalmo_run() { return in_loop_run(); }

int kalmo_main(int argc, const char* const argv[]) { return in_run(kalmo_session(argc, argv)); }
