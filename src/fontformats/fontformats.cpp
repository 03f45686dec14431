// The formats by name and by content, the dispatch of reading and writing to
// each format's module, glyphs by code and the merge of two fonts.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "fontformats/text_lines.h"

namespace {

struct FormatName {
    FmFormat format;
    const char* name;
};
constexpr FormatName FORMAT_NAMES[] = {
    {FM_FNT, "fnt"}, {FM_PSF, "psf"}, {FM_BDF, "bdf"}, {FM_PNG, "png"}, {FM_HEX, "hex"},
    {FM_DRAW, "draw"}, {FM_C, "c"}, {FM_RAW, "raw"}, {FM_PSF, "psf1"}, {FM_PSF, "psf2"},
};

struct Extension {
    const char* suffix;
    FmFormat format;
};
// Matched against the end of the name (without regard to case); no suffix
// here ends another, so their order does not matter.
constexpr Extension EXTENSIONS[] = {
    {".psf.gz", FM_PSF}, {".psfu.gz", FM_PSF}, {".psf", FM_PSF}, {".psfu", FM_PSF},
    {".bdf", FM_BDF},    {".png", FM_PNG},     {".hex", FM_HEX}, {".draw", FM_DRAW},
    {".txt", FM_DRAW},   {".h", FM_C},         {".c", FM_C},     {".rom", FM_RAW},
    {".bin", FM_RAW},    {".fnt", FM_FNT},
};

constexpr uint8_t PSF1_MAGIC[] = {0x36, 0x04};
constexpr uint8_t PSF2_MAGIC[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t PNG_MAGIC[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr const char* BDF_MAGIC = "STARTFONT";
constexpr size_t FNT_SIZE = 752;
constexpr size_t RAW_SIZES[] = {768, 1024, 2048, 4096};
constexpr size_t HEX_CODE_MIN_DIGITS = 2;
constexpr size_t HEX_CODE_MAX_DIGITS = 8;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(const char* name, const char* suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (s > n) return false;
    for (size_t i = 0; i < s; ++i)
        if (lower(name[n - s + i]) != lower(suffix[i])) return false;
    return true;
}

bool starts_with(const uint8_t* data, size_t size, const uint8_t* magic, size_t magic_size) {
    return size >= magic_size && std::memcmp(data, magic, magic_size) == 0;
}

// The first line that is not blank: [begin, end) without its line ending.
void first_line(const uint8_t* data, size_t size, size_t* begin, size_t* end) {
    size_t i = 0;
    while (i < size && (data[i] == '\n' || data[i] == '\r' || data[i] == ' ' || data[i] == '\t')) ++i;
    size_t j = i;
    while (j < size && data[j] != '\n' && data[j] != '\r') ++j;
    *begin = i;
    *end = j;
}

// "CODE:" at the start of a line, then what `rest` accepts up to the line's end.
bool code_line(const uint8_t* data, size_t size, bool drawing) {
    size_t b, e;
    first_line(data, size, &b, &e);
    size_t i = b;
    while (i < e && fm_hex_digit(static_cast<char>(data[i])) >= 0) ++i;
    size_t digits = i - b;
    if (digits < HEX_CODE_MIN_DIGITS || digits > HEX_CODE_MAX_DIGITS || i >= e || data[i] != ':') return false;
    ++i;
    if (drawing && i < e && data[i] == '\t') ++i;
    size_t start = i;
    while (i < e && (drawing ? (data[i] == '-' || data[i] == '#') : fm_hex_digit(static_cast<char>(data[i])) >= 0)) ++i;
    while (i < e && (data[i] == ' ' || data[i] == '\t')) ++i;
    return i == e && i > start;
}

FmFormat detect_plain(const uint8_t* data, size_t size) {
    if (starts_with(data, size, PSF1_MAGIC, sizeof PSF1_MAGIC)) return FM_PSF;
    if (starts_with(data, size, PSF2_MAGIC, sizeof PSF2_MAGIC)) return FM_PSF;
    if (starts_with(data, size, PNG_MAGIC, sizeof PNG_MAGIC)) return FM_PNG;
    size_t b, e;
    first_line(data, size, &b, &e);
    size_t magic = std::strlen(BDF_MAGIC);
    if (e - b >= magic && std::memcmp(data + b, BDF_MAGIC, magic) == 0) return FM_BDF;
    if (code_line(data, size, false)) return FM_HEX;
    if (code_line(data, size, true)) return FM_DRAW;
    return FM_NONE;
}

bool is_raw_size(size_t size) {
    return std::find(std::begin(RAW_SIZES), std::end(RAW_SIZES), size) != std::end(RAW_SIZES);
}

bool has_code(const FmGlyph& glyph, uint32_t code) {
    return std::find(glyph.codes.begin(), glyph.codes.end(), code) != glyph.codes.end();
}

// A font rewritten in place from its bytes keeps its glyph table: PSF glyphs
// can not be added that way (their count and table are the file's).
bool can_add_glyphs(const FmFont& font) { return !(font.format == FM_PSF && !font.bytes.empty()); }

}  // namespace

// ---- Places and messages ----------------------------------------------------
std::string fm_format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string fm_at_byte(size_t offset) { return fm_format("byte %zu", offset); }
std::string fm_at_line(size_t line) { return fm_format("line %zu", line); }
std::string fm_glyph_number(size_t glyph) { return fm_format("glyph %zu", glyph); }

void fm_append(Bytes* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }

std::vector<FmCodeGlyph> fm_codes_in_order(const FmFont& font) {
    std::vector<FmCodeGlyph> pairs;
    for (size_t g = 0; g < font.glyphs.size(); ++g)
        for (uint32_t code : font.glyphs[g].codes) pairs.push_back({code, g});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const FmCodeGlyph& a, const FmCodeGlyph& b) { return a.code < b.code; });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const FmCodeGlyph& a, const FmCodeGlyph& b) { return a.code == b.code; }),
                pairs.end());
    return pairs;
}

