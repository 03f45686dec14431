// The table of formats: one row a format, from which come the names, the
// extensions, detection by content and size, the numbering, the listing of
// --formats and the reader and writers of fm_read and fm_write.
#include <algorithm>
#include <cstring>
#include <string>
#include <iterator>

#include "fontformats/formats_internal.h"

namespace {

constexpr const char* FNT_EXTENSIONS[] = {".fnt", nullptr};
constexpr const char* PSF_EXTENSIONS[] = {".psf", ".psfu", ".psf.gz", ".psfu.gz", nullptr};
constexpr const char* BDF_EXTENSIONS[] = {".bdf", nullptr};
constexpr const char* PNG_EXTENSIONS[] = {".png", nullptr};
constexpr const char* HEX_EXTENSIONS[] = {".hex", nullptr};
constexpr const char* DRAW_EXTENSIONS[] = {".draw", ".txt", nullptr};
constexpr const char* C_EXTENSIONS[] = {".h", ".c", nullptr};
constexpr const char* RAW_EXTENSIONS[] = {".rom", ".bin", nullptr};
constexpr const char* PCF_EXTENSIONS[] = {".pcf", ".pcf.gz", nullptr};

// Detection tries the rows in this order.
constexpr FmFormatRow FORMATS[] = {
    {FM_FNT, "fnt", FNT_EXTENSIONS, FM_BY_POSITION, nullptr, fm_read_fnt, fm_write_fnt, nullptr,
     "the editor's 752 bytes, glyphs 0x21-0x7E (also any other name)",
     "fnt holds 0x21 to 0x7E only"},
    {FM_PSF, "psf", PSF_EXTENSIONS, FM_BY_POSITION, fm_detect_psf, fm_read_psf, fm_write_psf, fm_rewrite_psf,
     "PSF1 and PSF2 with a Unicode table, gzip",
     "a console font holds 512 glyphs"},
    {FM_BDF, "bdf", BDF_EXTENSIONS, FM_BY_CODE, fm_detect_bdf, fm_read_bdf, fm_write_bdf, fm_rewrite_bdf,
     "BDF 2.1 with a bounding box of at most 8x8", "a glyph without a code has no place"},
    {FM_PCF, "pcf", PCF_EXTENSIONS, FM_BY_CODE, fm_detect_pcf, fm_read_pcf, nullptr, nullptr,
     "X11's compiled bitmap fonts, gzip; read only", ""},
    {FM_PNG, "png", PNG_EXTENSIONS, FM_BY_POSITION, fm_detect_png, fm_read_png, fm_write_png, nullptr,
     "16 columns of 8x8 cells: 6 rows from 0x20, 8 or 16 rows from 0x00",
     "a sheet holds 0x00 to 0xFF only"},
    {FM_HEX, "hex", HEX_EXTENSIONS, FM_BY_CODE, fm_detect_hex, fm_read_hex, fm_write_hex, nullptr,
     "Unifont hex lines of 8x8 glyphs: 0041:183C66667E666600",
     "a glyph without a code has no place"},
    {FM_DRAW, "draw", DRAW_EXTENSIONS, FM_BY_CODE, fm_detect_draw, fm_read_draw, fm_write_draw, nullptr,
     "Unifont's hexdraw text drawing", "a glyph without a code has no place"},
    {FM_C, "c", C_EXTENSIONS, FM_BY_POSITION, nullptr, nullptr, fm_write_c, nullptr,
     "static const unsigned char NAME[N][8]", "an array holds 0x00 to 0xFF only"},
    {FM_RAW, "raw", RAW_EXTENSIONS, FM_BY_POSITION, nullptr, fm_read_raw, fm_write_raw, fm_rewrite_raw,
     "768, 1024, 2048 or 4096 bytes; written as 2048 (4096 for more than 256 glyphs)",
     "a dump holds 0x000 to 0x1FF only"},
};

// Other names of rows.
struct Alias {
    const char* name;
    FmFormat format;
};
constexpr Alias ALIASES[] = {{"psf1", FM_PSF}, {"psf2", FM_PSF}};

constexpr const char* GZIP_EXTENSION = ".gz";
constexpr size_t FNT_SIZE = 752;
constexpr size_t RAW_SIZES[] = {768, 1024, 2048, 4096};
constexpr int LISTING_NAME_COLUMNS = 6;
constexpr int LISTING_GAP = 2;  // spaces after the widest list of extensions

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(const char* name, const char* suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (s > n) return false;
    for (size_t i = 0; i < s; ++i)
        if (lower(name[n - s + i]) != lower(suffix[i])) return false;
    return true;
}

}  // namespace

