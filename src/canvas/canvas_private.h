// Shared only between the files of the canvas subsystem.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"

// Stores (x, y) as the editor cursor; the caller has checked cv_allowed.
void cv_store_cursor(int16_t x, int16_t y);
// A cursor below the cells shown (the font's cell became taller) moves up
// onto the last row of dots shown.
void cv_fit_cursor();

// ---- The font and the view ------------------------------------------------------
// The modules as at program start: an empty font, the design's rows.
void cv_font_init();
void cv_view_init();
// What goes with a font beside its glyphs: its numbering, whether it has a
// Unicode table, and the code points cv_font_set_codes gave. A step of the
// history holds it as it was and became.
struct CvCodePoint {
    uint32_t number;
    std::vector<uint32_t> codes;  // never empty
};
struct CvFontTraits {
    bool by_code = false;
    bool table = false;
    int16_t height = CV_DESIGN_CELL_HEIGHT;  // the cell's rows
    std::vector<CvCodePoint> code_points;  // ascending number
};
using CvTraits = std::shared_ptr<const CvFontTraits>;
CvTraits cv_font_traits();
void cv_font_set_traits(CvTraits traits);
// The first code point cv_font_set_codes gave the glyph; false when none.
bool cv_font_code_point(uint32_t number, uint32_t* code_point);
// True when the font holds a glyph of this number.
bool cv_font_has(uint32_t number);
// The info line as at program start: off.
void cv_info_init();
// The highest number of the font (0 when it is empty).
uint32_t cv_font_last_number();
// True when the view shows `number`.
bool cv_view_shows(uint32_t number);
// Moves the view as Go to does: unless it is shown already, the row of
// `number` becomes the top row as far as the limits allow, drawn afresh.
void cv_view_show_number(uint32_t number);

// Ctrl+U: shows and edits the codes of the glyph under the cursor in the
// header band (the caller draws its own band again).
InTask<> cv_codes_edit();

// ---- What the font tells the history ------------------------------------------------
// While a step is open the font records each glyph the first time an edit
// touches it, as it was (had: the font held it; rows: CV_GLYPH_ROWS bytes,
// blank when it lacked it). An edit that can not get the memory it
// needs is not done, and the step is marked failed.
struct CvTouched {
    uint32_t number;
    bool had;
};
void cv_font_open_step();
bool cv_font_step_open();
bool cv_font_step_failed();
// The glyphs touched so far, in the order they were first touched, and the
// rows each had (CV_GLYPH_ROWS bytes each, in the same order).
const std::vector<CvTouched>& cv_font_touched();
const std::vector<uint8_t>& cv_font_touched_rows();
// Closes the step; the font stays as it is. Frees what the record held.
void cv_font_close_step();
// Closes the step and puts every glyph touched back as it was, and the saved
// state as it was at the step's start. Needs no memory.
void cv_font_roll_back();
// The font as it is becomes the saved state; false (and the step failed,
// when one is open) when there is no memory for the copy.
bool cv_font_mark_saved();
// True while a glyph differs from the saved state.
bool cv_font_modified();

// ---- History -----------------------------------------------------------------------
// The history as at program start: no steps, no saved state, no hooks.
void cv_history_init();
// Tells the owner that the font changed (a dot of a stroke under way).
void cv_history_notify();
