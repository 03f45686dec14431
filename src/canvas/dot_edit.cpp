// Dot edit mode: set and clear the dot under the editor cursor with keys, a
// click, or by dragging with a mouse button held.
#include "canvas/canvas.h"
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
struct Drag {
    bool left = false;
    bool right = false;
    int16_t last_x = 0, last_y = 0;
};

// Every dot write happens at the editor cursor with the pointer off the screen.
void write_dot(bool set) {
    ptr_hide();
    if (set)
        cv_set_dot(cv_cursor_x(), cv_cursor_y());
    else
        cv_clear_dot(cv_cursor_x(), cv_cursor_y());
    ptr_show();
}

void mark_painted(Drag* drag) {
    drag->last_x = cv_cursor_x();
    drag->last_y = cv_cursor_y();
}

bool cursor_moved_on(const Drag& drag) {
    return cv_cursor_x() != drag.last_x || cv_cursor_y() != drag.last_y;
}

// A pass without input: a drag paints the dot the cursor has come to rest on.
// The left drag is looked at first; SHIFT is read again at every dot.
void drag_step(Drag* drag) {
    if (drag->left) {
        if (!in_left_held()) {
            drag->left = false;
        } else if (cursor_moved_on(*drag)) {
            mark_painted(drag);
            write_dot(!in_shift_held());
        }
    } else if (drag->right) {
        if (!in_right_held()) {
            drag->right = false;
        } else if (cursor_moved_on(*drag)) {
            mark_painted(drag);
            write_dot(false);
        }
    }
}

}  // namespace

void dot_edit() {
    ui_header(DOT_TITLE, DOT_PROMPT, DOT_TITLE_COLOUR);

    Drag drag;
    mark_painted(&drag);
    bool done = false;
    while (!done) {
        const uint16_t c = in_poll();
        if (in_is_motion(c)) {
            cv_move_cursor_by_motion(c);  // nothing is painted in this pass
            continue;
        }
        switch (in_upper(c)) {
            case KEY_SET:
                write_dot(true);
                break;
            case KEY_CLEAR:
                write_dot(false);
                break;
            case IN_ENTER:
                if (in_left_held()) {
                    drag.left = true;
                    mark_painted(&drag);
                }
                write_dot(!in_shift_held());
                break;
            case IN_ESC:
                if (dot.right_erase && in_right_held()) {
                    drag.right = true;
                    mark_painted(&drag);
                    write_dot(false);
                } else {
                    done = true;
                }
                break;
            case IN_NONE:
                drag_step(&drag);
                break;
            default:
                break;
        }
    }
}

void dot_set_right_erase(int16_t on) { dot.right_erase = on ? 1 : 0; }
