// Dot edit mode: set and clear the dot under the editor cursor with keys, a
// click, or by dragging with a mouse button held.
#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

struct DotEditState {
    uint8_t right_erase = 0;  // the right button erases dots (set by the configuration)
};
DotEditState dot;

constexpr char DOT_TITLE[] = "Dot";
constexpr char DOT_PROMPT[] = "on:[Enter] or [Z]   off:[Shift]+[Enter] or [X]";
constexpr int16_t DOT_TITLE_COLOUR = GR_WHITE;
constexpr uint8_t KEY_SET = 'Z';
constexpr uint8_t KEY_CLEAR = 'X';

// One run of the mode: which drag is painting and where it last painted.
// A drag is one mouse stroke, from button press to release: one step of the
// history however many dots it set or cleared.
struct Drag {
    bool left = false;
    bool right = false;
    int16_t last_x = 0, last_y = 0;
};

bool stroking(const Drag& drag) { return drag.left || drag.right; }

void mark_painted(Drag* drag) {
    drag->last_x = cv_cursor_x();
    drag->last_y = cv_cursor_y();
}

// Every dot write happens at the editor cursor with the pointer off the screen.
void write_dot(bool set) {
    ptr_hide();
    if (set)
        cv_set_dot(cv_cursor_x(), cv_cursor_y());
    else
        cv_clear_dot(cv_cursor_x(), cv_cursor_y());
    ptr_show();
}

// A dot set or cleared by a key or a click: one step of its own, or part of
// the stroke under way (the title follows each dot of it).
InTask<> edit_dot(const Drag& drag, bool set) {
    if (stroking(drag)) {
        write_dot(set);
        cv_history_notify();
        co_return;
    }
    cv_history_begin();
    write_dot(set);
    co_await cv_history_commit();
}

InTask<> end_stroke(Drag* drag) {
    if (!stroking(*drag)) co_return;
    drag->left = drag->right = false;
    co_await cv_history_commit();
}

// The first dot of a stroke: the history remembers the canvas before it. A
// stroke whose release has not been seen yet ends first.
InTask<> start_stroke(Drag* drag, bool left, bool set) {
    co_await end_stroke(drag);
    cv_history_begin();
    if (left)
        drag->left = true;
    else
        drag->right = true;
    mark_painted(drag);
    co_await edit_dot(*drag, set);
}

bool cursor_moved_on(const Drag& drag) {
    return cv_cursor_x() != drag.last_x || cv_cursor_y() != drag.last_y;
}

// A pass without input: a drag paints the dot the cursor has come to rest on.
// The left drag is looked at first; SHIFT is read again at every dot.
InTask<> drag_step(Drag* drag) {
    if (drag->left) {
        if (!in_left_held()) {
            co_await end_stroke(drag);
        } else if (cursor_moved_on(*drag)) {
            mark_painted(drag);
            co_await edit_dot(*drag, !in_shift_held());
        }
    } else if (drag->right) {
        if (!in_right_held()) {
            co_await end_stroke(drag);
        } else if (cursor_moved_on(*drag)) {
            mark_painted(drag);
            co_await edit_dot(*drag, false);
        }
    }
}

// The canvas's keys (undo, redo, the view's) and help act only while no
// mouse button is held; a stroke whose button was let go since the last pass
// is ended first, so it can be undone and the click that closes the help
// starts no drag. Go to uses the header band, which is drawn again.
InTask<bool> canvas_key(Drag* drag, uint16_t code) {
    if (!cv_is_key(code) && code != IN_F1) co_return false;
    if (in_left_held() || in_right_held()) co_return true;
    co_await end_stroke(drag);
    const bool help = co_await ui_help_key(code, UI_HELP_DOT);
    if (help) co_return true;
    const CvKeyResult key = co_await cv_key(code);
    if (key == CV_KEY_BAND) ui_header(DOT_TITLE, DOT_PROMPT, DOT_TITLE_COLOUR);
    co_return true;
}

}  // namespace

InTask<> dot_edit() {
    ui_header(DOT_TITLE, DOT_PROMPT, DOT_TITLE_COLOUR);

    Drag drag;
    mark_painted(&drag);
    bool done = false;
    while (!done) {
        const uint16_t c = co_await in_key();
        if (in_is_motion(c)) {
            cv_move_cursor_by_motion(c);  // nothing is painted in this pass
            continue;
        }
        const bool used = co_await canvas_key(&drag, c);
        if (used) continue;
        switch (in_upper(c)) {
            case KEY_SET:
                co_await edit_dot(drag, true);
                break;
            case KEY_CLEAR:
                co_await edit_dot(drag, false);
                break;
            case IN_ENTER:
                if (in_left_held())
                    co_await start_stroke(&drag, true, !in_shift_held());
                else
                    co_await edit_dot(drag, !in_shift_held());
                break;
            case IN_ESC:
                if (dot.right_erase && in_right_held())
                    co_await start_stroke(&drag, false, false);
                else
                    done = true;
                break;
            case IN_NONE:
                co_await drag_step(&drag);
                break;
            default:
                break;
        }
    }
    co_await end_stroke(&drag);  // leaving in the middle of a stroke ends it
}

void dot_set_right_erase(int16_t on) { dot.right_erase = on ? 1 : 0; }
