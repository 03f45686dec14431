// The PNG sheet reader of a build without libpng (src/fontformats/png.cpp and
// inflate.cpp, compiled here under a namespace of its own) on arbitrary
// bytes. Each chunk's CRC is put right first, so that the fuzzer reaches the
// header, palette, zlib stream and filters behind it. Never a crash, every
// error one line; a font it reads is written (at scale 1) and read back the
// same, and libpng reads that sheet as the same font.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontformats/formats_internal.h"

namespace own_png {
bool fm_read_png(const Bytes& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_png(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
}  // namespace own_png

namespace {

constexpr size_t SIGNATURE_BYTES = 8, LENGTH_BYTES = 4, TYPE_BYTES = 4, CRC_BYTES = 4;

uint32_t big_endian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void fix_crcs(Bytes* png) {
    size_t at = SIGNATURE_BYTES;
    while (png->size() >= at + LENGTH_BYTES + TYPE_BYTES + CRC_BYTES) {
        uint32_t length = big_endian(png->data() + at);
        if (length > png->size() - at - LENGTH_BYTES - TYPE_BYTES - CRC_BYTES) return;
        uint8_t* type = png->data() + at + LENGTH_BYTES;
        uint32_t crc = static_cast<uint32_t>(crc32(0, type, static_cast<uInt>(TYPE_BYTES + length)));
        for (size_t i = 0; i < CRC_BYTES; i++) type[TYPE_BYTES + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += LENGTH_BYTES + TYPE_BYTES + length + CRC_BYTES;
    }
}

bool same_glyphs(const FmFont& a, const FmFont& b) {
    if (a.glyphs.size() != b.glyphs.size() || a.source.png_rows != b.source.png_rows) return false;
    for (size_t i = 0; i < a.glyphs.size(); i++)
        if (a.glyphs[i].codes != b.glyphs[i].codes || std::memcmp(a.glyphs[i].rows, b.glyphs[i].rows, FM_CELL) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes png(data, data + size);
    fix_crcs(&png);
    FmFont font;
    std::string error;
    if (!own_png::fm_read_png(png, FmReadOptions{}, &font, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    font.source.format = FM_PNG;  // written at scale 1 in the shape it was read in
    Bytes written;
    if (!own_png::fm_write_png(font, FmWriteOptions{}, &written, &error)) std::abort();
    FmFont again, theirs;
    if (!own_png::fm_read_png(written, FmReadOptions{}, &again, &error) || !same_glyphs(font, again)) std::abort();
    if (!fm_read_png(written, FmReadOptions{}, &theirs, &error) || !same_glyphs(font, theirs)) std::abort();
    return 0;
}
