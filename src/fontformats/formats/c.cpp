// C source (written only): "static const unsigned char NAME[N][H]; 8x1 to 8x32", entry i
// the glyph of number FIRST + i: 94 glyphs from 0x21, or 256 from 0x00 when
// the font has glyphs with dots below 256 outside 0x21 to 0x7E; each glyph's
// number and character in a comment.
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

constexpr uint32_t EDITOR_FIRST = 0x21, EDITOR_LAST = 0x7E;
constexpr uint32_t FULL_GLYPHS = 256;
constexpr const char* DEFAULT_NAME = "font";
constexpr const char* C_EXTENSIONS[] = {".h", ".c", nullptr};
// What a name taken from a file's name that is a keyword gets after it.
constexpr const char* KEYWORD_SUFFIX = "_font";
// The keywords of C (to C23, and asm of its common dialects): no array may be named so.
constexpr const char* C_KEYWORDS[] = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue",
    "default", "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if", "inline",
    "int", "long", "nullptr", "register", "restrict", "return", "short", "signed", "sizeof", "static",
    "static_assert", "struct", "switch", "thread_local", "true", "typedef", "typeof", "typeof_unqual",
    "union", "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool",
    "_Complex", "_Decimal128", "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn",
    "_Static_assert", "_Thread_local"};

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The name as a C identifier: other characters become "_", a leading digit
// gets one, a keyword gets KEYWORD_SUFFIX.
std::string identifier(const std::string& name) {
    std::string id;
    for (char c : name) id += is_identifier_char(c) ? c : '_';
    if (id.empty()) id = DEFAULT_NAME;
    if (is_digit(id[0])) id = "_" + id;
    if (fm_is_c_keyword(id)) id += KEYWORD_SUFFIX;
    return id;
}

}  // namespace

bool fm_is_c_keyword(const std::string& name) {
    for (const char* keyword : C_KEYWORDS)
        if (name == keyword) return true;
    return false;
}

bool fm_is_identifier(const std::string& name) {
    if (name.empty() || is_digit(name[0]) || fm_is_c_keyword(name)) return false;
    for (char c : name)
        if (!is_identifier_char(c)) return false;
    return true;
}

std::string fm_c_name(const char* path) {
    const char* base = std::strrchr(path, '/');
    std::string name = base ? base + 1 : path;
    return identifier(name.substr(0, name.find('.')));
}

namespace {

// The numbers the array of a font (numbered by position) holds.
void c_range(const FmFont& font, uint32_t* first, uint32_t* count) {
    *first = EDITOR_FIRST;
    *count = EDITOR_LAST - EDITOR_FIRST + 1;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number < FULL_GLYPHS && (glyph.number < EDITOR_FIRST || glyph.number > EDITOR_LAST) &&
            fm_has_dots(glyph)) {
            *first = 0;
            *count = FULL_GLYPHS;
        }
}

bool write_c(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string*) {
    uint32_t first, count;
    c_range(font, &first, &count);
    std::string id = identifier(options.name);
    const int height = font.height;
    std::string text = fm_format("/* %s: %u glyphs of 8x%d dots from 0x%02X, a byte a row from the top, "
                                 "bit 7 the leftmost dot */\n",
                                 id.c_str(), count, height, first);
    text += fm_format("static const unsigned char %s[%u][%d] = {\n", id.c_str(), count, height);
    for (uint32_t number = first; number < first + count; ++number) {
        const FmGlyph* glyph = fm_glyph_at(font, number);
        text += "    {";
        for (int r = 0; r < height; ++r) text += fm_format("%s0x%02X", r ? ", " : "", glyph ? glyph->rows[r] : 0);
        text += "},";
        if (number >= 0x20 && number < 0x7F && number != '\\')
            text += fm_format(" /* 0x%02X '%c' */\n", number, static_cast<char>(number));
        else
            text += fm_format(" /* 0x%02X */\n", number);
    }
    text += "};\n";
    fm_append(out, text);
    return true;
}

}  // namespace

extern const FmFormatRow fm_format_c = {
    .name = "c",
    .extensions = C_EXTENSIONS,
    .numbering = FM_BY_POSITION,
    .order = 80,
    .about = "static const unsigned char NAME[N][H]; 8x1 to 8x32",
    .write = write_c,
    .holds = "an array holds 0x00 to 0xFF only",
    .called = "C source",
    .numbers_written = c_range,
};
