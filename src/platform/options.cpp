// The host's command line: `kalmo [OPTIONS] [--] [ARGS...]`. Every argument
// that starts with `--` before a lone `--` is a host option; all others, and
// everything after `--`, are the system's own arguments in their order.
#include "platform/options.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host.h"

namespace {

constexpr std::string_view OPTION_PREFIX = "--";
constexpr std::string_view END_OF_OPTIONS = "--";
constexpr std::string_view STDIN_NAME = "-";
constexpr const char* STDIN_SOURCE = "stdin";
constexpr size_t FONT_FILE_ARGS = 2;  // the program name and one font file name

// The --help text: its head, the backends' own option lines, the rest.
constexpr const char* USAGE_HEAD =
    "usage: kalmo [OPTIONS] [--] [FONTFILE]\n"
    "\n"
    "Edits an 8x8-dot character font: a 752-byte font file, or every glyph of a\n"
    "console, BDF, PNG or hex font (see kalmo(1) and kalmo-convert(1)). A single\n"
    "FONTFILE is loaded at start; any other number of arguments is ignored.\n"
    "\n"
    "Options:\n";
constexpr const char* USAGE_REST =
    "  --headless       run without a window, driven by scripts (for tests)\n"
    "  --script FILE    run the script in FILE (- reads standard input)\n"
    "  --keys TEXT      run TEXT as a script; ';' outside quotes ends a line\n"
    "  --no-mouse       run as if no mouse were present\n"
    "  --log FILE       a line for each host event: display, beep, title, run, exit\n"
    "  -h, --help       show this text and exit\n"
    "  --version        show the version and exit\n"
    "  --               end of options: the rest are the editor's arguments\n"
    "\n"
    "--script, --keys, --no-mouse and --log need --headless; several --script and\n"
    "--keys run in the order given. See docs/scripting.md for the script language.\n"
    "\n"
    "Keys in the editor (see kalmo(1) for each mode's own):\n"
    "  arrows, mouse         move the editor cursor\n"
    "  Return, left button   open the mode's menu, or confirm\n"
    "  Esc, right button     leave the mode, dialog or menu (Shift: up to the main menu)\n"
    "  Ctrl+Z                undo (main menu, Dot mode, the Edit menu's bar)\n"
    "  Ctrl+Y, Ctrl+Shift+Z  redo\n"
    "  PgDn, PgUp            the next or previous six rows of the font (Shift: one row)\n"
    "  Home                  back to the rows 0x20 to 0x7F\n"
    "  Ctrl+G                go to a number (B3, U+2500) or a character\n";

enum class Option { headless, script, keys, no_mouse, log, help, version };

struct OptionEntry {
    std::string_view name;
    Option option;
    bool takes_value;     // the value is the next argument, whatever it is
    bool needs_headless;  // only the headless host has scripts and a log
};
constexpr OptionEntry OPTIONS[] = {
    {"--headless", Option::headless, false, false}, {"--script", Option::script, true, true},
    {"--keys", Option::keys, true, true},           {"--no-mouse", Option::no_mouse, false, true},
    {"--log", Option::log, true, true},             {"--help", Option::help, false, false},
    {"--version", Option::version, false, false},
    {"-h", Option::help, false, false},  // as every Unix tool has it
};

const OptionEntry* find_option(const std::string& arg) {
    for (const OptionEntry& entry : OPTIONS)
        if (entry.name == arg) return &entry;
    return nullptr;
}

// Records one option with its value; false with `error` set when the value
// can not be used.
bool apply_option(const OptionEntry& entry, const std::string& value, HostOptions* options, std::string* error) {
    switch (entry.option) {
        case Option::headless: options->headless = true; return true;
        case Option::no_mouse: options->no_mouse = true; return true;
        case Option::help: options->help = true; return true;
        case Option::version: options->version = true; return true;
        case Option::keys: options->scripts.push_back({std::string(entry.name), value, true, ""}); return true;
        case Option::script:
            options->scripts.push_back({value == STDIN_NAME ? STDIN_SOURCE : value, "", false, value});
            return true;
        case Option::log:
            if (value.empty()) {
                *error = "kalmo: option --log needs a file name";
                return false;
            }
            options->log_path = value;
            return true;
    }
    return false;
}

const HostOption* find_backend_option(const std::string& arg, const std::vector<const HostOption*>& extra) {
    for (const HostOption* option : extra)
        if (option->name == arg) return option;
    return nullptr;
}

}  // namespace

bool host_parse_options(int argc, const char* const argv[], HostOptions* options, std::string* error,
                        const std::vector<const HostOption*>& extra) {
    *options = HostOptions{};
    error->clear();
    options->system_args.push_back(argc > 0 && argv[0] ? argv[0] : "kalmo");

    const OptionEntry* headless_only = nullptr;  // the first option that needs --headless
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // After "--" every argument is the system's, "-h" included.
        if (options_ended || (arg.compare(0, OPTION_PREFIX.size(), OPTION_PREFIX) != 0 && !find_option(arg))) {
            options->system_args.push_back(arg);
            continue;
        }
        if (arg == END_OF_OPTIONS) {
            options_ended = true;
            continue;
        }
        const OptionEntry* entry = find_option(arg);
        const HostOption* own = entry ? nullptr : find_backend_option(arg, extra);
        if (!entry && !own) {
            *error = "kalmo: unknown option " + arg + " (see kalmo --help)";
            return false;
        }
        std::string value;
        if (entry ? entry->takes_value : own->takes_value) {
            if (i + 1 >= argc) {
                *error = "kalmo: option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (own) {
            if (!own->take(value, error)) return false;
            continue;
        }
        if (!apply_option(*entry, value, options, error)) return false;
        if (entry->needs_headless && !headless_only) headless_only = entry;
    }
    if (headless_only && !options->headless && !options->help && !options->version) {
        *error = "kalmo: " + std::string(headless_only->name) + " needs --headless";
        return false;
    }
    // The system would cut a longer name and load some other file.
    if (options->system_args.size() == FONT_FILE_ARGS &&
        options->system_args.back().size() > static_cast<size_t>(HOST_FILE_NAME_MAX) && !options->help &&
        !options->version) {
        *error = "kalmo: the font file name has " + std::to_string(options->system_args.back().size()) +
                 " characters: at most " + std::to_string(HOST_FILE_NAME_MAX) + " are allowed";
        return false;
    }
    return true;
}

std::string host_usage(const std::vector<const HostOption*>& extra) {
    std::string text = USAGE_HEAD;
    for (const HostOption* option : extra) text += option->help;
    return text + USAGE_REST;
}
