// The program's two large buffers besides the font, and the editor cursor
// with the limits it may move in.
#include "canvas/canvas.h"
#include "canvas/canvas_private.h"

#include <cstring>
#include <new>

#include "ui/ui.h"

namespace {

struct CanvasState {
    uint8_t* work = nullptr;
    int16_t cursor_x = 0, cursor_y = 0;
    int16_t left = 0, top = 0, right = CV_DOTS_X, bottom = CV_DOTS_Y;
};
CanvasState cv;

// Obtains one buffer unless it is already held; false when there is no memory.
bool obtain(uint8_t** buffer, int bytes) {
    if (*buffer == nullptr) *buffer = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    return *buffer != nullptr;
}

}  // namespace

// The buffers live until the program ends and are never freed. A buffer
// already obtained is kept, so a second call allocates nothing new.
int16_t cv_alloc() {
    if (!obtain(&cv.work, CV_WORK_BYTES)) return 0;
    if (!ui_alloc_save_under()) return 0;
    return 1;
}

void cv_init() {
    if (cv.work) std::memset(cv.work, 0, CV_WORK_BYTES);
    CanvasState fresh;
    fresh.work = cv.work;
    cv = fresh;
    dot_set_right_erase(0);
    cv_font_init();
    cv_view_init();
    cv_info_init();
    cv_history_init();
}

uint8_t* cv_work_buffer() { return cv.work; }

// Only the edges that leave the canvas are pulled back onto it.
void cv_set_limits(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    cv.left = left < 0 ? 0 : left;
    cv.top = top < 0 ? 0 : top;
    cv.right = right > CV_DOTS_X ? CV_DOTS_X : right;
    cv.bottom = bottom > CV_DOTS_Y ? CV_DOTS_Y : bottom;
}

void cv_full_limits() { cv_set_limits(0, 0, CV_DOTS_X, CV_DOTS_Y); }

void cv_get_limits(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {
    *left = cv.left;
    *top = cv.top;
    *right = cv.right;
    *bottom = cv.bottom;
}

// The dots below the cells shown are outside every limit.
int16_t cv_allowed(int16_t x, int16_t y) {
    const int16_t bottom = cv.bottom < cv_shown_dots_y() ? cv.bottom : cv_shown_dots_y();
    return (x >= cv.left && x < cv.right && y >= cv.top && y < bottom) ? 1 : 0;
}

void cv_fit_cursor() {
    if (cv.cursor_y >= cv_shown_dots_y()) cv.cursor_y = static_cast<int16_t>(cv_shown_dots_y() - 1);
}

void cv_home() {
    cv.cursor_x = 0;
    cv.cursor_y = 0;
    cv_full_limits();
}

int16_t cv_cursor_x() { return cv.cursor_x; }
int16_t cv_cursor_y() { return cv.cursor_y; }

// Stores an allowed position as the editor cursor (the display's moves call it).
void cv_store_cursor(int16_t x, int16_t y) {
    cv.cursor_x = x;
    cv.cursor_y = y;
}
