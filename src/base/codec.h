// Codecs: gzip streams and PNG images, the only way the font formats and the
// hosts' screen files compress, inflate, encode and decode; below both, so
// that neither depends on the other. Natively the work is done by well-kept
// libraries, zlib and libpng (fontformats/gzip.cpp, fontformats/png_codec.cpp);
// the browser build has the formats' own for gzip, plain functions that
// return when they are done (fontformats/inflate.cpp, deflate.cpp), which
// the tests hold to zlib natively, and the browser's own for PNG
// (platform/web/web_codec.cpp, awaited where the formats read and write).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- gzip ---------------------------------------------------------------------
// Every gzip member of `data` (one after another, as gzip -d reads them), inflated. False with `error` set to
// "WHERE: WHAT" when the stream is damaged or inflates past `limit` bytes.
bool fm_gunzip(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* out, std::string* error);
// The same, read without zlib: the browser build's reader. It reads what
// zlib reads, byte for byte, and refuses what zlib refuses (its messages may
// name another place); the tests hold it to zlib.
bool fm_gunzip_builtin(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* out, std::string* error);
// `in` as one gzip member, compressed as well as the codec can.
bool fm_gzip(const std::vector<uint8_t>& in, std::vector<uint8_t>* out);
// The same, compressed without zlib: the browser build's writer (its
// deflate blocks are the formats' own; gzip -d and zlib read them).
bool fm_gzip_builtin(const std::vector<uint8_t>& in, std::vector<uint8_t>* out);

// ---- PNG ----------------------------------------------------------------------
struct FmImage {
    uint32_t width = 0, height = 0;
    int channels = 4;             // 1 grey, 3 RGB, 4 RGBA; 8 bits each
    std::vector<uint8_t> pixels;  // rows top first, no padding
};
// Told an image's size before its pixels are decoded; false (with `error`
// set) refuses it.
using FmImageSizeCheck = std::function<bool(uint32_t width, uint32_t height, std::string* error)>;
// A PNG file as 8-bit RGBA, alpha not premultiplied. False with `error` set
// to "WHERE: WHAT" when it is no readable PNG or `check` refuses its size.
bool fm_png_decode(const uint8_t* data, size_t size, const FmImageSizeCheck& check, FmImage* image,
                   std::string* error);
// `image` as a compressed PNG file. False with `error` set when it can not be made.
bool fm_png_encode(const FmImage& image, std::vector<uint8_t>* out, std::string* error);
