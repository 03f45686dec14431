// The input poll: keys, the two mouse buttons and mouse motion folded into
// one input code, never waiting. The mouse is read as relative motion from a
// parked centre, in whole mouse steps. A small pending queue is handed out
// before anything else is read; it carries the escape to top.
#include <algorithm>

#include "input/input.h"
#include "platform/host.h"

namespace {

constexpr int QUEUE_SIZE = 64;  // ring of codes: holds at most 63
constexpr int ESCAPE_DEPTH = 5;  // Esc codes queued by the escape to top

// A key event and a motion code both hold two bytes: scan code and character
// code, or dx and dy.
constexpr uint16_t LOW_BYTE = 0xFF;
constexpr int HIGH_BYTE_SHIFT = 8;

constexpr uint8_t SHIFT_BIT = HOST_SHIFT_BIT;
constexpr uint8_t CTRL_BIT = HOST_CTRL_BIT;

// The character codes and scan codes of the host's key events.
constexpr uint8_t character_of(uint16_t event) { return static_cast<uint8_t>(event & LOW_BYTE); }
constexpr uint8_t scan_of(uint16_t event) { return static_cast<uint8_t>(event >> HIGH_BYTE_SHIFT); }
constexpr uint8_t KEY_BS = character_of(HOST_KEY_BS);
constexpr uint8_t KEY_RETURN = character_of(HOST_KEY_RETURN);
constexpr uint8_t KEY_ESC = character_of(HOST_KEY_ESC);
constexpr uint8_t KEY_TAB = character_of(HOST_KEY_TAB);
constexpr uint8_t KEY_PRINTABLE_FIRST = HOST_FIRST_PRINTABLE;
constexpr uint8_t KEY_PRINTABLE_LAST = HOST_LAST_PRINTABLE;

struct CursorKey {
    uint8_t scan;
    uint16_t code;
};
// Keys without a character code that mean something: the four cursor keys
// and the view's keys.
constexpr CursorKey CURSOR_KEYS[] = {
    {scan_of(HOST_KEY_UP), IN_UP},     {scan_of(HOST_KEY_LEFT), IN_LEFT}, {scan_of(HOST_KEY_RIGHT), IN_RIGHT},
    {scan_of(HOST_KEY_DOWN), IN_DOWN}, {scan_of(HOST_KEY_HOME), IN_HOME}, {scan_of(HOST_KEY_PGUP), IN_PGUP},
    {scan_of(HOST_KEY_PGDN), IN_PGDN},
};
static_assert(IN_FUNCTION_KEYS == HOST_FUNCTION_KEYS);

// Function key n's code, or IN_NONE for a scan code of no function key.
uint16_t function_key_code(uint8_t scan) {
    for (int n = 1; n <= IN_FUNCTION_KEYS; ++n)
        if (scan == scan_of(host_function_key(n))) return in_function_key(n);
    return IN_NONE;
}

constexpr int16_t MOUSE_CENTRE_X = 296;
constexpr int16_t MOUSE_CENTRE_Y = 96;
constexpr int16_t MOUSE_MAX_X = HOST_SCREEN_WIDTH - 1;
constexpr int16_t MOUSE_MAX_Y = HOST_SCREEN_HEIGHT - 1;
constexpr int16_t MOUSE_RATIO = 8;  // mickeys per 8 units: one unit per count

// What one axis of a motion code can carry (7-bit two's complement).
constexpr int MOTION_MIN = -64;
constexpr int MOTION_MAX = 63;
constexpr uint16_t MOTION_FIELD = 0x7F;
constexpr uint16_t MOTION_SIGN = 0x40;
constexpr uint16_t SIGN_EXTEND = 0xFF00;
constexpr uint16_t LOW_SIX = 0x3F;

struct InputState {
    int16_t mouse_step = IN_MOUSE_STEP_DEFAULT;
    int16_t mouse_present = 0;
    int16_t shift_held = 0, ctrl_held = 0, left_held = 0, right_held = 0;
    int16_t key_read = 0;  // the last poll read a key event
    int16_t previous_left = 0, previous_right = 0;  // levels at the last button test
    uint16_t queue[QUEUE_SIZE] = {};
    int16_t read_index = 0, write_index = 0;
};
InputState input;

void empty_queue() { input.read_index = input.write_index = 0; }

// Five Esc codes in a row close every open dialog, menu and mode.
void escape_to_top() {
    empty_queue();
    for (int i = 0; i < ESCAPE_DEPTH; ++i) in_queue_push(IN_ESC);
}

// A key event to its input code; every key read is consumed, whatever it gives.
uint16_t translate_key(uint16_t event) {
    const uint8_t c = character_of(event);
    const uint8_t scan = scan_of(event);
    if (c == 0) {
        for (const CursorKey& key : CURSOR_KEYS)
            if (key.scan == scan) return key.code;
        return function_key_code(scan);
    }
    if (c >= KEY_PRINTABLE_FIRST && c <= KEY_PRINTABLE_LAST) return c;
    if (c == KEY_BS || c == KEY_RETURN) return input.ctrl_held ? IN_NONE : c;
    if (c == IN_CTRL_Y || c == IN_CTRL_Z) return c;  // undo and redo; in_shift_held tells them apart
    if (c == IN_CTRL_G || c == IN_CTRL_U) return c;
    if (c == KEY_TAB) return input.ctrl_held ? IN_NONE : IN_TAB;
    if (c == KEY_ESC) {
        if (!input.shift_held) return IN_ESC;
        escape_to_top();
        return IN_NONE;
    }
    return IN_NONE;
}

// Compares the button levels with those of the last button test and keeps
// them. True when a button went down: its code is Enter for the left, Esc for
// the right, or nothing when SHIFT with the right starts the escape to top.
// A press counts only while the other button is up; both at once give nothing.
bool take_press(int16_t left, int16_t right, uint16_t* code) {
    bool pressed = false;
    if (!right && !input.previous_left && left) {
        pressed = true;
        *code = IN_ENTER;
    } else if (!left && !input.previous_right && right) {
        pressed = true;
        if (input.shift_held)
            escape_to_top();
        else
            *code = IN_ESC;
    }
    input.previous_left = left;
    input.previous_right = right;
    return pressed;
}

// Whole steps of one axis, held to what a motion code carries; what is not
// reported stays in the driver position for a later poll.
int whole_steps(int offset, int step) {
    return std::clamp(offset / step, MOTION_MIN, MOTION_MAX);
}

// Motion since the last parking in whole mouse steps, or 0 below one step.
uint16_t mouse_motion(int16_t x, int16_t y) {
    const int step = input.mouse_step;
    const int cx = x - MOUSE_CENTRE_X;
    const int cy = y - MOUSE_CENTRE_Y;
    const int qx = whole_steps(cx, step);
    const int qy = whole_steps(cy, step);
    if (qx == 0 && qy == 0) return IN_NONE;  // small motion adds up over polls
    ms_set_position(static_cast<int16_t>(MOUSE_CENTRE_X + cx - qx * step),
                    static_cast<int16_t>(MOUSE_CENTRE_Y + cy - qy * step));
    return static_cast<uint16_t>(IN_MOTION | ((qx & MOTION_FIELD) << HIGH_BYTE_SHIFT) | (qy & MOTION_FIELD));
}

// One signed axis of a motion code from its byte.
int16_t motion_axis(uint16_t byte) {
    return static_cast<int16_t>((byte & MOTION_SIGN) ? (byte | SIGN_EXTEND) : (byte & LOW_SIX));
}

}  // namespace

