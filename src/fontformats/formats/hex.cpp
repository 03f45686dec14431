// GNU Unifont's hex lines: "0041:183C66667E666600", the code in hex, a colon
// and two hex digits a row of 8 dots from the top: 32 digits for Unifont's
// 8x16 half-width glyphs, 16 for 8x8 (this program's use of the line
// format), 2 to 62 for 8x1 to 8x31; every glyph of a file has one height.
// Unifont's wider glyphs (64 digits: 16x16, 96, 128) are not read, only
// counted. Glyphs are numbered by their code.
#include <algorithm>
#include <cstdint>

#include "fontformats/text_lines.h"

namespace {

constexpr const char* HEX_EXTENSIONS[] = {".hex", nullptr};
constexpr size_t DIGITS_A_ROW = 2;
constexpr size_t MAX_NARROW_DIGITS = 62;  // 8x31: 64 digits are a 16x16 glyph
constexpr int WIDE_READ_PAST = 16;  // Unifont's full-width glyphs: counted and passed over
constexpr size_t MAX_CODE_DIGITS = 8;
constexpr size_t HEX_CODE_MIN_DIGITS = 2;

// Sizes of the other glyphs of Unifont, named when refused.
struct OtherSize {
    size_t digits;
    const char* cell;
    int width, height;
};
constexpr OtherSize OTHER_SIZES[] = {
    {64, "16x16", 16, 16}, {96, "24x16", 24, 16}, {128, "32x16", 32, 16}};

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

// What a glyph of `digits` hex digits is: a glyph 8 dots wide of the font's
// height (the first one read sets it), or a wider one, counted and not read
// (*wide set); false with error set when it is neither.
bool glyph_size(size_t digits, const std::string& where, const FmReadOptions& options, FmFont* font, bool* wide,
                std::string* error) {
    *wide = false;
    for (const OtherSize& other : OTHER_SIZES)
        if (other.digits == digits) {
            if (!options.any_cell && other.width == WIDE_READ_PAST) {
                *wide = true;
                ++font->wide;
                return true;
            }
            if (!options.any_cell) {
                *error = where + ": a " + other.cell + " glyph, not 8 wide";
                return false;
            }
            font->width = std::max(font->width, other.width);
            font->height = std::max(font->height, other.height);
            return true;
        }
    if (digits == 0 || digits % DIGITS_A_ROW != 0 || digits > MAX_NARROW_DIGITS) {
        *error = where + fm_format(": %zu hex digits, not two a row of 8 dots for 1 to 31 rows", digits);
        return false;
    }
    const int height = static_cast<int>(digits / DIGITS_A_ROW);
    if (options.any_cell) {
        font->height = font->glyphs.empty() && font->height == FM_CELL ? height : std::max(font->height, height);
        return true;
    }
    if (!font->glyphs.empty() && height != font->height) {
        *error = where + fm_format(": an 8x%d glyph, the glyphs before are 8x%d", height, font->height);
        return false;
    }
    font->height = height;
    return true;
}

// The top-left 8 x 32 dots of a glyph of `digits` hex digits.
void glyph_rows(const std::string& text, size_t at, size_t digits, uint8_t* rows) {
    bool narrow = digits <= MAX_NARROW_DIGITS;
    size_t height = narrow ? digits / DIGITS_A_ROW : 16;
    size_t row_digits = digits / height;
    for (size_t r = 0; r < static_cast<size_t>(FM_MAX_HEIGHT) && r < height; ++r) {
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

// One line's glyph (*wide set for one not read); false with error set when the line is none.
bool hex_line(const FmTextLine& line, const std::string& text, const FmReadOptions& options, FmFont* font,
              FmGlyph* glyph, bool* wide, std::string* error) {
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
    if (!glyph_size(digits, where, options, font, wide, error)) return false;
    glyph->number = code;
    if (*wide) return true;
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
        bool wide = false;
        if (!hex_line(line, text, options, font, &glyph, &wide, error)) {
            std::string repeat = seen.repeat_until(line.number - 1);
            if (!repeat.empty()) *error = repeat;
            return false;
        }
        seen.add(glyph.number, line.number);
        if (!wide) font->glyphs.push_back(glyph);
        // One glyph more than there are codes: the first code given twice is among
        // those read, and the rest of a long file costs nothing more.
        if (font->glyphs.size() > FM_MAX_GLYPHS) break;
    }
    *error = seen.repeat_until(SIZE_MAX);
    if (!error->empty()) return false;
    if (font->glyphs.empty()) {
        *error = font->wide ? fm_format("line 1: no glyph 8 dots wide: %zu glyphs are 16 wide", font->wide)
                                   : "line 1: no glyphs";
        return false;
    }
    font->unicode = true;
    return true;
}

namespace {

bool detect_hex(const uint8_t* data, size_t size) { return fm_code_line(data, size, false); }

// One line a glyph, in the order of the codes: two digits a row of the cell.
bool write_hex(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string* error) {
    out->clear();
    if (static_cast<size_t>(font.height) * DIGITS_A_ROW > MAX_NARROW_DIGITS) {
        *error = fm_format("hex holds 8x1 to 8x%zu glyphs, not 8x%d (%zu digits are a 16x16 glyph)",
                           MAX_NARROW_DIGITS / DIGITS_A_ROW, font.height, MAX_NARROW_DIGITS + DIGITS_A_ROW);
        return false;
    }
    for (const FmGlyph& glyph : font.glyphs) {
        std::string line = fm_format("%04X:", glyph.number);
        for (int r = 0; r < font.height; ++r) line += fm_format("%02X", glyph.rows[r]);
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
    .about = "Unifont hex lines: 8x16 (16x16 counted, not read), 8x8 0041:183C66667E666600, 8x1 to 8x31",
    .detect = detect_hex,
    .read = fm_read_hex,
    .write = write_hex,
    .holds = "a glyph without a code has no place",
};
