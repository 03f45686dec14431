// The view: which six rows of sixteen numbers of the font the canvas shows,
// the keys that move it (PgUp, PgDn, with SHIFT one row, Home) and Go to,
// which asks for a number in the header band.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

constexpr uint32_t DESIGN_TOP_ROW = CV_DESIGN_FIRST / CV_ROW_NUMBERS;  // 2
constexpr uint32_t LOWEST_LAST_ROW = 0x0F;  // every font has the rows 0x00 to 0xFF at least

constexpr const char* GO_TO_TITLE = "Go to";
constexpr const char* GO_TO_PROMPT = "number? ";
constexpr int16_t GO_TO_FIELD_X = 64;  // just after the prompt
constexpr int16_t GO_TO_FIELD_MAX = 10;
constexpr const char* GO_TO_ERROR = "\"%s\":not a hex number up to 10FFFF.";
constexpr const char* GO_TO_NO_CHARACTER = "U+%04X:not in this font.";
constexpr const char* GO_TO_PAST_LAST = "%s:past the last glyph, %X.";
constexpr int GO_TO_MESSAGE_BYTES = 64;

struct ViewState {
    uint32_t top = DESIGN_TOP_ROW;  // the row of cells at the top of the view
};
ViewState view;

// The rows of cells in view: those of the font's cell.
uint32_t page_rows() { return static_cast<uint32_t>(cv_cells_y()); }

// The highest top row paging reaches: the font's last row at the bottom.
uint32_t paging_limit() {
    const uint32_t last_row = std::max(LOWEST_LAST_ROW, cv_font_last_number() / CV_ROW_NUMBERS);
    return last_row - (page_rows() - 1);
}

// Go to shows no row past the font's last row, or past the row of the
// number it goes to in a font numbered by code, where a glyph drawn is added.
uint32_t go_to_limit(uint32_t number) {
    const uint32_t row = number / CV_ROW_NUMBERS;
    if (!cv_font_by_code() || row < page_rows() - 1) return paging_limit();
    return std::max(paging_limit(), row - (page_rows() - 1));
}

// True when a glyph of the font has its number in the rows from `first` up
// to `end` (exclusive).
bool rows_hold_glyph(uint32_t first, uint32_t end) {
    uint32_t number = 0;
    return cv_font_next_number(first * CV_ROW_NUMBERS, &number) && number < end * CV_ROW_NUMBERS;
}

// The canvas shows the rows from `top`, drawn afresh.
void show_rows(uint32_t top) {
    if (top == view.top) return;
    view.top = top;
    ptr_hide();
    cv_redraw();
    ptr_show();
}

// In a font numbered by code, rows that hold no glyph are passed over to the
// next row that holds one; with none, the view stays.
void page_down() {
    uint32_t target = view.top + page_rows();
    if (cv_font_by_code() && !rows_hold_glyph(target, target + page_rows())) {
        uint32_t number = 0;
        if (!cv_font_next_number((target + page_rows()) * CV_ROW_NUMBERS, &number)) return;
        target = number / CV_ROW_NUMBERS;
    }
    target = std::min(target, paging_limit());
    if (target > view.top) show_rows(target);
}

// The previous row that holds a glyph comes in at the bottom of the view.
void page_up() {
    if (view.top == 0) return;
    uint32_t target = view.top > page_rows() ? view.top - page_rows() : 0;
    if (cv_font_by_code() && !rows_hold_glyph(target, view.top)) {
        uint32_t number = 0;
        if (!cv_font_previous_number(target * CV_ROW_NUMBERS, &number)) return;
        const uint32_t row = number / CV_ROW_NUMBERS;
        target = row > page_rows() - 1 ? row - (page_rows() - 1) : 0;
    }
    show_rows(target);
}

void row_down() {
    if (view.top + 1 <= paging_limit()) show_rows(view.top + 1);
}

