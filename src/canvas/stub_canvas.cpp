// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "canvas/canvas.h"

// Holds no canvas: allocation reports failure, the buffer getters return null and painting does
// nothing, so a caller has to stop at the 0 from cv_alloc before it indexes a dot.
int16_t cv_alloc() { return 0; }
void cv_clear() {}
uint8_t* cv_canvas() { return nullptr; }
uint8_t* cv_work_buffer() { return nullptr; }
uint8_t* cv_save_under() { return nullptr; }
void cv_set_limits(int16_t left, int16_t top, int16_t right, int16_t bottom) {}
void cv_full_limits() {}
// Leaves all four outputs unwritten; the caller's variables keep their earlier values.
void cv_get_limits(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {}
// No position is allowed, not even the reported cursor (0, 0).
int16_t cv_allowed(int16_t x, int16_t y) { return 0; }
void cv_home() {}
int16_t cv_cursor_x() { return 0; }
int16_t cv_cursor_y() { return 0; }
void cv_dot_to_screen(int16_t x, int16_t y, int16_t* sx, int16_t* sy) {}
void cv_set_dot(int16_t x, int16_t y) {}
void cv_clear_dot(int16_t x, int16_t y) {}
void cv_move_cursor_to(int16_t x, int16_t y) {}
void cv_move_cursor_by(int16_t dx, int16_t dy) {}
void cv_paint_on(int16_t x, int16_t y) {}
void cv_paint_off(int16_t x, int16_t y) {}
void cv_paint_all() {}
void cv_draw_grid() {}
void cv_redraw() {}
void cv_show_cursor() {}
void cv_xor_frame(const CvRect& rect) {}
// Returns at once without polling input.
void dot_edit() {}
void dot_set_right_erase(int16_t on) {}
int16_t dot_right_erase() { return 0; }
