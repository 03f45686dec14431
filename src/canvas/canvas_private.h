// Shared only between the files of the canvas subsystem.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"

// Stores (x, y) as the editor cursor; the caller has checked cv_allowed.
void cv_store_cursor(int16_t x, int16_t y);

// ---- The font and the view ------------------------------------------------------
// The modules as at program start: an empty font, the design's rows.
void cv_font_init();
void cv_view_init();
// The rows of number into `rows`; false (rows blank) when the font lacks it.
bool cv_font_get(uint32_t number, uint8_t rows[CV_GLYPH_ROWS]);
void cv_font_remove(uint32_t number);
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
    std::vector<CvCodePoint> code_points;  // ascending number
};
using CvTraits = std::shared_ptr<const CvFontTraits>;
CvTraits cv_font_traits();
void cv_font_set_traits(CvTraits traits);
// The first code point cv_font_set_codes gave the glyph; false when none.
bool cv_font_code_point(uint32_t number, uint32_t* code_point);
// The glyph of the font after `number` (forward) or before it; null when
// none. Valid until the font next changes.
const CvGlyph* cv_font_glyph_beside(uint32_t number, bool forward);
// True when the font holds a glyph of this number.
bool cv_font_has(uint32_t number);
// The info line as at program start: off.
void cv_info_init();
// The highest number of the font (0 when it is empty), without the canvas's edits.
uint32_t cv_font_last_number();
// The first number at or after `from`, the last before `before`; false when none.
bool cv_font_next_number(uint32_t from, uint32_t* number);
bool cv_font_previous_number(uint32_t before, uint32_t* number);
// The canvas's dots into the font, and the font's glyphs into the canvas, for
// the rows in view.
void cv_view_store();
void cv_view_fetch();
// True when the view shows `number`.
bool cv_view_shows(uint32_t number);
// Moves the view as Go to does: unless it is shown already, the row of
// `number` becomes the top row as far as the limits allow, drawn afresh.
void cv_view_show_number(uint32_t number);

// Ctrl+U: shows and edits the codes of the glyph under the cursor in the
// header band (the caller draws its own band again).
void cv_codes_edit();

// ---- History -----------------------------------------------------------------------
// The history as at program start: no steps, no saved state, no hooks.
void cv_history_init();
// Tells the owner that the font changed (a dot of a stroke under way).
void cv_history_notify();
