// Snap and PNG files of the plane memory. Each is made in memory and then
// written the way a save writes (platform/posix): a failure leaves an old
// file as it was, and a device or FIFO is written directly.
#include "platform/headless/screen_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/codec.h"
#include "platform/posix/posix.h"
#include "platform/host.h"

namespace {

constexpr int SCREEN_WIDTH = HOST_SCREEN_WIDTH;
constexpr int SCREEN_HEIGHT = HOST_SCREEN_HEIGHT;
constexpr int ROW_BYTES = HOST_ROW_BYTES;
constexpr int RGB_BYTES = 3;
constexpr int PIXEL_BITS = HOST_PIXELS_PER_BYTE;
// The high bit of a plane byte is the leftmost of its eight pixels, so shifting this mask right
// walks the row from left to right.
constexpr uint8_t LEFTMOST_BIT = 0x80;
constexpr int RED_SHIFT = 16, GREEN_SHIFT = 8;
constexpr uint32_t CHANNEL = 0xFF;

}  // namespace

bool headless_write_snap(const std::string& path) {
    std::vector<uint8_t> planes(static_cast<size_t>(HOST_PLANES) * HOST_PLANE_BYTES);
    // Plane k starts at k * HOST_PLANE_BYTES with no header or gap between planes, so in the 96000
    // bytes plane 2 begins at 64000.
    for (int k = 0; k < HOST_PLANES; ++k)
        std::memcpy(&planes[static_cast<size_t>(k) * HOST_PLANE_BYTES], host_plane(k), HOST_PLANE_BYTES);
    return posix_write_file(path.c_str(), planes.data(), planes.size());
}

bool headless_write_png(const std::string& path) {
    FmImage image;
    image.width = SCREEN_WIDTH;
    image.height = SCREEN_HEIGHT;
    image.channels = RGB_BYTES;
    image.pixels.resize(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * RGB_BYTES);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // The same offset and bit select the pixel in every plane. With 80-byte rows, x = 13,
            // y = 2 gives offset 2 * 80 + 1 = 161 and mask 0x80 >> 5 = 0x04.
            int offset = y * ROW_BYTES + x / PIXEL_BITS;
            uint8_t bit = static_cast<uint8_t>(LEFTMOST_BIT >> (x % PIXEL_BITS));
            // Plane k supplies bit k of the colour number: a pixel set in planes 0 and 2 only
            // becomes 1 | 4 = 5.
            int colour = 0;
            for (int k = 0; k < HOST_PLANES; ++k)
                if (host_plane(k)[offset] & bit) colour |= 1 << k;
            uint8_t* p = &image.pixels[static_cast<size_t>(y * SCREEN_WIDTH + x) * RGB_BYTES];
            const uint32_t rgb = host_colour_rgb(colour);
            // The shift binds tighter than the mask, so each channel is moved down first and then
            // cut to eight bits.
            p[0] = static_cast<uint8_t>(rgb >> RED_SHIFT & CHANNEL);
            p[1] = static_cast<uint8_t>(rgb >> GREEN_SHIFT & CHANNEL);
            p[2] = static_cast<uint8_t>(rgb & CHANNEL);
        }
    std::vector<uint8_t> png;
    std::string ignored;
    if (!fm_png_encode(image, &png, &ignored)) {
        // The encoder's message is dropped, so errno carries the reason for the failure; no file
        // has been touched yet.
        errno = ENOMEM;
        return false;
    }
    return posix_write_file(path.c_str(), png.data(), png.size());
}
