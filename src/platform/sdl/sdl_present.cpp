// The window's picture: the three planes are compared with a copy of what the
// window shows, and only the rows that changed are converted (eight pixels a
// byte through a lookup table) into the window surface and sent to the
// display. Nothing is converted or sent while nothing changed.
#include "platform/sdl/sdl_present.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/sdl/sdl_fullscreen.h"

namespace {

constexpr int PICTURE_W = HOST_SCREEN_WIDTH;
constexpr int PICTURE_H = HOST_SCREEN_HEIGHT;
constexpr int ROW_BYTES = HOST_ROW_BYTES;
constexpr int PIXELS_PER_BYTE = HOST_PIXELS_PER_BYTE;
constexpr int COLOURS = HOST_COLOURS;
constexpr int RED_SHIFT = 16, GREEN_SHIFT = 8;
constexpr uint32_t CHANNEL = 0xFF;
constexpr int MAX_DEFAULT_SCALE = 3;
constexpr int FRAME_ALLOWANCE = 48;         // room kept for the window's title bar and frame
constexpr Uint64 PRESENT_INTERVAL_MS = 4;   // well inside one display refresh
constexpr const char* WINDOW_TITLE = "Kalmo";

// SPREAD[b] holds the eight bits of b, leftmost (bit 7) first, one a byte:
// byte j of the result is 1 when pixel j of the byte is set.
constexpr std::array<uint64_t, 256> make_spread() {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int j = 0; j < PIXELS_PER_BYTE; ++j)
            if (b & (0x80 >> j)) t[static_cast<size_t>(b)] |= uint64_t{1} << (8 * j);
    return t;
}
constexpr std::array<uint64_t, 256> SPREAD = make_spread();

struct Present {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;   // the window's pixels; null until laid out
    SDL_Surface* staging = nullptr;   // 32-bit picture, only for windows of another depth
    bool shown = false;
    bool valid = false;               // shadow is what the window shows
    int factor = 1, ox = 0, oy = 0;   // whole scale and the picture's top left in the window
    Uint64 last_present_ms = 0;
    uint32_t palette[COLOURS] = {};
    uint8_t shadow[HOST_PLANES][HOST_PLANE_BYTES] = {};
    std::string title = WINDOW_TITLE;  // as the system names it
    std::string hint;                  // the mouse capture's, after it
};
Present present;

void show_title() {
    if (present.window) SDL_SetWindowTitle(present.window, (present.title + present.hint).c_str());
}

// The largest whole factor up to `most` whose window (with room for its title
// bar and frame) fits the usable part of the first display, else 1.
int fitting_scale(int most, const SDL_Rect& usable) {
    for (int f = most; f > 1; --f)
        if (PICTURE_W * f <= usable.w && PICTURE_H * f + FRAME_ALLOWANCE <= usable.h) return f;
    return 1;
}

// The window's factor: `scale` (0: the largest up to 3) lowered to the largest
// that fits the display, with one line on standard error when it was asked for.
int window_scale(int scale) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale > 0 ? scale : 1;  // nothing known to fit
    if (scale <= 0) return fitting_scale(MAX_DEFAULT_SCALE, usable);
    const int f = fitting_scale(scale, usable);
    if (f < scale)
        std::fprintf(stderr, "kalmo: --scale %d does not fit the screen (%dx%d usable): the window opens at scale %d\n",
                     scale, usable.w, usable.h, f);
    return f;
}

// The host's eight colours in the window's pixel format.
void make_palette(const SDL_PixelFormat* format) {
    for (int c = 0; c < COLOURS; ++c) {
        const uint32_t rgb = host_colour_rgb(c);
        present.palette[c] = SDL_MapRGB(format, static_cast<Uint8>(rgb >> RED_SHIFT & CHANNEL),
                                        static_cast<Uint8>(rgb >> GREEN_SHIFT & CHANNEL),
                                        static_cast<Uint8>(rgb & CHANNEL));
    }
}

// Converts picture rows y0..y1 into 32-bit pixels at (ox, oy) of `target`.
void convert_rows(SDL_Surface* target, int ox, int oy, int y0, int y1) {
    const int f = present.factor;
    const uint8_t* p0 = host_plane(0);
    const uint8_t* p1 = host_plane(1);
    const uint8_t* p2 = host_plane(2);
    auto* base = static_cast<uint8_t*>(target->pixels);
    uint32_t palette[COLOURS];  // a local copy: the pixel stores can not alias it
    std::memcpy(palette, present.palette, sizeof palette);
    for (int y = y0; y <= y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + (oy + y * f) * target->pitch) + ox;
        uint32_t* d = row;
        const int at = y * ROW_BYTES;
        for (int b = at; b < at + ROW_BYTES; ++b) {
            uint64_t v = SPREAD[p0[b]] | SPREAD[p1[b]] << 1 | SPREAD[p2[b]] << 2;
            if (f == 1) {  // no inner loop over the factor: eight stores the compiler can schedule
                for (int j = 0; j < PIXELS_PER_BYTE; ++j) d[j] = palette[(v >> (8 * j)) & 7];
                d += PIXELS_PER_BYTE;
                continue;
            }
            for (int j = 0; j < PIXELS_PER_BYTE; ++j, v >>= 8) {
                uint32_t c = palette[v & 7];
                for (int r = 0; r < f; ++r) *d++ = c;
            }
        }
        for (int r = 1; r < f; ++r)
            std::memcpy(base + (oy + y * f + r) * target->pitch + ox * 4, row, static_cast<size_t>(PICTURE_W * f * 4));
    }
}

