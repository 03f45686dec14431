// The window host's start and the services it adds to the shared host state:
// the display switched on and off, the delay, the buzzer, running a program
// with the window out of the way, and the close request.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/posix.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"

namespace {

// The one line on standard error when there is no display to open a window
// on (exit status 2), with the reason.
constexpr char NO_DISPLAY_TEXT[] = "kalmo: no display: run with --headless (see kalmo --help)";
constexpr const char* NO_DISPLAY_REASON = "; the window system said: ";
// --scale: the window's scale factor.
constexpr int SCALE_MIN = 1;
constexpr int SCALE_MAX = 8;
constexpr const char* DRIVER_VARIABLE = "SDL_VIDEODRIVER";

// The desktop's displays, found by their variables, in SDL's own order.
struct DesktopDriver {
    const char* variable;
    const char* driver;
};
constexpr DesktopDriver DESKTOP_DRIVERS[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
// Drivers that open without a display and show nothing to anyone.
constexpr const char* INVISIBLE_DRIVERS[] = {"offscreen", "dummy", "evdev"};

// A display that has not answered by then is given up (an X server that
// accepts the connection and never answers would keep SDL waiting for ever).
constexpr std::chrono::seconds DISPLAY_ANSWER_LIMIT{10};
constexpr char DISPLAY_SILENT_REASON[] = "; the display has not answered within 10 s\n";
static_assert(DISPLAY_ANSWER_LIMIT.count() == 10, "the reason names the limit");

// Two texts as one, at compile time (for a line that a signal handler writes).
template <size_t A, size_t B>
constexpr std::array<char, A + B - 1> joined(const char (&a)[A], const char (&b)[B]) {
    std::array<char, A + B - 1> text{};
    for (size_t i = 0; i + 1 < A; ++i) text[i] = a[i];
    for (size_t i = 0; i < B; ++i) text[A - 1 + i] = b[i];
    return text;
}

constexpr Uint64 DELAY_SLICE_MS = 10;  // the window still redraws itself during a delay
constexpr const char* TERMINAL = "x-terminal-emulator";
constexpr const char* TERMINAL_RUN = "-e";

struct Host {
    bool open = false;
    int scale = 0;  // --scale; 0 picks the largest that fits
};
Host sdl_host;

void graphics_on() { sdl_present_show(); }

void graphics_off() {
    sdl_present_hide();
    sdl_input_release_mouse();
}

void delay(int16_t delay_ms) {
    sdl_present_now();
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max<int16_t>(delay_ms, 0));
    for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
        SDL_Delay(static_cast<Uint32>(std::min(end - now, DELAY_SLICE_MS)));
        sdl_input_window_events();
    }
}

