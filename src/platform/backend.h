// Inside the platform: what a host backend provides, and the host state that
// every backend shares (plane memory, key buffer, shift state, mouse driver).
// The system never includes this file; it sees only host.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/host.h"
#include "platform/host_keys.h"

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
    // Called at the start of every key sense, for the backend's own upkeep
    // (the picture shown now and then while the program is busy).
    void (*sense)() = nullptr;
    // Called in the host's turn when the program is idle and nothing it was
    // sent is left: the backend posts what came since (host_post), or the
    // next script line, and may wait for it in place; or it ends the run
    // (host_end_run). Null: the backend posts nothing this way.
    void (*refill)() = nullptr;
    // True when the busy program should hand control back to the host now
    // (the page gives the browser a turn). Null: never.
    bool (*turn_due)() = nullptr;
    // For a host that can not wait in place (the page): called when the
    // system's loop hands control back (it waits for input or for time); the
    // backend returns at once and calls host_resume_run when the input or
    // the time has come. Null: host_run waits in place.
    void (*pause)(const HostLoopTurn& turn) = nullptr;
    void (*buzzer_on)() = nullptr;
    void (*buzzer_off)() = nullptr;
    void (*delay)(int16_t delay_ms) = nullptr;
    // Runs a program and waits for it (the backend gives up its screen around it).
    void (*run_program)(const char* name, const char* const argv[]) = nullptr;
    // 1 when the host has a mouse for the program.
    int16_t (*mouse_present)() = nullptr;
    int16_t (*take_quit_request)() = nullptr;
    // Called once, by the program's start (host_run), when the run has ended
    // with its exit status: the system returned, or the backend ended it
    // (host_end_run). Null: nothing to do.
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

// A run that its backend ends itself (the headless host's end of script, a
// step that failed): the host's turn ends the system's loop with `status`,
// and host_run finishes the run as when the system returns. Only the first
// end counts.
void host_end_run(int status);
bool host_run_ended();
// Runs the system's loop on again after the backend's pause (the input or
// the time it waited for has come); it finishes the run when the loop ends.
void host_resume_run();

// Installs the backend that serves every host_* call from now on.
void host_use(const HostBackend* backend);
const HostBackend* host_backend();

// ---- Key buffer ------------------------------------------------------------
constexpr int HOST_KEY_BUFFER = 16;  // key events the host holds at once

// Appends a key event; false (and the key is dropped) when the buffer is full.
bool host_push_key(uint16_t key_event);
int host_keys_waiting();
void host_clear_keys();

// ---- Host events -------------------------------------------------------------
// What every host sends the program: a key, a shift bit or a button going
// down or up, mouse motion, or idle rounds to wait. The events reach the
// program in batches, one batch each time it is idle (it has sensed the
// keyboard HOST_IDLE_SENSES times in a row and found no key): the batch's
// shift bits and buttons change at once, its keys go to the key buffer in
// order as room is made, its motion goes to the mouse driver. So the
// headless host takes a script line, and the window and the page what the
// user did, by the same rule.
constexpr int HOST_IDLE_SENSES = 4;
enum class HostEventKind : uint8_t { key, hold, release, move, idle };
struct HostEvent {
    HostEventKind kind = HostEventKind::key;
    uint16_t key = 0;       // key: its key event
    uint8_t modifiers = 0;  // key: shift bits down with it until idle; hold and release: shift bits
    uint8_t buttons = 0;    // hold and release: HOST_BUTTON_LEFT, HOST_BUTTON_RIGHT
    int dx = 0, dy = 0;     // move: mouse counts
    int count = 0;          // idle: rounds
};
// Posts events: as_batch, they are one batch of their own (a script line);
// else one at a time, each joins the latest batch as long as the program would
// see the same in one batch as one by one: changes of the shift bits and
// buttons first, then keys, then at most one motion; else it starts the
// next batch. A motion alone goes in pieces of at most 64 counts either
// way, a batch each, so that none of it is lost at the driver's range.
enum class HostPost { one_by_one, as_batch };
void host_post(std::span<const HostEvent> events, HostPost how = HostPost::one_by_one);
inline void host_post(const HostEvent& event) { host_post(std::span<const HostEvent>(&event, 1)); }
// Drops every event posted and not yet in the key buffer, and the buffer's.
void host_forget_input();

// ---- Recording -------------------------------------------------------------------
// A session written as a script that the headless host replays: a header of
// comments, a line for each batch the program is sent, and before the batch
// that follows a change of the screen an `expect HASH` line.
// What the header of a recording names: the version, the host, its options
// as given and the font given at start (null: none); the font and
// KALMO.CFG are read when a recording starts.
void host_record_session(const char* version, const char* host, const std::string& options, const char* font);
// The file --record names ("" for none), known to the backend's start (the
// headless host refuses a script of the same file); and whether two names
// lead to one existing file.
void host_record_target(const std::string& path);
const std::string& host_record_target();
bool host_same_file(const std::string& a, const std::string& b);
// The font file named at start (null: none), known to the backend's start
// (the headless host refuses a log over it).
void host_start_font(const char* name);
const char* host_start_font();
// Starts writing to `path` (`--record FILE`); false with `error` set to one line.
bool host_record_start(const std::string& path, std::string* error);
// Ends the recording (a comment line `note` first, when not null).
void host_record_stop(const char* note = nullptr);
bool host_recording();
// Whether a write of the latest recording failed (it ended there).
bool host_record_failed();
// The SHA-256 of the screen, the three planes in order (as a snap file holds
// them), in lower-case hex.
std::string host_screen_hash();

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
// The driver position as it is now (for the backends' own use and tests).
void host_mouse_position(int16_t* x, int16_t* y);
// Puts the shared host state back to its start (key buffer, shift, mouse,
// events posted, recording).
void host_reset_state();
