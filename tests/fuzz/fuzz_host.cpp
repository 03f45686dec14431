#include "fuzz_host.h"

#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/posix/posix.h"
#include "shell/shell.h"

namespace {

constexpr int SENSE_LIMIT = 200000;       // a safety net against a program that never idles
constexpr uint16_t KEY_ENTER = HOST_KEY_RETURN;

// Key events worth having often: the commands' letters, digits, the named
// keys and the control characters. Anything else comes from raw bytes.
constexpr uint16_t COMMON_KEYS[] = {
    HOST_KEY_UP, HOST_KEY_LEFT, HOST_KEY_RIGHT, HOST_KEY_DOWN,
    HOST_KEY_RETURN, HOST_KEY_ESC, HOST_KEY_BS, HOST_KEY_TAB, HOST_KEY_DEL,
    host_function_key(1), host_function_key(HOST_FUNCTION_KEYS),
    'f', 'd', 'e', 'o', 'l', 's', 'm', 'q', 'i', 'y', 'n', 'z', 'x',
    'c', 'h', 'v', 'p', 'F', 'D', 'E', 'O', 'Z', 'X', 'Y', 'N', 'a', '1', ' ', '.',
    0x291A, 0x1519,                                          // ctrl+z (undo, redo with shift) ctrl+y
};
constexpr int COMMON_KEY_COUNT = sizeof(COMMON_KEYS) / sizeof(COMMON_KEYS[0]);

struct FuzzHost {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    bool mouse = true;
    bool quit_request = false;
    bool answer_enter = false;
    int senses = 0;
    uint8_t shift = 0, buttons = 0;  // as the batches so far left them
    int max_senses = SENSE_LIMIT;
    FuzzCheck check = nullptr;
    std::string work_dir;
    std::string title;  // the window title last set
};
FuzzHost fuzz;
uint64_t events = 0;  // input events given to the program, over every input of the process

int next_byte() { return fuzz.at < fuzz.size ? fuzz.data[fuzz.at++] : -1; }

// What went up and what went down between two states of shift bits or buttons.
void post_changes(std::vector<HostEvent>* batch, uint8_t before, uint8_t after, bool shift) {
    const auto up = static_cast<uint8_t>(before & ~after), down = static_cast<uint8_t>(after & ~before);
    if (up) batch->push_back({.kind = HostEventKind::release, .modifiers = shift ? up : uint8_t{0},
                              .buttons = shift ? uint8_t{0} : up});
    if (down) batch->push_back({.kind = HostEventKind::hold, .modifiers = shift ? down : uint8_t{0},
                                .buttons = shift ? uint8_t{0} : down});
}

// One batch, posted as the headless host posts a script line: steps until
// an end-of-batch byte or the end of the data.
void take_batch() {
    std::vector<HostEvent> batch;
    struct Post {
        std::vector<HostEvent>& batch;
        ~Post() { host_post(batch, HostPost::as_batch); }
    } post{batch};
    for (;;) {
        int op = next_byte();
        if (op < 0) throw FuzzEnd{};
        int a = next_byte(), b = next_byte();
        if (a < 0) a = 0;
        if (b < 0) b = 0;
        ++events;
        switch (op & 0x07) {
            case 0: batch.push_back({.kind = HostEventKind::key, .key = COMMON_KEYS[a % COMMON_KEY_COUNT]}); break;
            case 1: {
                // Any key event, except that a path separator becomes a blank
                // (typed file names must stay inside the fuzz directory), and
                // so does "*": a name ending in it would end the window title
                // in the modified mark, which the title check reads.
                if (b == '/' || b == '*') b = ' ';
                batch.push_back({.kind = HostEventKind::key, .key = static_cast<uint16_t>(a << 8 | b)});
                break;
            }
            case 2:
                post_changes(&batch, fuzz.shift, static_cast<uint8_t>(a), true);
                fuzz.shift = static_cast<uint8_t>(a);
                break;
            case 3: {
                const auto buttons = static_cast<uint8_t>(a & (HOST_BUTTON_LEFT | HOST_BUTTON_RIGHT));
                post_changes(&batch, fuzz.buttons, buttons, false);
                fuzz.buttons = buttons;
                break;
            }
            case 4: {
                // Motion of any size: the high bits of op scale it.
                int scale = 1 + (op >> 3);
                batch.push_back({.kind = HostEventKind::move, .dx = static_cast<int8_t>(a) * scale,
                                 .dy = static_cast<int8_t>(b) * scale});
                break;
            }
            case 5: fuzz.quit_request = true; return;
            default: return;
        }
        if (op & 0x80) return;
    }
}

void sense() {
    if (++fuzz.senses > fuzz.max_senses) throw FuzzEnd{};
}

// The program is idle (the one rule of platform/backend.h): the next batch.
void refill() {
    if (fuzz.answer_enter) {
        host_post({.kind = HostEventKind::key, .key = KEY_ENTER});
        return;
    }
    if (fuzz.check) fuzz.check();
    take_batch();
}

const HostBackend fuzz_backend = {
    .name = "fuzz",
    .graphics_on = [] {},
    .graphics_off = [] {},
    .sense = sense,
    .refill = refill,
    .buzzer_on = [] {},
    .buzzer_off = [] {},
    .delay = [](int16_t) {},
    .run_program = [](const char*, const char* const*) {},
    .mouse_present = []() -> int16_t { return fuzz.mouse ? 1 : 0; },
    .take_quit_request = []() -> int16_t {
        bool q = fuzz.quit_request;
        fuzz.quit_request = false;
        return q ? 1 : 0;
    },
    .set_title = [](const char* text) { fuzz.title = text; },
    .shell_name = posix_shell_name,
    .print = posix_print,
    .files = &posix_files,
};

void start(bool mouse) {
    std::string dir = fuzz.work_dir;
    fuzz = FuzzHost{};
    fuzz.work_dir = dir;
    fuzz.mouse = mouse;
    host_use(&fuzz_backend);
    host_reset_state();
    for (int k = 0; k < HOST_PLANES; ++k) std::memset(host_plane(k), 0, HOST_PLANE_BYTES);
    kalmo_init();
}

// The next start of the program on the rest of the data: the host as at
// the start of an input, the data where the last run left it.
void restart() {
    FuzzHost rest = fuzz;
    start(rest.mouse);
    fuzz.data = rest.data;
    fuzz.size = rest.size;
    fuzz.at = rest.at;
    fuzz.check = rest.check;
    if (fuzz.at >= fuzz.size) throw FuzzEnd{};
}

}  // namespace

