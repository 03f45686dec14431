// The Edit menu: its command bar, the choice of the area rectangle with a
// frame that follows the cursor, the placement of Copy and Move, and the
// calls of the fill, transfer and transform steps.
#include "areaedit/areaedit.h"

#include <cstdio>

#include "gfx/gfx.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

constexpr int16_t HEADER_COLOUR = GR_WHITE;
InTask<> copy() { return ae_transfer(AE_COPY); }
InTask<> move() { return ae_transfer(AE_MOVE); }
InTask<> h_mirror() { return ae_transfer(AE_H_MIRROR); }
InTask<> v_mirror() { return ae_transfer(AE_V_MIRROR); }
InTask<> fill() { return ae_fill_delete(AE_FILL); }
InTask<> erase() { return ae_fill_delete(AE_DELETE); }

constexpr const char* TRANSFER_HELP = "Copy, Move: choose a rectangle, place it";
constexpr const char* MIRROR_HELP = "H mirror, V mirror: turn it over in place";
constexpr const char* FILL_HELP = "Fill, Delete: set or clear all its dots";
constexpr UiCommand EDIT_COMMANDS[] = {
    {"Copy", 'C', TRANSFER_HELP, copy},    {"Move", 'M', TRANSFER_HELP, move},
    {"H mirror", 'H', MIRROR_HELP, h_mirror}, {"V mirror", 'V', MIRROR_HELP, v_mirror},
    {"Fill", 'F', FILL_HELP, fill},         {"Delete", 'D', FILL_HELP, erase},
};
constexpr UiBar EDIT_BAR = {"Edit", HEADER_COLOUR, EDIT_COMMANDS};

// The labels name the operations on the title line too: the first four are
// in the order of the area operation codes.
constexpr int16_t FILL_ITEM = 4;
constexpr int16_t DELETE_ITEM = 5;
static_assert(AE_COPY == 0 && AE_MOVE == 1 && AE_H_MIRROR == 2 && AE_V_MIRROR == 3);
constexpr const char* label_of(int16_t item) { return EDIT_COMMANDS[item].label; }

constexpr const char* SELECT_PROMPT = "End (or Enter)";
constexpr const char* PLACE_PROMPT = "Place (or Enter)";
constexpr const char* NO_PROMPT = "";
constexpr uint8_t KEY_END = 'E';
constexpr uint8_t KEY_PLACE = 'P';

constexpr const char* SHIFT_TITLE = "Shift";
constexpr const char* SHIFT_PROMPT = "Arrow key (or Esc)";
constexpr const char* ALL_TITLE = "All glyphs";
constexpr const char* ALL_PROMPT = "Transform key (or Esc)";
constexpr const char* ALL_QUESTION = "All %zu glyphs : OK?";
constexpr int ALL_QUESTION_BYTES = 40;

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

// The keys that move the view while a Copy or Move is placed.
bool is_view_key(uint16_t c) {
    return c == IN_PGUP || c == IN_PGDN || c == IN_HOME || c == IN_CTRL_G || c == IN_TAB;
}

// Go to (Ctrl+G) or Tab while placing: the frame's top-left corner goes to
// the glyph's, where the frame fits; else the frame stays where it is on the
// canvas.
InTask<> go_to_with_frame(int16_t op, int16_t dx, int16_t dy, uint16_t key) {
    const CvRect r = ae_rect();
    const int16_t x = cv_cursor_x();
    const int16_t y = cv_cursor_y();
    int16_t left, top, right, bottom;
    cv_get_limits(&left, &top, &right, &bottom);
    cv_full_limits();
    const CvKeyResult done = co_await cv_key(key);  // the cursor to the glyph's top-left dot
    if (done == CV_KEY_BAND) ui_header(label_of(op), PLACE_PROMPT, HEADER_COLOUR);
    const int16_t glyph_x = cv_cursor_x();
    const int16_t glyph_y = cv_cursor_y();
    cv_set_limits(left, top, right, bottom);
    if (glyph_x == x && glyph_y == y) co_return;
    const int16_t to_x = static_cast<int16_t>(glyph_x + x - (r.x1 + dx));
    const int16_t to_y = static_cast<int16_t>(glyph_y + y - (r.y1 + dy));
    cv_move_cursor_to(cv_allowed(to_x, to_y) ? to_x : x, cv_allowed(to_x, to_y) ? to_y : y);
}

// The shift the arrow key after W chooses; TF_COUNT for Esc. Mouse motion
// and other keys are passed over.
InTask<TfTransform> shift_of_arrow() {
    ui_header(SHIFT_TITLE, SHIFT_PROMPT, HEADER_COLOUR);
    for (;;) {
        const uint16_t c = co_await in_key();
        if (c == IN_ESC) co_return TF_COUNT;
        const bool help = co_await ui_help_key(c, UI_HELP_EDIT);
        if (help || !in_is_motion(c) || !in_key_read()) continue;
        for (const AeTransformKey& k : AE_TRANSFORM_KEYS)
            if (k.key == AE_KEY_SHIFT && k.arrow == c) co_return k.transform;
    }
}

bool is_transform_key(uint16_t key) {
    for (const AeTransformKey& k : AE_TRANSFORM_KEYS)
        if (k.key == key) return true;
    return false;
}

// The transform of the bar's key (a shift asks for its arrow key);
// TF_COUNT when the key chooses none or the arrow was refused.
InTask<TfTransform> transform_of(uint16_t key) {
    if (key == AE_KEY_SHIFT) co_return co_await shift_of_arrow();
    for (const AeTransformKey& k : AE_TRANSFORM_KEYS)
        if (k.key == key && k.arrow == IN_NONE) co_return k.transform;
    co_return TF_COUNT;
}

