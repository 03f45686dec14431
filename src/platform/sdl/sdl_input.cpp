// Host events into the shared host state. The program polls in a busy loop and
// reads the shift state and the mouse before it senses the keyboard, so each
// sense takes host events only until one of them changes the keys, the shift
// state or a button: the next poll then sees that change, and a SHIFT pressed
// before Esc is down when the Esc is read. After several polls that found
// nothing, with the picture on the screen, the sense sleeps in SDL's wait for
// events: nothing in the system changes without input, so an idle editor
// costs nothing. A Ctrl+C does not wake that wait by itself: the handler
// writes a byte to a pipe, and a thread of its own turns it into an SDL event.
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

constexpr int IDLE_SENSES = 8;          // empty senses in a row before sleeping
constexpr int SOUND_WAIT_MS = 20;  // sleep while a tone is still playing out

// A close request becomes Esc with SHIFT down (the escape to the top) and then
// a quit request for the main menu loop.
enum class Closing { none, shift_down, esc_waiting };

struct Input {
    uint8_t live_shift = 0;              // from the host's modifier keys
    int16_t left = 0, right = 0;
    char text[SDL_TEXTINPUTEVENT_TEXT_SIZE] = {};  // typed text not yet delivered
    int text_at = 0;
    Closing closing = Closing::none;
    bool quit_ready = false;
    int empty_senses = 0;
    bool waker_wanted = false;  // the handler is set: the first wait makes the waker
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

void set_shift(uint8_t live) {
    input.live_shift = live;
    host_set_shift_state(input.closing == Closing::none ? live
                                                        : static_cast<uint8_t>(live | HOST_SHIFT_BIT));
}

// Delivers the next character of typed text; false when none is left.
bool deliver_text() {
    while (input.text[input.text_at] != '\0') {
        uint16_t event = 0;
        char c = input.text[input.text_at++];
        if (sdl_text_event(c, &event)) {
            host_push_key(event);
            return true;
        }
    }
    return false;
}

bool modifiers(Uint16 mod) {
    uint8_t state = sdl_shift_state(mod);
    if (state == input.live_shift) return false;
    set_shift(state);
    return true;
}

bool button(const SDL_MouseButtonEvent& e) {
    int16_t level = e.state == SDL_PRESSED ? 1 : 0;
    int16_t left = input.left, right = input.right;
    if (e.button == SDL_BUTTON_LEFT) left = level;
    else if (e.button == SDL_BUTTON_RIGHT) right = level;
    if (left == input.left && right == input.right) return false;
    input.left = left;
    input.right = right;
    host_set_buttons(left, right);
    return true;
}

// Releases the mouse; true when a button the program saw down is up now.
bool release_mouse() {
    if (!sdl_mouse_release() || (input.left == 0 && input.right == 0)) return false;
    input.left = input.right = 0;
    host_set_buttons(0, 0);
    return true;
}

void begin_closing() {
    if (input.closing != Closing::none || input.quit_ready) return;
    host_clear_keys();
    input.text[0] = '\0';
    input.text_at = 0;
    input.closing = Closing::shift_down;
    set_shift(input.live_shift);
}

// Handles one event; true when it changed the keys, shift state or buttons.
bool handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        begin_closing();
        return true;
    case SDL_KEYDOWN: {
        bool changed = modifiers(e.key.keysym.mod);
        if (sdl_mouse_is_release_key(e.key.keysym)) return release_mouse() || changed;
        if (e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) sdl_present_toggle_fullscreen();
            return changed;
        }
        uint16_t event = 0;
        if (sdl_key_event(e.key.keysym, &event)) {
            host_push_key(event);
            return true;
        }
        return changed;
    }
    case SDL_KEYUP:
        return modifiers(e.key.keysym.mod);
    case SDL_TEXTINPUT:
        if (input.live_shift & HOST_CTRL_BIT) return false;  // CTRL with a key is a control code
        std::memcpy(input.text, e.text.text, sizeof input.text);
        input.text[sizeof input.text - 1] = '\0';
        input.text_at = 0;
        return deliver_text();
    case SDL_MOUSEMOTION:
        // One count a pixel of host motion; each event is the next poll's, so
        // the program sees the motion in the pieces the mouse sent it.
        if (!sdl_mouse_captured()) return false;
        sdl_mouse_add_motion(e.motion.xrel, e.motion.yrel);
        sdl_mouse_feed();
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (!sdl_mouse_captured()) {  // the click that captures is not the program's
            if (sdl_present_shown()) sdl_mouse_capture(SDL_GetWindowFromID(e.button.windowID));
            return false;
        }
        return button(e.button);
    case SDL_MOUSEBUTTONUP:
        return sdl_mouse_captured() && button(e.button);
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            bool changed = release_mouse();
            sdl_present_window_event(e.window);
            return changed;
        }
        sdl_present_window_event(e.window);
        return false;
    default:
        return false;
    }
}

// Takes host events up to the first change of the input state; true when
// anything at all arrived.
bool take_events() {
    if (take_interrupt()) {
        begin_closing();
        return true;
    }
    if (deliver_text()) return true;
    bool any = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        any = true;
        if (handle(e)) break;
    }
    return any;
}

// The steps of a close request; true while it is under way.
bool closing_step() {
    switch (input.closing) {
    case Closing::none:
        return false;
    case Closing::shift_down:  // this poll has read SHIFT down: now the Esc
        host_push_key(HOST_KEY_ESC);
        input.closing = Closing::esc_waiting;
        return true;
    case Closing::esc_waiting:
        if (host_keys_waiting() > 0) return true;
        input.closing = Closing::none;
        input.quit_ready = true;
        set_shift(input.live_shift);
        return false;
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

void sdl_input_sense() {
    bool active = closing_step();
    if (!active && sdl_mouse_feed()) active = true;  // the rest of a motion: this poll's alone
    if (!active && host_keys_waiting() == 0) active = take_events();
    sdl_present_tick();
    if (active || host_keys_waiting() > 0) {
        input.empty_senses = 0;
        return;
    }
    if (++input.empty_senses < IDLE_SENSES) return;
    sleep_until_event();
    input.empty_senses = 0;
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
