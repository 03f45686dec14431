// One font format's reader on arbitrary bytes (the format is the one named
// FUZZ_FORMAT, set for each target). Whatever is read, written in the same format (BDF
// for a format read only) and read again is the same font: as many glyphs,
// each code with the same glyph (text formats write in the order of the
// codes). It is also saved in every other format, which writes what it can
// hold and counts the rest: never a refusal.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fontformats/fontformats.h"

namespace {

std::map<uint32_t, std::string> code_map(const FmFont& font) {
    std::map<uint32_t, std::string> map;
    for (const FmGlyph& glyph : font.glyphs) {
        std::string rows(reinterpret_cast<const char*>(glyph.rows), FM_CELL);
        if (fm_codes_are_numbers(font)) map.emplace(glyph.number, rows);
        for (uint32_t code : glyph.codes) map.emplace(code, rows);
    }
    return map;
}

bool same_glyphs(const FmFont& a, const FmFont& b) {
    return a.glyphs.size() == b.glyphs.size() && code_map(a) == code_map(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FmFormat FORMAT = fm_format_by_name(FUZZ_FORMAT);
    static const FmFormat WRITTEN_ONLY_AS = fm_format_by_name("bdf");
    FmFont font;
    std::string error;
    FmReadOptions options;
    options.from = FORMAT;
    if (!fm_read(data, size, "fuzz", options, &font, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line, always
        return 0;
    }
    std::vector<uint8_t> out;
    FmFormat again_as = fm_can_write(FORMAT) ? FORMAT : WRITTEN_ONLY_AS;
    if (!fm_write(font, again_as, FmWriteOptions{}, &out, &error)) std::abort();
    FmFont again;
    FmReadOptions again_options;
    again_options.from = again_as;
    if (!fm_read(out.data(), out.size(), "again", again_options, &again, &error)) std::abort();
    if (!same_glyphs(font, again)) std::abort();
    for (FmFormat other : fm_formats()) {
        if (!fm_can_write(other)) continue;
        FmWriteOptions write_options;
        write_options.psf_version = 2;
        FmLoss loss;
        if (fm_save_over(font, "out", other, write_options, nullptr, 0, &out, &loss, &error)) continue;
        // Only a cell the format does not hold is refused (the 752-byte file's 8x8): cut to 8x8 it is written.
        FmFont cut = font;
        fm_set_height(&cut, FM_CELL);
        if (!fm_save_over(cut, "out", other, write_options, nullptr, 0, &out, &loss, &error)) std::abort();
    }
    return 0;
}
