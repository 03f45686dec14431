// What the shell and dialog tests expect to see, drawn pixel by pixel: the
// header band of a mode, an open pull-down with its highlight bar, and
// comparisons of a part of the screen. Builds on the canvas picture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas_model.h"
#include "gfx/gfx.h"
#include "support/kalmo_run.h"

namespace shell_model {

using namespace canvas_model;

constexpr int BAND_RIGHT = 511, BAND_BOTTOM = 19;
const std::string MAIN_TITLE = std::string(5, '\x7F') + "  Kalmo  Version 0.50  " + std::string(5, '\x7F');
const std::string MAIN_PROMPT = "File  Dot  Edit  Option";
const std::vector<std::string> MAIN_ITEMS = {"File", "Dot", "Edit", "Option"};
const std::vector<std::string> FILE_ITEMS = {"Load", "Save", "Ms-dos", "Quit", "Initialize"};
const std::vector<std::string> EDIT_ITEMS = {"Copy", "Move", "H mirror", "V mirror", "Fill", "Delete"};

// A header band on cleared ground: title in its colour, prompt in white.
inline void draw_band(Screen& s, const std::string& title, const std::string& prompt, int title_colour = WHITE) {
    s.fill(0, 0, BAND_RIGHT, BAND_BOTTOM, 0);
    draw_text(s, 0, 0, title, title_colour);
    draw_text(s, 0, 10, prompt, WHITE);
}

inline void outline(Screen& s, int x1, int y1, int x2, int y2, int colour) {
    for (int x = x1; x <= x2; ++x) s.set(x, y1, colour), s.set(x, y2, colour);
    for (int y = y1; y <= y2; ++y) s.set(x1, y, colour), s.set(x2, y, colour);
}

// The box of a pull-down at (x, 20): its right and bottom edges.
struct MenuBox {
    int x = 0, y = 20, right = 0, bottom = 0;
};
inline MenuBox menu_box(const std::vector<std::string>& items, int x = 0, int y = 20) {
    size_t longest = 0;
    for (const auto& item : items) longest = std::max(longest, item.size());
    int n = static_cast<int>(items.size());
    return {x, y, x + (static_cast<int>(longest) + 3) * 8 - 1, y + (n + 1) * 10 - 1};
}

// An open pull-down over what `s` shows, with the bar on row `selected`.
inline void draw_pull_down(Screen& s, const std::vector<std::string>& items, int selected) {
    MenuBox b = menu_box(items);
    s.fill(b.x, b.y, b.right, b.bottom, 0);
    outline(s, b.x + 4, b.y + 2, b.right - 4, b.bottom - 2, BLUE);
    outline(s, b.x + 3, b.y + 1, b.right - 3, b.bottom - 1, BLUE);
    for (size_t i = 0; i < items.size(); ++i) draw_text(s, b.x + 12, b.y + 5 + 10 * static_cast<int>(i), items[i], WHITE);
    int h = b.y + 5 + 10 * selected;
    for (int y = h; y <= h + 9; ++y)
        for (int x = b.x + 8; x <= b.right - 8; ++x) s.set(x, y, s.at(x, y) ^ WHITE);
}

// Differing pixels inside the inclusive rectangle, and the first of them.
inline int region_differences(const Screen& got, const Screen& want, int x1, int y1, int x2, int y2,
                              std::string* first = nullptr) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (got.at(x, y) != want.at(x, y)) {
                if (n++ == 0 && first)
                    *first = std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(got.at(x, y)) +
                             " want " + std::to_string(want.at(x, y));
            }
    return n;
}

// Expects the two screens to agree inside the rectangle (the whole screen by default).
inline void expect_same(const Screen& got, const Screen& want, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 399) {
    std::string first;
    int n = region_differences(got, want, x1, y1, x2, y2, &first);
    EXPECT_EQ(n, 0) << n << " pixels differ, first at " << first;
}

// The header band of the snap compared with the band of a mode.
inline void expect_band(const Screen& got, const std::string& title, const std::string& prompt,
                        int title_colour = WHITE) {
    Screen want;
    draw_band(want, title, prompt, title_colour);
    expect_same(got, want, 0, 0, BAND_RIGHT, BAND_BOTTOM);
}

// True while the planes of the in-process test host hold nothing.
inline bool planes_blank() {
    for (int k = 0; k < GR_PLANES; ++k)
        for (int i = 0; i < GR_PLANE_BYTES; ++i)
            if (gr_plane(k)[i]) return false;
    return true;
}

// The screen right after start-up without a font file.
inline Screen start_screen(int cursor_x = 0, int cursor_y = 0) {
    Model m = default_font();
    m.cursor_x = cursor_x;
    m.cursor_y = cursor_y;
    return expected_screen(m, Header::Main);
}

}  // namespace shell_model
