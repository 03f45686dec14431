// Keyboard and mouse driver access: each operation is one call of the host's
// keyboard or mouse service, handing back plain values (flags as 0 or 1).
#include "input/input.h"
#include "platform/host.h"

int16_t kb_ready() { return host_key_sense() ? 1 : 0; }

uint16_t kb_read() { return host_key_read(); }

uint8_t kb_shift_state() { return host_shift_state(); }

int16_t ms_reset() { return host_mouse_reset() ? 1 : 0; }

void ms_hide_cursor() { host_mouse_hide_cursor(); }

void ms_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y) {
    int16_t l = 0, r = 0;
    host_mouse_read(&l, &r, x, y);
    *left = l ? 1 : 0;
    *right = r ? 1 : 0;
}

void ms_set_position(int16_t x, int16_t y) { host_mouse_set_position(x, y); }

void ms_set_ratio(int16_t h, int16_t v) { host_mouse_set_ratio(h, v); }

void ms_set_range(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {
    host_mouse_set_range(x_min, y_min, x_max, y_max);
}
