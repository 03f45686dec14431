// The dialogs of the header band: a message to acknowledge, a yes/no
// question and a line of text input; and the buzzer.
#include "ui/ui.h"

#include <cstring>
#include <string>

#include "gfx/gfx.h"
#include "input/input.h"
#include "platform/host.h"

namespace {

struct DialogState {
    int16_t no_beep = 0;  // set by the configuration file: the buzzer stays silent
};
DialogState dialog;

constexpr int16_t BEEP_MS = 50;
constexpr int16_t HIT_GAP = 20;  // pixels between a message and its acknowledgement
constexpr const char* HIT_ENTER = "Hit [Enter].";
static_assert(UI_CHAR_WIDTH * (UI_MESSAGE_CHARS + static_cast<int>(std::char_traits<char>::length(HIT_ENTER))) +
                      HIT_GAP <= GR_MAX_X + 1,
              "a message of UI_MESSAGE_CHARS and its acknowledgement fit the band");

constexpr uint8_t KEY_NO = 'N';
constexpr uint8_t KEY_YES = 'Y';
constexpr UiCommand ANSWERS[] = {{"No", KEY_NO}, {"Yes", KEY_YES}};

constexpr int16_t INPUT_MAX = UI_INPUT_LONG_MAX;
constexpr uint16_t INPUT_FIRST = 0x20;  // the characters a name is typed with
constexpr uint16_t INPUT_LAST = 0x7E;

}  // namespace

// ---- Buzzer --------------------------------------------------------------------

void ui_init() {
    dialog = DialogState{};
    ui_init_bar();
}

void ui_set_no_beep(int16_t on) { dialog.no_beep = on; }
int16_t ui_no_beep() { return dialog.no_beep; }

InTask<> ui_beep() {
    if (dialog.no_beep) co_return;
    host_buzzer_on();
    co_await in_delay(BEEP_MS);
    host_buzzer_off();
}

// ---- Message and question -------------------------------------------------------

InTask<uint16_t> ui_message(const char* text) {
    host_show_message(text);
    int16_t x = static_cast<int16_t>(UI_CHAR_WIDTH * static_cast<int>(std::strlen(text)) + HIT_GAP);
    ui_prompt(text);
    gr_full_view();
    gr_text(x, UI_PROMPT_Y, HIT_ENTER, 0);
    gr_restore_view();
    co_await ui_beep();
    for (;;) {
        uint16_t c = co_await in_key();
        if (c == IN_ENTER || c == IN_ESC) co_return c;
    }
}

InTask<int16_t> ui_confirm(const char* question) {
    const UiBar answers = {question, GR_WHITE, ANSWERS};
    ui_bar_draw(answers);
    for (;;) {
        uint16_t c = co_await ui_bar_poll(answers);
        if (c == KEY_NO || c == IN_ESC) co_return 0;
        if (c == KEY_YES) co_return 1;
    }
}

// ---- Line input -------------------------------------------------------------------

void ui_input_cursor(int16_t x, int16_t y) {
    gr_erase_cell(x, y);
    gr_char(x, y, GR_BLOCK_GLYPH, 0);
}

namespace {

// A field that scrolls: its cells erased, then the end of the text that fits
// them with the input cursor after it.
void draw_scrolled(int16_t x, int16_t y, int16_t columns, const char* text, int16_t n, int16_t max) {
    const int16_t first = n < columns ? 0 : static_cast<int16_t>(n - (columns - 1));
    for (int16_t i = 0; i < columns; ++i) gr_erase_cell(static_cast<int16_t>(x + UI_CHAR_WIDTH * i), y);
    for (int16_t i = first; i < n; ++i)
        gr_char(static_cast<int16_t>(x + UI_CHAR_WIDTH * (i - first)), y, static_cast<uint8_t>(text[i]), 0);
    if (n < max) ui_input_cursor(static_cast<int16_t>(x + UI_CHAR_WIDTH * (n - first)), y);
}

// The line input of both: a field of `columns` cells that scrolls when they
// are fewer than `max`, else drawn a cell at a time.
InTask<int16_t> input_field(int16_t x, int16_t y, int16_t columns, int16_t max, char* text) {
    int16_t n = static_cast<int16_t>(std::strlen(text));
    if (n >= max || max > INPUT_MAX) co_return 0;
    const bool scrolls = columns < max;
    const int16_t entry_length = n;
    char saved[INPUT_MAX + 1] = {};
    std::memcpy(saved, text, static_cast<size_t>(entry_length) + 1);

    int16_t cx = static_cast<int16_t>(x + UI_CHAR_WIDTH * n);
    if (scrolls) {
        draw_scrolled(x, y, columns, text, n, max);
    } else {
        gr_text(x, y, text, 0);
        ui_input_cursor(cx, y);  // n < max here
    }
    for (;;) {
        uint16_t c = co_await in_key();
        if (c == IN_NONE || (c & IN_MOTION)) continue;
        if (c == IN_BS) {
            if (n == 0) continue;
            --n;
            if (scrolls) {
                draw_scrolled(x, y, columns, text, n, max);
                continue;
            }
            gr_erase_cell(cx, y);
            cx = static_cast<int16_t>(cx - UI_CHAR_WIDTH);
            ui_input_cursor(cx, y);
        } else if (c == IN_ENTER) {
            text[n] = '\0';
            co_return 0;
        } else if (c == IN_ESC) {
            std::memcpy(text, saved, static_cast<size_t>(entry_length) + 1);
            co_return -1;
        } else {
            // Only printable characters are typed; the undo and redo keys are not.
            if (n == max || c < INPUT_FIRST || c > INPUT_LAST) continue;
            text[n] = static_cast<char>(c);
            ++n;
            if (scrolls) {
                draw_scrolled(x, y, columns, text, n, max);
                continue;
            }
            gr_erase_cell(cx, y);
            gr_char(cx, y, static_cast<int16_t>(c), 0);
            cx = static_cast<int16_t>(cx + UI_CHAR_WIDTH);
            if (n < max) ui_input_cursor(cx, y);
        }
    }
}

}  // namespace

InTask<int16_t> ui_input_line(int16_t x, int16_t y, int16_t max, char* text) {
    if (max > UI_INPUT_LINE_MAX) co_return 0;
    co_return co_await input_field(x, y, max, max, text);
}

InTask<int16_t> ui_input_long(int16_t x, int16_t y, int16_t columns, int16_t max, char* text) {
    return input_field(x, y, columns, max, text);
}
