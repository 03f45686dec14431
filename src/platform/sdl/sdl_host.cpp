// The window host's start and the services it adds to the shared host state:
// the display switched on and off, the delay, the buzzer, running a program
// with the window out of the way, and the close request.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"

namespace {

constexpr int NO_DISPLAY_STATUS = 2;
constexpr const char* NO_DISPLAY_TEXT =
    "kalmo: no display: run with --headless (see kalmo --help)\n";
constexpr Uint64 DELAY_SLICE_MS = 10;  // the window still redraws itself during a delay
constexpr const char* TERMINAL = "x-terminal-emulator";
constexpr const char* TERMINAL_RUN = "-e";

struct Host {
    bool open = false;
};
Host sdl_host;

void graphics_on() { sdl_present_show(); }

void graphics_off() {
    sdl_present_hide();
    sdl_input_forget_pointer();
}

void delay(int16_t delay_ms) {
    sdl_present_now();
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max<int16_t>(delay_ms, 0));
    for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
        SDL_Delay(static_cast<Uint32>(std::min(end - now, DELAY_SLICE_MS)));
        sdl_input_window_events();
    }
}

// True when `name` is an executable file in a directory of PATH.
bool on_path(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// The program runs in the terminal the editor was started from; without one
// (started from a desktop launcher) in a terminal window of its own, if any.
void run_program(const char* name, const char* const argv[]) {
    bool shown = sdl_present_shown();
    if (shown) graphics_off();
    if (isatty(STDIN_FILENO)) {
        posix_run_and_wait(name, argv);
    } else if (on_path(TERMINAL)) {
        std::vector<const char*> args{TERMINAL, TERMINAL_RUN, name};
        for (int i = 1; argv[0] && argv[i]; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        posix_run_and_wait(TERMINAL, args.data());
    }
    sdl_input_forget_quit();
    if (shown) graphics_on();
}

int16_t mouse_present() { return 1; }

void finish(int) {
    if (!sdl_host.open) return;
    sdl_audio_close();
    sdl_present_close();
    SDL_Quit();
    sdl_host.open = false;
}

const HostBackend sdl_backend = {
    "window",
    graphics_on,
    graphics_off,
    sdl_input_sense,
    sdl_audio_buzzer_on,
    sdl_audio_buzzer_off,
    delay,
    run_program,
    mouse_present,
    sdl_input_take_quit_request,
    finish,
};

}  // namespace

int sdl_host_run(const HostOptions& options, SystemEntry entry) {
    // The window surface is converted into directly: no GL context, no
    // renderer, and the desktop's compositor and screen saver left alone.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !sdl_present_open(options.scale)) {
        SDL_Quit();
        std::fputs(NO_DISPLAY_TEXT, stderr);
        return NO_DISPLAY_STATUS;
    }
    sdl_host.open = true;
    // Ctrl+C in the terminal arrives as a close request; SIGTERM still ends at once.
    std::signal(SIGTERM, SIG_DFL);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    host_use(&sdl_backend);

    std::vector<const char*> argv;
    for (const std::string& a : options.system_args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int status = entry(static_cast<int>(options.system_args.size()), argv.data());
    finish(status);
    return status;
}
