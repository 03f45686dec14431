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
    const Bytes& in;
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
// Remembers where each code was given: "" for a new code, else the error
// that names the line that gave it first.
std::string fm_repeated_code(std::map<uint32_t, size_t>* first_lines, uint32_t code, size_t line);
