// Codecs: gzip streams and PNG images, the only way the font formats and the
// hosts' screen files compress, inflate, encode and decode; below both, so
// that neither depends on the other. Natively the work is done by well-kept
// libraries, zlib and libpng (fontformats/gzip.cpp, fontformats/png_codec.cpp);
// the browser build has the formats' own, plain functions that return when
// they are done (fontformats/inflate.cpp, deflate.cpp, png_builtin.cpp;
// platform/web/web_codec.cpp passes them on), which the tests hold to zlib
// and libpng natively.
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
// The same two without libpng: the browser build's. The decoder reads what
// libpng reads (every colour type and bit depth, transparency, interlace;
// 16-bit samples and a stated gamma brought to sRGB as libpng does, to
// within a level around half brightness and a few near black; 16-bit
// interlaced images right, which libpng's simplified reader mixes up),
// refuses what it refuses (a bad CRC of a critical chunk, a bad header,
// data cut short or missing); the encoder writes 8-bit samples of the
// image's channels, each row filtered as suits it.
bool fm_png_decode_builtin(const uint8_t* data, size_t size, const FmImageSizeCheck& check, FmImage* image,
                           std::string* error);
bool fm_png_encode_builtin(const FmImage& image, std::vector<uint8_t>* out, std::string* error);
