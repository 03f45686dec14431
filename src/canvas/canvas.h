// The font canvas and the editor cursor, the canvas display (magnified grid,
// labels, actual-size preview, cursor mark, frames) and dot edit mode.
#pragma once

#include <cstdint>

// ---- Font canvas ------------------------------------------------------------
constexpr int16_t CV_CELLS_X = 16;               // glyph cells across
constexpr int16_t CV_CELLS_Y = 6;                // glyph cells down
constexpr int16_t CV_CELL_DOTS = 8;              // a cell is 8 x 8 dots
constexpr int16_t CV_DOTS_X = CV_CELLS_X * CV_CELL_DOTS;  // 128
constexpr int16_t CV_DOTS_Y = CV_CELLS_Y * CV_CELL_DOTS;  // 48
constexpr int16_t CV_STRIDE = CV_DOTS_X;         // bytes per dot row
constexpr int CV_CANVAS_BYTES = 20000;
constexpr int CV_WORK_BYTES = 20000;

// Allocates the canvas, the work buffer and the pull-down's save-under
// buffer (ui_alloc_save_under), in this order, and clears the canvas; 0 at
// the first allocation that fails.
int16_t cv_alloc();
// Sets every canvas byte to 0 (paints nothing).
void cv_clear();
// Puts the canvas module back to its state at program start: cursor at
// (0, 0), full limits, the buffers (if held) cleared, the right button
// setting dots, no history, no title sent. Buffers already obtained are kept.
void cv_init();
// The two buffers of the canvas (valid after cv_alloc). Dot (x, y) is canvas[y * 128 + x].
uint8_t* cv_canvas();
uint8_t* cv_work_buffer();

// Cursor limits: left and top inclusive, right and bottom exclusive.
void cv_set_limits(int16_t left, int16_t top, int16_t right, int16_t bottom);
void cv_full_limits();
void cv_get_limits(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom);
int16_t cv_allowed(int16_t x, int16_t y);
// The editor cursor at (0, 0) and the full limits.
void cv_home();
int16_t cv_cursor_x();
int16_t cv_cursor_y();

// ---- Canvas display ---------------------------------------------------------
// A rectangle of dots, both corners included.
struct CvRect {
    int16_t x1, y1, x2, y2;
};

// Centre of the dot's square in the magnified grid.
void cv_dot_to_screen(int16_t x, int16_t y, int16_t* sx, int16_t* sy);
// Paint, then store 1 (set) or 0 (clear). The caller hides the pointer.
void cv_set_dot(int16_t x, int16_t y);
void cv_clear_dot(int16_t x, int16_t y);
// All or nothing: an allowed target becomes the cursor and gets the mark.
void cv_move_cursor_to(int16_t x, int16_t y);
void cv_move_cursor_by(int16_t dx, int16_t dy);
// cv_move_cursor_by with the dx, dy of a motion code: what every mode does
// with the motion codes it polls.
void cv_move_cursor_by_motion(uint16_t code);
void cv_paint_on(int16_t x, int16_t y);
void cv_paint_off(int16_t x, int16_t y);
void cv_paint_all();
void cv_draw_grid();
// Clears below the header band and draws grid, labels, dots and cursor mark.
void cv_redraw();
void cv_show_cursor();
// XOR outline through the centres of the corner dots, colour 12.
void cv_xor_frame(const CvRect& rect);

// ---- History: undo and redo ------------------------------------------------
// Whole states: every dot of the canvas and a text carried beside it (the
// current file name). A step is recorded only when an action changed the
// canvas; the oldest steps are dropped first.
constexpr int16_t CV_HISTORY_STEPS = 1000;
constexpr int16_t CV_HISTORY_TEXT_BYTES = 64;  // room for the carried text and its NUL

// Forgets every step: the canvas and `text` (capacity bytes, at most
// CV_HISTORY_TEXT_BYTES) as they are become the current state and the saved
// state. Undo and redo put the text back in place. Called once the start-up
// font is on the canvas.
void cv_history_reset(char* text, int16_t capacity);
// Before an action that may change the canvas: remembers the state as it is.
void cv_history_begin();
// After it: one step when the canvas differs from the state at begin (what
// could have been redone is then dropped); 1 when a step was recorded.
int16_t cv_history_commit();
// Puts back the state before the latest step, or the state the latest undo
// took away, repainting only the dots that differ; the cursor stays. 0 when
// there is nothing to undo or redo.
int16_t cv_undo();
int16_t cv_redo();
// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo (SHIFT read from the poll that
// gave the code). True when the code was one of those keys.
bool cv_history_key(uint16_t code);
// The stored cells (all but those of 0x20 and 0x7F) as they are now are what
// the file holds: after a Load, a Save or Initialize.
void cv_mark_saved();
// 1 while the stored cells differ from the saved state.
int16_t cv_modified();

// ---- Window title -------------------------------------------------------------
// "Kalmo", or "Kalmo - NAME" once the carried name is set (upper case), with
// "*" appended while modified; handed to the host when it changed.
void cv_title_update();

// ---- Dot edit mode ----------------------------------------------------------
void dot_edit();
// Sets the right-button erase flag (the configuration file does).
void dot_set_right_erase(int16_t on);
