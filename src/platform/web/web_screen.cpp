// The picture: a copy of the planes as the canvas shows them is compared row
// by row, and the band from the first to the last changed row is converted
// into RGBA pixels and handed to the page in one putImageData.
#include "platform/web/web_screen.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "platform/backend.h"
#include "platform/host.h"

// Draws whole rows of RGBA pixels (`bytes` of them) from row y of the canvas down.
EM_JS(void, web_put_rows, (const uint8_t* pixels, int bytes, int y), {
    Module.page.putRows(HEAPU8.subarray(pixels, pixels + bytes), y);
});

namespace {

constexpr int WIDTH = HOST_SCREEN_WIDTH;
constexpr int HEIGHT = HOST_SCREEN_HEIGHT;
constexpr int RED_SHIFT = 16, GREEN_SHIFT = 8;
constexpr uint32_t CHANNEL = 0xFF;
constexpr uint32_t OPAQUE = 0xFF000000u;  // alpha in the fourth byte
constexpr uint8_t LEFTMOST_BIT = 0x80;

// The colours as the bytes R, G, B, A of a pixel in memory.
constexpr uint32_t rgba_of(int colour) {
    const uint32_t rgb = host_colour_rgb(colour);
    return (rgb >> RED_SHIFT & CHANNEL) | (rgb >> GREEN_SHIFT & CHANNEL) << GREEN_SHIFT |
           (rgb & CHANNEL) << RED_SHIFT | OPAQUE;
}

struct Screen {
    bool valid = false;  // shadow is what the canvas shows
    uint8_t shadow[HOST_PLANES][HOST_PLANE_BYTES] = {};
    uint32_t pixels[WIDTH * HEIGHT] = {};
};
Screen screen;

void convert_row(int y) {
    const int at = y * HOST_ROW_BYTES;
    uint32_t* out = screen.pixels + y * WIDTH;
    for (int b = at; b < at + HOST_ROW_BYTES; ++b) {
        const uint8_t p0 = host_plane(0)[b], p1 = host_plane(1)[b], p2 = host_plane(2)[b];
        for (int j = 0; j < HOST_PIXELS_PER_BYTE; ++j) {
            const uint8_t bit = static_cast<uint8_t>(LEFTMOST_BIT >> j);
            const int colour = ((p0 & bit) ? HOST_BLUE_BIT : 0) | ((p1 & bit) ? HOST_GREEN_BIT : 0) |
                               ((p2 & bit) ? HOST_RED_BIT : 0);
            *out++ = rgba_of(colour);
        }
    }
}

}  // namespace

void web_screen_show() { screen.valid = false; }

void web_screen_present() {
    int first = 0, last = HEIGHT - 1;
    if (screen.valid && !host_changed_rows(screen.shadow, &first, &last)) return;
    for (int y = first; y <= last; ++y) convert_row(y);
    host_copy_rows(screen.shadow, first, last);
    screen.valid = true;
    const int bytes = (last - first + 1) * WIDTH * static_cast<int>(sizeof screen.pixels[0]);
    web_put_rows(reinterpret_cast<const uint8_t*>(screen.pixels + first * WIDTH), bytes, first);
}
