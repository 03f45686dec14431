// The PNG codec natively: libpng's simplified API, in memory. (The browser
// build has the formats' own instead: png_builtin.cpp.)
#include "base/codec.h"

#if KALMO_HAVE_PNG
#include <png.h>

#include <cstring>

namespace {

constexpr int RGBA = 4;
constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t CHUNK_HEADER = 8, CHUNK_CRC = 4;  // length and type; CRC

// Whether a PNG file's chunks are whole up to its image data (or its end):
// libpng's reader takes the memory a chunk's length states before it finds
// the file shorter (1.5 GB for a file of 61 bytes), so a file whose chunk
// states more than the file holds is refused before it, with the message
// libpng gives. Anything else is left to libpng to say.
bool whole_up_to_image_data(const uint8_t* data, size_t size) {
    if (size < sizeof SIGNATURE || std::memcmp(data, SIGNATURE, sizeof SIGNATURE) != 0) return true;
    for (size_t at = sizeof SIGNATURE;;) {
        if (size - at < CHUNK_HEADER) return false;
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return true;
        const uint32_t length = static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
                                static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
        if (size - at - CHUNK_HEADER < CHUNK_CRC || length > size - at - CHUNK_HEADER - CHUNK_CRC) return false;
        at += CHUNK_HEADER + length + CHUNK_CRC;
    }
}

png_uint_32 format_of(int channels) {
    switch (channels) {
        case 1: return PNG_FORMAT_GRAY;
        case 3: return PNG_FORMAT_RGB;
        default: return PNG_FORMAT_RGBA;
    }
}

}  // namespace

bool fm_png_decode(const uint8_t* data, size_t size, const FmImageSizeCheck& check, FmImage* out,
                   std::string* error) {
    if (!whole_up_to_image_data(data, size)) {
        *error = "byte 0: no readable PNG (read beyond end of data)";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("byte 0: no readable PNG (") + image.message + ")";
        return false;
    }
    if (!check(image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    out->channels = RGBA;
    out->pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
        *error = std::string("damaged PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool fm_png_encode(const FmImage& in, std::vector<uint8_t>* out, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = in.width;
    image.height = in.height;
    image.format = format_of(in.channels);
    // The size first, then the image: libpng's own file writer would remove
    // a file it did not create on a failure, so files are written by the caller.
    png_alloc_size_t size = 0;
    bool made = png_image_write_to_memory(&image, nullptr, &size, 0, in.pixels.data(), 0, nullptr);
    if (made) {
        out->resize(size);
        made = png_image_write_to_memory(&image, out->data(), &size, 0, in.pixels.data(), 0, nullptr);
    }
    if (!made) {
        *error = std::string("the PNG can not be made (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    out->resize(size);
    return true;
}

#endif  // KALMO_HAVE_PNG
