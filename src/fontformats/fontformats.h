// Font formats: the fonts 8 dots wide and 1 to 32 tall of the rest of the
// world in one in-memory model.
// Readers turn a file's bytes into a font (or give one precise error: where in
// the file, which glyph, what is wrong); writers turn a font into a file's
// bytes, rewriting the file the font was read from in place when it is of the
// same format, so that everything the model does not hold is kept.
//
// Every format is one file of formats/ with one row (formats_internal.h):
// its name, its extensions, how its glyphs are numbered, its detector, reader
// and writers, and its own record of a file's layout. Nothing outside that
// file names the format: the rest goes by the row's fields. Formats: fnt (the
// editor's 752 bytes), psf (PSF1 and PSF2, Unicode table, gzip), bdf (BDF
// 2.1), pcf (read), png (sheets of 16 columns of 8x8 cells), hex (Unifont hex
// lines), draw (Unifont's text drawing), c (a C array, written only) and raw
// (ROM dumps of 96, 128, 256 or 512 glyphs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- The font model -------------------------------------------------------
constexpr int FM_CELL = 8;  // a glyph the model holds is 8 dots wide: a byte a row, bit 7 leftmost
// and 1 to 32 dots tall: a font has one cell of 8 x height dots.
constexpr int FM_MIN_HEIGHT = 1;
constexpr int FM_MAX_HEIGHT = 32;
// ---- Ceilings: the one set the editor's Load and Save and kalmo-convert share ----
// The largest glyph number and code point, and the most glyphs a font may hold.
constexpr uint32_t FM_MAX_NUMBER = 0x10FFFF;
constexpr size_t FM_MAX_GLYPHS = FM_MAX_NUMBER + 1;
// The most bytes of a font file, and of what a compressed one inflates to:
// room for the largest file any format writes of FM_MAX_GLYPHS glyphs (a
// BDF of every code, 117 MiB), so that whatever is written is read back. A
// longer file is refused whole, never read in part; a font whose file would
// be longer is not written.
constexpr size_t FM_MEBIBYTE = size_t{1} << 20;
constexpr size_t FM_MAX_FILE_MIB = 128;
constexpr size_t FM_MAX_FILE_BYTES = FM_MAX_FILE_MIB * FM_MEBIBYTE;
// A PCF glyph's bitmap is at most this many dots each way, also where glyphs
// larger than 8x32 are read to be described: a larger one is refused before
// its bits are read, since glyphs may share one bitmap.
constexpr int FM_MAX_CELL = 256;
// Pixels a dot of a PNG sheet at most: a sheet is at most 2048 x 2048 pixels.
constexpr int FM_MAX_SCALE = 16;

// A format is its row; FM_NONE is no format (and no file).
struct FmFormatRow;
using FmFormat = const FmFormatRow*;
constexpr FmFormat FM_NONE = nullptr;

// How a format numbers its glyphs: by their place in the file (PSF, PNG
// sheets, raw dumps, C arrays, the editor's file) or by their code (BDF's
// ENCODING, hex, draw).
enum FmNumbering : int16_t { FM_BY_POSITION, FM_BY_CODE };

struct FmGlyph {
    uint32_t number = 0;          // its position or its code, as the font is numbered
    uint8_t rows[FM_MAX_HEIGHT] = {};  // top row first, the font's height of them (the rest 0); bit 7 the leftmost dot
    // The code points its font's Unicode table gives it (may be none), in a
    // font numbered by position that has such a table. In every other font
    // it is empty: the glyph is shown for its number (see fm_codes_are_numbers).
    std::vector<uint32_t> codes;
};

