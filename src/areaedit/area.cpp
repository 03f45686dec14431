// The area state (rectangle, anchor, active flag) and the steps that
// change the canvas: the fill step, the transfer step and the transforms of
// the rectangle or of every glyph.
#include "areaedit/areaedit.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

constexpr uint8_t LEFT_DOT_BIT = 0x80;

CvRect area_rect{0, 0, 0, 0};  // inclusive, x1 <= x2 and y1 <= y2, on the canvas
int16_t anchor_x = 0;          // the first corner: the cursor when the choice began
int16_t anchor_y = 0;
int16_t area_active = 0;       // set while a choice or an operation is under way

// The dots of a Copy or Move being placed, as they were when the rectangle
// was chosen, and the first number of the view they were chosen in: the
// view may move while they are placed.
struct Held {
    bool on = false;            // from ae_hold_area until the operation ends
    std::vector<uint8_t> dots;  // a row of the rectangle after the other, one byte a dot
    uint32_t view_first = 0;
};
Held held;

// The canvas's dots from (x0, y0) on become those of `dots` (w a row, one
// byte a dot); only the dots that differ are painted.
void put_dots(int16_t x0, int16_t y0, int w, int h, const uint8_t* dots) {
    const CvCanvas canvas = cv_canvas();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int16_t x = static_cast<int16_t>(x0 + i);
            const int16_t y = static_cast<int16_t>(y0 + j);
            const bool set = dots[j * w + i] != 0;
            if (set == (canvas[y * CV_STRIDE + x] != 0)) continue;
            if (set)
                cv_set_dot(x, y);
            else
                cv_clear_dot(x, y);
        }
}

// The numbers the view shows.
uint32_t shown_numbers() { return CV_ROW_NUMBERS * static_cast<uint32_t>(cv_cells_y()); }

// The glyph number of canvas dot (x, y) in the view from `first`.
uint32_t number_at(uint32_t first, int x, int y) {
    return first + static_cast<uint32_t>(y / cv_font_cell_height()) * CV_ROW_NUMBERS +
           static_cast<uint32_t>(x / CV_CELL_DOTS);
}

// A Move placed in another view clears its source in the font: on the
// canvas where a glyph of it is shown now, else in the font's own glyphs.
void clear_source(const CvRect& r, uint32_t source_first) {
    const uint32_t first = cv_view_first();
    std::map<uint32_t, std::array<uint8_t, CV_GLYPH_ROWS>> away;  // the glyphs not shown: the dots to clear
    for (int16_t y = r.y1; y <= r.y2; ++y)
        for (int16_t x = r.x1; x <= r.x2; ++x) {
            const uint32_t number = number_at(source_first, x, y);
            const int gx = x % CV_CELL_DOTS;
            const int gy = y % cv_font_cell_height();
            if (number >= first && number - first < shown_numbers()) {
                const int k = static_cast<int>(number - first);
                cv_clear_dot(static_cast<int16_t>((k % CV_CELLS_X) * CV_CELL_DOTS + gx),
                             static_cast<int16_t>((k / CV_CELLS_X) * cv_font_cell_height() + gy));
                continue;
            }
            uint8_t& row = away[number][static_cast<size_t>(gy)];
            row = static_cast<uint8_t>(row | (LEFT_DOT_BIT >> gx));
        }
    const size_t height = static_cast<size_t>(CV_GLYPH_ROWS);
    std::vector<uint8_t> rows(height);
    for (const auto& [number, clear] : away) {
        const uint8_t* now = cv_font_rows(number);
        if (!now) continue;  // a glyph the font lacks is blank
        std::copy(now, now + height, rows.begin());
        for (size_t i = 0; i < height && i < clear.size(); ++i) rows[i] = static_cast<uint8_t>(rows[i] & ~clear[i]);
        cv_font_put(number, rows.data());
    }
}

bool on_cell_edges(const CvRect& r) {
    return r.x1 % CV_CELL_DOTS == 0 && (r.x2 + 1) % CV_CELL_DOTS == 0 && r.y1 % cv_font_cell_height() == 0 &&
           (r.y2 + 1) % cv_font_cell_height() == 0;
}

}  // namespace

