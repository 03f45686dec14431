// GNU Unifont's hex lines for 8x8 glyphs: "0041:183C66667E666600", the code
// in hex, a colon and 16 hex digits, two a row from the top.
#include "fontformats/text_lines.h"

namespace {

// Four dots a digit: 8 rows of 2 digits make 16.
constexpr size_t DIGITS_8X8 = FM_CELL * 2;
constexpr size_t MAX_CODE_DIGITS = 8;
constexpr uint32_t MAX_CODE = 0x10FFFF;

// Sizes of the other glyphs of Unifont, named when refused.
struct OtherSize {
    size_t digits;
    const char* cell;
};
// Digits are width times height over 4: 8x16 is 128 dots, so 32 digits.
constexpr OtherSize OTHER_SIZES[] = {{32, "8x16"}, {64, "16x16"}, {96, "24x16"}, {128, "32x16"}};

}  // namespace

// The value 0 to 15, or -1, which callers use as the test for a character that is no hex digit.
int fm_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits at '\n' and drops one '\r' before it. Empty lines are kept so that the numbers, from 1,
// match the file: "a\r\n\nb" gives 1 "a", 2 "" and 3 "b". A newline at the very end starts no
// further line.
std::vector<FmTextLine> fm_text_lines(const Bytes& in) {
    std::vector<FmTextLine> lines;
    size_t at = 0, number = 0;
    while (at < in.size()) {
        size_t end = at;
        while (end < in.size() && in[end] != '\n') ++end;
        size_t stop = end;
        if (stop > at && in[stop - 1] == '\r') --stop;
        lines.push_back({++number, std::string(reinterpret_cast<const char*>(in.data()) + at, stop - at)});
        at = end + 1;
    }
    return lines;
}

// Only the end is stripped: a line indented with a blank still fails fm_code_prefix.
std::string fm_strip_end(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
}

// For "0041:18" code becomes 0x41 and after 5, the index behind the colon. Both are left untouched
// on failure.
bool fm_code_prefix(const std::string& text, uint32_t* code, size_t* after) {
    size_t i = 0;
    uint64_t value = 0;
    // Takes up to nine digits, one more than allowed, so that a code too long is noticed; the
    // 64-bit value holds them without overflow.
    while (i < text.size() && i <= MAX_CODE_DIGITS && fm_hex_digit(text[i]) >= 0)
        value = value << 4 | static_cast<uint64_t>(fm_hex_digit(text[i++]));
    if (i == 0 || i > MAX_CODE_DIGITS || i >= text.size() || text[i] != ':' || value > MAX_CODE) return false;
    *code = static_cast<uint32_t>(value);
    *after = i + 1;
    return true;
}

std::string fm_repeated_code(std::map<uint32_t, size_t>* first_lines, uint32_t code, size_t line) {
    // emplace leaves an existing entry alone, so the message names the line that gave the code
    // first.
    auto [at, added] = first_lines->emplace(code, line);
    if (added) return "";
    return fm_at_line(line) + fm_format(": glyph %04X: given before, at line %zu", code, at->second);
}

// Stops at the first bad line; glyphs of the lines before it are by then already in the font.
bool fm_read_hex(const Bytes& in, FmFont* font, std::string* error) {
    std::map<uint32_t, size_t> first_lines;
    for (const FmTextLine& line : fm_text_lines(in)) {
        std::string text = fm_strip_end(line.text);
        if (text.empty()) continue;
        uint32_t code;
        size_t at;
        if (!fm_code_prefix(text, &code, &at)) {
            *error = fm_at_line(line.number) + ": no \"CODE:\" in front of the glyph";
            return false;
        }
        std::string where = fm_at_line(line.number) + fm_format(": glyph %04X", code);
        // Checked before the count, so a stray character is named as such, and the decoding below
        // never shifts a -1.
        for (size_t i = at; i < text.size(); ++i)
            if (fm_hex_digit(text[i]) < 0) {
                *error = where + fm_format(": bad hex digit '%c'", text[i]);
                return false;
            }
        size_t digits = text.size() - at;
        if (digits != DIGITS_8X8) {
            for (const OtherSize& other : OTHER_SIZES)
                if (other.digits == digits) {
                    *error = where + ": a " + other.cell + " glyph, not 8x8";
                    return false;
                }
            *error = where + fm_format(": %zu hex digits, an 8x8 glyph has %zu", digits, DIGITS_8X8);
            return false;
        }
        FmGlyph glyph;
        // Row r is made of digits 2r and 2r+1 after the colon, the high half first: "18" becomes
        // 0x18, the dots of bits 4 and 3.
        for (int r = 0; r < FM_CELL; ++r)
            glyph.rows[r] = static_cast<uint8_t>(fm_hex_digit(text[at + 2 * static_cast<size_t>(r)]) << 4 |
                                                 fm_hex_digit(text[at + 2 * static_cast<size_t>(r) + 1]));
        *error = fm_repeated_code(&first_lines, code, line.number);
        // An empty string means the code is new, so error is also left empty after a good line.
        if (!error->empty()) return false;
        glyph.codes.push_back(code);
        font->glyphs.push_back(glyph);
    }
    // Reached with an empty file or one of blank lines only.
    if (font->glyphs.empty()) {
        *error = "line 1: no glyphs";
        return false;
    }
    font->unicode = true;
    return true;
}

// One line a code, in the order of the codes; glyphs without a code are left out.
void fm_write_hex(const FmFont& font, Bytes* out) {
    out->clear();
    // A glyph with several codes gets a line for each, and no code comes twice, which fm_read_hex
    // would refuse.
    for (const FmCodeGlyph& pair : fm_codes_in_order(font)) {
        // Padded to four digits at least; longer codes keep all theirs: 0x41 gives "0041", 0x1F600
        // gives "1F600".
        std::string line = fm_format("%04X:", pair.code);
        for (uint8_t row : font.glyphs[pair.glyph].rows) line += fm_format("%02X", row);
        fm_append(out, line + "\n");
    }
}