// What a file of one format holds beyond the glyphs and its bytes (a PSF's
// version, a PNG sheet's scale and rows, a raw dump's first number): each
// format's own record, defined in its file and looked into only there.
struct FmLayout {
    virtual ~FmLayout() = default;
    // A field of the record by its name ("version", "scale", "rows",
    // "first"); -1 when it has none of that name.
    virtual long field(const char* name) const = 0;
    // What a description says of it after the format's name (" (PSF2)"); "" for nothing.
    virtual std::string about() const { return ""; }
    // The Unicode sequences of the file's table (U+0041,U+030A, of a console
    // font): no glyph's codes hold them.
    virtual size_t sequences() const { return 0; }
};

// Where a font came from: what a rewrite in place and a save in the same
// format need beyond the glyphs.
struct FmSource {
    FmFormat format = FM_NONE;   // FM_NONE: no file
    bool gzip = false;           // the file was gzip-compressed
    std::vector<uint8_t> bytes;  // the file as read (uncompressed), for the formats rewritten in place
    std::shared_ptr<const FmLayout> layout;  // the format's own record of the file; null when it keeps none
};
// A field of the source's layout record; -1 when it has none.
long fm_layout_field(const FmSource& source, const char* name);

// A property of a font as BDF and PCF hold them: FOUNDRY "Schumacher",
// PIXEL_SIZE 8; FONT is the font's name (its XLFD).
struct FmProperty {
    std::string name;
    std::string value;  // a string's text, or an integer's decimal digits
    bool is_string = false;
};

struct FmFont {
    FmNumbering numbering = FM_BY_POSITION;
    std::vector<FmGlyph> glyphs;  // by ascending number, each number once
    // Glyphs without a number in a font numbered by code (BDF's ENCODING -1,
    // a console font's glyphs without a code point), their `number` the
    // index they had: carried along and written where a format can.
    std::vector<FmGlyph> unnumbered;
    bool unicode = false;         // codes are Unicode code points
    // A font numbered by position without a table whose numbers are code
    // points all the same: the editor's 752-byte file, whose glyphs are "!"
    // to "~" by definition. A console font written from it maps them so; one
    // from a raw dump, a sheet or a console font without a table has none.
    bool numbers_are_code_points = false;
    // The cell in dots: 8 wide (or less) and FM_MIN_HEIGHT to FM_MAX_HEIGHT
    // tall; larger only when read with any_cell, to be described.
    int width = FM_CELL;
    int height = FM_CELL;
    size_t wide = 0;  // glyphs wider than 8 dots the file holds that were not read (hex's 16x16)
    // The properties of a PCF, in the order a BDF of it lists them (FONT
    // first): a new BDF of the font writes them; empty for any other font.
    std::vector<FmProperty> properties;
    FmSource source;
};

// A glyph of this font is shown for the code that is its number: the font is
// numbered by code, or by position without a Unicode table.
inline bool fm_codes_are_numbers(const FmFont& font) { return font.numbering == FM_BY_CODE || !font.unicode; }

// ---- Formats by name --------------------------------------------------------
// Every format, in the order detection tries them and listings show them.
const std::vector<FmFormat>& fm_formats();
// "fnt", "psf", ...; "?" for FM_NONE.
const char* fm_format_name(FmFormat format);
// How a message names the format ("C source"; else its name).
std::string fm_format_called(FmFormat format);
// The format named (the names above, and other names of a format, such as
// "psf1" and "psf2" of psf); FM_NONE if none.
FmFormat fm_format_by_name(const char* name);
// What a format's other name asks of its writer (psf1: a PSF of version 1);
// nothing for any other name.
struct FmWriteOptions;
void fm_named_write_options(const char* name, FmWriteOptions* options);
// The editor's own file: what a name of no format (or of one that can not
// be written) is written as.
FmFormat fm_editor_format();
// The format a file name's extension names, without regard to case, also
// before a ".gz" (".hex.gz" is hex, compressed); FM_NONE for any other name
// (the caller's default applies).
FmFormat fm_format_of_name(const char* name);
// 1 when the name ends ".gz" (without regard to case).
bool fm_name_is_gzip(const char* name);
FmNumbering fm_numbering(FmFormat format);
bool fm_can_read(FmFormat format);
bool fm_can_write(FmFormat format);
// The table of formats as lines for a listing, and their names "fnt, psf, ...".
std::string fm_formats_listing();
std::string fm_format_names();
// The names of the formats that are written, "fnt psf bdf ...", for a
// message that refuses a read-only one.
std::string fm_writable_format_names();

