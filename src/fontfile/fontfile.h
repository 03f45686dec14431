// Font files: the 752-byte format and its conversions to and from the canvas,
// the default font, Load and Save with the current file name, and the File
// menu with the command interpreter, Quit and Initialize.
#pragma once

#include <cstdint>

#include "platform/host.h"

// ---- Font file format ----------------------------------------------------------
constexpr int16_t FF_FIRST = 0x21;  // "!"
constexpr int16_t FF_LAST = 0x7E;   // "~"
constexpr int16_t FF_GLYPHS = FF_LAST - FF_FIRST + 1;  // 94
constexpr int16_t FF_GLYPH_BYTES = 8;
constexpr int16_t FF_SIZE = FF_GLYPHS * FF_GLYPH_BYTES;  // 752
constexpr int16_t FF_NAME_MAX = HOST_FILE_NAME_MAX;

// The font file buffer: 752 bytes in the file layout.
uint8_t* ff_buffer();
void ff_to_canvas();
void ff_from_canvas();
void ff_default();

// ---- Load and Save ---------------------------------------------------------------
// The font file module as at program start: no file name, the buffer zero,
// no file loaded.
void ff_init();
// The current file name: a NUL-terminated buffer of FF_NAME_MAX + 1 bytes.
char* ff_file_name();
// Copies at most 63 characters of name into the current file name.
void ff_set_file_name(const char* name);
// 1 when a file was read into the canvas.
int16_t ff_load();
// 1 when the file was written.
int16_t ff_save();

// ---- File menu ---------------------------------------------------------------
// 1 when Quit was confirmed.
int16_t file_menu();
// Asks "Quit OK?": 1 for Yes. Also asked when the window is closed.
int16_t file_confirm_quit();
int16_t run_shell();
