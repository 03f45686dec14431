// Everything the system takes from its host. No other file of the system
// reaches the host (screen, keyboard, mouse, sound, time, processes, files)
// except through these functions. The running backend (headless or the SDL
// window) is installed once by the program's entry before the system starts.
#pragma once

#include <cstdint>

// ---- Plane memory -------------------------------------------------------
constexpr int HOST_PLANES = 3;           // blue, green, red
constexpr int HOST_PLANE_BYTES = 32000;  // 400 rows of 80 bytes

// Plane k (0 blue, 1 green, 2 red): 32000 bytes that are what the graphics
// screen shows, with no further call. The pointer never changes.
uint8_t* host_plane(int k);

// ---- Display ------------------------------------------------------------
// Shows the 640x400 eight-colour graphics screen (called by gr_set_display).
void host_graphics_on();
// Hides the graphics screen; the text screen (the terminal) is back.
void host_graphics_off();

// ---- Keyboard -----------------------------------------------------------
// 1 when a key event is waiting, else 0. Never waits for input and never
// consumes the key. The host pumps its own events here.
int16_t host_key_sense();
// The oldest waiting key event, removed from the buffer: scan code in the
// high byte, character code in the low byte. Called only after a sense of 1.
uint16_t host_key_read();
// Live shift state: bit 0 while SHIFT is down, bit 4 while CTRL is down.
uint8_t host_shift_state();

// ---- Mouse driver (optional) --------------------------------------------
// 1 when a mouse is available, else 0; when 0 no other mouse call follows.
int16_t host_mouse_reset();
// No cursor of the host's stays over the screen: the program draws its own.
void host_mouse_hide_cursor();
// Current button levels (1 down) and driver position, held within the range.
void host_mouse_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y);
// Moves the driver position, with no visible effect.
void host_mouse_set_position(int16_t x, int16_t y);
// Mickeys per 8 units on each axis; 8 and 8 give one unit per mouse count.
void host_mouse_set_ratio(int16_t h, int16_t v);
// Keeps the position within the inclusive range; motion past it is lost.
void host_mouse_set_range(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max);

// ---- Buzzer and time ----------------------------------------------------
// A tone sounds between these two calls.
void host_buzzer_on();
void host_buzzer_off();
// Returns after about delay_ms milliseconds; nothing else runs meanwhile.
void host_delay(int16_t delay_ms);

// ---- Programs -----------------------------------------------------------
// The name of the user's command interpreter: $SHELL, else /bin/sh.
const char* host_shell_name();
// Starts program `name` (found through PATH only, never the current
// directory first) with the argument list `argv` (NULL-terminated) and waits
// until it ends. Its result is not reported; a failure to start is silent.
void host_run_program(const char* name, const char* const argv[]);

// ---- Window title -------------------------------------------------------
// The title of the program's window: the program's name, the current file
// and whether it is modified. A host with no title bar may only record it.
void host_set_title(const char* text);

// ---- Window close -------------------------------------------------------
// 1 once since the last call when the user asked to close the window (or
// pressed Ctrl+C in the terminal); the main menu loop then asks to quit.
int16_t host_take_quit_request();

// ---- Files --------------------------------------------------------------
// A name is looked up as given, then upper-cased, then without regard to case
// one path component at a time (every folder that matches is tried, in byte
// order). A new file is created under the name as given, in the folder found.
// A file failure is simply reported as such: there is never a prompt.
constexpr int16_t HOST_NO_FILE = -1;
// The longest file name the system holds (its current file name). A longer
// one given on the command line is refused before the system starts.
constexpr int HOST_FILE_NAME_MAX = 63;

// The name the host knows the file `name` leads to (or for a new file, where
// it would be created), into `found` (`size` bytes; the name is never longer
// than `name`): given to the other calls it means that same file. 0 when no
// folder leads there.
int16_t host_file_locate(const char* name, char* found, int16_t size);

// Opens an existing regular file for reading; HOST_NO_FILE when it does not
// exist, can not be opened, or is not a regular file (directory, FIFO, device).
int16_t host_file_open(const char* name);
// Reads up to `size` bytes; the count read, 0 at the end, -1 on an error.
int32_t host_file_read(int16_t handle, uint8_t* buffer, int32_t size);
void host_file_close(int16_t handle);

// 1 when the name leads to an existing regular file, whether or not it may be
// read: Save asks before replacing it.
int16_t host_file_exists(const char* name);

// Results of host_file_save.
constexpr int16_t HOST_SAVE_OK = 0;
constexpr int16_t HOST_SAVE_OPEN_ERROR = 1;   // could not be created or is no regular file
constexpr int16_t HOST_SAVE_WRITE_ERROR = 2;  // writing or flushing failed
// Replaces the file `name` with `size` bytes. An existing file keeps its
// permission bits, owner, hard links and folder, and a link stays a link.
// All or nothing (on any failure the old file is as it was), except where
// only writing into the file itself keeps it so: then it is written in place.
int16_t host_file_save(const char* name, const uint8_t* data, int32_t size);