// ---- Reading ------------------------------------------------------------------
// The format recognised by content (gzip looked into); FM_NONE when none.
// Never one known only by its size (the editor's file, a raw dump).
FmFormat fm_detect(const uint8_t* data, size_t size);

struct FmReadOptions {
    FmFormat from = FM_NONE;  // FM_NONE: by content, then by name, then by size
    int32_t first = -1;       // the number of a raw dump's first glyph; -1: by its size
    bool any_cell = false;    // glyphs larger than 8x32 too (their top-left 8x32 dots kept), to describe them
    // The cell's height where the file does not say it (PNG sheets; raw
    // dumps of a size that is no 256 glyphs of 9 to 32 rows); 0: 8.
    int height = 0;
};
// Reads a font; false with `error` set to one line
// ("NAME: WHERE: WHAT") when the bytes are no usable font of the format.
bool fm_read(const uint8_t* data, size_t size, const char* name, const FmReadOptions& options,
             FmFont* font, std::string* error);
// The same, taking the file's bytes over: a font rewritten in place keeps
// them as its source instead of a copy.
bool fm_read(std::vector<uint8_t>&& data, const char* name, const FmReadOptions& options, FmFont* font,
             std::string* error);
// Reads a file as the editor's Load knows it: by its content (gzip looked
// into, and inflated once), a file known only by its size (a raw dump of 768,
// 1024, 2048 or 4096 bytes) by its name (.rom, .bin) and size. FM_KNOWN_NOT
// when the content is of no known format (nothing read); FM_KNOWN_UNUSABLE
// with `error` set when it is, but can not be read; FM_KNOWN_NO_MEMORY when
// memory ran out reading it (`error` set).
enum FmKnown : int16_t { FM_KNOWN_READ, FM_KNOWN_UNUSABLE, FM_KNOWN_NOT, FM_KNOWN_NO_MEMORY };
FmKnown fm_read_known(const uint8_t* data, size_t size, const char* name, FmFont* font, std::string* error);
// A font of at most 8x8 dots (what the editor's 752-byte file holds); false
// with `error` set to "NAME: glyphs are WxH, not 8x8" otherwise.
bool fm_is_8x8(const FmFont& font, const char* name, std::string* error);
// A font whose cell the model holds: 8 dots wide (or less), 1 to 32 tall;
// false with `error` set to "NAME: glyphs are WxH, not 8x1 to 8x32" otherwise.
bool fm_fits_cell(const FmFont& font, const char* name, std::string* error);
// "glyphs are WxH, not 8x1 to 8x32": a reader's reason for a cell it refuses.
std::string fm_cell_refused(long width, long height);
// The font's cell becomes 8 x height: each glyph keeps its top `height`
// rows or gains blank ones below, and is written anew, not over the file it
// was read from. The glyphs whose cut rows held dots.
size_t fm_set_height(FmFont* font, int height);

// ---- Glyphs by number and by code ----------------------------------------------
// Some row of the glyph has a dot set.
bool fm_has_dots(const FmGlyph& glyph);
// The glyph of a number, or nullptr.
const FmGlyph* fm_glyph_at(const FmFont& font, uint32_t number);
// The glyph of a number, added blank (in its place) when the font lacks it.
FmGlyph* fm_glyph_make(FmFont* font, uint32_t number);
// The glyph shown for code, or nullptr.
const FmGlyph* fm_glyph_for(const FmFont& font, uint32_t code);
// Sets the rows of the glyph of code; a new glyph for a code the font lacks
// when `add` is set (false when it lacks it and may not add).
bool fm_set_glyph(FmFont* font, uint32_t code, const uint8_t rows[FM_MAX_HEIGHT], bool add);
// `from` numbered as `numbering` numbers: kept by number when the two agree;
// from positions to codes through the Unicode table (without one, the
// position is the code); from codes to positions the code is the position.
FmFont fm_renumbered(const FmFont& from, FmNumbering numbering);
// The glyphs of `from` replace those of the same number in `base` (after
// renumbering as base's format numbers), which keeps everything else;
// numbers base lacks are added where its format can hold them.
void fm_merge(FmFont* base, const FmFont& from);

