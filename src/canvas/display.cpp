// The canvas display: the magnified grid with its labels, the actual-size
// preview, single dots as they change, the cursor mark and the XOR frame.
#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "gfx/gfx.h"
#include "input/input.h"

namespace {

// Magnified grid: origin, dot pitch, cell pitch and far corner. A cell is
// CELL_PITCH across and cell_pitch_y() down (32 for 8 x 8); the grid ends
// below the last row of cells shown (342 for 8 x 8).
constexpr int16_t GRID_X = 20;
constexpr int16_t GRID_Y = 150;
constexpr int16_t DOT_PITCH = 4;
constexpr int16_t CELL_PITCH = DOT_PITCH * CV_CELL_DOTS;            // 32
constexpr int16_t GRID_RIGHT = GRID_X + CELL_PITCH * CV_CELLS_X;    // 532
int16_t cell_pitch_y() { return static_cast<int16_t>(DOT_PITCH * cv_font_cell_height()); }
int16_t grid_bottom() { return static_cast<int16_t>(GRID_Y + cell_pitch_y() * cv_cells_y()); }
// The dot's 3 x 3 square starts one pixel in from the grid lines; its centre
// is two pixels in.
constexpr int16_t SQUARE_INSET = 1;
constexpr int16_t CENTRE_INSET = 2;

// Actual-size preview: one pixel a dot, a gap between rows of cells.
constexpr int16_t PREVIEW_X = 20;
constexpr int16_t PREVIEW_Y = 30;
constexpr int16_t PREVIEW_ROW_GAP = 4;

// Labels: the code's low digit above each column, its high digit beside
// each row of cells.
constexpr char LABEL_DIGITS[] = "0123456789ABCDEF";
constexpr int16_t COLUMN_LABEL_X = 32;
constexpr int16_t COLUMN_LABEL_Y = 140;
constexpr int16_t ROW_LABEL_X = 10;
constexpr int16_t ROW_LABEL_CENTRE_UP = 4;  // a label's top is this far above the middle of its row of cells (162 for 8 x 8)
constexpr uint32_t ROW_DIGIT_MASK = 0xF;  // a row's label is the low digit of its number / 16

// The range line: the first and last number shown, while the view shows
// other rows than the design's.
constexpr int16_t RANGE_X = 168;
constexpr int16_t RANGE_Y = 30;
constexpr const char* RANGE_FORMAT = "%04X-%04X";
constexpr int RANGE_BYTES = sizeof "10FFA0-10FFFF";

// Colours of the display.
constexpr int16_t THIN_LINE_COLOUR = GR_BLUE;    // 9
constexpr int16_t CELL_LINE_COLOUR = GR_GREEN;   // 10
constexpr int16_t LABEL_COLOUR = GR_CYAN;        // 11
constexpr int16_t FRAME_COLOUR = GR_RED;         // 12
constexpr int16_t SET_COLOUR = GR_YELLOW;        // 14
constexpr int16_t CLEAR_COLOUR = GR_BLACK;       // 0

// Below the header band everything belongs to the display.
constexpr int16_t DISPLAY_TOP = 20;

// The dot: a 3 x 3 bit pattern, all nine pixels set.
constexpr uint8_t DOT_PATTERN[] = {3, 0, 3, 0, 0xE0, 0xE0, 0xE0};

// Draws the dot's square and its preview pixel in one colour.
void paint_dot(int16_t x, int16_t y, int16_t colour) {
    gr_put_pattern(static_cast<int16_t>(GRID_X + DOT_PITCH * x + SQUARE_INSET),
                   static_cast<int16_t>(GRID_Y + DOT_PITCH * y + SQUARE_INSET), DOT_PATTERN, colour,
                   GR_REPLACE);
    gr_pset(static_cast<int16_t>(PREVIEW_X + x),
            static_cast<int16_t>(PREVIEW_Y + y + PREVIEW_ROW_GAP * (y / cv_font_cell_height())), colour, 0);
}

}  // namespace

void cv_dot_to_screen(int16_t x, int16_t y, int16_t* sx, int16_t* sy) {
    *sx = static_cast<int16_t>(GRID_X + DOT_PITCH * x + CENTRE_INSET);
    *sy = static_cast<int16_t>(GRID_Y + DOT_PITCH * y + CENTRE_INSET);
}

void cv_set_dot(int16_t x, int16_t y) {
    cv_paint_on(x, y);
    cv_put_dot(x, y, 1);
}

void cv_clear_dot(int16_t x, int16_t y) {
    cv_paint_off(x, y);
    cv_put_dot(x, y, 0);
}

// All or nothing: a target outside the limits leaves cursor and mark alone.
void cv_move_cursor_to(int16_t x, int16_t y) {
    if (!cv_allowed(x, y)) return;
    cv_store_cursor(x, y);
    cv_show_cursor();
}

