// Menus and dialogs: the pull-down menu every command bar opens, the header
// band that every mode draws, and the message, yes/no and line-input boxes
// with the buzzer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input/task.h"

// ---- Header band -------------------------------------------------------------
// Rows 0 to 19: the title line at (0, 0), the prompt line at (0, 10). The
// band's own texts fit in x 0 to 511, but a long file name or a message
// holding one runs on towards the screen's edge, so the band is always
// cleared across the whole width and nothing of an earlier text stays behind.
constexpr int16_t UI_BAND_BOTTOM = 19;
constexpr int16_t UI_TITLE_Y = 0;
constexpr int16_t UI_PROMPT_Y = 10;
constexpr int16_t UI_MENU_Y = 20;  // pull-downs open just below the band
constexpr int16_t UI_CHAR_WIDTH = 8;  // every character of the interface font

// Clears the whole band and draws the title (in title_colour) and the prompt
// (in colour 15), inside gr_full_view / gr_restore_view; leaves colour 15.
void ui_header(const char* title, const char* prompt, int16_t title_colour);
// Clears only the prompt line and draws the prompt in colour 15.
void ui_prompt(const char* prompt);

// ---- Pull-down menu --------------------------------------------------------------
// The chosen index 0 .. count-1, or -1 when cancelled; 0 at once when the
// longest item exceeds 78 characters. hot_keys may be null.
InTask<int16_t> ui_menu(int16_t count, const char* const items[], int16_t rows, int16_t x, int16_t y,
                        uint8_t* buffer, const char* hot_keys);
int16_t ui_longest(int16_t count, const char* const items[]);
void ui_menu_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
constexpr int UI_SAVE_UNDER_BYTES = 16000;
// Allocates the save-under buffer once (cv_alloc calls it with the program's
// other large buffers); 0 when there is no memory. A second call keeps it.
int16_t ui_alloc_save_under();
uint8_t* ui_save_under();  // null before ui_alloc_save_under

// ---- Command bar ----------------------------------------------------------------
// One command of a bar, a row of the bar's constexpr table: its label (the
// pull-down's item, and on the band's prompt with "_" for each blank), its
// hot key (upper case), its line on the F1 page (rows next to each other
// with the same text share one line, their keys joined by ", "; null: no
// line) and what it does (null: the bar's caller acts on the key).
struct UiCommand {
    const char* label;
    uint8_t key;
    const char* help = nullptr;
    InTask<> (*run)() = nullptr;
};
// What a mode offers: its header band, and its commands.
struct UiBar {
    const char* title;
    int16_t title_colour;
    std::span<const UiCommand> commands;
};
// The band's prompt: the labels, "_" for each blank, two blanks apart.
std::string ui_bar_prompt(const UiBar& bar);
// The command of the upper-cased key, or null.
const UiCommand* ui_bar_command(const UiBar& bar, uint16_t key);
// The bar's lines of an F1 page and of --help: the keys, the help text.
struct UiHelpLine {
    std::string keys;
    const char* what;
};
std::vector<UiHelpLine> ui_bar_help(const UiBar& bar);
// The bar's pull-down: opens ui_menu at (0, 20) with all its labels in the
// save-under buffer and returns the hot key chosen, or 0.
InTask<uint16_t> ui_bar_menu(const UiBar& bar);
// Draws the bar's header band.
void ui_bar_draw(const UiBar& bar);
// One poll of a command bar. A motion code or a function key comes back as
// it is. Return opens the pull-down and gives the chosen item's hot key (0
// when it was cancelled); that or any other code comes back as its low byte
// with a to z made A to Z, ready to compare with the command letters.
InTask<uint16_t> ui_bar_poll(const UiBar& bar);

// ---- Help page -------------------------------------------------------------------
// The places F1 opens a help page in, each with its own keys.
constexpr int16_t UI_HELP_MAIN = 0;    // the main menu
constexpr int16_t UI_HELP_DOT = 1;     // Dot mode
constexpr int16_t UI_HELP_EDIT = 2;    // the Edit bar
constexpr int16_t UI_HELP_CHOOSE = 3;  // an Edit rectangle being chosen
constexpr int16_t UI_HELP_PLACE = 4;   // a Copy or Move being placed
constexpr int16_t UI_HELP_PLACES = 5;
// Shows the help page of `place` over the canvas area (rows 20 to 399):
// that place's keys and mouse actions, then the keys shared by the main
// menu, Dot and the Edit bar. Any key or click closes it and is used up;
// the screen, the pointer and the text colour are then as they were.
InTask<> ui_help(int16_t place);
// True when `code` is F1, after its help page of `place` was shown and closed.
InTask<bool> ui_help_key(uint16_t code, int16_t place);
// The help of every place as plain text, in the order of the places, then
// the shared keys: for each a title line, then a line a key, indented by two
// blanks, the keys padded to a column of their own.
const char* ui_help_text();
// The keys shared by the main menu, Dot and the Edit bar, as their F1 pages
// end with them: --help lists the same lines.
const std::vector<UiHelpLine>& ui_shared_keys_help();
// True when every text of every page fits its column and every page the
// screen (a test checks it: the pages are made from the bars' commands).
bool ui_help_fits();

// ---- Dialogs and buzzer ------------------------------------------------------
InTask<> ui_beep();
// The dialogs and the command bar as at program start: the buzzer sounds,
// the save-under buffer (kept once obtained) is cleared.
void ui_init();
void ui_init_bar();
void ui_set_no_beep(int16_t on);
int16_t ui_no_beep();
// The text on the prompt line with "Hit [Enter]."; returns 13 or 27.
InTask<uint16_t> ui_message(const char* text);
// The longest text ui_message shows whole with "Hit [Enter]." after it in the band.
constexpr int UI_MESSAGE_CHARS = 65;
// 1 for Yes, 0 for No.
InTask<int16_t> ui_confirm(const char* question);
// Edits text (at most max characters, max <= 63) in place: 0 accepted, -1 cancelled.
InTask<int16_t> ui_input_line(int16_t x, int16_t y, int16_t max, char* text);
// The same for a text longer than its field of `columns` cells (at most
// UI_INPUT_LONG_MAX characters): the field scrolls to keep the text's end and
// the input cursor in view.
constexpr int16_t UI_INPUT_LINE_MAX = 63;
constexpr int16_t UI_INPUT_LONG_MAX = 255;
InTask<int16_t> ui_input_long(int16_t x, int16_t y, int16_t columns, int16_t max, char* text);
void ui_input_cursor(int16_t x, int16_t y);
