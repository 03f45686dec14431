// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "input/input.h"

int16_t kb_ready();          // 1 when a key event waits; it stays waiting uint16_t kb_read();          // oldest key event: scan code << 8 | character code uint8_t kb_shift_state();    // bit 0 SHIFT, bit 4 CTRL, live  int16_t ms_reset();          // 1 when a mouse driver answered void ms_hide_cursor() { return 0; }
void ms_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y) {}
void ms_set_position(int16_t x, int16_t y) {}
void ms_set_ratio(int16_t h, int16_t v) {}
void ms_set_range(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {}
void ptr_move(int16_t x, int16_t y) {}
void ptr_hide() {}
void ptr_show() {}
void ptr_forget() {}
uint16_t in_poll() { return 0; }
void in_motion(uint16_t code, int16_t* dx, int16_t* dy) {}
int16_t in_shift_held() { return 0; }
int16_t in_left_held() { return 0; }
int16_t in_right_held() { return 0; }
void in_set_mouse_step(int16_t n) {}
int16_t in_mouse_step() { return 0; }
int16_t in_init_mouse() { return 0; }
void in_reset() {}
void in_flush() {}
void in_queue_push(uint16_t code) {}
int16_t in_mouse_speed_dialog() { return 0; }
