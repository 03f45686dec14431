// Area editing: the area state with the fill, transfer and transform
// steps, and the Edit menu that chooses, places and applies them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"
#include "input/input.h"
#include "transform/transform.h"

// ---- Area state and steps -------------------------------------------------------
// Puts the area state back to its state at program start: no area, inactive.
void ae_init();
constexpr int16_t AE_COPY = 0;
constexpr int16_t AE_MOVE = 1;
constexpr int16_t AE_H_MIRROR = 2;
constexpr int16_t AE_V_MIRROR = 3;
constexpr int16_t AE_DELETE = 0;  // fill values
constexpr int16_t AE_FILL = 1;

void ae_begin();
void ae_track();
int16_t ae_has_area();
void ae_limit_placement();
void ae_fill_area(int16_t value);
// Keeps the dots of the area rectangle and the view they are in, for a Copy
// or Move that may be placed in another view.
void ae_hold_area();
void ae_transfer_area(int16_t op, int16_t dx, int16_t dy);
// Transforms the dots of the area rectangle: glyph by glyph when its edges
// lie on cell edges, else as one picture; false, with nothing changed, when
// the picture can not keep its shape (a quarter turn of a rectangle that is
// not square). The caller hides the pointer.
bool ae_transform_area(TfTransform transform);
// Transforms every glyph of the font, each in its own cell; the glyphs on
// the canvas are repainted where they change.
void ae_transform_all(TfTransform transform);
// The number of glyphs ae_transform_all changes.
size_t ae_glyph_count();
// The area rectangle and the area-active flag.
CvRect ae_rect();
int16_t ae_active();
void ae_set_inactive();

// ---- The transforms' keys at the Edit bar ------------------------------------------
// Each transform is one letter at the Edit bar (a shift: W, then an arrow
// key), none of the design's C M H V F D; A before it applies it to every
// glyph of the font. The help page and --help are made from these rows.
struct AeTransformKey {
    TfTransform transform;
    uint8_t key;        // the letter, upper case
    uint16_t arrow;     // the arrow key after the letter, or IN_NONE
    const char* keys;   // the keys as the help shows them
    const char* what;   // what the transform does, for the help page
};
constexpr uint8_t AE_KEY_ALL = 'A';
constexpr uint8_t AE_KEY_SHIFT = 'W';
constexpr AeTransformKey AE_TRANSFORM_KEYS[] = {
    {TF_ROTATE_RIGHT, 'R', IN_NONE, "R", "rotate-right: a quarter turn clockwise"},
    {TF_ROTATE_LEFT, 'L', IN_NONE, "L", "rotate-left: a quarter turn anticlockwise"},
    {TF_ROTATE_180, 'U', IN_NONE, "U", "rotate-180: a half turn, upside down"},
    {TF_TRANSPOSE, 'T', IN_NONE, "T", "transpose: the rows become the columns"},
    {TF_SHIFT_LEFT, AE_KEY_SHIFT, IN_LEFT, "W, then Left", "shift-left: one dot, round to the right edge"},
    {TF_SHIFT_RIGHT, AE_KEY_SHIFT, IN_RIGHT, "W, then Right", "shift-right: one dot, round to the left edge"},
    {TF_SHIFT_UP, AE_KEY_SHIFT, IN_UP, "W, then Up", "shift-up: one dot, round to the bottom"},
    {TF_SHIFT_DOWN, AE_KEY_SHIFT, IN_DOWN, "W, then Down", "shift-down: one dot, round to the top"},
    {TF_INVERT, 'I', IN_NONE, "I", "invert: the dots set clear, the clear ones set"},
    {TF_BOLD, 'B', IN_NONE, "B", "bold: each dot sets its right neighbour too"},
    {TF_OUTLINE, 'O', IN_NONE, "O", "outline: the dots around the glyph, not it"},
};
constexpr int16_t AE_TRANSFORM_KEY_COUNT = sizeof AE_TRANSFORM_KEYS / sizeof AE_TRANSFORM_KEYS[0];
static_assert(AE_TRANSFORM_KEY_COUNT == TF_COUNT);
constexpr const char* AE_ALL_KEYS = "A, then the keys";
constexpr const char* AE_ALL_WHAT = "the same on every glyph, after a question";

// ---- Edit menu ------------------------------------------------------------------
InTask<> edit_menu();
// The Edit menu's command bar (its rows make the band, the pull-down, the
// F1 page and --help; the transforms are the keys of AE_TRANSFORM_KEYS).
struct UiBar;
const UiBar& ae_edit_bar();
InTask<int16_t> ae_select();
InTask<> ae_fill_delete(int16_t op);
InTask<> ae_transfer(int16_t op);
void ae_xor_frame_at(int16_t dx, int16_t dy);
void ae_cancel_frame();
