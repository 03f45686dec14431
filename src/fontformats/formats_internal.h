// The readers and writers of each format, the table that names them, and
// their shared helpers; used inside the font formats only. A reader gets the
// bytes of a file (uncompressed) and sets `error` to "WHERE: WHAT" (the
// file's name is put in front by fm_read, which also keeps the source); a
// writer appends the file's bytes to `out`, from a font numbered as its
// format numbers (fm_write renumbers), except the PSF writer, which lays out
// a font numbered by code for the console itself.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/codec.h"
#include "fontformats/fontformats.h"

using Bytes = std::vector<uint8_t>;

// The bytes a reader reads, where they are (a file's buffer, or inflated).
struct FmIn {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    FmIn() = default;
    FmIn(const uint8_t* data, size_t size) : bytes(data), count(size) {}
    FmIn(const Bytes& b) : bytes(b.data()), count(b.size()) {}  // NOLINT: a view of any byte vector
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const uint8_t* data() const { return bytes; }
    const uint8_t& operator[](size_t i) const { return bytes[i]; }
    const uint8_t* begin() const { return bytes; }
    const uint8_t* end() const { return bytes + count; }
};

// ---- The table of formats -----------------------------------------------------
using FmDetect = bool (*)(const uint8_t* data, size_t size);
using FmReader = bool (*)(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
using FmWriter = bool (*)(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
struct FmFormatRow {
    FmFormat format;
    const char* name;
    const char* const* extensions;  // ends with nullptr; the first is the one listed first
    FmNumbering numbering;
    FmDetect detect;    // by content; nullptr: known by its name or size only
    FmReader read;      // nullptr: written only
    FmWriter write;     // a new file; nullptr: read only
    FmWriter rewrite;   // the font's source file with its glyphs replaced; nullptr: always written anew
    const char* about;  // what --formats says of it
    const char* holds;  // why a glyph is not written in a new file of it
};
// The row of a format; nullptr for FM_NONE.
const FmFormatRow* fm_row(FmFormat format);
// The format whose detect accepts the (uncompressed) bytes; FM_NONE when none.
FmFormat fm_detect_plain(const uint8_t* data, size_t size);
// The format a file of this size and no known content is (fnt, raw); FM_NONE when none.
FmFormat fm_format_of_size(size_t size);

// ---- Places and messages ----------------------------------------------------
std::string fm_at_byte(size_t offset);
std::string fm_at_line(size_t line);
std::string fm_glyph_number(size_t glyph);
// printf into a std::string.
std::string fm_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text from a file, for a message: bytes below 0x20, 0x7F and above as \xHH.
std::string fm_quoted(const std::string& text);

// ---- Per format ---------------------------------------------------------------
bool fm_detect_psf(const uint8_t* data, size_t size);
bool fm_detect_bdf(const uint8_t* data, size_t size);
bool fm_detect_png(const uint8_t* data, size_t size);
bool fm_detect_hex(const uint8_t* data, size_t size);
bool fm_detect_draw(const uint8_t* data, size_t size);
bool fm_detect_pcf(const uint8_t* data, size_t size);

bool fm_read_fnt(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_fnt(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_read_psf(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_psf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
bool fm_rewrite_psf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_read_bdf(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_bdf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
bool fm_rewrite_bdf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_read_png(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_png(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_read_hex(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_hex(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_read_draw(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_draw(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_write_c(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
// The numbers the C array of a font (numbered by position) holds.
void fm_c_range(const FmFont& font, uint32_t* first, uint32_t* count);

// options.first: the number of glyph 0, or -1 for the one its size implies.
bool fm_read_raw(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
bool fm_write_raw(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);
bool fm_rewrite_raw(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error);

bool fm_read_pcf(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);

// ---- gzip ---------------------------------------------------------------------------
bool fm_is_gzip(const uint8_t* data, size_t size);

// ---- Shared by the readers and writers ----------------------------------------------
// Every (code, glyph index) pair of the font, ordered by code, each code once
// (the first glyph that has it).
struct FmCodeGlyph {
    uint32_t code;
    size_t glyph;
};
std::vector<FmCodeGlyph> fm_codes_in_order(const FmFont& font);
void fm_append(Bytes* out, const std::string& text);
// A glyph count a reader is about to hold, checked against the model's ceiling.
bool fm_glyph_count_ok(size_t count, std::string* error);
// Glyphs read in file order, then put in order of their numbers (the first
// of a number kept).
void fm_sort_glyphs(FmFont* font);
