// The browser backend: the host's turn takes the page's queued events; the
// system's loop hands control back to the browser whenever it waits (for
// the page's next event, for time, or for a turn while it is busy) and the
// page runs it on again (kalmo_resume); the picture goes to the page's
// canvas before the browser gets a turn; files are the POSIX services over
// the page's working folder.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/host_keys.h"
#include "platform/posix/posix.h"
#include "platform/web/web_screen.h"

// ---- The page's side (kalmo-page.js keeps Module.page) ---------------------------

// The oldest queued event: its kind (0 when none is queued) with its values
// in out[0] and out[1].
EM_JS(int, web_next_event, (int* out), {
    const e = Module.page.events.shift();
    if (!e) return 0;
    HEAP32[out >> 2] = e[1];
    HEAP32[(out >> 2) + 1] = e[2] || 0;
    return e[0];
});

// The program goes on at the page's next event (soon when one is queued),
// after the browser has had one turn, or after `ms` milliseconds: each time
// through kalmo_resume.
EM_JS(void, web_wait_event, (), { Module.page.waitEvent(); });
EM_JS(void, web_give_turn, (), { Module.page.giveTurn(); });
EM_JS(void, web_sleep, (int ms), { Module.page.sleep(ms); });
// The picture is drawn at the browser's next frame (kalmo_present), or
// before the page reads the canvas: never more often than it is shown.
EM_JS(void, web_request_present, (), { Module.page.requestPresent(); });
// The working folder written back to IndexedDB after a save (the fsync of a
// file system in memory); then the page knows `name` as the file last used,
// and the program goes on once the page has it (web_wait_persisted).
EM_JS(void, web_persist, (const char* name), { Module.page.persist(UTF8ToString(name)); });
EM_JS(void, web_wait_persisted, (), { Module.page.waitPersisted(); });

EM_JS(void, web_buzzer, (int on), { Module.page.buzzer(on); });
EM_JS(void, web_set_title, (const char* text), { Module.page.setTitle(UTF8ToString(text)); });
EM_JS(void, web_print, (const char* text), { Module.page.print(UTF8ToString(text)); });
EM_JS(void, web_show_message, (const char* text), { Module.page.showMessage(UTF8ToString(text)); });
EM_JS(void, web_file_used, (const char* name), { Module.page.fileUsed(UTF8ToString(name)); });
EM_JS(void, web_finished, (int status), { Module.page.finished(status); });
// The recording has ended (the Record switch is off).
EM_JS(void, web_recording_ended, (), { Module.page.recordingEnded(); });

// The screen's size, the numbers the page queues its events with, the
// shift bits, the button bits and the longest file name the editor holds.
EM_JS(void, web_page_numbers, (int width, int height, int key, int shift, int buttons, int motion, int record_off,
                               int shift_bit, int ctrl_bit, int left, int right, int name_max), {
    Module.page.numbers({width, height, key, shift, buttons, motion, recordOff: record_off, shiftBit: shift_bit,
                         ctrlBit: ctrl_bit, left, right, nameMax: name_max});
});
// The key event of a key the page names `name` (KeyboardEvent.key), the
// script's name of it, and whether the editor uses it (then the browser
// does nothing else with it).
EM_JS(void, web_page_key, (const char* script, const char* name, int event, int used), {
    Module.page.defineKey(UTF8ToString(script), UTF8ToString(name), event, !!used);
});
// The key events of CTRL with a letter and of the printable characters.
EM_JS(void, web_page_characters, (int ctrl_a, int first, int last), {
    Module.page.characters(ctrl_a, first, last);
});

// The page's settings (the configuration, kept by the page apart from the
// files) in a folder of their own in memory, the current directory while
// the configuration is read: no file of the working folder is ever read as
// the configuration.
EM_JS(void, web_settings_folder, (const char* folder), {
    const path = UTF8ToString(folder);
    if (!FS.analyzePath(path).exists) FS.mkdir(path);
    FS.chdir(path);
    Module.page.writeSettings(FS);
});

// The working folder, an IndexedDB file system that the page mounted and
// read before the program started (kalmo-page.js, at its preRun); the page
// reaches the files too.
EM_JS(void, web_mount_files, (const char* folder), {
    const path = UTF8ToString(folder);
    if (!FS.analyzePath(path).exists) FS.mkdir(path);  // the page could not mount it: memory only
    Module.page.useFiles(FS);
});

