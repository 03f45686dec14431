// Running the real kalmo program on the headless host from a test, and
// reading back what it left on the screen and on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Defined in the sanitizers' build (the program and the tests built with
// AddressSanitizer), where memory and time bounds are set apart.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALMO_TEST_SANITIZED 1
#endif
#endif

struct RunResult {
    int status = -1;   // exit status (0..255), or -1 when it did not exit normally
    int signal = 0;    // the signal that ended it, when one did
    std::string out;   // standard output
    std::string err;   // standard error
    long peak_rss_kib = 0;  // the process's peak resident memory
};

struct RunOptions {
    std::string cwd;                // working directory; empty: a fresh temporary one
    std::string stdin_text;         // fed to standard input
    std::vector<std::string> env;   // extra NAME=VALUE entries
    std::vector<std::string> host_args;  // run_and_snap: host options before the script (--no-mouse, --log F)
    long file_size_limit = -1;      // bytes a file may grow to in the run (ulimit -f); negative: no limit
    long memory_limit = -1;         // bytes of address space of the run (ulimit -v); negative: no limit
    bool as_nobody = false;         // run as the user nobody when the tests run as root
};

// The user a run with as_nobody runs as when the tests run as root.
constexpr unsigned NOBODY_ID = 65534;
// Why the user nobody could not run a program in the temporary folders
// (a folder above them it may not enter); "" when it can, or when the tests
// do not run as root. A run with as_nobody runs a copy of the program there.
std::string why_nobody_can_not_run();
// Gives `path` and everything under it to the user nobody (tests run as
// root only; otherwise nothing to do).
void give_to_nobody(const std::string& path);

// Runs `kalmo ARGS...` and waits for it.
RunResult run_kalmo(const std::vector<std::string>& args, const RunOptions& options = {});
// Runs any program (found through PATH when the name has no slash) the same way.
RunResult run_command(const std::vector<std::string>& command, const RunOptions& options = {});

// The environment entries that make the program's writes to regular files
// in `dir` fail (as on a full disk) once a file would hold more than
// `limit_bytes`: the tests' preloaded write faults (tests/preload).
std::vector<std::string> write_fault_env(const std::string& dir, long limit_bytes);
// The same for an in-process test into which the write faults are preloaded
// (false when they are not); a negative limit lifts the faults.
bool set_write_faults(const std::string& dir, long limit_bytes);

// A fresh, empty directory for one test (removed when the test program ends).
std::string make_temp_dir();
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// A file of the repository's test data (tests/data/NAME).
std::string test_data(const std::string& name);

// The three planes as the program left them: 640 x 400 colour numbers 0..7.
struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 400, 0);
    int at(int x, int y) const { return pixels[static_cast<size_t>(y * 640 + x)]; }
    void set(int x, int y, int colour) { pixels[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>(colour & 7); }
    // Fills the inclusive rectangle with a colour.
    void fill(int x1, int y1, int x2, int y2, int colour);
};
// Reads a 96000-byte snap file (plane 0, 1, 2).
Screen read_snap(const std::string& path);
// Reads a 640 x 400 PNG written by the png step.
Screen read_png(const std::string& path);

// Runs the program headless with `script` (lines separated by ";" as for
// --keys) followed by a snap, and returns the screen at that point. Extra
// arguments come after the options; `result` receives the run's outcome.
Screen run_and_snap(const std::string& script, const std::vector<std::string>& args = {},
                    const RunOptions& options = {}, RunResult* result = nullptr);

// Counts differing pixels; `first` describes the first one ("x,y: got g want w").
int count_differences(const Screen& got, const Screen& want, std::string* first = nullptr);
