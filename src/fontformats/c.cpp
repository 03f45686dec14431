// C source (written only): "static const unsigned char NAME[N][8]", 94
// glyphs from 0x21, or 256 from 0x00 when the font has codes below 256 outside
// 0x21 to 0x7E; each glyph's code and character in a comment.
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

constexpr uint32_t EDITOR_FIRST = 0x21, EDITOR_LAST = 0x7E;
constexpr uint32_t FULL_GLYPHS = 256;
constexpr const char* DEFAULT_NAME = "font";

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name as a C identifier: other characters become "_", a leading digit gets one.
std::string identifier(const std::string& name) {
    std::string id;
    for (char c : name) id += is_identifier_char(c) ? c : '_';
    if (id.empty()) id = DEFAULT_NAME;
    if (id[0] >= '0' && id[0] <= '9') id = "_" + id;
    return id;
}

}  // namespace

std::string fm_c_name(const char* path) {
    const char* base = std::strrchr(path, '/');
    std::string name = base ? base + 1 : path;
    return name.substr(0, name.find('.'));
}

void fm_write_c(const FmFont& font, const std::string& name, Bytes* out) {
    uint32_t first = EDITOR_FIRST, count = EDITOR_LAST - EDITOR_FIRST + 1;
    for (const FmGlyph& glyph : font.glyphs)
        for (uint32_t code : glyph.codes)
            if (code < FULL_GLYPHS && (code < EDITOR_FIRST || code > EDITOR_LAST)) {
                first = 0;
                count = FULL_GLYPHS;
            }
    std::string id = identifier(name);
    std::string text = fm_format("/* %s: %u glyphs of 8x8 dots from 0x%02X, a byte a row from the top, "
                                 "bit 7 the leftmost dot */\n",
                                 id.c_str(), count, first);
    text += fm_format("static const unsigned char %s[%u][8] = {\n", id.c_str(), count);
    for (uint32_t code = first; code < first + count; ++code) {
        const FmGlyph* glyph = fm_glyph_for(font, code);
        text += "    {";
        for (int r = 0; r < FM_CELL; ++r) text += fm_format("%s0x%02X", r ? ", " : "", glyph ? glyph->rows[r] : 0);
        text += "},";
        if (code >= 0x20 && code < 0x7F && code != '\\')
            text += fm_format(" /* 0x%02X '%c' */\n", code, static_cast<char>(code));
        else
            text += fm_format(" /* 0x%02X */\n", code);
    }
    text += "};\n";
    fm_append(out, text);
}
