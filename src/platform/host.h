// Everything the system takes from its host. No other file of the system
// reaches the host (screen, keyboard, mouse, sound, time, processes, files,
// standard output) except through these functions. The running backend (one
// folder of platform/ each) is installed once by the program's entry before
// the system starts; a new host is one folder and one CMake block
// (platform/host_main.h). The screen's geometry and colours, the key events and
// the shift bits are named here once, for the system and every backend.
#pragma once

#include <cstdint>

#include "base/shown_text.h"

// ---- Screen geometry and colours ------------------------------------------
constexpr int HOST_SCREEN_WIDTH = 640;   // pixels
constexpr int HOST_SCREEN_HEIGHT = 400;  // rows
constexpr int HOST_PIXELS_PER_BYTE = 8;  // bit 7 of a plane byte is its leftmost pixel
constexpr int HOST_ROW_BYTES = HOST_SCREEN_WIDTH / HOST_PIXELS_PER_BYTE;  // 80
constexpr int HOST_COLOURS = 8;
// A pixel's colour number has a bit for each plane: blue 1, green 2, red 4.
constexpr int HOST_BLUE_BIT = 1, HOST_GREEN_BIT = 2, HOST_RED_BIT = 4;
// The colours as 0xRRGGBB: every channel fully off or fully on.
constexpr uint32_t host_colour_rgb(int colour) {
    return ((colour & HOST_RED_BIT) ? 0xFF0000u : 0u) | ((colour & HOST_GREEN_BIT) ? 0x00FF00u : 0u) |
           ((colour & HOST_BLUE_BIT) ? 0x0000FFu : 0u);
}

// ---- Plane memory -------------------------------------------------------
constexpr int HOST_PLANES = 3;  // blue, green, red
constexpr int HOST_PLANE_BYTES = HOST_ROW_BYTES * HOST_SCREEN_HEIGHT;  // 32000

// Plane k (0 blue, 1 green, 2 red): 32000 bytes that are what the graphics
// screen shows, with no further call. The pointer never changes.
uint8_t* host_plane(int k);

// ---- Display ------------------------------------------------------------
// Shows the 640x400 eight-colour graphics screen (called by gr_set_display).
void host_graphics_on();
// Hides the graphics screen; the text screen (the terminal) is back.
void host_graphics_off();

// ---- Keyboard -----------------------------------------------------------
// A key event: scan code in the high byte, character code in the low byte.
constexpr uint16_t host_key_event(int scan, int character) {
    return static_cast<uint16_t>(scan << 8 | character);
}
// The keys that every host delivers (a printable character c is the event c;
// CTRL with a letter is HOST_CTRL_A for A up to HOST_CTRL_A + 25 for Z).
constexpr uint16_t HOST_KEY_RETURN = host_key_event(0x1C, 0x0D);
constexpr uint16_t HOST_KEY_ESC = host_key_event(0x00, 0x1B);
constexpr uint16_t HOST_KEY_BS = host_key_event(0x0E, 0x08);
constexpr uint16_t HOST_KEY_TAB = host_key_event(0x0F, 0x09);
constexpr uint16_t HOST_KEY_DEL = host_key_event(0x39, 0x7F);
constexpr uint16_t HOST_KEY_UP = host_key_event(0x3A, 0x00);
constexpr uint16_t HOST_KEY_LEFT = host_key_event(0x3B, 0x00);
constexpr uint16_t HOST_KEY_RIGHT = host_key_event(0x3C, 0x00);
constexpr uint16_t HOST_KEY_DOWN = host_key_event(0x3D, 0x00);
constexpr uint16_t HOST_KEY_HOME = host_key_event(0x47, 0x00);
constexpr uint16_t HOST_KEY_PGUP = host_key_event(0x49, 0x00);
constexpr uint16_t HOST_KEY_PGDN = host_key_event(0x51, 0x00);
constexpr int HOST_FUNCTION_KEYS = 10;
constexpr uint16_t host_function_key(int n) { return host_key_event(0x62 + n - 1, 0x00); }  // F1 .. F10
constexpr uint8_t HOST_CTRL_A = 0x01;
constexpr uint8_t HOST_FIRST_PRINTABLE = BASE_FIRST_PRINTABLE;  // printable ASCII: the event is the character
constexpr uint8_t HOST_LAST_PRINTABLE = BASE_LAST_PRINTABLE;
// Bits of the live shift state.
constexpr uint8_t HOST_SHIFT_BIT = 0x01;
constexpr uint8_t HOST_CTRL_BIT = 0x10;

