// The drawing library over the three colour planes: display mode and plane
// layout, view window, colours and draw modes, pixels, lines and boxes,
// text, bit patterns and screen images, and the built-in font.
#pragma once

#include <cstdint>

#include "platform/host.h"

// ---- Screen geometry and plane memory (the host's screen) ----------------
constexpr int16_t GR_MAX_X = HOST_SCREEN_WIDTH - 1;   // largest x: 639
constexpr int16_t GR_MAX_Y = HOST_SCREEN_HEIGHT - 1;  // largest y: 399
constexpr int16_t GR_ROW_BYTES = HOST_ROW_BYTES;      // bytes per row of one plane: 80
constexpr int GR_PLANES = HOST_PLANES;                // planes written: 0 blue, 1 green, 2 red
constexpr int GR_PLANE_BYTES = HOST_PLANE_BYTES;      // bytes of one plane: 32000

// Plane k of the plane table (0 blue, 1 green, 2 red); pixel (x, y) is bit
// 0x80 >> (x % 8) of byte 80 * y + x / 8.
uint8_t* gr_plane(int k);

// Sets every byte of the three planes to 0.
void gr_clear();
// Clears the planes, stores the display state, shows graphics (non-zero) or
// the text screen (0).
void gr_set_display(int16_t state);
int16_t gr_get_display();
// Puts the drawing library back to its state at program start: the text
// screen recorded, the full view, white text on black, replace mode. Touches
// neither the planes nor the host's display.
void gr_init();
// Records the display state found, then shows the blank graphics screen.
void gr_open();
// Clears the planes and returns to the display state gr_open found.
void gr_close();

// ---- Colours, draw modes, view window --------------------------------------
constexpr int16_t GR_REPLACE = 0x0000;
constexpr int16_t GR_AND = 0x0800;
constexpr int16_t GR_OR = 0x1000;
constexpr int16_t GR_XOR = 0x1800;

// Colour numbers the system uses (only the low three bits show).
constexpr int16_t GR_BLACK = 0;
constexpr int16_t GR_BLUE = 9;
constexpr int16_t GR_GREEN = 10;
constexpr int16_t GR_CYAN = 11;
constexpr int16_t GR_RED = 12;
constexpr int16_t GR_YELLOW = 14;
constexpr int16_t GR_WHITE = 15;

// Saves the view window and sets it to the whole screen.
void gr_full_view();
// Puts the saved view window back.
void gr_restore_view();
// Text colour = colour & 0xFF.
void gr_set_color(int16_t colour);
// The colour text is drawn in.
int16_t gr_text_colour();
// Applies `mask` at `offset` in the three planes with the write colour and mode.
void gr_write_byte(int16_t offset, uint8_t mask);

// ---- Pixels, lines and boxes ------------------------------------------------
// Each returns 1 when drawn, 0 when wholly outside the view window.
int16_t gr_hline(int16_t x1, int16_t x2, int16_t y, int16_t colour, int16_t mode);
int16_t gr_vline(int16_t x, int16_t y1, int16_t y2, int16_t colour, int16_t xor_flag);
int16_t gr_pset(int16_t x, int16_t y, int16_t colour, int16_t xor_flag);
// Whole bytes; refused whole when it leaves the screen.
void gr_fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t xor_flag);
// Outline; 1 if any edge was drawn.
int16_t gr_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t mode);

// ---- Text -------------------------------------------------------------------
// One character in the 8 x 9 text cell at (x, y): bar row y, glyph rows y+1..y+8.
// Bit 7 of the code draws the bar row; the glyph is that of code & 0x7F.
void gr_char(int16_t x, int16_t y, int16_t code, int16_t xor_flag);
void gr_text(int16_t x, int16_t y, const char* text, int16_t xor_flag);
// Paints the glyph area of the cell in the background colour.
void gr_erase_cell(int16_t x, int16_t y);

// ---- Bit patterns and screen images ------------------------------------------
// Bit pattern: width (2 bytes LE), height (2 bytes LE), rows of (width+7)/8 bytes.
// Screen image: width, height (LE), plane count 3, 0, then the three planes.
constexpr int GR_PATTERN_MAX_WIDTH = 2040;
constexpr int GR_IMAGE_HEADER = 6;

void gr_put_pattern(int16_t x, int16_t y, const uint8_t* pattern, int16_t colour, int16_t mode);
// Destination gets n + 1 bytes: the n source bytes moved right by s bits.
void gr_shift_row(const uint8_t* source, uint8_t* destination, int16_t n, int16_t s);
void gr_get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
void gr_put_image(int16_t x, int16_t y, const uint8_t* image);

// ---- Built-in font ----------------------------------------------------------
constexpr int GR_FONT_GLYPHS = 128;
constexpr int GR_GLYPH_BYTES = 8;
constexpr uint8_t GR_BLOCK_GLYPH = 0x7F;  // solid 8 x 8 block

// The 8 row bytes of the glyph of code & 0x7F, top row first, bit 7 leftmost.
const uint8_t* gr_glyph(uint8_t code);
// The 752 bytes of glyphs 0x21 to 0x7E in code order: the default font.
const uint8_t* gr_default_font();
