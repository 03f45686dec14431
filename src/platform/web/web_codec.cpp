// The codecs of the browser build (base/codec.h): the formats' own for gzip
// (read as zlib reads it, written by their own compressor), the browser's
// for PNG: read through
// createImageBitmap (no colour conversion, alpha not premultiplied, the
// pixels taken through WebGL) and written through OffscreenCanvas.convertToBlob. Each is awaited (ASYNCIFY)
// where the formats read and write; its result waits on the page's side
// (Module.codecResult) until the C++ side has made room and takes it.
#include <emscripten.h>

#include "base/codec.h"

namespace {

constexpr size_t ERROR_BYTES = 256;  // room for the browser's message

}  // namespace

// ---- The browser's side -----------------------------------------------------------

// Decodes a PNG and keeps the bitmap (Module.codecBitmap): 0 with its size
// in size[0] and size[1], or -1 with the message in `error`.
EM_ASYNC_JS(int, web_png_open, (const uint8_t* data, size_t length, uint32_t* size, char* error, int error_size), {
    try {
        const blob = new Blob([HEAPU8.slice(data, data + length)], { type: "image/png" });
        const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
        Module.codecBitmap = bitmap;
        HEAPU32[size >> 2] = bitmap.width;
        HEAPU32[(size >> 2) + 1] = bitmap.height;
        return 0;
    } catch (e) {
        stringToUTF8("byte 0: no readable PNG (" + (e && e.message || e) + ")", error, error_size);
        return -1;
    }
});

// The kept bitmap's pixels as RGBA into `out`, then the bitmap let go; a
// null `out` only lets it go. The pixels are read through a WebGL texture,
// which keeps them as they are; a 2D canvas (where there is no WebGL, or the
// image is larger than its textures) keeps alpha premultiplied, so the
// colour of a pixel that is not opaque may come back rounded.
EM_JS(void, web_png_pixels, (uint8_t* out), {
    const bitmap = Module.codecBitmap;
    Module.codecBitmap = null;
    if (!bitmap) return;
    if (out) {
        const width = bitmap.width;
        const height = bitmap.height;
        const gl = new OffscreenCanvas(1, 1).getContext("webgl2", { premultipliedAlpha: false });
        const largest = gl ? gl.getParameter(gl.MAX_TEXTURE_SIZE) : 0;
        if (width <= largest && height <= largest) {
            const texture = gl.createTexture();
            gl.bindTexture(gl.TEXTURE_2D, texture);
            gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
            gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
            gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
            gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8.subarray(out, out + width * height * 4));
            const lose = gl.getExtension("WEBGL_lose_context");
            if (lose) lose.loseContext();
        } else {
            const context = new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
            context.drawImage(bitmap, 0, 0);
            HEAPU8.set(context.getImageData(0, 0, width, height).data, out);
        }
    }
    bitmap.close();
});

// Encodes RGBA pixels as PNG: its size, or -1 with the message in `error`.
EM_ASYNC_JS(double, web_png_encode, (const uint8_t* rgba, int width, int height, char* error, int error_size), {
    try {
        const canvas = new OffscreenCanvas(width, height);
        const pixels = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
        canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
        const blob = await canvas.convertToBlob({ type: "image/png" });
        const bytes = new Uint8Array(await blob.arrayBuffer());
        Module.codecResult = [bytes];
        return bytes.length;
    } catch (e) {
        stringToUTF8("the PNG can not be made (" + (e && e.message || e) + ")", error, error_size);
        return -1;
    }
});

// Copies the waiting result into `out` and lets it go.
EM_JS(void, web_codec_take, (uint8_t* out), {
    let at = out;
    for (const chunk of Module.codecResult) {
        HEAPU8.set(chunk, at);
        at += chunk.length;
    }
    Module.codecResult = null;
});

// ---- The codec interface -------------------------------------------------------------
namespace {

bool take(double size, std::vector<uint8_t>* out) {
    if (size < 0) return false;
    out->resize(static_cast<size_t>(size));
    web_codec_take(out->data());
    return true;
}

}  // namespace

// The browser's DecompressionStream tells neither where a member ends nor
// what follows it, so gzip is read by the formats' own reader, as zlib reads it.
bool fm_gunzip(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* out, std::string* error) {
    return fm_gunzip_builtin(data, size, limit, out, error);
}

bool fm_gzip(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) { return fm_gzip_builtin(in, out); }

bool fm_png_decode(const uint8_t* data, size_t size, const FmImageSizeCheck& check, FmImage* image,
                   std::string* error) {
    char message[ERROR_BYTES] = {};
    uint32_t dimensions[2] = {};
    if (web_png_open(data, size, dimensions, message, sizeof message) != 0) {
        *error = message;
        return false;
    }
    if (!check(dimensions[0], dimensions[1], error)) {
        web_png_pixels(nullptr);
        return false;
    }
    image->width = dimensions[0];
    image->height = dimensions[1];
    image->channels = 4;
    image->pixels.assign(static_cast<size_t>(image->width) * image->height * 4, 0);
    web_png_pixels(image->pixels.data());
    return true;
}

bool fm_png_encode(const FmImage& image, std::vector<uint8_t>* out, std::string* error) {
    constexpr int RGBA = 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(image.width) * image.height * RGBA);
    for (size_t p = 0; p < static_cast<size_t>(image.width) * image.height; p++) {
        const uint8_t* from = &image.pixels[p * static_cast<size_t>(image.channels)];
        uint8_t* to = &rgba[p * RGBA];
        for (int k = 0; k < 3; k++) to[k] = from[image.channels >= 3 ? k : 0];
        to[3] = image.channels == RGBA ? from[3] : 0xFF;
    }
    char message[ERROR_BYTES] = {};
    if (take(web_png_encode(rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height), message,
                            sizeof message),
             out))
        return true;
    *error = message;
    return false;
}