// The working folder becomes the current directory (the configuration has been read).
EM_JS(void, web_enter_files, (const char* folder), { FS.chdir(UTF8ToString(folder)); });

namespace {

// Kinds of the page's events (the numbers kalmo-page.js queues).
constexpr int EVENT_NONE = 0;
constexpr int EVENT_KEY = 1;      // a key event (scan code << 8 | character code)
constexpr int EVENT_SHIFT = 2;    // the live shift state
constexpr int EVENT_BUTTONS = 3;  // the button levels: left 1, right 2
constexpr int EVENT_MOTION = 4;   // mouse motion in counts, x and y
constexpr int EVENT_RECORD_OFF = 5;  // the Record switch switched off
constexpr int BUTTON_LEFT = 1;
constexpr int BUTTON_RIGHT = 2;

constexpr const char* WORK_FOLDER = "/kalmo";
constexpr const char* SETTINGS_FOLDER = "/kalmo-settings";

constexpr double TURN_MS = 16;     // a busy program gives the browser a turn this often
constexpr double FRAME_MS = 16;    // the picture is drawn at once when it was not drawn this long
constexpr int CLOCK_EVERY = 16;    // polls between two looks at the clock (a poll takes well under a microsecond)
constexpr const char* RECORDING = "/kalmo/recording.kms";  // the page's --record, in the working folder
constexpr const char* RECORD_OFF_NOTE = "the recording was switched off here";

struct Web {
    double last_turn_ms = 0;
    double last_present_ms = 0;
    bool screen_on = false;
    bool nothing_came = false;       // the last refill found no event: the pause waits for one
    bool persisting = false;         // a save is being written back: the program waits for it
    bool paused = false;             // the loop has handed control back and waits for kalmo_resume
    int polls = 0;                   // polls since the clock was last read
    uint8_t shift = 0, buttons = 0;  // what the page last sent
};
Web web;

void file_used(const char* name);

// The Record switch, switched off: the recording (which the page started
// with the editor, --record, so that it holds the session from the start)
// ends and is the file Download gives.
void record_off() {
    if (!host_recording()) return;
    host_record_stop(RECORD_OFF_NOTE);
    file_used(RECORDING);
    web_recording_ended();
}

// The page's events posted to the program (platform/backend.h); a change
// of the shift state or the buttons as what went up and what went down.
// True when any event was taken.
bool pump() {
    bool any = false;
    int values[2] = {};
    for (int kind; (kind = web_next_event(values)) != EVENT_NONE;) {
        any = true;
        const auto now = static_cast<uint8_t>(values[0]);
        const auto changes = [](uint8_t before, uint8_t after, bool shift) {
            const uint8_t up = before & static_cast<uint8_t>(~after), down = after & static_cast<uint8_t>(~before);
            if (up) host_post({.kind = HostEventKind::release, .modifiers = shift ? up : uint8_t{0},
                               .buttons = shift ? uint8_t{0} : up});
            if (down) host_post({.kind = HostEventKind::hold, .modifiers = shift ? down : uint8_t{0},
                                 .buttons = shift ? uint8_t{0} : down});
        };
        switch (kind) {
            case EVENT_KEY: host_post({.kind = HostEventKind::key, .key = static_cast<uint16_t>(values[0])}); break;
            case EVENT_SHIFT: changes(web.shift, now, true); web.shift = now; break;
            case EVENT_BUTTONS: {
                const uint8_t buttons = static_cast<uint8_t>(((values[0] & BUTTON_LEFT) ? HOST_BUTTON_LEFT : 0) |
                                                             ((values[0] & BUTTON_RIGHT) ? HOST_BUTTON_RIGHT : 0));
                changes(web.buttons, buttons, false);
                web.buttons = buttons;
                break;
            }
            case EVENT_MOTION: host_post({.kind = HostEventKind::move, .dx = values[0], .dy = values[1]}); break;
            case EVENT_RECORD_OFF: record_off(); break;
            default: break;
        }
    }
    return any;
}

// A busy program gives the browser a turn now and then.
// A save being written back makes the program wait at its next poll, as a
// save to a disk waits for its fsync.
bool turn_due() {
    if (web.persisting) return true;
    if (++web.polls < CLOCK_EVERY) return false;
    web.polls = 0;
    return emscripten_get_now() - web.last_turn_ms >= TURN_MS;
}

// The program is idle and has had everything: the page's events, or none
// (the loop then pauses until the page has one).
void refill() { web.nothing_came = !pump(); }

void present() {
    web_screen_present();
    web.last_present_ms = emscripten_get_now();
}

// The loop hands control back: the picture is shown (at once after a quiet
// while, else at the next frame), and the program goes on at the page's
// next event, after the time it waits for, or (busy) after a turn of the
// browser.
void pause(const HostLoopTurn& turn) {
    web.paused = true;
    if (web.screen_on) {
        if (emscripten_get_now() - web.last_present_ms >= FRAME_MS)
            present();
        else
            web_request_present();
    }
    if (web.persisting) {
        web.persisting = false;
        web_wait_persisted();
    } else if (turn.what == HostLoopTurn::What::time)
        web_sleep(turn.value);
    else if (web.nothing_came)
        web_wait_event();
    else
        web_give_turn();
    web.nothing_came = false;
}

void graphics_on() {
    web_enter_files(WORK_FOLDER);
    web.screen_on = true;
    web_screen_show();
}

void graphics_off() {
    if (web.screen_on) web_screen_present();
    web.screen_on = false;
}


void file_used(const char* name) { web_file_used(name); }

// The page downloads the file last loaded or saved: a file opened while the
// editor shows its screen (the configuration file is read before) or saved.
int16_t open_file(const char* name) {
    int16_t handle = posix_file_open(name);
    if (handle != HOST_NO_FILE && web.screen_on) web_file_used(name);
    return handle;
}

int16_t save_file(const char* name, const uint8_t* data, int32_t size) {
    int16_t result = posix_file_save(name, data, size);
    if (result == HOST_SAVE_OK) {
        web.persisting = true;
        web_persist(name);
    }
    return result;
}

const HostFileServices web_files = {
    .open = open_file,
    .read = posix_file_read,
    .close = posix_file_close,
    .exists = posix_file_exists,
    .save = save_file,
    .locate = posix_file_locate,
    .recover = posix_file_recover,
};

void finish(int status) {
    if (web.screen_on) web_screen_present();
    web_finished(status);
}

const HostBackend web_backend = {
    .name = "web",
    .graphics_on = graphics_on,
    .graphics_off = graphics_off,
    .refill = refill,
    .turn_due = turn_due,
    .pause = pause,
    .buzzer_on = [] { web_buzzer(1); },
    .buzzer_off = [] { web_buzzer(0); },
    .delay = [](int16_t) {},  // the page never waits in place: the loop pauses for the time instead
    .run_program = [](const char*, const char* const*) {},  // no program runs in the browser
    .mouse_present = []() -> int16_t { return 1; },         // the page has a mouse from the start
    .take_quit_request = []() -> int16_t { return 0; },
    .finish = finish,
    .set_title = web_set_title,
    .shell_name = nullptr,  // no command interpreter
    .print = web_print,
    .files = &web_files,
    .show_message = web_show_message,
};

void tell_page() {
    web_page_numbers(HOST_SCREEN_WIDTH, HOST_SCREEN_HEIGHT, EVENT_KEY, EVENT_SHIFT, EVENT_BUTTONS, EVENT_MOTION,
                     EVENT_RECORD_OFF,
                     HOST_SHIFT_BIT, HOST_CTRL_BIT, BUTTON_LEFT, BUTTON_RIGHT, HOST_FILE_NAME_MAX);
    for (const HostKeyName& key : HOST_KEYS)
        if (key.page) web_page_key(std::string(key.script).c_str(), key.page, key.event, key.page_used ? 1 : 0);
    web_page_characters(HOST_CTRL_A, HOST_FIRST_PRINTABLE, HOST_LAST_PRINTABLE);
}

int start() {
    tell_page();
    web_settings_folder(SETTINGS_FOLDER);
    web_mount_files(WORK_FOLDER);
    web.last_turn_ms = emscripten_get_now();
    return 0;
}

}  // namespace

extern const HostEntry web_host_entry = {.name = "web", .start = start, .backend = &web_backend};

// The page draws the picture: at a frame after a pause, or before it reads the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE void kalmo_present() {
    if (web.screen_on) present();
}

// The page runs the program on: its next event, the time or the turn it
// paused for has come.
extern "C" EMSCRIPTEN_KEEPALIVE void kalmo_resume() {
    if (!web.paused) return;  // one pause, one resume
    web.paused = false;
    web.last_turn_ms = emscripten_get_now();
    host_resume_run();
}
