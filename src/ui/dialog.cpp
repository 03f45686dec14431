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

constexpr int16_t INPUT_MAX = 63;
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

void ui_beep() {
    if (dialog.no_beep) return;
    host_buzzer_on();
    host_delay(BEEP_MS);
    host_buzzer_off();
}

// ---- Message and question -------------------------------------------------------

uint16_t ui_message(const char* text) {
    host_show_message(text);
    int16_t x = static_cast<int16_t>(UI_CHAR_WIDTH * static_cast<int>(std::strlen(text)) + HIT_GAP);
    ui_prompt(text);
    gr_full_view();
    gr_text(x, UI_PROMPT_Y, HIT_ENTER, 0);
    gr_restore_view();
    ui_beep();
    for (;;) {
        uint16_t c = in_poll();
        if (c == IN_ENTER || c == IN_ESC) return c;
    }
}

int16_t ui_confirm(const char* question) {
    const UiBar answers = {question, GR_WHITE, ANSWERS};
    ui_bar_draw(answers);
    for (;;) {
        uint16_t c = ui_bar_poll(answers);
        if (c == KEY_NO || c == IN_ESC) return 0;
        if (c == KEY_YES) return 1;
    }
}

// ---- Line input -------------------------------------------------------------------

void ui_input_cursor(int16_t x, int16_t y) {
    gr_erase_cell(x, y);
    gr_char(x, y, GR_BLOCK_GLYPH, 0);
}

int16_t ui_input_line(int16_t x, int16_t y, int16_t max, char* text) {
    int16_t n = static_cast<int16_t>(std::strlen(text));
    if (n >= max || max > INPUT_MAX) return 0;
    const int16_t entry_length = n;
    char saved[INPUT_MAX + 1] = {};
    std::memcpy(saved, text, static_cast<size_t>(entry_length) + 1);

    gr_text(x, y, text, 0);
    int16_t cx = static_cast<int16_t>(x + UI_CHAR_WIDTH * n);
    ui_input_cursor(cx, y);  // n < max here
    for (;;) {
        uint16_t c = in_poll();
        if (c == IN_NONE || (c & IN_MOTION)) continue;
        if (c == IN_BS) {
            if (n == 0) continue;
            --n;
            gr_erase_cell(cx, y);
            cx = static_cast<int16_t>(cx - UI_CHAR_WIDTH);
            ui_input_cursor(cx, y);
        } else if (c == IN_ENTER) {
            text[n] = '\0';
            return 0;
        } else if (c == IN_ESC) {
            std::memcpy(text, saved, static_cast<size_t>(entry_length) + 1);
            return -1;
        } else {
            // Only printable characters are typed; the undo and redo keys are not.
            if (n == max || c < INPUT_FIRST || c > INPUT_LAST) continue;
            text[n] = static_cast<char>(c);
            gr_erase_cell(cx, y);
            gr_char(cx, y, static_cast<int16_t>(c), 0);
            ++n;
            cx = static_cast<int16_t>(cx + UI_CHAR_WIDTH);
            if (n < max) ui_input_cursor(cx, y);
        }
    }
}