void ae_init() {
    area_rect = CvRect{0, 0, 0, 0};
    anchor_x = anchor_y = 0;
    area_active = 0;
    held = Held{};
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
                  static_cast<int16_t>(cy + cv_shown_dots_y() - area_rect.y2));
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

void ae_hold_area() {
    const CvRect r = area_rect;
    const CvCanvas canvas = cv_canvas();
    held.dots.clear();
    for (int16_t y = r.y1; y <= r.y2; ++y)
        for (int16_t x = r.x1; x <= r.x2; ++x) held.dots.push_back(canvas[y * CV_STRIDE + x]);
    held.view_first = cv_view_first();
    held.on = true;
}

// The whole source goes into the work buffer before anything is written, so
// an overlapping destination receives the source as it was. A Copy or Move
// placed in another view takes the dots held when it was chosen.
void ae_transfer_area(int16_t op, int16_t dx, int16_t dy) {
    if (held.on && (op == AE_COPY || op == AE_MOVE) && cv_view_first() != held.view_first) {
        const CvRect r = area_rect;
        if (op == AE_MOVE) clear_source(r, held.view_first);
        put_dots(static_cast<int16_t>(r.x1 + dx), static_cast<int16_t>(r.y1 + dy), r.x2 - r.x1 + 1, r.y2 - r.y1 + 1,
                 held.dots.data());
        return;
    }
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

bool ae_transform_area(TfTransform transform) {
    const CvRect r = area_rect;
    const int w = r.x2 - r.x1 + 1;
    const int h = r.y2 - r.y1 + 1;
    const CvCanvas canvas = cv_canvas();
    std::vector<uint8_t> dots(static_cast<size_t>(w * h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) dots[static_cast<size_t>(j * w + i)] = canvas[(r.y1 + j) * CV_STRIDE + r.x1 + i];
    if (on_cell_edges(r)) {
        const int height = cv_font_cell_height();
        for (int j = 0; j < h; j += height)
            for (int i = 0; i < w; i += CV_CELL_DOTS)
                tf_apply_dots(transform, TfDots{dots.data() + j * w + i, CV_CELL_DOTS, height, w});
    } else if (!tf_apply_dots(transform, TfDots{dots.data(), w, h, w})) {
        return false;
    }
    put_dots(r.x1, r.y1, w, h, dots.data());
    return true;
}

size_t ae_glyph_count() { return cv_font_count(); }

// A glyph in view changes through the canvas display (which paints the dots
// that differ), any other in the font alone.
void ae_transform_all(TfTransform transform) {
    const uint32_t first = cv_view_first();
    const uint32_t shown = shown_numbers();
    const int16_t height = cv_font_cell_height();
    const int16_t rows_shown = height;
    std::vector<uint8_t> rows(static_cast<size_t>(CV_GLYPH_ROWS));
    for (const CvGlyph& glyph : cv_font_glyphs()) {
        std::copy(glyph.rows, glyph.rows + CV_GLYPH_ROWS, rows.begin());
        tf_apply_rows(transform, rows.data(), CV_CELL_DOTS, height);
        if (glyph.number < first || glyph.number - first >= shown) {
            cv_font_put(glyph.number, rows.data());
            continue;
        }
        const uint32_t k = glyph.number - first;
        uint8_t dots[CV_CELL_DOTS * CV_GLYPH_ROWS];
        for (int y = 0; y < rows_shown; ++y)
            for (int x = 0; x < CV_CELL_DOTS; ++x) dots[y * CV_CELL_DOTS + x] = (rows[static_cast<size_t>(y)] & (LEFT_DOT_BIT >> x)) != 0;
        put_dots(static_cast<int16_t>((k % CV_ROW_NUMBERS) * CV_CELL_DOTS),
                 static_cast<int16_t>((k / CV_ROW_NUMBERS) * static_cast<uint32_t>(height)), CV_CELL_DOTS, rows_shown, dots);
    }
}

CvRect ae_rect() { return area_rect; }
int16_t ae_active() { return area_active; }
void ae_set_inactive() {
    area_active = 0;
    held = Held{};
}
