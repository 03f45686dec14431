// The headless backend: the script runner in the host's turn, the event
// log, the watchdog and the run from parsed options to the exit status.
#include "platform/headless/headless.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/screen_file.h"
#include "platform/headless/script.h"
#include "platform/headless/script_source.h"
#include "platform/host.h"
#include "platform/posix/names.h"
#include "platform/posix/posix.h"

namespace {

constexpr int WATCHDOG_LIMIT_MS = 10000;    // no key sense for this long: stopped
constexpr int WATCHDOG_TICK_MS = 50;        // how often the watchdog looks
constexpr int STATUS_SCRIPT_ERROR = 2;      // a script or log that can not be used
constexpr int STATUS_WATCHDOG = 3;          // the program stopped polling
constexpr int STATUS_SCREEN_DIFFERS = 4;    // a recording's expect found another screen
constexpr int EXIT_STATUS_MASK = 0xFF;      // what the process's parent sees of a status
constexpr size_t STEP_TEXT_BYTES = 256;     // the step the watchdog names
constexpr size_t WATCHDOG_TEXT_BYTES = STEP_TEXT_BYTES + 128;  // its message with that step
constexpr const char* LOG_MODE = "we";      // the log is not inherited by programs the host runs
constexpr const char* NO_INPUT = "/dev/null";

// The headless host's own options from the command line.
struct HeadlessOptions {
    std::vector<ScriptSource> scripts;  // each --keys text and --script file, in the order given
    bool no_mouse = false;
    std::string log_path;  // empty: no log
};

struct Headless {
    HeadlessOptions options;
    ScriptLine line;                // the line being run
    bool mouse = true;
    std::FILE* log = nullptr;
    std::string log_path;
    bool log_failed = false;        // a write to the log failed (said once)
    std::string title;              // the window title last logged
    HeadlessEndHook end_hook = nullptr;
    // Shared with the watchdog thread.
    std::atomic<long long> last_sense_ms{0};
    std::atomic<bool> armed{false};     // a run is in progress
    std::atomic<bool> paused{false};    // a program the host runs is running
    std::atomic<int> limit_ms{WATCHDOG_LIMIT_MS};
    std::atomic<int> log_fd{-1};
    std::atomic<bool> in_step{false};   // the host itself is carrying out step_text
    char step_text[STEP_TEXT_BYTES] = {};
    bool watchdog_started = false;
    bool finished = false;  // the run's exit is logged
};
Headless state;

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A write that fails is said once on standard error; the run goes on.
void log_line(const std::string& line) {
    if (!state.log) return;
    bool ok = std::fprintf(state.log, "%s\n", line.c_str()) >= 0;
    ok = std::fflush(state.log) == 0 && ok;
    if (ok) return;
    if (!state.log_failed)
        std::fprintf(stderr, "kalmo: --log %s: can not write: %s\n", state.log_path.c_str(), std::strerror(errno));
    state.log_failed = true;
    std::clearerr(state.log);
}

void log_exit(int status) { log_line("exit " + std::to_string(status & EXIT_STATUS_MASK)); }

void close_log() {
    state.log_fd = -1;
    if (state.log) std::fclose(state.log);
    state.log = nullptr;
}

// Writes all of `text` to `fd` with write(2) alone.
void write_all(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// ---- Watchdog ----------------------------------------------------------------

void watchdog_loop() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(WATCHDOG_TICK_MS));
        if (!state.armed || state.paused) continue;
        if (now_ms() - state.last_sense_ms < state.limit_ms) continue;
        // The main thread may hold any lock (a stream's, blocked writing a
        // snap to a FIFO nobody reads): only write(2) and _exit from here.
        char message[WATCHDOG_TEXT_BYTES];
        if (state.in_step)
            std::snprintf(message, sizeof message, "kalmo: %s has not finished in %d ms: stopped\n",
                          state.step_text, state.limit_ms.load());
        else
            std::snprintf(message, sizeof message,
                          "kalmo: the program has not polled the keyboard for %d ms: stopped\n",
                          state.limit_ms.load());
        write_all(STDERR_FILENO, message, std::strlen(message));
        std::snprintf(message, sizeof message, "exit %d\n", STATUS_WATCHDOG);
        if (state.log_fd >= 0) write_all(state.log_fd, message, std::strlen(message));
        _exit(STATUS_WATCHDOG);  // the main thread is stuck: end without running its destructors
    }
}

void arm_watchdog() {
    state.last_sense_ms = now_ms();
    state.paused = false;
    state.armed = true;
    if (!state.watchdog_started) {
        posix_block_stop_signals(true);  // they are the main thread's (platform/posix/posix.h)
        std::thread(watchdog_loop).detach();
        posix_block_stop_signals(false);
        state.watchdog_started = true;
    }
}

// ---- Script runner -------------------------------------------------------------

