// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "fontfile/fontfile.h"

// Every function here is inert: pointer getters return null, the integer ones return 0, so no
// load, save or quit is reported.
uint8_t* ff_buffer() { return nullptr; }
void ff_to_canvas() {}
void ff_from_canvas() {}
void ff_default() {}
char* ff_file_name() { return nullptr; }
void ff_set_file_name(const char* name) {}
int16_t ff_load() { return 0; }
int16_t ff_save() { return 0; }
int16_t file_menu() { return 0; }
int16_t run_shell() { return 0; }
