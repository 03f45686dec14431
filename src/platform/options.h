// The host's own command line: `kalmo [OPTIONS] [--] [ARGS...]`. Options
// start with `--` and belong to the host; `--` ends them; the rest are the
// system's own arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// An option that a backend adds to the command line (the window's --scale).
// The backend keeps its value; every backend's options are accepted whichever
// one runs.
struct HostOption {
    std::string_view name;  // "--scale"
    const char* help;       // its line of --help, with the line end
    bool takes_value;       // the value is the next argument, whatever it is
    // Takes the value; false with `error` set to one line when it can not be used.
    bool (*take)(const std::string& value, std::string* error);
};

struct HostOptions {
    bool headless = false;
    // Script texts in the order given: each --script file's contents (or
    // standard input for "-"), and each --keys text with ";" already read as
    // a line end outside quotes. Each entry keeps the name it came from for
    // error messages.
    struct Source {
        std::string name;  // "--keys" or the script file's name
        std::string text;
        bool keys = false; // true: ";" outside quotes ends a line
    };
    std::vector<Source> scripts;
    bool no_mouse = false;
    std::string log_path;    // empty: no log
    bool help = false;
    bool version = false;
    std::vector<std::string> system_args;  // argv[0] (the program name) first
};

// Parses argv into options, with the backends' own options in `extra`. On an
// error returns false and sets `error` to one clear line (the caller prints
// it and exits with status 2).
bool host_parse_options(int argc, const char* const argv[], HostOptions* options, std::string* error,
                        const std::vector<const HostOption*>& extra = {});
// The --help text, with the lines of the backends' own options.
std::string host_usage(const std::vector<const HostOption*>& extra = {});
