// The PNG codec natively: libpng's simplified API, in memory. (The browser
// build has the formats' own instead: png_builtin.cpp.)
#include "base/codec.h"

#if KALMO_HAVE_PNG
#include <png.h>

namespace {

constexpr int RGBA = 4;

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