// ---- Codepages -----------------------------------------------------------------
constexpr uint32_t FM_NO_CODE = 0xFFFFFFFFu;  // a number a codepage gives no character
// The Unicode table a codepage makes: number n (below `count`) is the code
// point codes[n], or none for FM_NO_CODE. A font numbered by position gets it
// as its table (any it had is replaced); one numbered by codes that are no
// Unicode code points (a BDF of another charset) is numbered by it instead,
// a glyph whose code it does not map going on without a number. False, the
// font unchanged, for a font numbered by Unicode code points.
bool fm_set_codepage(FmFont* font, const uint32_t* codes, size_t count);

// ---- Writing ------------------------------------------------------------------
struct FmWriteOptions {
    int psf_version = 0;  // 1 or 2; 0: the source's when it is a PSF, else 2
    bool gzip = false;    // compress (any format: a name ending ".gz")
    int scale = 0;        // pixels a dot (png); 0: the source's, else 1
    std::string name;     // the array's name (c), the font's name (bdf); "" for the default
};
// The array name of a C file written to `path`: its base name without
// extensions, made a C identifier ("1-font.h" -> "_1_font", "int.h" -> "int_font").
std::string fm_c_name(const char* path);
// A C keyword ("int", "static", "_Bool"...).
bool fm_is_c_keyword(const std::string& name);
// A C identifier: a letter or "_", then letters, digits and "_"; no keyword.
bool fm_is_identifier(const std::string& name);
// The file's bytes of `font` in `format`. A font read from that same format
// (and PSF version) is written by rewriting its bytes: only its glyphs are
// replaced. False with `error` set when the font can not be written so.
bool fm_write(const FmFont& font, FmFormat format, const FmWriteOptions& options,
              std::vector<uint8_t>* out, std::string* error);

// What a save could not keep: glyphs holding dots that the file written does
// not hold as they are (numbers past its end, dots past its cell).
struct FmLoss {
    size_t glyphs = 0;
    std::string why;  // "" when none is lost
    // The Unicode sequences of the font's table that the file written does
    // not hold (only a console font rewritten in place keeps them).
    size_t sequences = 0;
    // What the file written can not give the tools of its format ("3 glyphs
    // above U+FFFF: the X font tools drop them"); "" for nothing.
    std::string caveat;
};
// Saving `font` over the file `name` in `format`: the one way the editor's
// Save and kalmo-convert write a file. `existing` is the file's bytes
// (nullptr when there is none or it can not be read). A file of the format
// is rewritten in place (only its glyphs replaced), else it is written anew
// from the font (and its own source). `loss` tells what the file can not hold.
bool fm_save_over(const FmFont& font, const char* name, FmFormat format, const FmWriteOptions& options,
                  const uint8_t* existing, size_t existing_size, std::vector<uint8_t>* out, FmLoss* loss,
                  std::string* error);

// ---- Description ----------------------------------------------------------------
// Lines describing the font: format, glyph count, cell, numbering, first and
// last number, and whether it has a Unicode table ("unicode table: yes, N
// code points", "unicode table: no", or no table because its numbers are
// code points); with `every_glyph` then a line a glyph, its number and the
// code points its table gives it ("0x041 U+0041 U+0391").
std::string fm_describe(const FmFont& font, bool every_glyph);