// The program runs in the terminal the editor was started from; without one
// (started from a desktop launcher) in a terminal window of its own, if any.
void run_program(const char* name, const char* const argv[]) {
    bool shown = sdl_present_shown();
    if (shown) graphics_off();
    if (isatty(STDIN_FILENO)) {
        posix_run_and_wait(name, argv);
    } else {
        std::vector<const char*> args{TERMINAL, TERMINAL_RUN, name};
        for (int i = 1; argv[0] && argv[i]; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        if (!posix_run_and_wait(TERMINAL, args.data()))
            std::fprintf(stderr, "kalmo: no terminal to run %s in: standard input is no terminal and %s can not be started\n",
                         name, TERMINAL);
    }
    sdl_input_forget_quit();
    if (shown) graphics_on();
}

bool has_value(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Opens the desktop's display: through the driver the user chose in
// SDL_VIDEODRIVER, else the X11 or Wayland display of the session. False,
// with the reason in SDL_GetError, when there is none to show a window on.
bool open_display() {
    if (!has_value(DRIVER_VARIABLE)) {
        std::string drivers;
        for (const DesktopDriver& d : DESKTOP_DRIVERS)
            if (has_value(d.variable)) drivers += (drivers.empty() ? "" : ",") + std::string(d.driver);
        if (drivers.empty()) {
            SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
            return false;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    for (const char* invisible : INVISIBLE_DRIVERS)
        if (SDL_strcasecmp(SDL_GetCurrentVideoDriver(), invisible) == 0) {
            SDL_SetError("the %s video driver shows no window", invisible);
            return false;
        }
    return true;
}

// The line said when the display has not answered within the limit.
constexpr auto DISPLAY_SILENT_LINE = joined(NO_DISPLAY_TEXT, DISPLAY_SILENT_REASON);

// The limit's alarm: the main thread is stuck inside the window system's
// library, so only write(2) and _exit are used.
void display_silent(int) {
    if (write(STDERR_FILENO, DISPLAY_SILENT_LINE.data(), DISPLAY_SILENT_LINE.size() - 1) < 0) {
        // nothing more can be said
    }
    _exit(HOST_STATUS_USAGE);
}

// Opens the display and the window, watched by the limit: an alarm, which
// costs the start nothing (a thread to watch would cost its making).
bool open_display_and_window(int scale) {
    struct sigaction silent {}, old {};
    silent.sa_handler = display_silent;
    sigemptyset(&silent.sa_mask);
    sigaction(SIGALRM, &silent, &old);
    alarm(static_cast<unsigned>(DISPLAY_ANSWER_LIMIT.count()));
    bool opened = open_display() && sdl_present_open(scale);
    alarm(0);
    sigaction(SIGALRM, &old, nullptr);
    return opened;
}

int16_t mouse_present() { return 1; }

// The window is hidden and left to the end of the process, which closes the
// display connections. Destroying it here could end the program with an X
// error: SDL's wakeup message to the window, sent on its second connection
// while it waited for the last key, may reach the server after the window is
// gone.
void finish(int) {
    if (!sdl_host.open) return;
    sdl_audio_close();
    sdl_present_hide();
    sdl_host.open = false;
}

const HostBackend sdl_backend = {
    .name = "window",
    .graphics_on = graphics_on,
    .graphics_off = graphics_off,
    .sense = sdl_input_sense,
    .refill = sdl_input_refill,
    .buzzer_on = sdl_audio_buzzer_on,
    .buzzer_off = sdl_audio_buzzer_off,
    .delay = delay,
    .run_program = run_program,
    .mouse_present = mouse_present,
    .take_quit_request = sdl_input_take_quit_request,
    .finish = finish,
    .set_title = sdl_present_set_title,
    .shell_name = posix_shell_name,
    .print = posix_print,
    .files = &posix_files,
};

bool take_scale(const std::string& text, std::string* error) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end || value < SCALE_MIN || value > SCALE_MAX) {
        *error = "kalmo: --scale " + text + ": not a whole number from 1 to 8";
        return false;
    }
    sdl_host.scale = value;
    return true;
}

constexpr HostOption SDL_OPTIONS[] = {
    {.name = "--scale",
     .help = "  --scale N        window scale factor, 1 to 8, lowered to the largest that fits\n"
             "                   the screen (default: the largest up to 3 that fits)\n",
     .takes_value = true,
     .take = take_scale},
};

// Opens the window on the desktop's display; 2 (after one line on standard
// error) with no display.
int start() {
    posix_start();
    // The window surface is converted into directly: no GL context, no
    // renderer, and the desktop's compositor and screen saver left alone.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The program's signals are its own: SIGTERM and SIGINT end it at once
    // while the display opens; once the window is up, Ctrl+C in the terminal
    // arrives as a close request (sdl_input) and SIGTERM still ends it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!open_display_and_window(sdl_host.scale)) {
        std::fprintf(stderr, "%s%s%s\n", NO_DISPLAY_TEXT, NO_DISPLAY_REASON, SDL_GetError());
        SDL_Quit();
        return HOST_STATUS_USAGE;
    }
    sdl_host.open = true;
    sdl_input_catch_interrupt();
    sdl_input_release_mouse();  // released at start: the desktop's arrow, the hint in the title
    SDL_StartTextInput();
    return 0;
}

}  // namespace

extern const HostEntry sdl_host_entry = {
    .name = "window",
    .options = SDL_OPTIONS,
    .reset_options = [] { sdl_host.scale = 0; },
    .start = start,
    .backend = &sdl_backend,
};

// In a build with the leak checker: the desktop bus library that SDL loads
// loses a block of its own at the end of the process; not the program's leak.
#if defined(__SANITIZE_ADDRESS__)
#define KALMO_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALMO_LEAKS_CHECKED 1
#endif
#endif
#ifdef KALMO_LEAKS_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
