// The run from the command line to the exit status, the same for every
// backend: options, the backend's start, the system's entry, its finish.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host_main.h"

namespace {

// No backend of this build may be chosen by default (none shows the screen).
constexpr int ONE_FONT = 2;  // the program name and a font file name: it is loaded at start
constexpr const char* NO_HOST_TEXT = "kalmo: this build has no display host: run with --headless (see kalmo --help)";

std::string start_font;
bool has_start_font = false;
// The system under way: a copy, since a pausing backend's run outlives the
// host_run (and the program's main) that started it.
SystemProgram program_running;
const SystemProgram* running = nullptr;

// Whether the recording `path` is the file the font name `font` leads to.
bool records_over_font(const std::string& path, const char* font) {
    if (host_same_file(path, font)) return true;
    std::string found(std::strlen(font) + 1, '\0');
    return host_file_locate(font, found.data(), static_cast<int16_t>(found.size())) &&
           host_same_file(path, found.c_str());
}

// Runs the system's loop until it ends, or until the backend pauses it
// (it comes back through host_resume_run), waiting in place for what it
// waits for otherwise; then the run is finished.
int go_on() {
    HostLoopTurn turn;
    for (;;) {
        turn = running->run();
        if (turn.what == HostLoopTurn::What::end) break;
        const HostBackend* backend = host_backend();
        if (backend->pause) {
            backend->pause(turn);
            return HOST_STATUS_RUNNING;
        }
        if (turn.what == HostLoopTurn::What::time) host_delay(static_cast<int16_t>(turn.value));
    }
    running = nullptr;
    int status = host_run_ended() ? host_end_status() : turn.value;
    host_record_stop();
    // A recording cut short by a failed write is not a run that succeeded.
    if (status == 0 && host_record_failed()) status = HOST_STATUS_USAGE;
    if (host_backend()->finish) host_backend()->finish(status);
    return status;
}

}  // namespace

void host_start_font(const char* name) {
    has_start_font = name != nullptr;
    start_font = name ? name : "";
}
const char* host_start_font() { return has_start_font ? start_font.c_str() : nullptr; }

int host_run(std::span<const HostEntry* const> hosts, int argc, const char* const argv[],
             const SystemProgram& program) {
    for (const HostEntry* host : hosts)
        if (host->reset_options) host->reset_options();
    HostOptions options;
    std::string error;
    if (!host_parse_options(argc, argv, hosts, &options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return HOST_STATUS_USAGE;
    }
    if (options.help) {
        std::fputs(host_usage(hosts, program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", program.version ? program.version : "");
        return 0;
    }
    std::vector<const char*> args;
    for (const std::string& arg : options.system_args) args.push_back(arg.c_str());
    args.push_back(nullptr);
    const int arg_count = static_cast<int>(options.system_args.size());
    if (const char* refusal = program.refuse_args ? program.refuse_args(arg_count, args.data()) : nullptr) {
        std::fprintf(stderr, "%s\n", refusal);
        return HOST_STATUS_USAGE;
    }
    if (!options.host) {
        std::fprintf(stderr, "%s\n", NO_HOST_TEXT);
        return HOST_STATUS_USAGE;
    }
    host_reset_state();
    host_record_target(options.record_path);
    host_start_font(arg_count == ONE_FONT ? args[1] : nullptr);
    if (int status = options.host->start ? options.host->start() : 0; status != 0) return status;
    host_use(options.host->backend);
    // A recording is never written over the font it starts from, also where
    // the name leads to it only by the system's lookup (in upper case, or
    // without regard to case).
    if (!options.record_path.empty() && arg_count == ONE_FONT && records_over_font(options.record_path, args[1])) {
        std::fprintf(stderr, "kalmo: --record %s: is the font file given at start\n", options.record_path.c_str());
        if (host_backend()->finish) host_backend()->finish(HOST_STATUS_USAGE);
        return HOST_STATUS_USAGE;
    }
    host_record_session(program.version, options.host->name, options.shown_options,
                        arg_count == ONE_FONT ? args[1] : nullptr);
    if (!options.record_path.empty()) {
        if (!host_record_start(options.record_path, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            if (host_backend()->finish) host_backend()->finish(HOST_STATUS_USAGE);
            return HOST_STATUS_USAGE;
        }
    }
    program_running = program;
    running = &program_running;
    program.start(arg_count, args.data());
    return go_on();
}

void host_resume_run() {
    if (running) go_on();
}
