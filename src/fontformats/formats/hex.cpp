// GNU Unifont's hex lines for 8x8 glyphs: "0041:183C66667E666600", the code
// in hex, a colon and 16 hex digits, two a row from the top. (Unifont's own
// tools read 32 digits as 8x16; 16 digits for 8x8 is this program's use of
// the line format.) Glyphs are numbered by their code.
#include <algorithm>
#include <cstdint>

#include "fontformats/text_lines.h"

namespace {

constexpr const char* HEX_EXTENSIONS[] = {".hex", nullptr};
constexpr size_t DIGITS_8X8 = FM_CELL * 2;
constexpr size_t MAX_CODE_DIGITS = 8;
constexpr size_t HEX_CODE_MIN_DIGITS = 2;

// Sizes of the other glyphs of Unifont, named when refused.
struct OtherSize {
    size_t digits;
    const char* cell;
    int width, height;
};
constexpr OtherSize OTHER_SIZES[] = {
    {32, "8x16", 8, 16}, {64, "16x16", 16, 16}, {96, "24x16", 24, 16}, {128, "32x16", 32, 16}};

// The first line that is not blank: [begin, end) without its line ending.
void first_line(const uint8_t* data, size_t size, size_t* begin, size_t* end) {
    size_t i = 0;
    while (i < size && (data[i] == '\n' || data[i] == '\r' || data[i] == ' ' || data[i] == '\t')) ++i;
    size_t j = i;
    while (j < size && data[j] != '\n' && data[j] != '\r') ++j;
    *begin = i;
    *end = j;
}

}  // namespace

bool fm_code_line(const uint8_t* data, size_t size, bool drawing) {
    size_t b, e;
    first_line(data, size, &b, &e);
    size_t i = b;
    while (i < e && fm_hex_digit(static_cast<char>(data[i])) >= 0) ++i;
    size_t digits = i - b;
    if (digits < HEX_CODE_MIN_DIGITS || digits > MAX_CODE_DIGITS || i >= e || data[i] != ':') return false;
    ++i;
    if (drawing && i < e && data[i] == '\t') ++i;
    size_t start = i;
    while (i < e && (drawing ? (data[i] == '-' || data[i] == '#') : fm_hex_digit(static_cast<char>(data[i])) >= 0)) ++i;
    while (i < e && (data[i] == ' ' || data[i] == '\t')) ++i;
    return i == e && i > start;
}

namespace {

// The size of a glyph of `digits` hex digits; false when it is none Unifont has.
bool glyph_size(size_t digits, const std::string& where, const FmReadOptions& options, FmFont* font,
                std::string* error) {
    if (digits == DIGITS_8X8) return true;
    for (const OtherSize& other : OTHER_SIZES)
        if (other.digits == digits) {
            if (!options.any_cell) {
                *error = where + ": a " + other.cell + " glyph, not 8x8";
                return false;
            }
            font->width = std::max(font->width, other.width);
            font->height = std::max(font->height, other.height);
            return true;
        }
    *error = where + fm_format(": %zu hex digits, an 8x8 glyph has %zu", digits, DIGITS_8X8);
    return false;
}

// The top-left 8x8 dots of a glyph of `digits` hex digits.
void glyph_rows(const std::string& text, size_t at, size_t digits, uint8_t* rows) {
    size_t height = digits == DIGITS_8X8 ? FM_CELL : 16;
    size_t row_digits = digits / height;
    for (size_t r = 0; r < FM_CELL && r < height; ++r) {
        size_t i = at + r * row_digits;
        rows[r] = static_cast<uint8_t>(fm_hex_digit(text[i]) << 4 | fm_hex_digit(text[i + 1]));
    }
}

}  // namespace

int fm_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}


bool FmLines::next(FmTextLine* line) {
    if (at >= in.size()) return false;
    size_t end = at;
    while (end < in.size() && in[end] != '\n') ++end;
    size_t stop = end;
    if (stop > at && in[stop - 1] == '\r') --stop;
    line->number = ++number;
    line->text.assign(reinterpret_cast<const char*>(in.data()) + at, stop - at);
    at = end + 1;
    return true;
}

std::string fm_strip_end(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
}

