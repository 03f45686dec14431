// The text drawing of Unifont's hexdraw: "0041:", a tab and the first row of
// 8 characters ("-" clear, "#" set), each further row after a tab on a line
// of its own (1 to 32 rows, as many for every glyph of a file), and a blank
// line after each glyph. Hex lines may be mixed in,
// as hexdraw leaves glyphs it does not draw as they are. Glyphs are numbered
// by their code.
#include <cstdint>

#include "fontformats/text_lines.h"

namespace {

constexpr const char* DRAW_EXTENSIONS[] = {".draw", ".txt", nullptr};

constexpr char CLEAR = '-';
constexpr char SET = '#';

// A row of the drawing (after its tab); false with error set when it is none.
bool draw_row(const std::string& row, const std::string& where, uint8_t* bits, std::string* error) {
    for (char c : row)
        if (c != CLEAR && c != SET) {
            *error = where + ": '" + fm_quoted(std::string(1, c)) + "' in a row (rows are '-' and '#')";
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

// One hex line among the drawings; *rows its height.
bool hex_glyph(const FmTextLine& line, const FmReadOptions& options, FmGlyph* glyph, int* rows, std::string* error) {
    Bytes one(line.text.begin(), line.text.end());
    FmFont hex;
    std::string hex_error;
    if (!fm_read_hex(one, options, &hex, &hex_error)) {
        *error = fm_at_line(line.number) + hex_error.substr(hex_error.find(':'));
        return false;
    }
    *glyph = hex.glyphs[0];
    *rows = hex.height;
    return true;
}

// The rows after the first: lines that start with a tab. `line` is left on
// the first line that is not one (its `number` 0 at the end of the file).
bool further_rows(FmLines* lines, FmTextLine* line, uint32_t code, FmGlyph* glyph, int* rows, std::string* error) {
    while (true) {
        if (!lines->next(line)) {
            line->number = 0;
            return true;
        }
        if (line->text.empty() || line->text[0] != '\t') return true;
        std::string row = fm_strip_end(line->text.substr(1));
        std::string where = fm_at_line(line->number) + fm_format(": glyph %04X", code);
        if (*rows == FM_MAX_HEIGHT) {
            *error = where + fm_format(": more than %d rows", FM_MAX_HEIGHT);
            return false;
        }
        if (!draw_row(row, where, &glyph->rows[(*rows)++], error)) return false;
    }
}

// The glyph whose first line is *line, read to the line after it (*have
// false at the end of the file); its code goes to `seen`, its height to *rows.
bool draw_glyph(FmLines* lines, FmTextLine* line, bool* have, const FmReadOptions& options, FmGlyph* glyph,
                FmSeenCodes* seen, int* rows, std::string* error) {
    std::string text = fm_strip_end(line->text);
    uint32_t code;
    size_t at;
    if (!fm_code_prefix(text, &code, &at)) {
        *error = fm_at_line(line->number) + ": no \"CODE:\" in front of the glyph";
        return false;
    }
    std::string where = fm_at_line(line->number) + fm_format(": glyph %04X", code);
    seen->add(code, line->number);
    std::string first = text.substr(at);
    if (!first.empty() && first[0] != '\t' && first[0] != CLEAR && first[0] != SET) {
        if (!hex_glyph(FmTextLine{line->number, text}, options, glyph, rows, error)) return false;
        *have = lines->next(line);
        return true;
    }
    glyph->number = code;
    if (!first.empty() && first[0] == '\t') first.erase(0, 1);
    *rows = 0;
    if (!draw_row(first, where, &glyph->rows[(*rows)++], error)) return false;
    if (!further_rows(lines, line, code, glyph, rows, error)) return false;
    *have = line->number != 0;
    return true;
}


bool read_draw(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    FmLines lines{in};
    FmSeenCodes seen;
    FmTextLine line;
    bool have = lines.next(&line);
    while (have) {
        if (fm_strip_end(line.text).empty()) {
            have = lines.next(&line);
            continue;
        }
        size_t start = line.number;
        FmGlyph glyph;
        int rows = 0;
        bool drawn = draw_glyph(&lines, &line, &have, options, &glyph, &seen, &rows, error);
        // Every glyph has the first one's height.
        if (drawn && !font->glyphs.empty() && rows != font->height) {
            *error = fm_at_line(start) + fm_format(": glyph %04X: %d rows, the glyphs before have %d", glyph.number,
                                                   rows, font->height);
            drawn = false;
        }
        if (!drawn) {
            // A code given twice is met at its glyph's first line, before the glyph's own faults.
            std::string repeat = seen.repeat_until(start);
            if (!repeat.empty()) *error = repeat;
            return false;
        }
        font->height = rows;
        font->glyphs.push_back(glyph);
    }
    *error = seen.repeat_until(SIZE_MAX);
    if (!error->empty()) return false;
    if (font->glyphs.empty()) {
        *error = "line 1: no glyphs";
        return false;
    }
    font->unicode = true;
    return true;
}

bool write_draw(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    out->clear();
    for (const FmGlyph& glyph : font.glyphs) {
        std::string text = fm_format("%04X:", glyph.number);
        for (int r = 0; r < font.height; ++r) {
            const uint8_t row = glyph.rows[r];
            text += '\t';
            for (int i = 0; i < FM_CELL; ++i) text += (row & (0x80 >> i)) ? SET : CLEAR;
            text += '\n';
        }
        fm_append(out, text + "\n");
    }
    return true;
}

bool detect_draw(const uint8_t* data, size_t size) { return fm_code_line(data, size, true); }

}  // namespace

extern const FmFormatRow fm_format_draw = {
    .name = "draw",
    .extensions = DRAW_EXTENSIONS,
    .numbering = FM_BY_CODE,
    .order = 70,
    .about = "Unifont's hexdraw text drawing; 8x1 to 8x32",
    .detect = detect_draw,
    .read = read_draw,
    .write = write_draw,
    .holds = "a glyph without a code has no place",
};