// ---- Formats by name --------------------------------------------------------
const char* fm_format_name(FmFormat format) {
    for (const FormatName& f : FORMAT_NAMES)
        if (f.format == format) return f.name;
    return "?";
}

FmFormat fm_format_by_name(const char* name) {
    for (const FormatName& f : FORMAT_NAMES)
        if (std::strcmp(f.name, name) == 0) return f.format;
    return FM_NONE;
}

FmFormat fm_format_of_name(const char* name) {
    for (const Extension& e : EXTENSIONS)
        if (ends_with_ignoring_case(name, e.suffix)) return e.format;
    return FM_NONE;
}

bool fm_name_is_gzip(const char* name) { return ends_with_ignoring_case(name, ".gz"); }

// ---- Reading ------------------------------------------------------------------
FmFormat fm_detect(const uint8_t* data, size_t size) {
    if (!fm_is_gzip(data, size)) return detect_plain(data, size);
    Bytes inner;
    std::string ignored;
    // A damaged stream is still a compressed console font to the user.
    if (!fm_gunzip(data, size, FM_GZIP_MAX_INFLATED_BYTES, &inner, &ignored)) return FM_PSF;
    return detect_plain(inner.data(), inner.size());
}

bool fm_read(const uint8_t* data, size_t size, const char* name, const FmReadOptions& options,
             FmFont* font, std::string* error) {
    *font = FmFont{};
    Bytes in;
    bool gzip = fm_is_gzip(data, size) && options.from != FM_FNT && options.from != FM_RAW;
    std::string where;
    if (gzip) {
        if (!fm_gunzip(data, size, FM_GZIP_MAX_INFLATED_BYTES, &in, &where)) {
            *error = std::string(name) + ": " + where;
            return false;
        }
    } else {
        in.assign(data, data + size);
    }
    FmFormat format = options.from;
    if (format == FM_NONE) format = detect_plain(in.data(), in.size());
    if (format == FM_NONE) format = fm_format_of_name(name);
    if (format == FM_NONE && in.size() == FNT_SIZE) format = FM_FNT;
    if (format == FM_NONE && is_raw_size(in.size())) format = FM_RAW;

    bool ok = false;
    switch (format) {
        case FM_FNT: ok = fm_read_fnt(in, font, &where); break;
        case FM_PSF: ok = fm_read_psf(in, font, &where); break;
        case FM_BDF: ok = fm_read_bdf(in, font, &where); break;
        case FM_PNG: ok = fm_read_png(in, font, &where); break;
        case FM_HEX: ok = fm_read_hex(in, font, &where); break;
        case FM_DRAW: ok = fm_read_draw(in, font, &where); break;
        case FM_RAW: ok = fm_read_raw(in, options.first, font, &where); break;
        case FM_C: where = "C source is written only, never read"; break;
        case FM_NONE:
            where = fm_format("%zu bytes: not a font of a known format", in.size());
            break;
    }
    if (!ok) {
        *error = std::string(name) + ": " + where;
        *font = FmFont{};
        return false;
    }
    font->format = format;
    font->gzip = gzip;
    // What is rewritten in place: the file as read.
    if (format == FM_PSF || format == FM_BDF || format == FM_RAW) font->bytes = std::move(in);
    return true;
}