uint64_t fuzz_events() { return events; }

const char* fuzz_title() { return fuzz.title.c_str(); }

void fuzz_host_begin(const uint8_t* data, size_t size, bool with_mouse, FuzzCheck check) {
    start(with_mouse);
    fuzz.data = data;
    fuzz.size = size;
    fuzz.check = check;
}

void fuzz_run_program(const uint8_t* data, size_t size, FuzzCheck check) {
    if (size == 0) return;
    fuzz_enter_work_dir();
    fuzz_clear_work_dir();
    fuzz_host_begin(data + 1, size - 1, (data[0] & 1) != 0, check);
    const char* argv[] = {"kalmo", nullptr};
    // A program that quit while data is left starts again (kalmo_main puts
    // every module back to its start) and takes the rest: many batches for
    // each input, however early an input quits.
    try {
        for (;;) {
            kalmo_main(1, argv);
            restart();
        }
    } catch (const FuzzEnd&) {
    }
}

void fuzz_host_answer_enter(int max_senses) {
    start(false);
    fuzz.answer_enter = true;
    fuzz.max_senses = max_senses;
}

void fuzz_enter_work_dir() {
    if (!fuzz.work_dir.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "kalmo-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
    fuzz.work_dir = pattern;
}

void fuzz_clear_work_dir() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz.work_dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

bool fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
