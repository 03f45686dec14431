// Transforms of dots: turning, transposing, shifting with wrap-around,
// inverting, emboldening and outlining a glyph's rows or a rectangle of
// dots, shared by the editor's Edit bar and kalmo-convert. Each transform
// is one row of a table: its name (the converter's and --help's) and
// whether it needs a square to keep the shape.
#pragma once

#include <cstdint>

enum TfTransform : int16_t {
    TF_ROTATE_RIGHT,  // a quarter turn clockwise
    TF_ROTATE_LEFT,   // a quarter turn anticlockwise
    TF_ROTATE_180,
    TF_TRANSPOSE,     // the rows become the columns: dot (x, y) goes to (y, x)
    TF_SHIFT_LEFT,    // one dot, what leaves one edge comes in at the other
    TF_SHIFT_RIGHT,
    TF_SHIFT_UP,
    TF_SHIFT_DOWN,
    TF_INVERT,        // every dot set becomes clear and every clear one set
    TF_BOLD,          // each dot also sets its right-hand neighbour inside the picture
    TF_OUTLINE,       // the clear dots next to a set one (sides or corners); the set ones cleared
    TF_COUNT,
};

struct TfRow {
    TfTransform transform;
    const char* name;    // as kalmo-convert --transform names it
    const char* title;   // as the editor's header band names it
    bool needs_square;   // a picture that is not square can not keep its shape
};

// Every transform in the order of TfTransform.
const TfRow* tf_rows();
// The transform named (kalmo-convert's names), or TF_COUNT.
TfTransform tf_by_name(const char* name);
const char* tf_name(TfTransform transform);

// A glyph's row bytes hold at most 8 dots (bit 7 the leftmost) and a glyph
// at most TF_MAX_ROWS rows.
constexpr int TF_ROW_DOTS = 8;
constexpr int TF_MAX_ROWS = 32;

// True when the transform keeps a picture of width x height dots in its shape.
bool tf_keeps_shape(TfTransform transform, int width, int height);

// A picture of dots in memory: one byte a dot (0 clear, else set), `stride`
// bytes from a row to the next.
struct TfDots {
    uint8_t* dots;
    int width;
    int height;
    int stride;
};
// Transforms the picture in place (its dots become 0 or 1); false, with
// nothing changed, when the shape can not be kept or it has no dots.
bool tf_apply_dots(TfTransform transform, const TfDots& picture);
// Transforms a glyph's `height` row bytes in place, in a cell of `width`
// dots from bit 7 on (dots past the cell are cleared); false, with nothing
// changed, when the shape can not be kept (a quarter turn or a transpose of
// a cell that is not square) or the cell is not 1 to 8 x 1 to TF_MAX_ROWS.
bool tf_apply_rows(TfTransform transform, uint8_t* rows, int width, int height);
