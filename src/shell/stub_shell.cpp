// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "shell/shell.h"

// Each function returns a constant or does nothing, without calling another or writing through its
// pointers.
int kalmo_main(int argc, const char* const argv[]) { return 0; }
int16_t option_menu() { return 0; }
int16_t cfg_read() { return 0; }
void cfg_clean_line(char* line) {}
// Null tells the caller no word is left; word stays unwritten, so test the result first.
const char* cfg_next_word(const char* text, char* word) { return nullptr; }
int16_t find_keyword(const char* word, const char* const table[], int16_t count) { return 0; }
