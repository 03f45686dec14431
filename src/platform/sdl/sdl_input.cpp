// The window's events posted to the program (platform/backend.h): keys from
// key presses and typed text, SHIFT and CTRL as they go down and up, the two
// buttons and relative motion once the mouse is captured. They are taken when
// the program is idle and has had all it was sent; when nothing came, the
// picture is shown and the host sleeps in SDL's wait for events: nothing in
// the system changes without input, so an idle editor costs nothing. A
// Ctrl+C does not wake that wait by itself: the handler writes a byte to a
// pipe, and a thread of its own turns it into an SDL event. The window's own
// keys (F11, Ctrl+F10), the click that captures the mouse and closing the
// window are no input of the program's and are never recorded.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/posix/posix.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_mouse.h"
#include "platform/sdl/sdl_present.h"

namespace {

constexpr int SOUND_WAIT_MS = 20;  // sleep while a tone is still playing out

// A close request becomes Esc with SHIFT down (the escape to the top) and then
// a quit request for the main menu loop.
enum class Closing { none, shift_down, esc_waiting };

struct Input {
    uint8_t live_shift = 0;              // from the host's modifier keys
    uint8_t sent_shift = 0;              // the shift bits the program was sent down
    int16_t left = 0, right = 0;
    Closing closing = Closing::none;
    bool quit_ready = false;
    bool waker_wanted = false;  // the handler is set: the first wait makes the waker
    int posted = 0;             // events posted since the last look
};
Input input;

// Set by the SIGINT handler: Ctrl+C in the terminal, taken as a close request.
volatile std::sig_atomic_t interrupted = 0;
// The handler's wake-up call: its write end, and an event that only wakes.
int wake_pipe[2] = {-1, -1};
Uint32 wake_event = static_cast<Uint32>(-1);

void on_interrupt(int) {
    interrupted = 1;
    if (wake_pipe[1] >= 0) {
        char byte = 0;
        if (write(wake_pipe[1], &byte, 1) < 0) {
            // a full pipe has a wake-up waiting already
        }
    }
}

// Turns each byte the handler writes into an event for SDL's wait, which
// pushing an event from another thread wakes. The thread ends with the process.
void wake_on_interrupts() {
    char byte;
    while (read(wake_pipe[0], &byte, 1) > 0) {
        SDL_Event e{};
        e.type = wake_event;
        SDL_PushEvent(&e);
    }
}

// The pipe and its thread, made before the first wait (not before the first
// frame: until then nothing waits); false when either can not be had (Ctrl+C
// is then seen at the next input instead).
bool start_waker() {
    wake_event = SDL_RegisterEvents(1);
    if (wake_event == static_cast<Uint32>(-1) || pipe2(wake_pipe, O_CLOEXEC) != 0) return false;
    fcntl(wake_pipe[1], F_SETFL, O_NONBLOCK);  // the handler never waits
    posix_block_stop_signals(true);  // the signals stay the main thread's
    try {
        std::thread(wake_on_interrupts).detach();
    } catch (...) {
        posix_block_stop_signals(false);
        close(wake_pipe[0]);
        close(wake_pipe[1]);
        wake_pipe[0] = wake_pipe[1] = -1;
        return false;
    }
    posix_block_stop_signals(false);
    return true;
}

// Takes a Ctrl+C that came since the last look; true when there was one.
bool take_interrupt() {
    if (!interrupted) return false;
    interrupted = 0;
    return true;
}

void post(const HostEvent& event) {
    host_post(event);
    ++input.posted;
}

// The shift bits the program is to see down: the host's, with SHIFT while a
// close request is under way.
void set_shift(uint8_t live) {
    input.live_shift = live;
    const uint8_t wanted = input.closing == Closing::none ? live : static_cast<uint8_t>(live | HOST_SHIFT_BIT);
    const uint8_t up = input.sent_shift & static_cast<uint8_t>(~wanted);
    const uint8_t down = wanted & static_cast<uint8_t>(~input.sent_shift);
    if (up) post({.kind = HostEventKind::release, .modifiers = up});
    if (down) post({.kind = HostEventKind::hold, .modifiers = down});
    input.sent_shift = wanted;
}

void modifiers(Uint16 mod) {
    uint8_t state = sdl_shift_state(mod);
    if (state != input.live_shift) set_shift(state);
}

void set_button(int16_t* level, int16_t now, uint8_t bit) {
    if (*level == now) return;
    *level = now;
    post({.kind = now ? HostEventKind::hold : HostEventKind::release, .buttons = bit});
}

void button(const SDL_MouseButtonEvent& e) {
    int16_t level = e.state == SDL_PRESSED ? 1 : 0;
    if (e.button == SDL_BUTTON_LEFT) set_button(&input.left, level, HOST_BUTTON_LEFT);
    else if (e.button == SDL_BUTTON_RIGHT) set_button(&input.right, level, HOST_BUTTON_RIGHT);
}

// Releases the mouse; a button the program saw down goes up.
void release_mouse() {
    if (!sdl_mouse_release()) return;
    set_button(&input.left, 0, HOST_BUTTON_LEFT);
    set_button(&input.right, 0, HOST_BUTTON_RIGHT);
}

constexpr const char* CLOSED_NOTE = "the window was closed: the recording ends here";

void begin_closing() {
    if (input.closing != Closing::none || input.quit_ready) return;
    host_forget_input();
    host_record_stop(CLOSED_NOTE);
    input.closing = Closing::shift_down;
}

// Handles one event; false for a close request, after which the rest wait.
bool handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        begin_closing();
        return false;
    case SDL_KEYDOWN: {
        modifiers(e.key.keysym.mod);
        if (sdl_mouse_is_release_key(e.key.keysym)) {
            release_mouse();
            return true;
        }
        if (e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) sdl_present_toggle_fullscreen();
            return true;
        }
        uint16_t event = 0;
        if (sdl_key_event(e.key.keysym, &event)) post({.kind = HostEventKind::key, .key = event});
        return true;
    }
    case SDL_KEYUP:
        modifiers(e.key.keysym.mod);
        return true;
    case SDL_TEXTINPUT:
        if (input.live_shift & HOST_CTRL_BIT) return true;  // CTRL with a key is a control code
        for (const char* c = e.text.text; *c; ++c) {
            uint16_t event = 0;
            if (sdl_text_event(*c, &event)) post({.kind = HostEventKind::key, .key = event});
        }
        return true;
    case SDL_MOUSEMOTION:
        // One count a pixel of host motion, in the pieces the mouse sent it.
        if (sdl_mouse_captured() && (e.motion.xrel || e.motion.yrel))
            post({.kind = HostEventKind::move, .dx = e.motion.xrel, .dy = e.motion.yrel});
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (!sdl_mouse_captured()) {  // the click that captures is not the program's
            if (sdl_present_shown()) sdl_mouse_capture(SDL_GetWindowFromID(e.button.windowID));
            return true;
        }
        button(e.button);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (sdl_mouse_captured()) button(e.button);
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_mouse();
        sdl_present_window_event(e.window);
        return true;
    default:
        return true;
    }
}