// The rectangle chosen, then transformed, or a beep when it can not keep
// its shape.
InTask<> transform_rectangle(TfTransform transform) {
    ui_header(tf_rows()[transform].title, NO_PROMPT, HEADER_COLOUR);
    const int16_t chosen = co_await ae_select();
    if (!chosen) co_return;
    ptr_hide();
    const bool done = ae_transform_area(transform);
    ptr_show();
    ae_set_inactive();
    if (!done) co_await ui_beep();
}

// A then a transform's key: every glyph, after the question.
InTask<> transform_all() {
    ui_header(ALL_TITLE, ALL_PROMPT, HEADER_COLOUR);
    uint16_t c = IN_NONE;
    for (;;) {
        if (c != IN_NONE && !in_is_motion(c)) {
            const bool help = co_await ui_help_key(c, UI_HELP_EDIT);
            if (!help) break;
        }
        c = co_await in_key();
    }
    const TfTransform transform = co_await transform_of(in_upper(c));
    if (transform == TF_COUNT) co_return;
    char question[ALL_QUESTION_BYTES];
    std::snprintf(question, sizeof question, ALL_QUESTION, ae_glyph_count());
    const int16_t yes = co_await ui_confirm(question);
    if (!yes) co_return;
    ptr_hide();
    ae_transform_all(transform);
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

InTask<int16_t> ae_select() {
    ui_prompt(SELECT_PROMPT);
    ae_begin();
    draw_frame_hidden(0, 0);
    for (;;) {
        const uint16_t c = co_await in_key();
        if (in_is_motion(c)) {
            draw_frame_hidden(0, 0);
            cv_move_cursor_by_motion(c);
            ae_track();
            draw_frame_hidden(0, 0);
            continue;
        }
        const bool help = co_await ui_help_key(c, UI_HELP_CHOOSE);
        if (help || cv_info_key(c)) continue;
        const uint8_t u = in_upper(c);
        if (u == IN_ENTER || u == KEY_END) {
            draw_frame_hidden(0, 0);
            co_return 1;
        }
        if (u == IN_ESC) {
            ae_cancel_frame();
            co_return 0;
        }
    }
}

InTask<> ae_fill_delete(int16_t op) {
    const int16_t value = op == AE_DELETE ? AE_DELETE : AE_FILL;
    ui_header(label_of(value == AE_FILL ? FILL_ITEM : DELETE_ITEM), NO_PROMPT, HEADER_COLOUR);
    const int16_t chosen = co_await ae_select();
    if (!chosen) co_return;
    ptr_hide();
    ae_fill_area(value);
    ptr_show();
    ae_set_inactive();
}

InTask<> ae_transfer(int16_t op) {
    ui_header(label_of(op), NO_PROMPT, HEADER_COLOUR);
    const int16_t chosen = co_await ae_select();
    if (!chosen) co_return;
    const bool placed = op == AE_COPY || op == AE_MOVE;
    if (placed) {
        ui_prompt(PLACE_PROMPT);
        ae_limit_placement();
        ae_hold_area();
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
        uint16_t c = KEY_PLACE;
        if (placed) c = co_await in_key();
        if (in_is_motion(c)) {
            draw_frame_hidden(dx, dy);
            cv_move_cursor_by_motion(c);  // refused when the shifted rectangle would leave the canvas
            dx = static_cast<int16_t>(cv_cursor_x() - origin_x);
            dy = static_cast<int16_t>(cv_cursor_y() - origin_y);
            draw_frame_hidden(dx, dy);
            continue;
        }
        const bool help = co_await ui_help_key(c, UI_HELP_PLACE);
        if (help || cv_info_key(c)) continue;
        if (is_view_key(c)) {
            // The frame goes along to the rows shown next, where the cursor is.
            draw_frame_hidden(dx, dy);
            if (c == IN_CTRL_G || c == IN_TAB)
                co_await go_to_with_frame(op, dx, dy, c);
            else
                co_await cv_key(c);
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

const UiBar& ae_edit_bar() { return EDIT_BAR; }

// The letters start their operations straight from the bar; the band is
// drawn again after every operation, finished or cancelled, and not after a
// cancelled pull-down, which has put the screen back itself.
InTask<> edit_menu() {
    bool redraw = true;
    for (;;) {
        if (redraw) {
            ui_bar_draw(EDIT_BAR);
            redraw = false;
        }
        const uint16_t c = co_await ui_bar_poll(EDIT_BAR);
        if (in_is_motion(c)) {
            // The cursor is placed here before an operation: it becomes the first corner.
            cv_move_cursor_by_motion(c);
            continue;
        }
        if (c == IN_ESC) co_return;
        const bool help = co_await ui_help_key(c, UI_HELP_EDIT);
        if (help) continue;
        // The canvas's keys work at the bar only, before an operation is chosen.
        const CvKeyResult key = co_await cv_key(c);
        if (key) {
            redraw = key == CV_KEY_BAND;
            continue;
        }
        const UiCommand* command = ui_bar_command(EDIT_BAR, c);
        const bool all = c == AE_KEY_ALL;
        TfTransform transform = TF_COUNT;
        if (!command && !all) {
            if (!is_transform_key(c)) continue;
            transform = co_await transform_of(c);
            if (transform == TF_COUNT) {  // Esc after W
                redraw = true;
                continue;
            }
        }
        // A completed operation is one step; a cancelled one changed nothing.
        cv_history_begin();
        if (all)
            co_await transform_all();
        else if (command)
            co_await command->run();
        else
            co_await transform_rectangle(transform);
        co_await cv_history_commit();
        redraw = true;
    }
}
