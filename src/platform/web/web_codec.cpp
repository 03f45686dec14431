// The codecs of the browser build (base/codec.h): the formats' own, which
// need neither zlib nor libpng and return when they are done (nothing of
// the browser is awaited). gzip is read as zlib reads it and written by the
// formats' deflate compressor; PNG is read as libpng reads it and written
// with a zlib stream of that compressor.
#include "base/codec.h"

bool fm_gunzip(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* out, std::string* error) {
    return fm_gunzip_builtin(data, size, limit, out, error);
}

bool fm_gzip(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) { return fm_gzip_builtin(in, out); }

bool fm_png_decode(const uint8_t* data, size_t size, const FmImageSizeCheck& check, FmImage* image,
                   std::string* error) {
    return fm_png_decode_builtin(data, size, check, image, error);
}

bool fm_png_encode(const FmImage& image, std::vector<uint8_t>* out, std::string* error) {
    return fm_png_encode_builtin(image, out, error);
}
