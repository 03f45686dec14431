// The program's start: reads the host's own options, chooses a backend from
// the table of those built in, runs the system's entry on it with the
// remaining arguments and ends with its status.
//
// A new host is one folder of src/platform and one block of CMakeLists.txt:
// the folder defines a HostEntry (its name, its options as rows, its start
// and its HostBackend table), and the block builds its library, links it into
// the program and appends the entry's name to KALMO_HOSTS. Nothing else
// names a backend.
#pragma once

#include <span>

#include "platform/host.h"
#include "platform/options.h"

struct HostBackend;

// What the host knows of the system it runs: its run, its parts of --help
// and the check of its arguments. Null texts and checks are left out.
struct SystemProgram {
    // The system's run on the host's one loop: `start` prepares it with its
    // arguments (argv[0] the program's name); each call of `run` then runs
    // it until it waits for the host (for input or time) or ends.
    void (*start)(int argc, const char* const argv[]) = nullptr;
    HostLoopTurn (*run)() = nullptr;
    const char* usage = nullptr;      // --help's first lines, up to "Options:"
    const char* keys_help = nullptr;  // --help's last lines
    const char* version = nullptr;    // --version's line, without its line end
    // The one line (without its line end) that refuses the system's
    // arguments before any host starts, or null when the system takes them.
    const char* (*refuse_args)(int argc, const char* const argv[]) = nullptr;
};

// One backend the program can run on. The build lists every backend it has
// in a table (one CMake block each); the entry takes the one asked for by
// name (--host NAME, or an option of its own that chooses it), else the
// first that may be chosen by default.
struct HostEntry {
    const char* name;             // "headless", "window", ...
    bool only_by_name = false;    // never chosen unless asked for by name
    std::span<const HostOption> options = {};  // its own options on the command line
    const char* help_note = nullptr;  // lines of --help after the options (null: none)
    // Puts its options back to their defaults before the command line is read.
    void (*reset_options)() = nullptr;
    // Prepares the host from its options once it is chosen (opens the window,
    // reads the scripts): 0, else the exit status after one line on standard
    // error, and then nothing else of it is called.
    int (*start)() = nullptr;
    // The table that serves every host_* call once start succeeded; its
    // finish is called when the system returns.
    const HostBackend* backend = nullptr;
};

constexpr int HOST_STATUS_USAGE = 2;
// What host_run returns while the run goes on after it (the page, whose
// backend pauses the loop and resumes it at the browser's events).
constexpr int HOST_STATUS_RUNNING = -1;

// Reads the command line, chooses one of `hosts`, starts it, runs the
// system with its arguments and finishes the backend: the exit status
// (HOST_STATUS_RUNNING when a backend that pauses goes on with the run). The program's entry calls it with the build's table; tests with
// the backends they run in-process.
int host_run(std::span<const HostEntry* const> hosts, int argc, const char* const argv[],
             const SystemProgram& program);
// host_run with the table of the backends built into the program.
int host_main(int argc, char** argv, const SystemProgram& program);
