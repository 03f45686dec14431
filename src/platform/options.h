// The host's own command line: `kalmo [OPTIONS] [--] [ARGS...]`. Options
// start with `--` and belong to the host; `--` ends them; the rest are the
// system's own arguments.
#pragma once

#include <string>
#include <vector>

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
    int scale = 0;           // window scale factor; 0 picks the largest that fits
    bool help = false;
    bool version = false;
    std::vector<std::string> system_args;  // argv[0] (the program name) first
};

// Parses argv into options. On an error returns false and sets `error` to
// one clear line (the caller prints it and exits with status 2).
bool host_parse_options(int argc, const char* const argv[], HostOptions* options, std::string* error);
// The --help text.
const char* host_usage();