// Takes the host's events up to a close request; true when any was posted.
bool take_events() {
    input.posted = 0;
    if (take_interrupt()) begin_closing();
    SDL_Event e;
    while (input.closing == Closing::none && SDL_PollEvent(&e))
        if (!handle(e)) break;
    return input.posted > 0;
}

// The steps of a close request, each at an idle: SHIFT and Esc (the escape
// to the top), then the quit request for the main menu loop. True while it
// is under way.
bool closing_step() {
    switch (input.closing) {
    case Closing::none:
        return false;
    case Closing::shift_down:
        set_shift(input.live_shift);
        post({.kind = HostEventKind::key, .key = HOST_KEY_ESC});
        input.closing = Closing::esc_waiting;
        return true;
    case Closing::esc_waiting:
        input.closing = Closing::none;
        input.quit_ready = true;
        set_shift(input.live_shift);
        return true;
    }
    return false;
}

void sleep_until_event() {
    if (input.waker_wanted) {
        input.waker_wanted = false;
        start_waker();
    }
    sdl_present_now();
    while (!sdl_audio_settle())
        if (SDL_WaitEventTimeout(nullptr, SOUND_WAIT_MS)) return;
    if (!interrupted) SDL_WaitEvent(nullptr);
}

}  // namespace

void sdl_input_sense() { sdl_present_tick(); }

void sdl_input_refill() {
    if (closing_step()) return;
    if (take_events()) return;
    if (closing_step()) return;
    sleep_until_event();
    if (!take_events()) closing_step();
}

int16_t sdl_input_take_quit_request() {
    if (!input.quit_ready) return 0;
    input.quit_ready = false;
    return 1;
}

void sdl_input_forget_quit() {
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_QUIT);
    take_interrupt();
}

void sdl_input_catch_interrupt() {
    struct sigaction old {};
    sigaction(SIGINT, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;  // started with interrupts ignored: they stay so
    input.waker_wanted = true;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void sdl_input_release_mouse() { release_mouse(); }

void sdl_input_window_events() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) handle(e);
}
