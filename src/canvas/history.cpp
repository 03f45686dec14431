// The history of the canvas: whole states (every dot, packed eight to a
// byte, and the carried text) in a ring, so that undo and redo put a state
// back and repaint only the dots that differ. Beside it the saved state, the
// stored cells as last loaded, saved or initialized, which tells whether the
// canvas is modified.
#include <cstring>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "input/input.h"

namespace {

// A packed row holds one byte per cell column: the eight dots of that cell's
// row, bit 7 the leftmost. So one byte is one row of one glyph cell.
constexpr int PACKED_ROW_BYTES = CV_CELLS_X;
constexpr int PACKED_BYTES = PACKED_ROW_BYTES * CV_DOTS_Y;  // 768
constexpr uint8_t LEFT_DOT_BIT = 0x80;
static_assert(CV_CELL_DOTS == 8, "a packed byte is one cell row of eight dots");

// The cells of 0x20 and 0x7F, the first and the last, are never stored in a
// font file, so they do not make the canvas modified.
constexpr int FIRST_STORED_CELL = 1;
constexpr int LAST_STORED_CELL = CV_CELLS_X * CV_CELLS_Y - 2;

// One state more than steps: the current state and the states before the steps.
constexpr int RING_STATES = CV_HISTORY_STEPS + 1;

struct State {
    uint8_t dots[PACKED_BYTES];
    char text[CV_HISTORY_TEXT_BYTES];
};

struct HistoryState {
    State ring[RING_STATES] = {};
    int oldest = 0;  // ring index of the oldest state kept
    int back = 0;    // steps that can be undone; the current state is `back` after the oldest
    int ahead = 0;   // steps that can be redone
    uint8_t saved[PACKED_BYTES] = {};  // as last loaded, saved or initialized
    char* text = nullptr;              // the carried text (the current file name)
    int16_t text_capacity = 0;
};
HistoryState history;

State& state_at(int offset) { return history.ring[(history.oldest + offset) % RING_STATES]; }
State& current() { return state_at(history.back); }

// The canvas's eight dots of one cell row.
uint8_t packed_byte(const uint8_t* canvas, int index) {
    const uint8_t* dot = canvas + (index / PACKED_ROW_BYTES) * CV_STRIDE + (index % PACKED_ROW_BYTES) * CV_CELL_DOTS;
    uint8_t byte = 0;
    for (int i = 0; i < CV_CELL_DOTS; ++i)
        if (dot[i] != 0) byte = static_cast<uint8_t>(byte | (LEFT_DOT_BIT >> i));
    return byte;
}

void pack_canvas(uint8_t* dots) {
    const uint8_t* canvas = cv_canvas();
    for (int i = 0; i < PACKED_BYTES; ++i) dots[i] = packed_byte(canvas, i);
}

void copy_text(char* to, int capacity, const char* from) {
    if (capacity <= 0) return;
    std::strncpy(to, from, static_cast<size_t>(capacity - 1));
    to[capacity - 1] = '\0';
}

// The canvas and the text as they are now, into one state.
void capture(State* state) {
    pack_canvas(state->dots);
    copy_text(state->text, CV_HISTORY_TEXT_BYTES, history.text ? history.text : "");
}

// Makes the canvas and the text those of a state. Only the dots that differ
// are written (and so painted), with the pointer out of the way once.
void restore(const State& state) {
    const uint8_t* canvas = cv_canvas();
    bool hidden = false;
    for (int i = 0; i < PACKED_BYTES; ++i) {
        const uint8_t want = state.dots[i];
        if (packed_byte(canvas, i) == want) continue;
        if (!hidden) {
            ptr_hide();
            hidden = true;
        }
        const int16_t y = static_cast<int16_t>(i / PACKED_ROW_BYTES);
        const int16_t x0 = static_cast<int16_t>((i % PACKED_ROW_BYTES) * CV_CELL_DOTS);
        for (int16_t k = 0; k < CV_CELL_DOTS; ++k) {
            const int16_t x = static_cast<int16_t>(x0 + k);
            const bool set = (want & (LEFT_DOT_BIT >> k)) != 0;
            if (set == (canvas[y * CV_STRIDE + x] != 0)) continue;
            if (set)
                cv_set_dot(x, y);
            else
                cv_clear_dot(x, y);
        }
    }
    if (hidden) ptr_show();
    if (history.text) copy_text(history.text, history.text_capacity, state.text);
}

bool stored_cell(int index) {
    const int cell = (index / PACKED_ROW_BYTES / CV_CELL_DOTS) * CV_CELLS_X + index % PACKED_ROW_BYTES;
    return cell >= FIRST_STORED_CELL && cell <= LAST_STORED_CELL;
}

}  // namespace

void cv_history_init() {
    history.oldest = history.back = history.ahead = 0;
    history.text = nullptr;
    history.text_capacity = 0;
    std::memset(history.saved, 0, PACKED_BYTES);  // the ring needs no clearing: no state of it is reachable
}

void cv_history_reset(char* text, int16_t capacity) {
    history.text = text;
    history.text_capacity = capacity < CV_HISTORY_TEXT_BYTES ? capacity : CV_HISTORY_TEXT_BYTES;
    history.oldest = history.back = history.ahead = 0;
    capture(&current());
    std::memcpy(history.saved, current().dots, PACKED_BYTES);
}

// The canvas equals the current state between actions; the text may have
// changed since (a Save, a failed Load), so both are taken again.
void cv_history_begin() { capture(&current()); }

int16_t cv_history_commit() {
    uint8_t dots[PACKED_BYTES];
    pack_canvas(dots);
    if (std::memcmp(dots, current().dots, PACKED_BYTES) == 0) {
        cv_title_update();
        return 0;
    }
    history.ahead = 0;
    if (history.back == CV_HISTORY_STEPS) {
        history.oldest = (history.oldest + 1) % RING_STATES;  // the oldest step goes
        --history.back;
    }
    ++history.back;
    capture(&current());
    cv_title_update();
    return 1;
}

int16_t cv_undo() {
    if (history.back == 0) return 0;
    capture(&current());  // redo gives back the text as it is now
    --history.back;
    ++history.ahead;
    restore(current());
    cv_title_update();
    return 1;
}

int16_t cv_redo() {
    if (history.ahead == 0) return 0;
    capture(&current());
    ++history.back;
    --history.ahead;
    restore(current());
    cv_title_update();
    return 1;
}

bool cv_history_key(uint16_t code) {
    if (code == IN_CTRL_Z && !in_shift_held()) {
        cv_undo();
        return true;
    }
    if (code == IN_CTRL_Z || code == IN_CTRL_Y) {
        cv_redo();
        return true;
    }
    return false;
}

void cv_mark_saved() {
    pack_canvas(history.saved);
    cv_title_update();
}

int16_t cv_modified() {
    const uint8_t* canvas = cv_canvas();
    if (!canvas) return 0;
    for (int i = 0; i < PACKED_BYTES; ++i)
        if (stored_cell(i) && packed_byte(canvas, i) != history.saved[i]) return 1;
    return 0;
}

const char* cv_history_text() { return history.text ? history.text : ""; }
