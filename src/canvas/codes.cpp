// Ctrl+U: the Unicode codes of the glyph under the editor cursor, shown and
// edited in the header band ("codes? U+2502 U+2503"), stored as one step of
// the history. A font numbered by code has its glyphs' codes as their numbers.
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "gfx/gfx.h"
#include "ui/ui.h"

namespace {

constexpr const char* CODES_TITLE = "Codes of %04X";
constexpr const char* CODES_PROMPT = "codes? ";
constexpr int16_t CODES_FIELD_X = 56;  // just after the prompt
constexpr int16_t BAND_RIGHT = 511;    // the header band's last column
constexpr int16_t CODES_COLUMNS = (BAND_RIGHT + 1 - CODES_FIELD_X) / UI_CHAR_WIDTH;
constexpr int16_t CODES_FIELD_MAX = UI_INPUT_LONG_MAX;
constexpr const char* CODES_BAD = "\"%.16s\":not a code from U+0000 to U+10FFFF.";
constexpr const char* CODES_BY_CODE = "U+%04X:a glyph of this font is numbered by its code.";
constexpr int MESSAGE_BYTES = 80;
constexpr int TITLE_BYTES = sizeof "Codes of 10FFFF";
constexpr uint32_t SURROGATE_FIRST = 0xD800;
constexpr uint32_t SURROGATE_LAST = 0xDFFF;
constexpr int MAX_DIGITS = 6;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One code: U+ (or u+) and hex digits, or the digits alone.
bool parse_code(const std::string& word, uint32_t* code) {
    size_t at = word.size() > 2 && (word[0] == 'U' || word[0] == 'u') && word[1] == '+' ? 2 : 0;
    if (word.size() - at > MAX_DIGITS || at == word.size()) return false;
    uint32_t value = 0;
    for (; at < word.size(); ++at) {
        const int digit = hex_digit(word[at]);
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    if (value > CV_LAST_NUMBER || (value >= SURROGATE_FIRST && value <= SURROGATE_LAST)) return false;
    *code = value;
    return true;
}

// The codes of the text, split at blanks and commas, each once in the order
// typed; false with the first bad word.
bool parse_codes(const std::string& text, std::vector<uint32_t>* codes, std::string* bad) {
    codes->clear();
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c != ' ' && c != ',') {
            word += c;
            continue;
        }
        if (word.empty()) continue;
        uint32_t code = 0;
        if (!parse_code(word, &code)) {
            *bad = word;
            return false;
        }
        bool seen = false;
        for (uint32_t known : *codes) seen = seen || known == code;
        if (!seen) codes->push_back(code);
        word.clear();
    }
    return true;
}

std::string text_of(const std::vector<uint32_t>& codes) {
    std::string text;
    for (uint32_t code : codes) {
        char one[sizeof " U+10FFFF"];
        std::snprintf(one, sizeof one, "%sU+%04X", text.empty() ? "" : " ", static_cast<unsigned>(code));
        text += one;
    }
    return text;
}

}  // namespace

InTask<> cv_codes_edit() {
    const uint32_t number = cv_view_number(cv_cursor_x(), cv_cursor_y());
    char message[MESSAGE_BYTES];
    char title[TITLE_BYTES];
    std::snprintf(title, sizeof title, CODES_TITLE, static_cast<unsigned>(number));
    ui_header(title, CODES_PROMPT, GR_WHITE);
    if (cv_font_by_code()) {
        std::snprintf(message, sizeof message, CODES_BY_CODE, static_cast<unsigned>(number));
        co_await ui_message(message);
        co_return;
    }
    const std::vector<uint32_t> before = cv_font_codes(number);
    char text[CODES_FIELD_MAX + 1] = {};
    const std::string shown = text_of(before);
    shown.copy(text, static_cast<size_t>(CODES_FIELD_MAX - 1));  // room for the input cursor
    gr_full_view();
    const int16_t answer =
        co_await ui_input_long(CODES_FIELD_X, UI_PROMPT_Y, CODES_COLUMNS, CODES_FIELD_MAX, text);
    gr_restore_view();
    if (answer < 0) co_return;
    std::vector<uint32_t> codes;
    std::string bad;
    if (!parse_codes(text, &codes, &bad)) {
        std::snprintf(message, sizeof message, CODES_BAD, bad.c_str());
        co_await ui_message(message);
        co_return;
    }
    if (codes == before) co_return;
    cv_history_begin();
    cv_font_set_codes(number, codes);
    co_await cv_history_commit();
    cv_info_update();
}
