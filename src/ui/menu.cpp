// The pull-down menu: a framed list over the screen with a highlight bar,
// chosen by vertical motion, Return or a hot key; the screen under it is
// saved on opening and put back on closing.
#include "ui/ui.h"

#include <algorithm>
#include <cstring>

#include "canvas/canvas.h"
#include "gfx/gfx.h"
#include "input/input.h"

namespace {

constexpr int16_t MAX_ITEM_LENGTH = 78;
constexpr int16_t X_MASK = 0x0FF8;      // the box starts on a byte boundary
constexpr int16_t CHAR_WIDTH = 8;
constexpr int16_t ROW_HEIGHT = 10;
constexpr int16_t EXTRA_CHARS = 3;      // frame and margins around the longest item
constexpr int16_t TEXT_DX = 12;
constexpr int16_t TEXT_DY = 5;
constexpr int16_t BAR_RIGHT_INSET = 8;
constexpr int16_t BAR_HEIGHT = 9;
constexpr int16_t ITEMS_LEFT_DX = 8;    // the whole bytes under the item texts
constexpr int16_t SHIFT_FACTOR = 4;
// The two outlines of the frame, inset from the box edges.
constexpr int16_t FRAME_INNER_DX = 4;
constexpr int16_t FRAME_INNER_DY = 2;
constexpr int16_t FRAME_OUTER_DX = 3;
constexpr int16_t FRAME_OUTER_DY = 1;
constexpr uint16_t DY_MASK = 0x7F;
constexpr uint16_t DY_SIGN = 0x40;
constexpr uint16_t DY_BITS = 0x3F;
constexpr int16_t DY_RANGE = 128;

// One open menu's geometry.
struct Box {
    int16_t x = 0, y = 0, right = 0, bottom = 0;
};

int16_t row_y(const Box& box, int16_t row) { return static_cast<int16_t>(box.y + TEXT_DY + ROW_HEIGHT * row); }

// Inverts the highlight bar of one shown row.
void invert_bar(const Box& box, int16_t row) {
    int16_t h = row_y(box, row);
    gr_fill_box(static_cast<int16_t>(box.x + TEXT_DX), h, static_cast<int16_t>(box.right - BAR_RIGHT_INSET),
                static_cast<int16_t>(h + BAR_HEIGHT), GR_WHITE, GR_XOR);
}

// Draws the shown rows, items top .. top + shown - 1, on cleared ground.
void draw_items(const Box& box, const char* const items[], int16_t top, int16_t shown) {
    for (int16_t i = 0; i < shown; ++i)
        gr_text(static_cast<int16_t>(box.x + TEXT_DX), row_y(box, i), items[top + i], 0);
}

// Clears the item rows (not the frame) before the list is drawn scrolled.
void clear_items(const Box& box, int16_t shown) {
    gr_fill_box(static_cast<int16_t>(box.x + ITEMS_LEFT_DX), row_y(box, 0),
                static_cast<int16_t>(box.right - BAR_RIGHT_INSET),
                static_cast<int16_t>(row_y(box, shown) - 1), GR_BLACK, 0);
}

// The vertical part of a motion code, in rows; negative moves up.
int16_t motion_rows(uint16_t code) {
    uint16_t d = code & DY_MASK;
    return static_cast<int16_t>((d & DY_SIGN) ? d - DY_RANGE : d & DY_BITS);
}

}  // namespace

int16_t ui_longest(int16_t count, const char* const items[]) {
    size_t longest = 0;
    for (int16_t i = 0; i < count; ++i) longest = std::max(longest, std::strlen(items[i]));
    return static_cast<int16_t>(std::min<size_t>(longest, INT16_MAX));
}

void ui_menu_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    gr_box(static_cast<int16_t>(x1 + FRAME_INNER_DX), static_cast<int16_t>(y1 + FRAME_INNER_DY),
           static_cast<int16_t>(x2 - FRAME_INNER_DX), static_cast<int16_t>(y2 - FRAME_INNER_DY), GR_BLUE,
           GR_REPLACE);
    gr_box(static_cast<int16_t>(x1 + FRAME_OUTER_DX), static_cast<int16_t>(y1 + FRAME_OUTER_DY),
           static_cast<int16_t>(x2 - FRAME_OUTER_DX), static_cast<int16_t>(y2 - FRAME_OUTER_DY), GR_BLUE,
           GR_REPLACE);
}

int16_t ui_menu(int16_t count, const char* const items[], int16_t rows, int16_t x, int16_t y,
                uint8_t* buffer, const char* hot_keys) {
    int16_t longest = ui_longest(count, items);
    if (longest > MAX_ITEM_LENGTH) return 0;
    int16_t shown = std::min(count, rows);
    gr_set_color(GR_WHITE);
    Box box;
    box.x = static_cast<int16_t>(x & X_MASK);
    box.y = y;
    box.right = static_cast<int16_t>(box.x + (longest + EXTRA_CHARS) * CHAR_WIDTH - 1);
    box.bottom = static_cast<int16_t>(y + (shown + 1) * ROW_HEIGHT - 1);

    gr_get_image(box.x, box.y, box.right, box.bottom, buffer);
    gr_fill_box(box.x, box.y, box.right, box.bottom, GR_BLACK, 0);
    ui_menu_frame(box.x, box.y, box.right, box.bottom);
    int16_t top = 0;  // first item shown; moves only when fewer rows than items are shown
    draw_items(box, items, top, shown);
    int16_t selected = 0;
    invert_bar(box, 0);

    int16_t result = -1;
    for (;;) {
        uint16_t c = in_poll();
        if (c & IN_MOTION) {
            int16_t dy = motion_rows(c);
            if (dy == 0) continue;
            invert_bar(box, static_cast<int16_t>(selected - top));
            if (in_shift_held()) dy = static_cast<int16_t>(dy * SHIFT_FACTOR);
            selected = static_cast<int16_t>(std::clamp(selected + dy, 0, count - 1));
            int16_t new_top = static_cast<int16_t>(std::clamp<int>(top, selected - shown + 1, selected));
            if (new_top != top) {
                top = new_top;
                clear_items(box, shown);
                draw_items(box, items, top, shown);
            }
            invert_bar(box, static_cast<int16_t>(selected - top));
            continue;
        }
        if (c == IN_ENTER) {
            result = selected;
            break;
        }
        if (c == IN_ESC) break;
        if (!hot_keys) continue;
        uint8_t u = in_upper(c);
        int16_t i = 0;
        while (i < count && static_cast<uint8_t>(hot_keys[i]) != u) ++i;
        if (i < count) {
            result = i;
            break;
        }
    }
    gr_put_image(box.x, box.y, buffer);
    return result;
}

uint16_t ui_bar_menu(int16_t count, const char* const items[], const char* hot_keys) {
    int16_t r = ui_menu(count, items, count, 0, UI_MENU_Y, cv_save_under(), hot_keys);
    return r < 0 ? IN_NONE : static_cast<uint8_t>(hot_keys[r]);
}