void cv_move_cursor_by(int16_t dx, int16_t dy) {
    cv_move_cursor_to(static_cast<int16_t>(cv_cursor_x() + dx), static_cast<int16_t>(cv_cursor_y() + dy));
}

void cv_move_cursor_by_motion(uint16_t code) {
    int16_t dx = 0, dy = 0;
    in_motion(code, &dx, &dy);
    cv_move_cursor_by(dx, dy);
}

void cv_paint_on(int16_t x, int16_t y) { paint_dot(x, y, SET_COLOUR); }
void cv_paint_off(int16_t x, int16_t y) { paint_dot(x, y, CLEAR_COLOUR); }

// Only set dots are painted: the caller has just cleared the screen.
void cv_paint_all() {
    const CvCanvas canvas = cv_canvas();
    for (int16_t y = 0; y < CV_DOTS_Y; ++y)
        for (int16_t x = 0; x < CV_DOTS_X; ++x)
            if (canvas[y * CV_STRIDE + x] != 0) cv_paint_on(x, y);
}

// Thin lines first, then the cell lines over them where they cross; then the
// labels. The text colour stays that of the labels.
void cv_draw_grid() {
    const int16_t rows = cv_cells_y(), height = cv_font_cell_height(), pitch_y = cell_pitch_y();
    const int16_t bottom = grid_bottom();
    for (int16_t i = 0; i < CV_CELLS_X; ++i)
        for (int16_t k = 1; k < CV_CELL_DOTS; ++k)
            gr_vline(static_cast<int16_t>(GRID_X + CELL_PITCH * i + DOT_PITCH * k), GRID_Y, bottom,
                     THIN_LINE_COLOUR, 0);
    for (int16_t j = 0; j < rows; ++j)
        for (int16_t k = 1; k < height; ++k)
            gr_hline(GRID_X, GRID_RIGHT, static_cast<int16_t>(GRID_Y + pitch_y * j + DOT_PITCH * k),
                     THIN_LINE_COLOUR, GR_REPLACE);
    for (int16_t i = 0; i <= CV_CELLS_X; ++i)
        gr_vline(static_cast<int16_t>(GRID_X + CELL_PITCH * i), GRID_Y, bottom, CELL_LINE_COLOUR, 0);
    for (int16_t j = 0; j <= rows; ++j)
        gr_hline(GRID_X, GRID_RIGHT, static_cast<int16_t>(GRID_Y + pitch_y * j), CELL_LINE_COLOUR,
                 GR_REPLACE);

    gr_set_color(LABEL_COLOUR);
    for (int16_t i = 0; i < CV_CELLS_X; ++i)
        gr_char(static_cast<int16_t>(COLUMN_LABEL_X + CELL_PITCH * i), COLUMN_LABEL_Y,
                static_cast<uint8_t>(LABEL_DIGITS[i]), 0);
    const uint32_t top_row = cv_view_first() / CV_ROW_NUMBERS;
    for (int16_t j = 0; j < rows; ++j)
        gr_char(ROW_LABEL_X, static_cast<int16_t>(GRID_Y + pitch_y * j + pitch_y / 2 - ROW_LABEL_CENTRE_UP),
                static_cast<uint8_t>(LABEL_DIGITS[(top_row + static_cast<uint32_t>(j)) & ROW_DIGIT_MASK]), 0);
    if (cv_view_first() != CV_DESIGN_FIRST) {
        char range[RANGE_BYTES];
        const uint32_t first = cv_view_first();
        std::snprintf(range, sizeof range, RANGE_FORMAT, static_cast<unsigned>(first),
                      static_cast<unsigned>(first + CV_ROW_NUMBERS * static_cast<uint32_t>(rows) - 1));
        gr_text(RANGE_X, RANGE_Y, range, 0);
    }
}

void cv_redraw() {
    cv_fit_cursor();
    gr_fill_box(0, DISPLAY_TOP, GR_MAX_X, GR_MAX_Y, CLEAR_COLOUR, 0);
    cv_draw_grid();
    cv_paint_all();
    cv_show_cursor();
}

void cv_show_cursor() {
    int16_t sx = 0, sy = 0;
    cv_dot_to_screen(cv_cursor_x(), cv_cursor_y(), &sx, &sy);
    ptr_move(sx, sy);
    cv_info_update();
}

// Through the centres of the corner dots; drawn again at the same place it
// is gone.
void cv_xor_frame(const CvRect& rect) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cv_dot_to_screen(rect.x1, rect.y1, &x1, &y1);
    cv_dot_to_screen(rect.x2, rect.y2, &x2, &y2);
    gr_box(x1, y1, x2, y2, FRAME_COLOUR, GR_XOR);
}
