// The program's start: reads the host's own options, chooses a backend from
// the table of those built in, runs the system's entry on it with the
// remaining arguments and ends with its status.
#pragma once

struct HostOption;
struct HostOptions;

using SystemEntry = int (*)(int argc, const char* const argv[]);

// One backend the program can run on. The build lists every backend it has
// in a table (one CMake block each); the entry takes the one asked for by
// name, else the first that may be chosen by default.
struct HostEntry {
    const char* name;           // "headless", "window", ...
    bool only_by_name;          // never chosen unless asked for by name (--headless)
    const HostOption* options;  // the options it adds to the command line
    int option_count;
    // Installs the backend, runs `entry` with the system's arguments and
    // returns the exit status.
    int (*run)(const HostOptions& options, SystemEntry entry);
};

constexpr int HOST_STATUS_USAGE = 2;

int host_main(int argc, char** argv, SystemEntry entry);
