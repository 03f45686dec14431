// The host's own command line: `kalmo [OPTIONS] [--] [ARGS...]`. Options
// start with `--` and belong to the host; `--` ends them; the rest are the
// system's own arguments. `--host NAME` chooses a backend of the program's
// table; every other option is a row of a backend's table entry.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct HostEntry;
struct SystemProgram;

// An option that a backend adds to the command line (the window's --scale,
// the headless host's --keys): the backend keeps its value.
struct HostOption {
    std::string_view name;  // "--scale"
    const char* help;       // its lines of --help, each with its line end
    bool takes_value = false;   // the value is the next argument, whatever it is
    bool chooses_host = false;  // it chooses its backend, as --host NAME does (--headless)
    bool host_only = false;     // with any other backend it is an error ("--keys needs --headless")
    // Takes the value; false with `error` set to one line when it can not be
    // used. Null for an option that only chooses its backend.
    bool (*take)(const std::string& value, std::string* error) = nullptr;
};

struct HostOptions {
    const HostEntry* host = nullptr;  // the backend chosen (by name, else the default); null: none
    bool help = false;
    bool version = false;
    std::string record_path;  // --record FILE: the session is written there as a script
    std::string shown_options;  // the options as given, without --record and its file
    std::vector<std::string> system_args;  // argv[0] (the program name) first
};

// Parses argv into options, choosing among `hosts` and handing each of their
// own options to its backend. On an error returns false and sets `error` to
// one clear line (the caller prints it and exits with status 2).
bool host_parse_options(int argc, const char* const argv[], std::span<const HostEntry* const> hosts,
                        HostOptions* options, std::string* error);
// The --help text: the system's usage, the host's options and those of
// every backend in `hosts`, and the system's keys.
std::string host_usage(std::span<const HostEntry* const> hosts, const SystemProgram& program);
