// The readers and writers of each format and their shared helpers, used by
// the dispatch in fontformats.cpp only. A reader gets the bytes of a file
// (uncompressed) and sets `error` to "WHERE: WHAT" (the file's name is put in
// front by fm_read, which also keeps the bytes of the formats rewritten in
// place); a writer appends the file's bytes to `out`.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fontformats/codec.h"
#include "fontformats/fontformats.h"

using Bytes = std::vector<uint8_t>;

// ---- Places and messages ----------------------------------------------------
std::string fm_at_byte(size_t offset);
std::string fm_at_line(size_t line);
std::string fm_glyph_number(size_t glyph);
// printf into a std::string.
std::string fm_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Per format ---------------------------------------------------------------
bool fm_read_fnt(const Bytes& in, FmFont* font, std::string* error);
void fm_write_fnt(const FmFont& font, Bytes* out);

bool fm_read_psf(const Bytes& in, FmFont* font, std::string* error);
// version: 1 or 2, or 0 for the source's (2 for a source of another format).
bool fm_write_psf(const FmFont& font, int version, Bytes* out, std::string* error);

bool fm_read_bdf(const Bytes& in, FmFont* font, std::string* error);
bool fm_write_bdf(const FmFont& font, Bytes* out, std::string* error);

bool fm_read_png(const Bytes& in, FmFont* font, std::string* error);
bool fm_write_png(const FmFont& font, int scale, Bytes* out, std::string* error);

bool fm_read_hex(const Bytes& in, FmFont* font, std::string* error);
void fm_write_hex(const FmFont& font, Bytes* out);

bool fm_read_draw(const Bytes& in, FmFont* font, std::string* error);
void fm_write_draw(const FmFont& font, Bytes* out);

void fm_write_c(const FmFont& font, const std::string& name, Bytes* out);

// first: the code of glyph 0, or -1 for the one its size implies.
bool fm_read_raw(const Bytes& in, int32_t first, FmFont* font, std::string* error);
void fm_write_raw(const FmFont& font, Bytes* out);

// ---- gzip ---------------------------------------------------------------------------
// A bound against compression bombs: far more than any bitmap font.
constexpr size_t FM_GZIP_MAX_INFLATED_BYTES = 64u << 20;
bool fm_is_gzip(const uint8_t* data, size_t size);

// ---- Shared by the writers -------------------------------------------------------
// Every (code, glyph index) pair of the font, ordered by code, each code once
// (the first glyph that has it).
struct FmCodeGlyph {
    uint32_t code;
    size_t glyph;
};
std::vector<FmCodeGlyph> fm_codes_in_order(const FmFont& font);
void fm_append(Bytes* out, const std::string& text);
