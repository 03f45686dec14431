// The text drawing of Unifont's hexdraw: "0041:", a tab and the first row of
// 8 characters ("-" clear, "#" set), each further row after a tab on a line
// of its own, and a blank line after each glyph. Hex lines may be mixed in,
// as hexdraw leaves glyphs it does not draw as they are.
#include "fontformats/text_lines.h"

namespace {

constexpr char CLEAR = '-';
constexpr char SET = '#';

// A row of the drawing (after its tab); false with error set when it is none.
bool draw_row(const std::string& row, const std::string& where, uint8_t* bits, std::string* error) {
    for (char c : row)
        if (c != CLEAR && c != SET) {
            *error = where + fm_format(": '%c' in a row (rows are '-' and '#')", c);
            return false;
        }
    if (row.size() != FM_CELL) {
        *error = where + fm_format(": a row of %zu dots, not 8", row.size());
        return false;
    }
    *bits = 0;
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == SET) *bits = static_cast<uint8_t>(*bits | (0x80 >> i));
    return true;
}

}  // namespace

bool fm_read_draw(const Bytes& in, FmFont* font, std::string* error) {
    std::vector<FmTextLine> lines = fm_text_lines(in);
    std::map<uint32_t, size_t> first_lines;
    size_t i = 0;
    while (i < lines.size()) {
        std::string text = fm_strip_end(lines[i].text);
        if (text.empty()) {
            ++i;
            continue;
        }
        uint32_t code;
        size_t at;
        if (!fm_code_prefix(text, &code, &at)) {
            *error = fm_at_line(lines[i].number) + ": no \"CODE:\" in front of the glyph";
            return false;
        }
        std::string where = fm_at_line(lines[i].number) + fm_format(": glyph %04X", code);
        *error = fm_repeated_code(&first_lines, code, lines[i].number);
        if (!error->empty()) return false;
        std::string first = text.substr(at);
        FmGlyph glyph;
        glyph.codes.push_back(code);
        if (!first.empty() && first[0] != '\t' && first[0] != CLEAR && first[0] != SET) {
            // A hex line among the drawings.
            Bytes one(text.begin(), text.end());
            FmFont hex;
            std::string hex_error;
            if (!fm_read_hex(one, &hex, &hex_error)) {
                *error = fm_at_line(lines[i].number) + hex_error.substr(hex_error.find(':'));
                return false;
            }
            font->glyphs.push_back(hex.glyphs[0]);
            ++i;
            continue;
        }
        if (!first.empty() && first[0] == '\t') first.erase(0, 1);
        int rows = 0;
        if (!draw_row(first, where, &glyph.rows[rows++], error)) return false;
        ++i;
        while (i < lines.size() && !lines[i].text.empty() && lines[i].text[0] == '\t') {
            std::string row = fm_strip_end(lines[i].text.substr(1));
            std::string row_where = fm_at_line(lines[i].number) + fm_format(": glyph %04X", code);
            if (rows == FM_CELL) {
                *error = row_where + ": more than 8 rows, not an 8x8 glyph";
                return false;
            }
            if (!draw_row(row, row_where, &glyph.rows[rows++], error)) return false;
            ++i;
        }
        if (rows != FM_CELL) {
            *error = where + fm_format(": %d rows, not 8", rows);
            return false;
        }
        font->glyphs.push_back(glyph);
    }
    if (font->glyphs.empty()) {
        *error = "line 1: no glyphs";
        return false;
    }
    font->unicode = true;
    return true;
}

void fm_write_draw(const FmFont& font, Bytes* out) {
    out->clear();
    for (const FmCodeGlyph& pair : fm_codes_in_order(font)) {
        std::string text = fm_format("%04X:", pair.code);
        for (uint8_t row : font.glyphs[pair.glyph].rows) {
            text += '\t';
            for (int i = 0; i < FM_CELL; ++i) text += (row & (0x80 >> i)) ? SET : CLEAR;
            text += '\n';
        }
        fm_append(out, text + "\n");
    }
}
