// The info line beside the preview: the number of the glyph under the editor
// cursor, its character in quotes or the code point the font maps it to, and
// the dot's column and row in the glyph ("0041 'A' 3,5", "00B3 U+2502 0,7").
#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "gfx/gfx.h"
#include "input/input.h"

namespace {

constexpr int16_t INFO_X = 168;
constexpr int16_t INFO_Y = 42;
constexpr int16_t INFO_COLOUR = GR_CYAN;  // the labels' colour
constexpr int16_t CELL_WIDTH = 8;
constexpr int16_t CELL_ROWS = 9;  // the bar row and the eight glyph rows
constexpr int INFO_BYTES = sizeof "10FFFF U+10FFFF 7,7";
constexpr int16_t INFO_CELLS = INFO_BYTES - 1;
constexpr uint32_t FIRST_SHOWN_CHARACTER = '!';
constexpr uint32_t LAST_SHOWN_CHARACTER = '~';

struct InfoState {
    int16_t on = 0;
};
InfoState info;

void clear_line() {
    gr_fill_box(INFO_X, INFO_Y, static_cast<int16_t>(INFO_X + CELL_WIDTH * INFO_CELLS - 1),
                static_cast<int16_t>(INFO_Y + CELL_ROWS - 1), GR_BLACK, 0);
}

}  // namespace

void cv_info_init() { info = InfoState{}; }

void cv_set_info(int16_t on) { info.on = on ? 1 : 0; }

// The code point is the font's mapping where it has one, else the number.
void cv_info_update() {
    if (!info.on) return;
    const int16_t x = cv_cursor_x(), y = cv_cursor_y();
    const uint32_t number = cv_view_number(x, y);
    uint32_t code_point = number;
    const bool mapped = cv_font_code_point(number, &code_point);
    char text[INFO_BYTES + 4];
    int used = std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(number));
    if (code_point >= FIRST_SHOWN_CHARACTER && code_point <= LAST_SHOWN_CHARACTER)
        used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " '%c'", static_cast<char>(code_point));
    else if (mapped)
        used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " U+%04X",
                              static_cast<unsigned>(code_point));
    std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " %d,%d", x % CV_CELL_DOTS, y % cv_font_cell_height());
    clear_line();
    gr_set_color(INFO_COLOUR);
    gr_text(INFO_X, INFO_Y, text, 0);
}

bool cv_info_key(uint16_t code) {
    if (code != IN_F2) return false;
    info.on = info.on ? 0 : 1;
    if (info.on)
        cv_info_update();
    else
        clear_line();
    return true;
}
