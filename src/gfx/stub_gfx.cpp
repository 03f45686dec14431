// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "gfx/gfx.h"

// Satisfies the drawing interface with bodies that ignore their arguments, touch no memory and
// keep no state, so calls may come in any order. Pointer results are null and numeric results 0.
// Several functions are also defined in pattern.cpp and text.cpp, so linking those alongside gives
// duplicate definitions.
uint8_t* gr_plane(int k) { return nullptr; }
void gr_clear() {}
void gr_set_display(int16_t state) {}
int16_t gr_get_display() { return 0; }
void gr_open() {}
void gr_close() {}
void gr_full_view() {}
void gr_restore_view() {}
void gr_set_color(int16_t colour) {}
void gr_write_byte(int16_t offset, uint8_t mask) {}
// By the header's convention 0 means nothing was drawn.
int16_t gr_hline(int16_t x1, int16_t x2, int16_t y, int16_t colour, int16_t mode) { return 0; }
int16_t gr_vline(int16_t x, int16_t y1, int16_t y2, int16_t colour, int16_t xor_flag) { return 0; }
int16_t gr_pset(int16_t x, int16_t y, int16_t colour, int16_t xor_flag) { return 0; }
void gr_fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t xor_flag) {}
int16_t gr_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t mode) { return 0; }
void gr_char(int16_t x, int16_t y, int16_t code, int16_t xor_flag) {}
void gr_text(int16_t x, int16_t y, const char* text, int16_t xor_flag) {}
void gr_erase_cell(int16_t x, int16_t y) {}
void gr_put_pattern(int16_t x, int16_t y, const uint8_t* pattern, int16_t colour, int16_t mode) {}
void gr_shift_row(const uint8_t* source, uint8_t* destination, int16_t n, int16_t s) {}
// The buffer stays unwritten, header included, so its earlier contents remain.
void gr_get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {}
void gr_put_image(int16_t x, int16_t y, const uint8_t* image) {}
// Null, so glyph rows cannot be read through it.
const uint8_t* gr_glyph(uint8_t code) { return nullptr; }
const uint8_t* gr_default_font() { return nullptr; }
