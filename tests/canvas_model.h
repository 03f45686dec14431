// An independent picture of the screen the canvas tests expect: the header
// band, the magnified grid with its labels, the dots and their preview, and
// the crosshair on the editor cursor, drawn pixel by pixel into a Screen from
// a plain model of the canvas. Only the glyph bytes come from the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gfx/gfx.h"
#include "support/kalmo_run.h"

namespace canvas_model {

constexpr int DOTS_X = 128, DOTS_Y = 48;
// Colours as the planes hold them (low three bits of the colour numbers).
constexpr int BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, YELLOW = 6, WHITE = 7;

struct Model {
    std::array<std::array<uint8_t, DOTS_X>, DOTS_Y> dots{};  // [y][x], 1 set
    int cursor_x = 0, cursor_y = 0;
    void set(int x, int y, int value) { dots[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<uint8_t>(value); }
    int at(int x, int y) const { return dots[static_cast<size_t>(y)][static_cast<size_t>(x)]; }
};

// The canvas after start-up without a font file: glyphs 0x21..0x7E of the
// built-in font in their cells, the cells of 0x20 and 0x7F empty.
inline Model default_font() {
    Model m;
    for (int code = 0x21; code <= 0x7E; ++code) {
        const uint8_t* glyph = gr_glyph(static_cast<uint8_t>(code));
        if (!glyph) continue;
        int cx = 8 * (code & 15), cy = 8 * ((code >> 4) - 2);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if (glyph[j] & (0x80 >> i)) m.set(cx + i, cy + j, 1);
    }
    return m;
}

// A character drawn over what is there: glyph rows at y + 1 .. y + 8.
inline void draw_char(Screen& s, int x, int y, uint8_t code, int colour) {
    const uint8_t* glyph = gr_glyph(code);
    if (!glyph) return;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (glyph[j] & (0x80 >> i)) s.set(x + i, y + 1 + j, colour);
}

inline void draw_text(Screen& s, int x, int y, const std::string& text, int colour) {
    for (char c : text) {
        draw_char(s, x, y, static_cast<uint8_t>(c), colour);
        x += 8;
    }
}

enum class Header { Main, Dot };

inline void draw_header(Screen& s, Header header) {
    s.fill(0, 0, 511, 19, 0);
    if (header == Header::Main) {
        std::string blocks(5, '\x7F');
        draw_text(s, 0, 0, blocks + "  Kalmo  Version 0.50  " + blocks, YELLOW);
        draw_text(s, 0, 10, "File  Dot  Edit  Option", WHITE);
    } else {
        draw_text(s, 0, 0, "Dot", WHITE);
        draw_text(s, 0, 10, "on:[Enter] or [Z]   off:[Shift]+[Enter] or [X]", WHITE);
    }
}

inline void draw_grid(Screen& s) {
    for (int i = 0; i < 16; ++i)
        for (int k = 1; k < 8; ++k)
            for (int y = 150; y <= 342; ++y) s.set(20 + 32 * i + 4 * k, y, BLUE);
    for (int j = 0; j < 6; ++j)
        for (int k = 1; k < 8; ++k)
            for (int x = 20; x <= 532; ++x) s.set(x, 150 + 32 * j + 4 * k, BLUE);
    for (int i = 0; i <= 16; ++i)
        for (int y = 150; y <= 342; ++y) s.set(20 + 32 * i, y, GREEN);
    for (int j = 0; j <= 6; ++j)
        for (int x = 20; x <= 532; ++x) s.set(x, 150 + 32 * j, GREEN);
    const char* digits = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) draw_char(s, 32 + 32 * i, 140, static_cast<uint8_t>(digits[i]), CYAN);
    for (int j = 0; j < 6; ++j) draw_char(s, 10, 162 + 32 * j, static_cast<uint8_t>(digits[j + 2]), CYAN);
}

// The 3 x 3 square of a dot and its preview pixel.
inline void draw_dot(Screen& s, int x, int y, int colour) {
    s.fill(4 * x + 21, 4 * y + 151, 4 * x + 23, 4 * y + 153, colour);
    s.set(20 + x, 30 + y + 4 * (y / 8), colour);
}

// The 15 x 15 crosshair by XOR with its hot spot at (hx, hy).
inline void xor_crosshair(Screen& s, int hx, int hy) {
    for (int k = -7; k <= 7; ++k) {
        s.set(hx, hy + k, s.at(hx, hy + k) ^ WHITE);
        if (k != 0) s.set(hx + k, hy, s.at(hx + k, hy) ^ WHITE);
    }
}

inline void draw_canvas_display(Screen& s, const Model& m) {
    s.fill(0, 20, 639, 399, 0);
    draw_grid(s);
    for (int y = 0; y < DOTS_Y; ++y)
        for (int x = 0; x < DOTS_X; ++x)
            if (m.at(x, y)) draw_dot(s, x, y, YELLOW);
    xor_crosshair(s, 4 * m.cursor_x + 22, 4 * m.cursor_y + 152);
}

inline Screen expected_screen(const Model& m, Header header) {
    Screen s;
    draw_header(s, header);
    draw_canvas_display(s, m);
    return s;
}

}  // namespace canvas_model