uint16_t in_poll() {
    input.shift_held = input.ctrl_held = input.left_held = input.right_held = 0;
    input.key_read = 0;

    if (input.read_index != input.write_index) {
        const uint16_t code = input.queue[input.read_index];
        input.read_index = static_cast<int16_t>((input.read_index + 1) % QUEUE_SIZE);
        return code;
    }

    const uint8_t shift = kb_shift_state();
    input.shift_held = (shift & SHIFT_BIT) ? 1 : 0;
    input.ctrl_held = (shift & CTRL_BIT) ? 1 : 0;

    int16_t left = 0, right = 0, x = 0, y = 0;
    if (input.mouse_present) {
        ms_read(&left, &right, &x, &y);
        input.left_held = left;
        input.right_held = right;
    }

    if (kb_ready()) {
        input.key_read = 1;
        return translate_key(kb_read());
    }
    if (!input.mouse_present) return IN_NONE;

    uint16_t press = IN_NONE;
    if (take_press(left, right, &press)) return press;  // the motion waits for the next poll
    return mouse_motion(x, y);
}

void in_motion(uint16_t code, int16_t* dx, int16_t* dy) {
    *dx = motion_axis(static_cast<uint16_t>(code >> HIGH_BYTE_SHIFT));
    *dy = motion_axis(static_cast<uint16_t>(code & LOW_BYTE));
}

int16_t in_shift_held() { return input.shift_held; }
int16_t in_left_held() { return input.left_held; }
int16_t in_right_held() { return input.right_held; }
int16_t in_key_read() { return input.key_read; }

void in_set_mouse_step(int16_t n) {
    input.mouse_step = std::clamp(n, IN_MOUSE_STEP_MIN, IN_MOUSE_STEP_MAX);
}

int16_t in_mouse_step() { return input.mouse_step; }

int16_t in_init_mouse() {
    input.mouse_present = 0;
    if (!ms_reset()) return 0;
    ms_set_range(0, 0, MOUSE_MAX_X, MOUSE_MAX_Y);
    ms_hide_cursor();
    ms_set_ratio(MOUSE_RATIO, MOUSE_RATIO);
    ms_set_position(MOUSE_CENTRE_X, MOUSE_CENTRE_Y);
    input.mouse_present = 1;
    ptr_forget();  // nothing has been drawn yet
    return 1;
}

void in_init() {
    input = InputState{};
    ptr_init();
}

void in_reset() { empty_queue(); }

void in_flush() { empty_queue(); }

void in_queue_push(uint16_t code) {
    const int16_t next = static_cast<int16_t>((input.write_index + 1) % QUEUE_SIZE);
    if (next == input.read_index) return;  // full: dropped
    input.queue[input.write_index] = code;
    input.write_index = next;
}
