// Font files: the 752-byte format and its conversions to and from the editor's font,
// the default font, Load and Save with the current file name, and the File
// menu with the command interpreter, Quit and Initialize.
#pragma once

#include <cstdint>

#include "input/task.h"
#include "platform/host.h"

// ---- Font file format ----------------------------------------------------------
constexpr int16_t FF_FIRST = 0x21;  // "!"
constexpr int16_t FF_LAST = 0x7E;   // "~"
constexpr int16_t FF_GLYPHS = FF_LAST - FF_FIRST + 1;  // 94
constexpr int16_t FF_GLYPH_BYTES = 8;
constexpr int16_t FF_SIZE = FF_GLYPHS * FF_GLYPH_BYTES;  // 752
constexpr int16_t FF_NAME_MAX = HOST_FILE_NAME_MAX;

// The editor's font becomes the font file's (FF_SIZE bytes in the file
// layout): "!" to "~" from it, the other numbers of 0x00 to 0xFF blank; the
// view is at the design's rows.
void ff_font_from_file(const uint8_t* bytes);
// The font file of the editor's font, made from it: "!" to "~" into the
// FF_SIZE bytes; a glyph the font lacks is blank.
void ff_file_from_font(uint8_t* bytes);
// The editor's font becomes the default font (the built-in font's "!" to
// "~"), from no file.
void ff_default();

// ---- Load and Save ---------------------------------------------------------------
// The font file module as at program start: no file name, no file loaded.
void ff_init();
// The current file name: a NUL-terminated buffer of FF_NAME_MAX + 1 bytes.
char* ff_file_name();
// Copies at most 63 characters of name into the current file name.
void ff_set_file_name(const char* name);
// The current file name is the one that goes with the font on screen (after
// Initialize); a Load refused as no 8x8 font puts that name back.
void ff_name_goes_with_font();
// 1 when a file was read into the canvas. One that fails keeps the name of
// the font on screen.
InTask<int16_t> ff_load();
// The Load of the font named at start; a name of no file at all names the
// new font instead, which Save creates.
InTask<int16_t> ff_load_at_start(const char* name);
// 1 when the file was written.
InTask<int16_t> ff_save();

// ---- History and window title -------------------------------------------------
// The font on the canvas becomes the history's start and saved state, with
// the file name in the steps of Load and Initialize; the title is sent.
void ff_history_start();
// "Kalmo", or "Kalmo - NAME" once the file name is set (upper case), with
// "*" appended while modified; handed to the host when it changed.
void ff_title_update();
// Forgets the title last sent, so that the next update sends it.
void ff_title_forget();

// ---- File menu ---------------------------------------------------------------
// 1 when Quit was confirmed.
InTask<int16_t> file_menu();
// The File menu's command bar (its rows make the band, the pull-down and --help).
struct UiBar;
const UiBar& ff_file_bar();
// Asks "Quit OK?": 1 for Yes. Also asked when the window is closed.
InTask<int16_t> file_confirm_quit();
int16_t run_shell();