// 1 when a key event is waiting, else 0. Never waits for input and never
// consumes the key. The host does its upkeep here (the picture shown now
// and then while the program is busy) and feeds the keys of the batch
// that went in last; it takes no new input here (see host_take_turn).
int16_t host_key_sense();
// The oldest waiting key event, removed from the buffer: scan code in the
// high byte, character code in the low byte. Called only after a sense of 1.
uint16_t host_key_read();
// Live shift state: HOST_SHIFT_BIT while SHIFT is down, HOST_CTRL_BIT while CTRL is.
uint8_t host_shift_state();

// ---- The host's turn ------------------------------------------------------
// The system's one input loop calls this after each input poll. When the
// program is idle (it has sensed the keyboard HOST_IDLE_SENSES times in a
// row and found no key), the next batch of the host's events goes in: the
// headless host's next script line, what the user did in the window or the
// page. The rule is the same on every host.
enum class HostTurn : uint8_t {
    go_on,  // poll on
    wait,   // the host has nothing for the program yet: the loop returns to it (the page), and is run again
    end,    // the host has ended the run (a script's end, a step that failed): host_end_status()
};
HostTurn host_take_turn();
int host_end_status();
// What one run of the system's loop hands back to the host that runs it.
struct HostLoopTurn {
    enum class What : uint8_t {
        input,  // it waits for input the host has not got yet: run it again when there is some
        time,   // it waits for `value` milliseconds to pass: run it again after them
        end,    // the system has ended with the exit status `value`
    };
    What what = What::end;
    int value = 0;
};

// ---- Mouse driver (optional) --------------------------------------------
// 1 when a mouse is available, else 0; when 0 no other mouse call follows.
int16_t host_mouse_reset();
// No cursor of the host's stays over the screen: the program draws its own.
void host_mouse_hide_cursor();
// Current button levels (1 down) and driver position, held within the range.
void host_mouse_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y);
// Moves the driver position, with no visible effect. Motion that reached the
// driver after the last host_mouse_read is added on top: none is lost.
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
// The system waits only through its loop (in_delay), which asks for this
// where the host can wait in place.
void host_delay(int16_t delay_ms);

// ---- Programs -----------------------------------------------------------
// The name of the user's command interpreter ($SHELL, else /bin/sh on a
// POSIX host); empty on a host that runs no programs.
const char* host_shell_name();
// Starts program `name` (found through PATH only, never the current
// directory first) with the argument list `argv` (NULL-terminated) and waits
// until it ends. Its result is not reported; a failure to start is silent.
void host_run_program(const char* name, const char* const argv[]);

// ---- Standard output ----------------------------------------------------
// Writes `text` where the program's start-up failures are read (the text
// screen: standard output on a desktop host), at once.
void host_print(const char* text);

// ---- Messages -----------------------------------------------------------
// A message the system shows the user in its message box (a failed Load or
// Save): a host that can also show it outside the screen does (the page
// writes it beside the screen); the others do nothing.
void host_show_message(const char* text);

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
// only writing into the file itself keeps it so: then it is written in place,
// its old bytes in a journal first (see host_file_recover), and a folder
// that can not hold the journal is a write error with the file untouched.
int16_t host_file_save(const char* name, const uint8_t* data, int32_t size);

// Results of host_file_recover.
constexpr int16_t HOST_FILE_WHOLE = 0;     // no save of the file was cut short
constexpr int16_t HOST_FILE_RESTORED = 1;  // one was: the file holds its old bytes again
constexpr int16_t HOST_FILE_CUT = 2;       // one was, and the old bytes can not be put back (or it is under way)
// A save written into the file itself keeps the old bytes in a journal beside
// it until the new ones are on the disk. Called before the file `name` is
// read: a journal left by a save that was cut short (killed, a crash) puts
// the file's old bytes back, and goes.
int16_t host_file_recover(const char* name);

// ---- Codepages ------------------------------------------------------------
// A single-byte codepage's 256 characters, as the C library's iconv knows
// them (cp437, cp850, cp866, iso-8859-1 to 16, koi8-r, ...; the browser
// build's C library knows these too). Byte b is the Unicode code point
// codes[b], or HOST_NO_CODE where the codepage has no character for it
// alone, or only a control (C0, DEL, C1): no glyph stands for those. False
// when iconv does not know the name, or it gives no character for any byte
// alone (a codepage of several bytes a character). The editor's Save and
// kalmo-convert --codepage make a font's Unicode table from it.
constexpr int HOST_CODEPAGE_BYTES = 256;
constexpr uint32_t HOST_NO_CODE = 0xFFFFFFFFu;
bool host_codepage(const char* name, uint32_t codes[HOST_CODEPAGE_BYTES]);
