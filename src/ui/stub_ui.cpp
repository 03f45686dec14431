// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "ui/ui.h"

// Empty bodies that draw nothing, read no input and keep no state; those with a result return 0,
// which means something different for each.
void ui_header(const char* title, const char* prompt, int16_t title_colour) {}
void ui_prompt(const char* prompt) {}
// Reads as item 0 chosen, not as the -1 of a cancelled menu.
int16_t ui_menu(int16_t count, const char* const items[], int16_t rows, int16_t x, int16_t y, uint8_t* buffer, const char* hot_keys) { return 0; }
int16_t ui_longest(int16_t count, const char* const items[]) { return 0; }
void ui_menu_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {}
uint16_t ui_bar_menu(int16_t count, const char* const items[], const char* hot_keys) { return 0; }
void ui_beep() {}
void ui_set_no_beep(int16_t on) {}
int16_t ui_no_beep() { return 0; }
uint16_t ui_message(const char* text) { return 0; }
int16_t ui_confirm(const char* question) { return 0; }
// Reads as accepted, with text left unchanged.
int16_t ui_input_line(int16_t x, int16_t y, int16_t max, char* text) { return 0; }
void ui_input_cursor(int16_t x, int16_t y) {}