bool fm_code_prefix(const std::string& text, uint32_t* code, size_t* after) {
    size_t i = 0;
    uint64_t value = 0;
    while (i < text.size() && i <= MAX_CODE_DIGITS && fm_hex_digit(text[i]) >= 0)
        value = value << 4 | static_cast<uint64_t>(fm_hex_digit(text[i++]));
    if (i == 0 || i > MAX_CODE_DIGITS || i >= text.size() || text[i] != ':' || value > FM_MAX_NUMBER) return false;
    *code = static_cast<uint32_t>(value);
    *after = i + 1;
    return true;
}

std::string FmSeenCodes::repeat_until(size_t last_line) const {
    std::vector<std::pair<uint32_t, uint32_t>> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    size_t best = 0;  // the second line of a code given twice, the earliest one; 0: none
    for (size_t i = 1; i < sorted.size(); ++i) {
        bool second = sorted[i].first == sorted[i - 1].first && (i < 2 || sorted[i - 2].first != sorted[i].first);
        if (second && sorted[i].second <= last_line && (best == 0 || sorted[i].second < sorted[best].second)) best = i;
    }
    if (best == 0) return "";
    return fm_at_line(sorted[best].second) +
           fm_format(": glyph %04X: given before, at line %u", sorted[best].first, sorted[best - 1].second);
}

namespace {

// The lines that hold anything: as many glyphs as a hex file can have.
size_t lines_with_text(const FmIn& in) {
    size_t count = 0;
    bool text = false;
    for (uint8_t b : in) {
        if (b == '\n') {
            count += text;
            text = false;
        } else if (b != ' ' && b != '\t' && b != '\r') {
            text = true;
        }
    }
    return count + text;
}

// One line's glyph; false with error set when the line is none.
bool hex_line(const FmTextLine& line, const std::string& text, const FmReadOptions& options, FmFont* font,
              FmGlyph* glyph, std::string* error) {
    uint32_t code;
    size_t at;
    if (!fm_code_prefix(text, &code, &at)) {
        *error = fm_at_line(line.number) + ": no \"CODE:\" in front of the glyph";
        return false;
    }
    std::string where = fm_at_line(line.number) + fm_format(": glyph %04X", code);
    for (size_t i = at; i < text.size(); ++i)
        if (fm_hex_digit(text[i]) < 0) {
            *error = where + ": bad hex digit '" + fm_quoted(std::string(1, text[i])) + "'";
            return false;
        }
    size_t digits = text.size() - at;
    if (!glyph_size(digits, where, options, font, error)) return false;
    glyph->number = code;
    glyph_rows(text, at, digits, glyph->rows);
    return true;
}

}  // namespace

bool fm_read_hex(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    FmSeenCodes seen;
    // No more glyphs than codes: more lines than that give a code twice.
    size_t glyphs = std::min(lines_with_text(in), FM_MAX_GLYPHS);
    font->glyphs.reserve(glyphs);
    seen.seen.reserve(glyphs);
    FmLines lines{in};
    FmTextLine line;
    while (lines.next(&line)) {
        std::string text = fm_strip_end(line.text);
        if (text.empty()) continue;
        FmGlyph glyph;
        if (!hex_line(line, text, options, font, &glyph, error)) {
            std::string repeat = seen.repeat_until(line.number - 1);
            if (!repeat.empty()) *error = repeat;
            return false;
        }
        seen.add(glyph.number, line.number);
        font->glyphs.push_back(glyph);
        // One glyph more than there are codes: the first code given twice is among
        // those read, and the rest of a long file costs nothing more.
        if (font->glyphs.size() > FM_MAX_GLYPHS) break;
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

namespace {

bool detect_hex(const uint8_t* data, size_t size) { return fm_code_line(data, size, false); }

// One line a glyph, in the order of the codes.
bool write_hex(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string*) {
    out->clear();
    for (const FmGlyph& glyph : font.glyphs) {
        std::string line = fm_format("%04X:", glyph.number);
        for (uint8_t row : glyph.rows) line += fm_format("%02X", row);
        fm_append(out, line + "\n");
    }
    return true;
}

}  // namespace

extern const FmFormatRow fm_format_hex = {
    .name = "hex",
    .extensions = HEX_EXTENSIONS,
    .numbering = FM_BY_CODE,
    .order = 60,
    .about = "Unifont hex lines of 8x8 glyphs: 0041:183C66667E666600",
    .detect = detect_hex,
    .read = fm_read_hex,
    .write = write_hex,
    .holds = "a glyph without a code has no place",
};
