// The row of each format, the table that holds them, and the shared helpers
// of their readers and writers; used inside the font formats only. A reader
// gets the bytes of a file (uncompressed) and sets `error` to "WHERE: WHAT"
// (the file's name is put in front by fm_read, which also keeps the source);
// a writer appends the file's bytes to `out`, from a font numbered as its
// format numbers (fm_write renumbers), except a writer that lays out codes
// itself (its row says so), which gets a font numbered by code as it is.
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
// A format: one row, defined with designated initialisers in the format's own
// file of formats/ as `extern const FmFormatRow fm_format_NAME` (NAME its file
// name), which the build lists for format_table.cpp. Everything the shared
// code does differently for a format is a field of its row.
struct FmFormatRow {
    const char* name;
    const char* const* extensions;  // ends with nullptr; the first is the one listed first
    FmNumbering numbering;
    int order;                      // detection and listings take the rows by ascending order
    const char* about;              // what --formats says of it
    FmDetect detect = nullptr;      // by content; nullptr: known by its name or size only
    FmReader read = nullptr;        // nullptr: written only
    FmWriter write = nullptr;       // a new file; nullptr: read only
    // The font's source file with its glyphs replaced; nullptr: always
    // written anew. It may write anew itself when the options ask for another
    // kind of file of the format.
    FmWriter rewrite = nullptr;
    const char* holds = "";         // why a glyph is not written in a new file of it
    const char* called = nullptr;   // how a message names it; nullptr: by its name
    // The sizes of a file known by its size alone (no content tells), ending with 0.
    const size_t* sizes = nullptr;
    // A file of one of its sizes is of this format, also when its name names
    // another format known by size (752 bytes are the editor's, even as .rom).
    bool size_over_name = false;
    bool editor_file = false;       // the editor's own file (fm_editor_format)
    // The writer takes a font numbered by code as it is and lays the codes out
    // itself (a console font's Unicode table), instead of a font renumbered.
    bool lays_out_codes = false;
    // A file rewritten in place keeps its count of glyphs: none can be added.
    bool keeps_glyph_count = false;
    // A damaged gzip stream is taken for a file of it (what is shipped compressed).
    bool gzip = false;
    // Another name of the format and what it asks of the writer (psf1); false for any other name.
    bool (*alias)(const char* name, FmWriteOptions* options) = nullptr;
    // How a file written over the font's source of this format is read back to
    // see what it kept (a raw dump from the source's first number).
    void (*read_back)(const FmSource& source, FmReadOptions* options) = nullptr;
    // The numbers a new file of it holds, for a format that can not be read
    // back (a font numbered by position): [*first, *first + *count).
    void (*numbers_written)(const FmFont& font, uint32_t* first, uint32_t* count) = nullptr;
    // What a file written of it can not give the tools of its ecosystem, for
    // one line to the user ("3 glyphs above U+FFFF: the X font tools drop
    // them"), from the font read back from it; "" for nothing.
    std::string (*caveat)(const FmFont& written) = nullptr;
};
// The format whose detect accepts the (uncompressed) bytes; FM_NONE when none.
FmFormat fm_detect_plain(const uint8_t* data, size_t size);
// The format a file of this size and no known content is (fnt, raw); FM_NONE when none.
FmFormat fm_format_of_size(size_t size);
// The format a damaged gzip stream is taken for.
FmFormat fm_gzip_format();

// The source's layout record of type Layout (the reading format's own), or
// nullptr when it has none of that type.
template <typename Layout>
const Layout* fm_layout(const FmSource& source) {
    return dynamic_cast<const Layout*>(source.layout.get());
}

// ---- Places and messages ----------------------------------------------------
std::string fm_at_byte(size_t offset);
std::string fm_at_line(size_t line);
std::string fm_glyph_number(size_t glyph);
// printf into a std::string.
std::string fm_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text from a file, for a message: bytes below 0x20, 0x7F and above as \xHH.
std::string fm_quoted(const std::string& text);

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