void write_screen(const ScriptLine& line, const ScriptStep& step) {
    std::snprintf(state.step_text, sizeof state.step_text, "%s line %d: %s %s", line.source.c_str(), line.number,
                  step.kind == StepKind::snap ? "snap" : "png", script_shown(step.file).c_str());
    state.in_step = true;
    bool ok = step.kind == StepKind::snap ? headless_write_snap(step.file) : headless_write_png(step.file);
    state.in_step = false;
    if (ok) return;
    std::fprintf(stderr, "kalmo: %s line %d: can not write %s %s: %s\n", line.source.c_str(), line.number,
                 step.kind == StepKind::snap ? "snap" : "png", step.file.c_str(), std::strerror(errno));
    headless_end_run(STATUS_SCRIPT_ERROR);
}

// A recording's check: the screen as it is now against its digest.
void check_screen(const ScriptLine& line, const ScriptStep& step) {
    if (host_screen_hash() == step.hash) return;
    std::fprintf(stderr, "kalmo: %s line %d: the screen differs from the recording\n", line.source.c_str(),
                 line.number);
    headless_end_run(STATUS_SCREEN_DIFFERS);
}

// The line's own steps are carried out now; its events are one batch. A
// step that failed ends the run there: nothing after it is carried out.
void run_line(const ScriptLine& line) {
    std::vector<HostEvent> events;
    for (const ScriptStep& step : line.steps) {
        if (step.is_event())
            events.push_back(step.event());
        else if (step.kind == StepKind::expect)
            check_screen(line, step);
        else
            write_screen(line, step);
        if (host_run_ended()) return;
    }
    host_post(events, HostPost::as_batch);
}

// The program is idle and has taken every batch: the next line, or the end
// of the run when there is none.
void headless_refill() {
    // A streamed script may wait for its next line: that time does not count.
    state.paused = true;
    std::string error;
    ScriptNext next = scripts_next(&state.line, &error);
    state.last_sense_ms = now_ms();
    state.paused = false;
    if (next == ScriptNext::end) {
        headless_end_run(0);
        return;
    }
    if (next == ScriptNext::error) {
        std::fprintf(stderr, "%s\n", error.c_str());
        headless_end_run(STATUS_SCRIPT_ERROR);
        return;
    }
    run_line(state.line);
}

// ---- Backend -------------------------------------------------------------------

// Tests read the window title from the log: each change of it is a line.
void log_title(const char* text) {
    if (state.title == text) return;
    state.title = text;
    log_line(std::string("title ") + text);
}

// A script streamed through standard input from a pipe is the host's own: a
// program run meanwhile gets an empty standard input instead of the script's
// next lines (as when the script was read whole at the start). A terminal
// stays the program's.
void headless_run_program(const char* name, const char* const argv[]) {
    log_line(std::string("run ") + name);
    std::fflush(nullptr);
    state.paused = true;
    int kept_input = -1;
    if (scripts_stream_stdin() && !isatty(STDIN_FILENO)) {
        kept_input = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        int empty = open(NO_INPUT, O_RDONLY | O_CLOEXEC);
        if (kept_input >= 0 && empty >= 0) dup2(empty, STDIN_FILENO);
        if (empty >= 0) close(empty);
    }
    posix_run_and_wait(name, argv);
    if (kept_input >= 0) {
        dup2(kept_input, STDIN_FILENO);
        close(kept_input);
    }
    state.last_sense_ms = now_ms();
    state.paused = false;
}

// Once a run: an end hook that returns leaves the run to host_run, which
// finishes it again.
void finish(int status) {
    if (state.finished) return;
    state.finished = true;
    state.armed = false;
    log_exit(status);
    close_log();
    scripts_close();
}

const HostBackend headless_backend = {
    .name = "headless",
    .graphics_on = [] { log_line("display on"); },
    .graphics_off = [] { log_line("display off"); },
    .sense = [] { state.last_sense_ms = now_ms(); },
    .refill = headless_refill,
    .buzzer_on = [] { log_line("beep"); },
    .buzzer_off = [] {},
    .delay = [](int16_t) {},  // no time passes on the headless host
    .run_program = headless_run_program,
    .mouse_present = []() -> int16_t { return state.mouse ? 1 : 0; },
    .take_quit_request = []() -> int16_t { return 0; },
    .finish = finish,
    .set_title = log_title,
    .shell_name = posix_shell_name,
    .print = posix_print,
    .files = &posix_files,
};

void reset_run_state() {
    state.line = ScriptLine{};
    state.finished = false;
    state.mouse = !state.options.no_mouse;
    state.title.clear();
    state.log_failed = false;
    state.in_step = false;
}

constexpr const char* STDIN_NAME = "-";
constexpr const char* STDIN_SOURCE = "stdin";

