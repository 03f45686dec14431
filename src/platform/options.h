// The host's own command line: `kalmo [OPTIONS] [--] [ARGS...]`. Options
// start with `--` and belong to the host; `--` ends them; the rest are the
// system's own arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// An option that a backend adds to the command line (the window's --scale):
// the backend keeps its value. Only the backends built into the program
// have their options.
struct HostOption {
    std::string_view name;  // "--scale"
    const char* help;       // its line of --help, with the line end
    bool takes_value;       // the value is the next argument, whatever it is
    // Takes the value; false with `error` set to one line when it can not be used.
    bool (*take)(const std::string& value, std::string* error);
};

struct HostOptions {
    bool headless = false;
    // The scripts in the order given: each --keys text, and each --script
    // file (or standard input for "-"), which the headless host reads. Each
    // entry keeps the name it came from for error messages.
    struct Source {
        std::string name;  // "--keys", "stdin" or the script file's name
        std::string text;  // the --keys text
        bool keys = false; // true: a --keys text, where ";" outside quotes also ends a line
        std::string path;  // a --script file ("-": standard input)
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
// Why a font file name given at start is refused (the system would cut a
// longer name and load some other file): one line, empty when it is fine.
std::string host_font_name_error(const std::string& name);
// The --help text, with the lines of the backends' own options in `extra`.
std::string host_usage(const std::vector<const HostOption*>& extra = {});