// ---- Glyphs by code ---------------------------------------------------------
const FmGlyph* fm_glyph_for(const FmFont& font, uint32_t code) {
    for (const FmGlyph& glyph : font.glyphs)
        if (has_code(glyph, code)) return &glyph;
    return nullptr;
}

bool fm_set_glyph(FmFont* font, uint32_t code, const uint8_t rows[FM_CELL], bool add) {
    bool found = false;
    for (FmGlyph& glyph : font->glyphs)
        if (has_code(glyph, code)) {
            std::memcpy(glyph.rows, rows, FM_CELL);
            found = true;
        }
    if (found || !add || !can_add_glyphs(*font)) return found;
    FmGlyph glyph;
    std::memcpy(glyph.rows, rows, FM_CELL);
    glyph.codes.push_back(code);
    font->glyphs.push_back(glyph);
    return true;
}

void fm_merge(FmFont* base, const FmFont& from) {
    for (const FmGlyph& glyph : from.glyphs)
        for (uint32_t code : glyph.codes) fm_set_glyph(base, code, glyph.rows, true);
}

// ---- Writing ------------------------------------------------------------------
bool fm_write(const FmFont& font, FmFormat format, const FmWriteOptions& options, Bytes* out,
              std::string* error) {
    out->clear();
    switch (format) {
        case FM_FNT: fm_write_fnt(font, out); return true;
        case FM_PSF: {
            Bytes plain;
            if (!fm_write_psf(font, options.psf_version, &plain, error)) return false;
            if (!options.gzip) {
                *out = std::move(plain);
                return true;
            }
            if (fm_gzip(plain, out)) return true;
            *error = "the compression failed";
            return false;
        }
        case FM_BDF: return fm_write_bdf(font, out, error);
        case FM_PNG: return fm_write_png(font, options.scale, out, error);
        case FM_HEX: fm_write_hex(font, out); return true;
        case FM_DRAW: fm_write_draw(font, out); return true;
        case FM_C: fm_write_c(font, options.name, out); return true;
        case FM_RAW: fm_write_raw(font, out); return true;
        case FM_NONE: break;
    }
    *error = "no format to write";
    return false;
}

// ---- Description ----------------------------------------------------------------
std::string fm_describe(const FmFont& font) {
    std::string format = fm_format_name(font.format);
    if (font.format == FM_PSF) format += fm_format(" (PSF%d)", font.psf_version);
    if (font.gzip) format += ", gzip";
    size_t codes = 0;
    for (const FmGlyph& glyph : font.glyphs) codes += glyph.codes.size();
    std::string text = "format: " + format + "\n";
    text += fm_format("glyphs: %zu\n", font.glyphs.size());
    text += fm_format("cell: %dx%d\n", font.width, font.height);
    if (!font.unicode) return text + "unicode table: no\n";
    text += fm_format("unicode table: yes, %zu code points\n", codes);
    // Then the table: each glyph's index and its code points.
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        text += fm_format("0x%03zx", g);
        for (uint32_t code : font.glyphs[g].codes) text += fm_format(" U+%04X", code);
        text += "\n";
    }
    return text;
}