const FmFormatRow* fm_row(FmFormat format) {
    for (const FmFormatRow& row : FORMATS)
        if (row.format == format) return &row;
    return nullptr;
}

const char* fm_format_name(FmFormat format) {
    const FmFormatRow* row = fm_row(format);
    return row ? row->name : "?";
}

FmFormat fm_format_by_name(const char* name) {
    for (const FmFormatRow& row : FORMATS)
        if (std::strcmp(row.name, name) == 0) return row.format;
    for (const Alias& alias : ALIASES)
        if (std::strcmp(alias.name, name) == 0) return alias.format;
    return FM_NONE;
}

// The longest extension that ends the name wins (".psf.gz" over a ".gz" of
// none); a name that ends ".gz" after none is of the format it names before
// it (".hex.gz" is hex).
FmFormat fm_format_of_name(const char* name) {
    FmFormat best = FM_NONE;
    size_t best_length = 0;
    for (const FmFormatRow& row : FORMATS)
        for (const char* const* e = row.extensions; *e; ++e)
            if (std::strlen(*e) > best_length && ends_with_ignoring_case(name, *e)) {
                best = row.format;
                best_length = std::strlen(*e);
            }
    if (best != FM_NONE || !fm_name_is_gzip(name)) return best;
    return fm_format_of_name(std::string(name, std::strlen(name) - std::strlen(GZIP_EXTENSION)).c_str());
}

bool fm_name_is_gzip(const char* name) { return ends_with_ignoring_case(name, GZIP_EXTENSION); }

FmNumbering fm_numbering(FmFormat format) {
    const FmFormatRow* row = fm_row(format);
    return row ? row->numbering : FM_BY_POSITION;
}

bool fm_can_read(FmFormat format) {
    const FmFormatRow* row = fm_row(format);
    return row && row->read;
}

bool fm_can_write(FmFormat format) {
    const FmFormatRow* row = fm_row(format);
    return row && row->write;
}

FmFormat fm_detect_plain(const uint8_t* data, size_t size) {
    for (const FmFormatRow& row : FORMATS)
        if (row.detect && row.detect(data, size)) return row.format;
    return FM_NONE;
}

FmFormat fm_format_of_size(size_t size) {
    if (size == FNT_SIZE) return FM_FNT;
    if (std::find(std::begin(RAW_SIZES), std::end(RAW_SIZES), size) != std::end(RAW_SIZES)) return FM_RAW;
    return FM_NONE;
}

// The extensions column is as wide as the widest list of them, so none runs
// into "read".
std::string fm_formats_listing() {
    std::string extensions[std::size(FORMATS)];
    size_t widest = 0;
    for (size_t i = 0; i < std::size(FORMATS); ++i) {
        for (const char* const* e = FORMATS[i].extensions; *e; ++e)
            extensions[i] += std::string(extensions[i].empty() ? "" : " ") + *e;
        widest = std::max(widest, extensions[i].size());
    }
    const int columns = static_cast<int>(widest) + LISTING_GAP;
    std::string text;
    for (size_t i = 0; i < std::size(FORMATS); ++i) {
        const FmFormatRow& row = FORMATS[i];
        text += fm_format("%-*s%-*s%-5s %-5s  %s\n", LISTING_NAME_COLUMNS, row.name, columns, extensions[i].c_str(),
                          row.read ? "read" : "", row.write ? "write" : "", row.about);
    }
    return text;
}

std::string fm_format_names() {
    std::string text;
    for (const FmFormatRow& row : FORMATS) text += std::string(text.empty() ? "" : ", ") + row.name;
    return text;
}

std::string fm_writable_format_names() {
    std::string text;
    for (const FmFormatRow& row : FORMATS)
        if (row.write) text += std::string(text.empty() ? "" : " ") + row.name;
    return text;
}
