// kalmo-convert --info on arbitrary bytes: the font read by its content
// (gzip looked into) with glyphs of any cell, as --info reads it, then
// described. Whatever the bytes, the reading ends with a font or one line
// of error, in time that follows the input's size (the target's timeout
// catches a reading whose cost grows faster, such as glyphs sharing one
// large bitmap), and a font read is described with its glyph count.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fontformats/fontformats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FmFont font;
    std::string error;
    FmReadOptions options;
    options.any_cell = true;
    if (!fm_read(data, size, "fuzz", options, &font, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line, always
        return 0;
    }
    if (font.glyphs.size() > FM_MAX_GLYPHS) std::abort();
    const std::string text = fm_describe(font, true);
    if (text.find("glyphs: " + std::to_string(font.glyphs.size()) + "\n") == std::string::npos) std::abort();
    return 0;
}
