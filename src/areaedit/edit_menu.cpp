// The Edit menu: its command bar, the choice of the area rectangle with a
// frame that follows the cursor, the placement of Copy and Move, and the
// calls of the fill and transfer steps.
#include "areaedit/areaedit.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

constexpr const char* EDIT_TITLE = "Edit";
constexpr const char* EDIT_PROMPT = "Copy  Move  H_mirror  V_mirror  Fill  Delete";
constexpr int16_t EDIT_ITEM_COUNT = 6;
constexpr const char* EDIT_ITEMS[EDIT_ITEM_COUNT] = {"Copy",     "Move", "H mirror",
                                                     "V mirror", "Fill", "Delete"};
constexpr const char* EDIT_HOT_KEYS = "CMHVFD";

// The items name the operations on the title line too: the first four are
// in the order of the area operation codes.
constexpr int16_t FILL_ITEM = 4;
constexpr int16_t DELETE_ITEM = 5;

constexpr const char* SELECT_PROMPT = "End (or Enter)";
constexpr const char* PLACE_PROMPT = "Place (or Enter)";
constexpr const char* NO_PROMPT = "";
constexpr int16_t HEADER_COLOUR = GR_WHITE;

constexpr uint8_t KEY_END = 'E';
constexpr uint8_t KEY_PLACE = 'P';

// Limits beyond the canvas on every side; clamping makes them the full limits.
constexpr int16_t WIDE_LEFT = 0;
constexpr int16_t WIDE_TOP = 0;
constexpr int16_t WIDE_RIGHT = 600;
constexpr int16_t WIDE_BOTTOM = 400;

// The frame of the area rectangle as it stands, with the pointer out of the way.
void draw_frame_hidden(int16_t dx, int16_t dy) {
    ptr_hide();
    ae_xor_frame_at(dx, dy);
    ptr_show();
}

}  // namespace

void ae_xor_frame_at(int16_t dx, int16_t dy) {
    const CvRect r = ae_rect();
    cv_xor_frame(CvRect{static_cast<int16_t>(r.x1 + dx), static_cast<int16_t>(r.y1 + dy),
                        static_cast<int16_t>(r.x2 + dx), static_cast<int16_t>(r.y2 + dy)});
}

void ae_cancel_frame() {
    if (!ae_active()) return;
    draw_frame_hidden(0, 0);
    ae_set_inactive();
}

int16_t ae_select() {
    ui_prompt(SELECT_PROMPT);
    ae_begin();
    draw_frame_hidden(0, 0);
    for (;;) {
        const uint16_t c = in_poll();
        if (in_is_motion(c)) {
            int16_t dx = 0;
            int16_t dy = 0;
            draw_frame_hidden(0, 0);
            in_motion(c, &dx, &dy);
            cv_move_cursor_by(dx, dy);
            ae_track();
            draw_frame_hidden(0, 0);
            continue;
        }
        const uint8_t u = in_upper(c);
        if (u == IN_ENTER || u == KEY_END) {
            draw_frame_hidden(0, 0);
            return 1;
        }
        if (u == IN_ESC) {
            ae_cancel_frame();
            return 0;
        }
    }
}

void ae_fill_delete(int16_t op) {
    const int16_t value = op == AE_DELETE ? AE_DELETE : AE_FILL;
    ui_header(EDIT_ITEMS[value == AE_FILL ? FILL_ITEM : DELETE_ITEM], NO_PROMPT, HEADER_COLOUR);
    if (!ae_select()) return;
    ptr_hide();
    ae_fill_area(value);
    ptr_show();
    ae_set_inactive();
}

void ae_transfer(int16_t op) {
    ui_header(EDIT_ITEMS[op], NO_PROMPT, HEADER_COLOUR);
    if (!ae_select()) return;
    const bool placed = op == AE_COPY || op == AE_MOVE;
    if (placed) {
        ui_prompt(PLACE_PROMPT);
        ae_limit_placement();
    }
    const int16_t origin_x = cv_cursor_x();
    const int16_t origin_y = cv_cursor_y();
    int16_t dx = 0;
    int16_t dy = 0;
    // Drawn by XOR like the pointer, so this one needs no hiding.
    ae_xor_frame_at(dx, dy);

    bool done = false;
    while (!done) {
        // A mirror is made at once, where the rectangle lies.
        const uint16_t c = placed ? in_poll() : KEY_PLACE;
        if (in_is_motion(c)) {
            int16_t mx = 0;
            int16_t my = 0;
            draw_frame_hidden(dx, dy);
            in_motion(c, &mx, &my);
            cv_move_cursor_by(mx, my);
            dx = static_cast<int16_t>(cv_cursor_x() - origin_x);
            dy = static_cast<int16_t>(cv_cursor_y() - origin_y);
            draw_frame_hidden(dx, dy);
            continue;
        }
        const uint8_t u = in_upper(c);
        if (u == IN_ENTER || u == KEY_PLACE) {
            ptr_hide();
            ae_xor_frame_at(dx, dy);
            ae_transfer_area(op, dx, dy);
            ptr_show();
            done = true;
        } else if (u == IN_ESC) {
            draw_frame_hidden(dx, dy);
            done = true;
        }
    }
    ae_set_inactive();
    cv_set_limits(WIDE_LEFT, WIDE_TOP, WIDE_RIGHT, WIDE_BOTTOM);
}

void edit_menu() {
    bool redraw = true;
    bool done = false;
    while (!done) {
        if (redraw) {
            ui_header(EDIT_TITLE, EDIT_PROMPT, HEADER_COLOUR);
            redraw = false;
        }
        uint16_t c = in_poll();
        if (in_is_motion(c)) {
            int16_t dx = 0;
            int16_t dy = 0;
            in_motion(c, &dx, &dy);
            cv_move_cursor_by(dx, dy);
            continue;
        }
        if (c == IN_ENTER) c = ui_bar_menu(EDIT_ITEM_COUNT, EDIT_ITEMS, EDIT_HOT_KEYS);
        redraw = true;
        switch (in_upper(c)) {
            case 'C': ae_transfer(AE_COPY); break;
            case 'M': ae_transfer(AE_MOVE); break;
            case 'H': ae_transfer(AE_H_MIRROR); break;
            case 'V': ae_transfer(AE_V_MIRROR); break;
            case 'F': ae_fill_delete(AE_FILL); break;
            case 'D': ae_fill_delete(AE_DELETE); break;
            case IN_ESC: done = true; break;
            default: redraw = false; break;
        }
    }
}
