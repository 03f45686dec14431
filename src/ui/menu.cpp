// The pull-down menu: a framed list over the screen with a highlight bar,
// chosen by vertical motion, Return or a hot key; the screen under it is
// saved on opening and put back on closing.
#include "ui/ui.h"

#include <algorithm>
#include <cstring>

#include "gfx/gfx.h"
#include "input/input.h"

namespace {

constexpr int16_t MAX_ITEM_LENGTH = 78;
constexpr int16_t X_MASK = 0x0FF8;      // the box starts on a byte boundary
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
constexpr int16_t NO_CHOICE = -1;

// One open menu: its geometry, its items and where the highlight stands.
struct Menu {
    int16_t x = 0, y = 0, right = 0, bottom = 0;
    int16_t count = 0;
    const char* const* items = nullptr;
    int16_t shown = 0;     // rows shown at once
    int16_t top = 0;       // first item shown; moves only when fewer rows than items are shown
    int16_t selected = 0;
};

int16_t row_y(const Menu& menu, int16_t row) {
    return static_cast<int16_t>(menu.y + TEXT_DY + ROW_HEIGHT * row);
}

// Inverts the highlight bar on the selected item.
void invert_bar(const Menu& menu) {
    int16_t h = row_y(menu, static_cast<int16_t>(menu.selected - menu.top));
    gr_fill_box(static_cast<int16_t>(menu.x + TEXT_DX), h, static_cast<int16_t>(menu.right - BAR_RIGHT_INSET),
                static_cast<int16_t>(h + BAR_HEIGHT), GR_WHITE, GR_XOR);
}

// Draws the shown rows, items top .. top + shown - 1, on cleared ground.
void draw_items(const Menu& menu) {
    for (int16_t i = 0; i < menu.shown; ++i)
        gr_text(static_cast<int16_t>(menu.x + TEXT_DX), row_y(menu, i), menu.items[menu.top + i], 0);
}

// Clears the item rows (not the frame) before the list is drawn scrolled.
void clear_items(const Menu& menu) {
    gr_fill_box(static_cast<int16_t>(menu.x + ITEMS_LEFT_DX), row_y(menu, 0),
                static_cast<int16_t>(menu.right - BAR_RIGHT_INSET),
                static_cast<int16_t>(row_y(menu, menu.shown) - 1), GR_BLACK, 0);
}

// Saves the screen under the box, then draws the box with item 0 highlighted.
void open_menu(const Menu& menu, uint8_t* buffer) {
    gr_get_image(menu.x, menu.y, menu.right, menu.bottom, buffer);
    gr_fill_box(menu.x, menu.y, menu.right, menu.bottom, GR_BLACK, 0);
    ui_menu_frame(menu.x, menu.y, menu.right, menu.bottom);
    draw_items(menu);
    invert_bar(menu);
}

// The vertical part of a motion code, in rows; negative moves up.
int16_t motion_rows(uint16_t code) {
    uint16_t d = code & DY_MASK;
    return static_cast<int16_t>((d & DY_SIGN) ? d - DY_RANGE : d & DY_BITS);
}

// Moves the highlight by dy items (four times as far with SHIFT), held to the list.
void move_selection(Menu* menu, int16_t dy) {
    invert_bar(*menu);
    if (in_shift_held()) dy = static_cast<int16_t>(dy * SHIFT_FACTOR);
    menu->selected = static_cast<int16_t>(std::clamp(menu->selected + dy, 0, menu->count - 1));
    int16_t top = static_cast<int16_t>(std::clamp<int>(menu->top, menu->selected - menu->shown + 1, menu->selected));
    if (top != menu->top) {
        menu->top = top;
        clear_items(*menu);
        draw_items(*menu);
    }
    invert_bar(*menu);
}

// The item whose hot key is the code upper-cased, or NO_CHOICE.
int16_t hot_key_choice(uint16_t code, const char* hot_keys, int16_t count) {
    uint8_t u = in_upper(code);
    for (int16_t i = 0; i < count; ++i)
        if (static_cast<uint8_t>(hot_keys[i]) == u) return i;
    return NO_CHOICE;
}

// Polls until the menu is answered: the chosen index, or NO_CHOICE for Esc.
InTask<int16_t> choose(Menu* menu, const char* hot_keys) {
    for (;;) {
        uint16_t c = co_await in_key();
        if (c & IN_MOTION) {
            int16_t dy = motion_rows(c);
            if (dy != 0) move_selection(menu, dy);
        } else if (c == IN_ENTER) {
            co_return menu->selected;
        } else if (c == IN_ESC) {
            co_return NO_CHOICE;
        } else if (hot_keys) {
            int16_t i = hot_key_choice(c, hot_keys, menu->count);
            if (i != NO_CHOICE) co_return i;
        }
    }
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

InTask<int16_t> ui_menu(int16_t count, const char* const items[], int16_t rows, int16_t x, int16_t y,
                        uint8_t* buffer, const char* hot_keys) {
    int16_t longest = ui_longest(count, items);
    if (longest > MAX_ITEM_LENGTH) co_return 0;
    gr_set_color(GR_WHITE);
    Menu menu;
    menu.count = count;
    menu.items = items;
    menu.shown = std::min(count, rows);
    menu.x = static_cast<int16_t>(x & X_MASK);
    menu.y = y;
    menu.right = static_cast<int16_t>(menu.x + (longest + EXTRA_CHARS) * UI_CHAR_WIDTH - 1);
    menu.bottom = static_cast<int16_t>(y + (menu.shown + 1) * ROW_HEIGHT - 1);

    open_menu(menu, buffer);
    int16_t result = co_await choose(&menu, hot_keys);
    gr_put_image(menu.x, menu.y, buffer);
    co_return result;
}
