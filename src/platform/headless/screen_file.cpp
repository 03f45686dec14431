// Snap and PNG files of the plane memory.
#include "platform/headless/screen_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/host.h"

namespace {

constexpr int SCREEN_WIDTH = HOST_SCREEN_WIDTH;
constexpr int SCREEN_HEIGHT = HOST_SCREEN_HEIGHT;
constexpr int ROW_BYTES = HOST_ROW_BYTES;
constexpr int RGB_BYTES = 3;
constexpr int PIXEL_BITS = HOST_PIXELS_PER_BYTE;
constexpr uint8_t LEFTMOST_BIT = 0x80;
constexpr int RED_SHIFT = 16, GREEN_SHIFT = 8;
constexpr uint32_t CHANNEL = 0xFF;

}  // namespace

bool headless_write_snap(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = true;
    for (int k = 0; k < HOST_PLANES; ++k)
        ok = ok && std::fwrite(host_plane(k), 1, HOST_PLANE_BYTES, out) == static_cast<size_t>(HOST_PLANE_BYTES);
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

bool headless_write_png(const std::string& path) {
    std::vector<uint8_t> rgb(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * RGB_BYTES);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            int offset = y * ROW_BYTES + x / PIXEL_BITS;
            uint8_t bit = static_cast<uint8_t>(LEFTMOST_BIT >> (x % PIXEL_BITS));
            int colour = 0;
            for (int k = 0; k < HOST_PLANES; ++k)
                if (host_plane(k)[offset] & bit) colour |= 1 << k;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * SCREEN_WIDTH + x) * RGB_BYTES];
            const uint32_t rgb = host_colour_rgb(colour);
            p[0] = static_cast<uint8_t>(rgb >> RED_SHIFT & CHANNEL);
            p[1] = static_cast<uint8_t>(rgb >> GREEN_SHIFT & CHANNEL);
            p[2] = static_cast<uint8_t>(rgb & CHANNEL);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = SCREEN_WIDTH;
    image.height = SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}
