// Shared only between the files of the drawing library: the view window, the
// text and background colours, the write colour and mode, and the clears.
#pragma once

#include <cstdint>

// Pixels of one plane byte; bit 7 is the leftmost.
constexpr int GR_BYTE_PIXELS = 8;
// A glyph or pattern byte moved into the high byte of a 16-bit row value, so
// that a right shift spills its low pixels into the low byte.
constexpr int GR_HIGH_BYTE_SHIFT = 8;
// Runs of plane bytes are worked a machine word (eight bytes) at a time.
constexpr int GR_WORD_BYTES = sizeof(uint64_t);

// A rectangle of screen pixels, all four edges inclusive.
struct GrRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// The current view window, the clip rectangle of lines, pixels, text and patterns.
GrRect gr_view();
// The colour gr_erase_cell paints (the text colour is in gfx.h).
int16_t gr_background_colour();

// Sets the write colour and write mode that gr_write_byte and gr_write_run apply.
void gr_set_write(int16_t colour, int16_t mode);
// Applies masks[0..count) at offset, offset + 1, ... in the three planes with
// the write colour and mode; bytes outside a plane are skipped.
void gr_write_run(int offset, const uint8_t* masks, int count);

// The parts of gr_init kept by the drawing and pattern files.
void gr_init_draw();
void gr_init_pattern();

// The plane table (planes 0, 1, 2), fetched once: the plane memory never moves.
uint8_t* const* gr_planes();

// Sets rows first_row to the last row of the three planes to 0.
void gr_clear_rows(int first_row);
