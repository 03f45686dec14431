// Inside the platform: what a host backend provides, and the host state that
// every backend shares (plane memory, key buffer, shift state, mouse driver).
// The system never includes this file; it sees only host.h.
#pragma once

#include <cstdint>

#include "platform/host.h"

// The file services of host.h, one for one (a backend whose host keeps
// files like a POSIX system uses posix_files, platform/posix/posix.h).
struct HostFileServices {
    int16_t (*open)(const char* name) = nullptr;
    int32_t (*read)(int16_t handle, uint8_t* buffer, int32_t size) = nullptr;
    void (*close)(int16_t handle) = nullptr;
    int16_t (*exists)(const char* name) = nullptr;
    int16_t (*save)(const char* name, const uint8_t* data, int32_t size) = nullptr;
    int16_t (*locate)(const char* name, char* found, int16_t size) = nullptr;
    int16_t (*recover)(const char* name) = nullptr;  // null: no save leaves a journal
};

// One backend is a table of functions, written with designated initialisers.
// host.cpp keeps the key buffer and the mouse driver itself and calls the
// backend for what only it can do.
struct HostBackend {
    const char* name = nullptr;
    void (*graphics_on)() = nullptr;
    void (*graphics_off)() = nullptr;
    // Called at the start of every key sense: the backend pumps its events
    // (or takes its next script line) and feeds the key buffer and the mouse.
    void (*sense)() = nullptr;
    void (*buzzer_on)() = nullptr;
    void (*buzzer_off)() = nullptr;
    void (*delay)(int16_t delay_ms) = nullptr;
    // Runs a program and waits for it (the backend gives up its screen around it).
    void (*run_program)(const char* name, const char* const argv[]) = nullptr;
    // 1 when the host has a mouse for the program.
    int16_t (*mouse_present)() = nullptr;
    int16_t (*take_quit_request)() = nullptr;
    // Called once, by the program's start (host_run), when the system has
    // returned its exit status (null: nothing to do). A run that the backend
    // ends itself (the headless host's end of script) ends without it.
    void (*finish)(int status) = nullptr;
    // The window title as the system names it (null: the host has none).
    void (*set_title)(const char* text) = nullptr;
    // The user's command interpreter for run_program (null: there is none).
    const char* (*shell_name)() = nullptr;
    // Writes text where start-up failures are read (null: they go nowhere).
    void (*print)(const char* text) = nullptr;
    // Its files (null: no file can be read or saved).
    const HostFileServices* files = nullptr;
    // Shows a message of the system's message box outside the screen too (null: not).
    void (*show_message)(const char* text) = nullptr;
};

// Installs the backend that serves every host_* call from now on.
void host_use(const HostBackend* backend);
const HostBackend* host_backend();

// ---- Key buffer ------------------------------------------------------------
constexpr int HOST_KEY_BUFFER = 16;  // key events the host holds at once

// Appends a key event; false (and the key is dropped) when the buffer is full.
bool host_push_key(uint16_t key_event);
int host_keys_waiting();
void host_clear_keys();

// ---- What a backend shows -------------------------------------------------
// A backend's copy of the planes as it last showed them.
using HostShadow = uint8_t[HOST_PLANES][HOST_PLANE_BYTES];
// The first and last rows in which the planes differ from `shadow`; false
// (and nothing set) when they are the same.
bool host_changed_rows(const HostShadow& shadow, int* first, int* last);
// Copies rows first..last of the planes into `shadow`, once they are shown.
void host_copy_rows(HostShadow& shadow, int first, int last);

// ---- Live shift state and mouse ------------------------------------------
void host_set_shift_state(uint8_t state);
void host_set_buttons(int16_t left, int16_t right);
// Adds mouse motion in counts; the driver position moves by the ratio and
// stays within its range (motion past a limit is lost).
void host_add_mouse_motion(int counts_x, int counts_y);
// Adds as much of the motion as the driver position holds within its range
// and leaves the rest in the counts, so that none of it is lost at a limit.
void host_feed_mouse_motion(int* counts_x, int* counts_y);
// The driver position as it is now (for the backends' own use and tests).
void host_mouse_position(int16_t* x, int16_t* y);
// Puts the shared host state back to its start (key buffer, shift, mouse).
void host_reset_state();