// Draws picture rows y0..y1 into the window surface.
void draw_rows(int y0, int y1) {
    if (present.staging) {
        convert_rows(present.staging, 0, 0, y0, y1);
        SDL_Rect src{0, y0 * present.factor, PICTURE_W * present.factor, (y1 - y0 + 1) * present.factor};
        SDL_Rect dst{present.ox, present.oy + src.y, src.w, src.h};
        SDL_BlitSurface(present.staging, &src, present.surface, &dst);
    } else {
        convert_rows(present.surface, present.ox, present.oy, y0, y1);
    }
    host_copy_rows(present.shadow, y0, y1);
}

// Takes the window's (new) surface, picks the largest whole factor that fits,
// and draws the whole picture centred on black.
void lay_out() {
    present.valid = false;
    SDL_FreeSurface(present.staging);
    present.staging = nullptr;
    present.surface = SDL_GetWindowSurface(present.window);
    if (!present.surface) return;
    SDL_Surface* s = present.surface;
    present.factor = std::max(1, std::min(s->w / PICTURE_W, s->h / PICTURE_H));
    present.ox = std::max(0, (s->w - PICTURE_W * present.factor) / 2);
    present.oy = std::max(0, (s->h - PICTURE_H * present.factor) / 2);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    if (s->w < PICTURE_W || s->h < PICTURE_H) {  // no room for the picture at all
        SDL_UpdateWindowSurface(present.window);
        return;
    }
    if (s->format->BytesPerPixel != 4) {
        present.staging = SDL_CreateRGBSurfaceWithFormat(0, PICTURE_W * present.factor,
                                                         PICTURE_H * present.factor, 32,
                                                         SDL_PIXELFORMAT_XRGB8888);
        if (!present.staging) return;
    }
    make_palette(present.staging ? present.staging->format : s->format);
    draw_rows(0, PICTURE_H - 1);
    SDL_UpdateWindowSurface(present.window);
    present.valid = true;
    present.last_present_ms = SDL_GetTicks64();
}

void present_changes() {
    if (!present.shown) return;
    if (!present.valid) {
        lay_out();
        return;
    }
    // The planes are compared at most once an interval, whether or not they
    // changed: a busy poll must not compare the whole screen every time.
    present.last_present_ms = SDL_GetTicks64();
    int y0, y1;
    if (!host_changed_rows(present.shadow, &y0, &y1)) return;
    draw_rows(y0, y1);
    SDL_Rect rect{present.ox, present.oy + y0 * present.factor, PICTURE_W * present.factor,
                  (y1 - y0 + 1) * present.factor};
    SDL_UpdateWindowSurfaceRects(present.window, &rect, 1);
}

}  // namespace

bool sdl_present_open(int scale) {
    const int f = window_scale(scale);
    present.window = SDL_CreateWindow((present.title + present.hint).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      PICTURE_W * f, PICTURE_H * f,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!present.window) return false;
    SDL_SetWindowMinimumSize(present.window, PICTURE_W, PICTURE_H);
    return true;
}

SDL_Window* sdl_present_window() { return present.window; }

void sdl_present_close() {
    SDL_FreeSurface(present.staging);
    if (present.window) SDL_DestroyWindow(present.window);
    present = Present{};
}

void sdl_present_set_title(const char* text) {
    present.title = text ? text : "";
    show_title();
}

void sdl_present_set_mouse_hint(const char* hint) {
    if (!hint) hint = "";
    if (present.hint == hint) return;  // each release sets it: a title round trip only for a change
    present.hint = hint;
    show_title();
}

void sdl_present_show() {
    if (!present.window) return;
    SDL_ShowWindow(present.window);
    SDL_RaiseWindow(present.window);  // asks the window manager to give it the keyboard again
    present.shown = true;
    present.valid = false;  // laid out and drawn by the next present, with whatever is drawn by then
}

void sdl_present_hide() {
    if (!present.window) return;
    SDL_HideWindow(present.window);
    present.shown = false;
    present.valid = false;
}

bool sdl_present_shown() { return present.shown; }

void sdl_present_toggle_fullscreen() { sdl_fullscreen_toggle(present.window); }

void sdl_present_window_event(const SDL_WindowEvent& event) {
    if (!present.shown) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        lay_out();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (present.valid) SDL_UpdateWindowSurface(present.window);
        else lay_out();
        break;
    default:
        break;
    }
}

void sdl_present_tick() {
    if (SDL_GetTicks64() - present.last_present_ms >= PRESENT_INTERVAL_MS) present_changes();
}

void sdl_present_now() { present_changes(); }
