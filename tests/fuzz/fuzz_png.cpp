// The browser build's PNG decoder (fm_png_decode_builtin) against libpng
// (fm_png_decode) on arbitrary files: the input after the PNG signature,
// each chunk's CRC made right (unless the input's first byte is odd: then
// the chunks are as given), so that the files reach the image data. Both
// read the same files, with the same size asked, to the same pixels (a
// sample brought to sRGB within a few levels); 16-bit interlaced pixels are
// not compared, which libpng's simplified reader mixes up. Where the image
// data holds every row but its stream does not end right after them (more
// data, a stream cut short or damaged past the rows), libpng's answer
// depends on where its reads of the stream fall, and either may read the
// file: when both do, the pixels are the same. What neither reads, both
// refuse with a message of one line. Files with an iCCP chunk are left
// out: libpng takes the memory a profile states it needs, past the target's
// ceiling.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/codec.h"

namespace {

constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint64_t MAX_PIXELS = 1 << 20;  // larger images are refused by the check, for both
constexpr int TONE_TOLERANCE = 8;

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Whether samples are brought to sRGB (16 bits, or a gamma stated),
// whether the image is interlaced at 16 bits, and whether its stream holds
// every row but does not end right after them.
struct Kind {
    bool tone = false, interlaced_16 = false, header = false, past_rows = false, profile = false;
};

// The size of the filtered rows the header asks for.
uint64_t filtered_size(uint32_t width, uint32_t height, int depth, int colour_type, bool interlaced) {
    const int channels = colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
    const uint64_t bpp = static_cast<uint64_t>(depth * channels);
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass whole[] = {{0, 0, 1, 1}};
    uint64_t total = 0;
    for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
        const Pass& pass = interlaced ? adam7[p] : whole[0];
        const uint64_t w = width > pass.x0 ? (width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const uint64_t h = height > pass.y0 ? (height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (w && h) total += h * (1 + (w * bpp + 7) / 8);
    }
    return total;
}

// zlib's inflate of the IDAT chunks that follow one another: whether it
// gives `expected` bytes or more without ending right after them.
bool past_rows(const std::vector<uint8_t>& stream, uint64_t expected) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    uint64_t produced = 0;
    int status = Z_OK;
    uint8_t chunk[4096];
    while (status == Z_OK && produced <= expected + sizeof chunk) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        produced += sizeof chunk - z.avail_out;
        if (status == Z_OK && z.avail_out == sizeof chunk && z.avail_in == 0) break;  // needs more input
    }
    inflateEnd(&z);
    return produced >= expected && !(status == Z_STREAM_END && produced == expected);
}
Kind kind_of(const std::vector<uint8_t>& f) {
    Kind k;
    uint64_t expected = 0;
    std::vector<uint8_t> stream;
    bool in_data = false, data_ended = false;
    for (size_t at = sizeof SIGNATURE; at + 12 <= f.size();) {
        const uint32_t length = be32(&f[at]);
        if (length > f.size() - at - 12) break;
        const uint8_t* type = &f[at + 4];
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13 && !k.header) {
            k.header = true;
            const bool sixteen = f[at + 8 + 8] == 16;
            k.tone = k.tone || sixteen;
            k.interlaced_16 = sixteen && f[at + 8 + 12] == 1;
            expected = filtered_size(be32(&f[at + 8]), be32(&f[at + 12]), f[at + 16], f[at + 17], f[at + 20] == 1);
        }
        const bool idat = std::memcmp(type, "IDAT", 4) == 0;
        if (idat && !data_ended) {
            in_data = true;
            stream.insert(stream.end(), &f[at + 8], &f[at + 8] + length);
        } else if (in_data) {
            data_ended = true;
        }
        if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 || std::memcmp(type, "cHRM", 4) == 0)
            k.tone = true;
        at += 12 + length;
    }
    k.past_rows = k.header && past_rows(stream, expected);
    const char* profile = "iCCP";
    k.profile = std::search(f.begin(), f.end(), profile, profile + 4) != f.end();
    return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool as_given = data[0] & 1;
    std::vector<uint8_t> f(SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    f.insert(f.end(), data + 1, data + size);
    if (!as_given)
        for (size_t at = sizeof SIGNATURE; at + 12 <= f.size();) {
            const uint32_t length = be32(&f[at]);
            if (length > f.size() - at - 12) break;
            const uint32_t crc = static_cast<uint32_t>(crc32(0, &f[at + 4], 4 + length));
            for (int i = 0; i < 4; ++i) f[at + 8 + length + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
            at += 12 + length;
        }
    const Kind k = kind_of(f);
    if (k.profile) return 0;
    std::vector<uint32_t> asked_libpng, asked_builtin;
    auto check = [](std::vector<uint32_t>* asked) {
        return [asked](uint32_t width, uint32_t height, std::string* error) {
            asked->push_back(width);
            asked->push_back(height);
            if (static_cast<uint64_t>(width) * height <= MAX_PIXELS) return true;
            *error = "too large";
            return false;
        };
    };
    FmImage want, got;
    std::string want_error, got_error;
    const bool want_ok = fm_png_decode(f.data(), f.size(), check(&asked_libpng), &want, &want_error);
    const bool got_ok = fm_png_decode_builtin(f.data(), f.size(), check(&asked_builtin), &got, &got_error);
    if (want_ok != got_ok && !k.past_rows) std::abort();
    if (!got_ok && (got_error.empty() || got_error.find('\n') != std::string::npos)) std::abort();
    if (asked_libpng != asked_builtin) std::abort();
    if (!got_ok || !want_ok) return 0;
    if (got.width != want.width || got.height != want.height || got.channels != 4 ||
        got.pixels.size() != want.pixels.size())
        std::abort();
    if (k.interlaced_16) return 0;
    const int tolerance = k.tone ? TONE_TOLERANCE : 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (std::abs(got.pixels[i] - want.pixels[i]) > tolerance) std::abort();
    return 0;
}
