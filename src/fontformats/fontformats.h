// Font formats: the 8x8 fonts of the rest of the world in one in-memory model.
// Readers turn a file's bytes into a font (or give one precise error: where in
// the file, which glyph, what is wrong); writers turn a font into a file's
// bytes, rewriting the file the font was read from in place when it is of the
// same format, so that everything the model does not hold is kept.
//
// Formats: fnt (the editor's 752 bytes), psf (PSF1 and PSF2, Unicode table,
// gzip), bdf (BDF 2.1), png (sheets of 16 columns of 8x8 cells), hex (Unifont
// hex lines), draw (Unifont's text drawing), c (a C array, written only) and
// raw (ROM dumps of 96, 128, 256 or 512 glyphs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- The font model -------------------------------------------------------
constexpr int FM_CELL = 8;  // every glyph is at most 8x8 dots: 8 row bytes

enum FmFormat : int16_t { FM_NONE, FM_FNT, FM_PSF, FM_BDF, FM_PNG, FM_HEX, FM_DRAW, FM_C, FM_RAW };

struct FmGlyph {
    uint8_t rows[FM_CELL] = {};   // top row first; bit 7 the leftmost dot
    std::vector<uint32_t> codes;  // the codes (code points) it is shown for; may be empty
};

struct FmFont {
    FmFormat format = FM_NONE;     // what it was read from
    std::vector<FmGlyph> glyphs;   // in file order
    bool unicode = false;          // codes are Unicode code points
    int width = FM_CELL;           // the source's cell in dots
    int height = FM_CELL;
    bool gzip = false;             // the file was gzip-compressed
    int psf_version = 0;           // 1 or 2 for a PSF
    int png_scale = 1;             // pixels a dot of a PNG sheet
    int png_rows = 0;              // rows of cells of a PNG sheet
    std::vector<uint8_t> bytes;    // the file as read (uncompressed): rewritten in place
};

// ---- Formats by name --------------------------------------------------------
// "fnt", "psf", ...; "?" for FM_NONE.
const char* fm_format_name(FmFormat format);
// The format named (the names above, and "psf1" and "psf2", which are psf);
// FM_NONE if none.
FmFormat fm_format_by_name(const char* name);
// Every format, a line each: name, extensions, "read" and "write" where it
// is, and what it holds (kalmo-convert --formats).
const char* fm_formats_text();
// The format a file name's extension names, without regard to case; FM_NONE
// for any other name (the caller's default applies).
FmFormat fm_format_of_name(const char* name);
// 1 when the name ends ".gz" (without regard to case).
bool fm_name_is_gzip(const char* name);

// ---- Reading ------------------------------------------------------------------
// The format recognised by content (gzip looked into); FM_NONE when none.
// Never FM_FNT or FM_RAW: those are known only by their size.
FmFormat fm_detect(const uint8_t* data, size_t size);

struct FmReadOptions {
    FmFormat from = FM_NONE;  // FM_NONE: by content, then by name, then by size
    int32_t first = -1;       // the code of a raw dump's first glyph; -1: by its size
};
// Reads a font; false with `error` set to one line ("NAME: WHERE: WHAT") when
// the bytes are no usable 8x8 font of the format.
bool fm_read(const uint8_t* data, size_t size, const char* name, const FmReadOptions& options,
             FmFont* font, std::string* error);

// ---- Glyphs by code ---------------------------------------------------------
// The glyph shown for code, or nullptr.
const FmGlyph* fm_glyph_for(const FmFont& font, uint32_t code);
// Sets the rows of the glyph of code; a new glyph for a code the font lacks
// when `add` is set (false when it lacks it and may not add).
bool fm_set_glyph(FmFont* font, uint32_t code, const uint8_t rows[FM_CELL], bool add);
// The glyphs of `from` replace those of the same code in `base`, which keeps
// everything else; codes base lacks are added where its format can hold them.
void fm_merge(FmFont* base, const FmFont& from);

// ---- Writing ------------------------------------------------------------------
struct FmWriteOptions {
    int psf_version = 0;  // 1 or 2; 0: the source's when it is a PSF, else 2
    bool gzip = false;  // compress (psf)
    int scale = 0;      // pixels a dot (png); 0: the source's, else 1
    std::string name;   // the array's name (c)
};
// The array name of a C file written to `path`: its name without folders or extensions.
std::string fm_c_name(const char* path);
// The file's bytes of `font` in `format`. A font read from that same format
// (and PSF version) is written by rewriting its bytes: only its glyphs are
// replaced. False with `error` set when the font can not be written so.
bool fm_write(const FmFont& font, FmFormat format, const FmWriteOptions& options,
              std::vector<uint8_t>* out, std::string* error);

// ---- Description ----------------------------------------------------------------
// Lines describing the font: format, glyph count, cell size, and whether it
// has a Unicode table; then the table, a line a glyph ("0x041 U+0041 U+0391").
std::string fm_describe(const FmFont& font);
