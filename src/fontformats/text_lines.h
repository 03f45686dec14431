// Lines of a text file for the line-based readers (hex, draw): each line
// without its ending, with its number from 1.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fontformats/formats_internal.h"

struct FmTextLine {
    size_t number;
    std::string text;
};
// The lines of a file one at a time (a file of many lines costs no more than its longest).
struct FmLines {
    FmIn in;
    size_t at = 0;
    size_t number = 0;
    bool next(FmTextLine* line);
};
// text without the blanks and tabs at its end.
std::string fm_strip_end(const std::string& text);
// "CODE:" at the start of text: the code and the offset after the colon;
// false when the text does not start so (or the code passes U+10FFFF).
bool fm_code_prefix(const std::string& text, uint32_t* code, size_t* after);
int fm_hex_digit(char c);
// "CODE:" at the start of the first line that is not blank, then hex digits
// (or, for a drawing, a row of its dots) to the line's end: how hex lines and
// drawings are known.
bool fm_code_line(const uint8_t* data, size_t size, bool drawing);
// Hex lines (hex.cpp): a drawing may hold some too.
bool fm_read_hex(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error);
// The codes given and their lines, 8 bytes a glyph: a code given twice is
// found once all are read (or when another error stops the reading), and
// reported as where the reading would first have met it.
struct FmSeenCodes {
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // code, line
    void add(uint32_t code, size_t line) { seen.emplace_back(code, static_cast<uint32_t>(line)); }
    // "LINE: glyph CODE: given before, at line FIRST" for the code given a
    // second time first, at a line up to `last_line`; "" when there is none.
    std::string repeat_until(size_t last_line) const;
};
