// The program's start: the host's options, then the backend they name (or
// the first built in that may be chosen by default), which runs the system
// and returns its exit status.
#include "platform/host_main.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/options.h"

#ifndef KALMO_VERSION
#define KALMO_VERSION "0.50"
#endif

// The backends of this build, in the order of their CMake blocks: each
// KALMO_HOST(entry) names the HostEntry its folder defines.
#define KALMO_HOST(entry) extern const HostEntry entry;
#include "platform/host_list.inc"
#undef KALMO_HOST

namespace {

constexpr const char* VERSION_TEXT = "kalmo " KALMO_VERSION;
constexpr const char* HEADLESS_NAME = "headless";
// No backend of this build may be chosen by default (none shows the screen).
constexpr const char* NO_HOST_TEXT = "kalmo: this build has no display host: run with --headless (see kalmo --help)";

#define KALMO_HOST(entry) &entry,
constexpr const HostEntry* HOSTS[] = {
#include "platform/host_list.inc"
    nullptr,
};
#undef KALMO_HOST

// Every backend's own options, in the order of the table.
std::vector<const HostOption*> backend_options() {
    std::vector<const HostOption*> options;
    for (const HostEntry* const* h = HOSTS; *h; ++h)
        for (int i = 0; i < (*h)->option_count; ++i) options.push_back(&(*h)->options[i]);
    return options;
}

// The backend named `name`, or with no name the first that may be chosen by default.
const HostEntry* choose_host(const char* name) {
    for (const HostEntry* const* h = HOSTS; *h; ++h)
        if (name ? std::strcmp((*h)->name, name) == 0 : !(*h)->only_by_name) return *h;
    return nullptr;
}

}  // namespace

int host_main(int argc, char** argv, SystemEntry entry) {
    // Past a file size limit a write fails and is reported as such (Save's
    // write error, a png or snap step's error) instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<const HostOption*> extra = backend_options();
    HostOptions options;
    std::string error;
    if (!host_parse_options(argc, argv, &options, &error, extra)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return HOST_STATUS_USAGE;
    }
    if (options.help) {
        std::fputs(host_usage(extra).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VERSION_TEXT);
        return 0;
    }
    const HostEntry* host = choose_host(options.headless ? HEADLESS_NAME : nullptr);
    if (!host) {
        std::fprintf(stderr, "%s\n", NO_HOST_TEXT);
        return HOST_STATUS_USAGE;
    }
    return host->run(options, entry);
}
