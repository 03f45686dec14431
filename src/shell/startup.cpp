// The program's entry: the start-up sequence, the main menu loop, shutdown.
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

int kalmo_main(int argc, const char* const argv[]) {
    kalmo_init();
    if (cfg_read() == 0) return EXIT_EARLY;
    if (cv_alloc() == 0) {
        host_print(MEMORY_ERROR);
        return EXIT_EARLY;
    }
    in_reset();
    gr_open();
    // Critical device errors: on this host a failing file operation simply
    // reports failure and nothing ever asks the user, so no handler is needed.

    gr_set_color(GR_YELLOW);
    gr_text(BANNER_X, BANNER_Y, BANNER, 0);
    host_delay(BANNER_DELAY_MS);

    in_init_mouse();
    cv_home();
    ff_default();
    if (argc == ONE_ARGUMENT) {
        ff_load_at_start(argv[1]);
    }
    // The font at start is no step, and it is what the file holds.
    ff_history_start();
    ptr_hide();
    cv_redraw();
    ptr_show();

    main_menu_loop();
    gr_close();
    return EXIT_QUIT;
}