// Whether two names are one file: one that exists, or the same new one.
bool same_target(const std::string& a, const std::string& b) {
    if (host_same_file(a, b)) return true;
    std::error_code error_a, error_b;
    const std::filesystem::path path_a =
        std::filesystem::weakly_canonical(std::filesystem::absolute(a, error_a), error_a);
    const std::filesystem::path path_b =
        std::filesystem::weakly_canonical(std::filesystem::absolute(b, error_b), error_b);
    return !error_a && !error_b && path_a == path_b;
}

// Why the log may not be written to `path` ("" when it may): the log is
// made new, so it is never the font given at start (found as Load finds
// it), the recording or a script the run reads.
std::string log_refusal(const std::string& path) {
    const std::string start = "kalmo: --log " + path + ": ";
    if (const char* font = host_start_font())
        if (same_target(path, font) || same_target(path, posix_look_up(font).path))
            return start + "is the font file given at start";
    if (!host_record_target().empty() && same_target(path, host_record_target()))
        return start + "is the file of --record";
    for (const ScriptSource& source : state.options.scripts)
        if (!source.keys && source.path != STDIN_NAME && same_target(path, source.path))
            return start + "is the script " + source.path;
    return "";
}

// Reads the scripts, opens the log and starts the watchdog; 2 (after one
// line on standard error) for a script or log that can not be used.
int start() {
    posix_start();
    reset_run_state();
    for (const ScriptSource& source : state.options.scripts)
        if (!source.keys && !host_record_target().empty() && host_same_file(host_record_target(), source.path)) {
            std::fprintf(stderr, "kalmo: --record %s: is the script %s\n", host_record_target().c_str(),
                         source.path.c_str());
            return STATUS_SCRIPT_ERROR;
        }
    std::string error;
    if (!scripts_open(state.options.scripts, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return STATUS_SCRIPT_ERROR;
    }
    close_log();
    const std::string& log_path = state.options.log_path;
    if (const std::string refusal = log_path.empty() ? "" : log_refusal(log_path); !refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        scripts_close();
        return STATUS_SCRIPT_ERROR;
    }
    if (!log_path.empty()) {
        state.log_path = log_path;
        state.log = std::fopen(log_path.c_str(), LOG_MODE);
        if (!state.log) {
            std::fprintf(stderr, "kalmo: --log %s: %s\n", log_path.c_str(), std::strerror(errno));
            scripts_close();
            return STATUS_SCRIPT_ERROR;
        }
        state.log_fd = fileno(state.log);
    }
    arm_watchdog();
    return 0;
}

// ---- Options -------------------------------------------------------------------


bool take_script(const std::string& value, std::string*) {
    state.options.scripts.push_back({value == STDIN_NAME ? STDIN_SOURCE : value, "", false, value});
    return true;
}

bool take_keys(const std::string& value, std::string*) {
    state.options.scripts.push_back({"--keys", value, true, ""});
    return true;
}

bool take_no_mouse(const std::string&, std::string*) {
    state.options.no_mouse = true;
    return true;
}

bool take_log(const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = "kalmo: option --log needs a file name";
        return false;
    }
    state.options.log_path = value;
    return true;
}

constexpr HostOption HEADLESS_OPTIONS[] = {
    {.name = "--headless",
     .help = "  --headless       the same as --host headless: no window, driven by scripts\n",
     .chooses_host = true},
    {.name = "--script",
     .help = "  --script FILE    run the script in FILE (- reads standard input)\n",
     .takes_value = true,
     .host_only = true,
     .take = take_script},
    {.name = "--keys",
     .help = "  --keys TEXT      run TEXT as a script; ';' outside quotes ends a line\n",
     .takes_value = true,
     .host_only = true,
     .take = take_keys},
    {.name = "--no-mouse",
     .help = "  --no-mouse       run as if no mouse were present\n",
     .host_only = true,
     .take = take_no_mouse},
    {.name = "--log",
     .help = "  --log FILE       a line for each host event: display, beep, title, run, exit\n",
     .takes_value = true,
     .host_only = true,
     .take = take_log},
};

}  // namespace

void headless_end_run(int status) {
    if (host_run_ended()) return;
    if (state.end_hook) {
        host_record_stop();
        finish(status);
        std::fflush(nullptr);
        state.end_hook(status);
    }
    host_end_run(status);
}

void headless_set_end_hook(HeadlessEndHook hook) { state.end_hook = hook; }

void headless_set_watchdog_ms(int limit_ms) { state.limit_ms = limit_ms; }

extern const HostEntry headless_host_entry = {
    .name = "headless",
    .only_by_name = true,
    .options = HEADLESS_OPTIONS,
    .help_note = "--script, --keys, --no-mouse and --log need --headless; several --script and\n"
                 "--keys run in the order given. See docs/scripting.md for the script language.\n",
    .reset_options = [] { state.options = HeadlessOptions{}; },
    .start = start,
    .backend = &headless_backend,
};
