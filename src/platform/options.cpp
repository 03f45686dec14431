// The host's command line: `kalmo [OPTIONS] [--] [ARGS...]`. Every argument
// that starts with `--` before a lone `--` is a host option; all others, and
// everything after `--`, are the system's own arguments in their order.
#include "platform/options.h"

#include <string>
#include <string_view>

#include "platform/host_main.h"

namespace {

constexpr std::string_view OPTION_PREFIX = "--";
constexpr std::string_view END_OF_OPTIONS = "--";
constexpr std::string_view HOST_OPTION = "--host";
constexpr std::string_view RECORD_OPTION = "--record";

// --help: the host's own lines, the lines that close the options.
constexpr const char* HOST_LINE = "  --host NAME      the host to run on: ";
constexpr const char* DEFAULT_MARK = " (the default)";
constexpr const char* USAGE_OPTIONS_END =
    "  --record FILE    write the session into FILE as a script that the headless\n"
    "                   host replays, checking the screen after each change\n"
    "  -h, --help       show this text and exit\n"
    "  --version        show the version and exit\n"
    "  --               end of options: the rest are the editor's arguments\n";

enum class Option { host, record, help, version };

struct OptionEntry {
    std::string_view name;
    Option option;
    bool takes_value;  // the value is the next argument, whatever it is
};
constexpr OptionEntry OPTIONS[] = {
    {HOST_OPTION, Option::host, true},
    {RECORD_OPTION, Option::record, true},
    {"--help", Option::help, false},
    {"--version", Option::version, false},
    {"-h", Option::help, false},  // as every Unix tool has it
};

// The result points into the static table, so it stays valid after the loop step that found it.
const OptionEntry* find_option(const std::string& arg) {
    for (const OptionEntry& entry : OPTIONS)
        if (entry.name == arg) return &entry;
    return nullptr;
}

// A backend's own option, with the backend it belongs to.
struct OwnOption {
    const HostOption* option = nullptr;
    const HostEntry* host = nullptr;
};

OwnOption find_own_option(const std::string& arg, std::span<const HostEntry* const> hosts) {
    for (const HostEntry* host : hosts)
        for (const HostOption& option : host->options)
            if (option.name == arg) return {&option, host};
    return {};
}

const HostEntry* host_named(const std::string& name, std::span<const HostEntry* const> hosts) {
    for (const HostEntry* host : hosts)
        if (name == host->name) return host;
    return nullptr;
}

const HostEntry* default_host(std::span<const HostEntry* const> hosts) {
    for (const HostEntry* host : hosts)
        if (!host->only_by_name) return host;
    return nullptr;
}

// How an option's message names its backend: the option that chooses it, else --host NAME.
std::string choice_of(const HostEntry& host) {
    for (const HostOption& option : host.options)
        if (option.chooses_host) return std::string(option.name);
    return std::string(HOST_OPTION) + " " + host.name;
}

// Records one of the host's own options; false with `error` set when its value can not be used.
bool apply_option(const OptionEntry& entry, const std::string& value, std::span<const HostEntry* const> hosts,
                  HostOptions* options, std::string* error) {
    switch (entry.option) {
        case Option::help: options->help = true; return true;
        case Option::version: options->version = true; return true;
        case Option::record:
            options->record_path = value;
            if (value.empty()) *error = "kalmo: option --record needs a file name";
            return !value.empty();
        case Option::host:
            options->host = host_named(value, hosts);
            if (!options->host) *error = "kalmo: unknown host " + value + " (see kalmo --help)";
            return options->host != nullptr;
    }
    return false;
}

}  // namespace

bool host_parse_options(int argc, const char* const argv[], std::span<const HostEntry* const> hosts,
                        HostOptions* options, std::string* error) {
    *options = HostOptions{};
    error->clear();
    options->system_args.push_back(argc > 0 && argv[0] ? argv[0] : "kalmo");

    OwnOption first_host_only;  // the first option given that belongs to one backend only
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
        const OwnOption own = entry ? OwnOption{} : find_own_option(arg, hosts);
        if (!entry && !own.option) {
            *error = "kalmo: unknown option " + arg + " (see kalmo --help)";
            return false;
        }
        std::string value;
        if (entry ? entry->takes_value : own.option->takes_value) {
            if (i + 1 >= argc) {
                *error = "kalmo: option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!entry || entry->option != Option::record) {
            options->shown_options += (options->shown_options.empty() ? "" : " ") + arg;
            if (entry ? entry->takes_value : own.option->takes_value) options->shown_options += " " + value;
        }
        if (entry) {
            if (!apply_option(*entry, value, hosts, options, error)) return false;
            continue;
        }
        if (own.option->take && !own.option->take(value, error)) return false;
        if (own.option->chooses_host) options->host = own.host;
        if (own.option->host_only && !first_host_only.option) first_host_only = own;
    }
    if (!options->host) options->host = default_host(hosts);  // none asked for by name
    if (first_host_only.option && options->host != first_host_only.host && !options->help && !options->version) {
        *error = "kalmo: " + std::string(first_host_only.option->name) + " needs " + choice_of(*first_host_only.host);
        return false;
    }
    return true;
}

std::string host_usage(std::span<const HostEntry* const> hosts, const SystemProgram& program) {
    std::string text = program.usage ? program.usage : "";
    text += HOST_LINE;
    const HostEntry* by_default = default_host(hosts);
    for (const HostEntry* host : hosts) {
        if (host != hosts.front()) text += ", ";
        text += host->name;
        if (host == by_default) text += DEFAULT_MARK;
    }
    text += "\n";
    for (const HostEntry* host : hosts)
        for (const HostOption& option : host->options) text += option.help;
    text += USAGE_OPTIONS_END;
    for (const HostEntry* host : hosts)
        if (host->help_note) text += std::string("\n") + host->help_note;
    if (program.keys_help) text += std::string("\n") + program.keys_help;
    return text;
}
