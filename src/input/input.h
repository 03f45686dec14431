// Keyboard and mouse input: driver access, the pointer sprite, the one input
// poll that turns keys, buttons and motion into input codes, and the mouse
// speed dialog.
#pragma once

#include <cstdint>
#include <type_traits>

#include "input/task.h"
#include "platform/host.h"

// ---- Keyboard and mouse driver access --------------------------------------
int16_t kb_ready();          // 1 when a key event waits; it stays waiting
uint16_t kb_read();          // oldest key event: scan code << 8 | character code
uint8_t kb_shift_state();    // bit 0 SHIFT, bit 4 CTRL, live

int16_t ms_reset();          // 1 when a mouse driver answered
void ms_hide_cursor();
void ms_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y);
void ms_set_position(int16_t x, int16_t y);
void ms_set_ratio(int16_t h, int16_t v);
void ms_set_range(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max);

// ---- Pointer sprite (XOR crosshair, hot spot at its centre) ------------------
// Puts the hot spot at (x, y) and leaves the sprite visible.
void ptr_move(int16_t x, int16_t y);
void ptr_hide();
void ptr_show();
// Forgets that the sprite is on the screen (start-up, before anything is drawn).
void ptr_forget();
// The pointer as at program start: not drawn, at (0, 0).
void ptr_init();

// ---- Input codes ---------------------------------------------------------
// 0 nothing, 7 Ctrl+G, 8 BS, 9 Tab, 13 Enter, 21 Ctrl+U, 25 Ctrl+Y, 26 Ctrl+Z, 27 Esc, 28 Home,
// 30 PgUp, 31 PgDn, 32..126 characters, a function key, or a motion code:
// bits 0x8080 set, dx in bits 8..14 and dy in bits 0..6 (7-bit two's complement).
constexpr uint16_t IN_NONE = 0;
constexpr uint16_t IN_CTRL_G = 0x07;  // go to a glyph
constexpr uint16_t IN_BS = 8;
constexpr uint16_t IN_TAB = 9;        // the next glyph with dots; with SHIFT the previous
constexpr uint16_t IN_CTRL_U = 0x15;  // the glyph's Unicode codes
constexpr uint16_t IN_ENTER = 13;
constexpr uint16_t IN_CTRL_Y = 0x19;  // redo
constexpr uint16_t IN_CTRL_Z = 0x1A;  // undo; redo with SHIFT held
constexpr uint16_t IN_ESC = 27;
// The view's keys; SHIFT (in_shift_held) makes PgUp and PgDn move one row.
constexpr uint16_t IN_HOME = 0x1C;
constexpr uint16_t IN_PGUP = 0x1E;
constexpr uint16_t IN_PGDN = 0x1F;
constexpr uint16_t IN_MOTION = 0x8080;
constexpr uint16_t IN_UP = 0x80FF;
constexpr uint16_t IN_LEFT = 0xFF80;
constexpr uint16_t IN_RIGHT = 0x8180;
constexpr uint16_t IN_DOWN = 0x8081;
// Function key n (1 to 10): n in the high byte, 0 in the low byte, so a loop
// that compares characters or looks for motion sees nothing in it.
constexpr int IN_FUNCTION_KEYS = 10;
constexpr uint16_t in_function_key(int n) { return static_cast<uint16_t>(n << 8); }
constexpr uint16_t IN_F1 = in_function_key(1);  // help
constexpr uint16_t IN_F2 = in_function_key(2);  // the info line on and off
inline bool in_is_function_key(uint16_t code) {
    return (code & 0xFF) == 0 && code >= in_function_key(1) && code <= in_function_key(IN_FUNCTION_KEYS);
}

constexpr int16_t IN_MOUSE_STEP_MIN = 4;
constexpr int16_t IN_MOUSE_STEP_MAX = 32;
constexpr int16_t IN_MOUSE_STEP_DEFAULT = 8;

// True for a motion code (both bits of 0x8080 set).
inline bool in_is_motion(uint16_t code) { return (code & IN_MOTION) == IN_MOTION; }
// The code's low byte with a to z made A to Z, as every command bar compares it.
inline uint8_t in_upper(uint16_t code) {
    uint8_t c = static_cast<uint8_t>(code & 0xFF);
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// ---- Input poll ---------------------------------------------------------
// One input code; never waits. Sets the held flags for this poll. Only the
// one input loop polls (a mode awaits in_key); tests of the poll itself too.
uint16_t in_poll();
// Splits a motion code into dx and dy.
void in_motion(uint16_t code, int16_t* dx, int16_t* dy);
// Held flags of the last poll (1 when down at that poll, 0 for a queued code).
int16_t in_shift_held();
int16_t in_left_held();
int16_t in_right_held();
// 1 when the last poll read a key event, whatever code it gave (arrow keys
// give motion, unknown keys nothing); 0 for a queued code, a button or the mouse.
int16_t in_key_read();

// Stores the mouse step clamped to 4 .. 32.
void in_set_mouse_step(int16_t n);
int16_t in_mouse_step();
// Puts the input module back to its state at program start: empty queue,
// nothing held, the default mouse step, no mouse yet, no pointer drawn.
void in_init();
// Mouse set-up at start-up: 1 when a mouse driver answered.
int16_t in_init_mouse();
// Both empty the pending queue.
void in_reset();
void in_flush();
// Appends one code to the pending queue (dropped when full).
void in_queue_push(uint16_t code);

// ---- The one input loop -------------------------------------------------------
// Every mode of the editor (the main menu, Dot, the Edit bar, choosing,
// placing, each pull-down, the message, the question, the name prompt, the
// speed dialog, the help page) is a task (input/task.h) that awaits its input
// here. The loop takes each code from the input poll, lets the host take its
// turn after it (when the program is idle, the host's next batch of events
// goes in) and resumes the mode that waits with it.

// Awaited by a mode: the next input code, as in_poll gives it.
struct InKey {
    bool await_ready() const noexcept { return false; }
    void await_suspend(in_co::coroutine_handle<> mode) noexcept;
    uint16_t await_resume() const noexcept;
};
inline InKey in_key() { return {}; }
// Awaited by a mode: about delay_ms milliseconds pass, nothing else running
// (the host waits; the page gives the browser the time meanwhile).
struct InDelay {
    int16_t delay_ms;
    bool await_ready() const noexcept { return delay_ms <= 0; }
    void await_suspend(in_co::coroutine_handle<> mode) noexcept;
    void await_resume() const noexcept {}
};
inline InDelay in_delay(int16_t delay_ms) { return {delay_ms}; }

// The system's run on the loop: started once (its task does not run yet),
// then each in_loop_run runs it until it waits for the host or ends.
void in_loop_start(InTask<int> system);
HostLoopTurn in_loop_run();
// Runs `task` on the loop in place, the host waiting where it must, until
// it ends (true) or the host ends the run (false, with its status in
// *status): for a run that has no host to return to (the system's entry
// run in place, tests of one mode).
bool in_loop_drive(in_co::coroutine_handle<> task, int* status);
// The task's result; when the host ended the run first, a value-initialised one.
template <typename T>
T in_run(InTask<T> task) {
    int status = 0;
    const bool ended = in_loop_drive(task.handle(), &status);
    if constexpr (std::is_void_v<T>) {
        if (ended) task.result();
    } else {
        if (!ended) return T{};
        return task.result();
    }
}

// ---- Mouse speed dialog -------------------------------------------------------
// Shows the mouse step, changes it by vertical motion, stores it on Enter.
InTask<int16_t> in_mouse_speed_dialog();