void row_up() {
    if (view.top > 0) show_rows(view.top - 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What Go to was given: a glyph's number, or a character (U+ and its code
// point, or one character typed).
struct GoToTarget {
    uint32_t value = 0;
    bool character = false;
};

// One character is that character; U+ and hex digits a code point; other
// text hex digits, with 0x before them or not, a glyph's number.
bool parse_target(const char* text, GoToTarget* target) {
    const size_t length = std::strlen(text);
    if (length == 1) {
        *target = {static_cast<uint8_t>(text[0]), true};
        return true;
    }
    const bool hex_prefix = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool unicode_prefix = (text[0] == 'U' || text[0] == 'u') && text[1] == '+';
    const char* digits = length > 2 && (hex_prefix || unicode_prefix) ? text + 2 : text;
    uint32_t value = 0;
    for (const char* p = digits; *p; ++p) {
        const int digit = hex_digit(*p);
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
        if (value > CV_LAST_NUMBER) return false;
    }
    *target = {value, unicode_prefix};
    return *digits != '\0';
}

// The glyph Go to goes to; false, with the message shown, when it is none.
InTask<bool> glyph_of_target(const char* text, const GoToTarget& target, uint32_t* number) {
    char message[GO_TO_MESSAGE_BYTES];
    if (target.character) {
        if (cv_font_glyph_of(target.value, number)) co_return true;
        std::snprintf(message, sizeof message, GO_TO_NO_CHARACTER, static_cast<unsigned>(target.value));
        co_await ui_message(message);
        co_return false;
    }
    const uint32_t last = cv_font_last_number();
    if (!cv_font_by_code() && target.value > last) {
        std::snprintf(message, sizeof message, GO_TO_PAST_LAST, text, static_cast<unsigned>(last));
        co_await ui_message(message);
        co_return false;
    }
    *number = target.value;
    co_return true;
}

// The cursor to the top-left dot of the glyph, the view moved to it first
// unless it shows it.
void put_cursor_on(uint32_t number) {
    cv_view_show_number(number);
    if (!cv_view_shows(number)) return;
    const uint32_t k = number - cv_view_first();
    cv_move_cursor_to(static_cast<int16_t>((k % CV_ROW_NUMBERS) * CV_CELL_DOTS),
                      static_cast<int16_t>((k / CV_ROW_NUMBERS) * static_cast<uint32_t>(cv_font_cell_height())));
}

InTask<> go_to() {
    ui_header(GO_TO_TITLE, GO_TO_PROMPT, GR_WHITE);
    char text[GO_TO_FIELD_MAX + 1] = {};
    gr_full_view();
    const int16_t answer = co_await ui_input_line(GO_TO_FIELD_X, UI_PROMPT_Y, GO_TO_FIELD_MAX, text);
    gr_restore_view();
    if (answer < 0 || text[0] == '\0') co_return;
    GoToTarget target;
    if (!parse_target(text, &target)) {
        char message[GO_TO_MESSAGE_BYTES];
        std::snprintf(message, sizeof message, GO_TO_ERROR, text);
        co_await ui_message(message);
        co_return;
    }
    uint32_t number = 0;
    const bool found = co_await glyph_of_target(text, target, &number);
    if (found) put_cursor_on(number);
}

// The next (forward) or previous glyph of the font after the one under the
// cursor that holds a dot; the cursor goes to its top-left dot, the view
// along. Nothing when there is none.
void next_glyph_with_dots(bool forward) {
    const size_t height = static_cast<size_t>(cv_font_cell_height());
    uint32_t number = cv_view_number(cv_cursor_x(), cv_cursor_y());
    while (forward ? number < CV_LAST_NUMBER && cv_font_next_number(number + 1, &number)
                   : cv_font_previous_number(number, &number)) {
        const uint8_t* rows = cv_font_rows(number);
        if (rows && std::any_of(rows, rows + height, [](uint8_t row) { return row != 0; })) {
            put_cursor_on(number);
            return;
        }
    }
}

}  // namespace

void cv_view_init() { view = ViewState{}; }

uint32_t cv_view_first() { return view.top * CV_ROW_NUMBERS; }

uint32_t cv_view_number(int16_t x, int16_t y) {
    return cv_view_first() + static_cast<uint32_t>(y / cv_font_cell_height()) * CV_ROW_NUMBERS +
           static_cast<uint32_t>(x / CV_CELL_DOTS);
}

void cv_view_home() {
    view.top = DESIGN_TOP_ROW;
    cv_fit_cursor();
}

bool cv_view_shows(uint32_t number) {
    return number >= cv_view_first() && number < cv_view_first() + CV_ROW_NUMBERS * page_rows();
}

void cv_view_show_number(uint32_t number) {
    if (cv_view_shows(number)) return;
    show_rows(std::min(number / CV_ROW_NUMBERS, go_to_limit(number)));
}

bool cv_is_key(uint16_t code) {
    return code == IN_CTRL_Z || code == IN_CTRL_Y || code == IN_PGDN || code == IN_PGUP || code == IN_HOME ||
           code == IN_CTRL_G || code == IN_TAB || code == IN_CTRL_U || code == IN_F2;
}

InTask<CvKeyResult> cv_key(uint16_t code) {
    const bool shift = in_shift_held() != 0;
    switch (code) {
        case IN_CTRL_Z:
            if (shift)
                cv_redo();
            else
                cv_undo();
            co_await cv_history_tell();
            co_return CV_KEY_DONE;
        case IN_CTRL_Y:
            cv_redo();
            co_await cv_history_tell();
            co_return CV_KEY_DONE;
        case IN_PGDN: shift ? row_down() : page_down(); co_return CV_KEY_DONE;
        case IN_PGUP: shift ? row_up() : page_up(); co_return CV_KEY_DONE;
        case IN_HOME: show_rows(DESIGN_TOP_ROW); co_return CV_KEY_DONE;
        case IN_CTRL_G: co_await go_to(); co_return CV_KEY_BAND;
        case IN_TAB: next_glyph_with_dots(!shift); co_return CV_KEY_DONE;
        case IN_CTRL_U: co_await cv_codes_edit(); co_return CV_KEY_BAND;
        default: co_return cv_info_key(code) ? CV_KEY_DONE : CV_KEY_NONE;
    }
}
