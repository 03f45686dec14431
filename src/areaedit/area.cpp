// The area state (rectangle, anchor, active flag) and the two steps that
// change the canvas: the fill step and the transfer step.
#include "areaedit/areaedit.h"

#include <algorithm>

namespace {

CvRect area_rect{0, 0, 0, 0};  // inclusive, x1 <= x2 and y1 <= y2, on the canvas
int16_t anchor_x = 0;          // the first corner: the cursor when the choice began
int16_t anchor_y = 0;
int16_t area_active = 0;       // set while a choice or an operation is under way

}  // namespace

void ae_init() {
    area_rect = CvRect{0, 0, 0, 0};
    anchor_x = anchor_y = 0;
    area_active = 0;
}

void ae_begin() {
    area_active = 1;
    anchor_x = cv_cursor_x();
    anchor_y = cv_cursor_y();
    area_rect = CvRect{anchor_x, anchor_y, anchor_x, anchor_y};
}

void ae_track() {
    const int16_t cx = cv_cursor_x();
    const int16_t cy = cv_cursor_y();
    area_rect = CvRect{std::min(cx, anchor_x), std::min(cy, anchor_y), std::max(cx, anchor_x),
                       std::max(cy, anchor_y)};
}

int16_t ae_has_area() {
    if (area_active && (area_rect.x1 != area_rect.x2 || area_rect.y1 != area_rect.y2)) return 1;
    const int16_t cx = cv_cursor_x();
    const int16_t cy = cv_cursor_y();
    area_rect = CvRect{cx, cy, cx, cy};
    return 0;
}

// The cursor may move by (dx, dy) exactly when the rectangle shifted by the
// same offset stays on the canvas.
void ae_limit_placement() {
    if (!ae_has_area()) return;
    const int cx = cv_cursor_x();
    const int cy = cv_cursor_y();
    cv_set_limits(static_cast<int16_t>(cx - area_rect.x1), static_cast<int16_t>(cy - area_rect.y1),
                  static_cast<int16_t>(cx + CV_DOTS_X - area_rect.x2),
                  static_cast<int16_t>(cy + CV_DOTS_Y - area_rect.y2));
}

void ae_fill_area(int16_t value) {
    for (int16_t y = area_rect.y1; y <= area_rect.y2; ++y) {
        for (int16_t x = area_rect.x1; x <= area_rect.x2; ++x) {
            if (value == AE_FILL) {
                cv_set_dot(x, y);
            } else {
                cv_clear_dot(x, y);
            }
        }
    }
}

// The whole source goes into the work buffer before anything is written, so
// an overlapping destination receives the source as it was.
void ae_transfer_area(int16_t op, int16_t dx, int16_t dy) {
    uint8_t* work = cv_work_buffer();
    const CvRect r = area_rect;

    int n = 0;
    for (int16_t y = r.y1; y <= r.y2; ++y) {
        for (int16_t x = r.x1; x <= r.x2; ++x) {
            work[n++] = static_cast<uint8_t>(cv_dot(x, y));
            if (op != AE_COPY) cv_clear_dot(x, y);
        }
    }

    const int w = r.x2 - r.x1 + 1;
    const int h = r.y2 - r.y1 + 1;
    const int x0 = r.x1 + dx;
    const int y0 = r.y1 + dy;
    n = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int tx = x0 + i;
            int ty = y0 + j;
            if (op == AE_H_MIRROR) tx = x0 + w - 1 - i;
            if (op == AE_V_MIRROR) ty = y0 + h - 1 - j;
            if (work[n++]) {
                cv_set_dot(static_cast<int16_t>(tx), static_cast<int16_t>(ty));
            } else {
                cv_clear_dot(static_cast<int16_t>(tx), static_cast<int16_t>(ty));
            }
        }
    }
}

CvRect ae_rect() { return area_rect; }
int16_t ae_active() { return area_active; }
void ae_set_inactive() { area_active = 0; }
