// The program's start: the host's options, then the headless host or the
// window host, which runs the system and returns its exit status.
#include "platform/host_main.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/headless/headless.h"
#include "platform/options.h"
#ifdef KALMO_HAVE_SDL
#include "platform/sdl/sdl_host.h"
#endif

#ifndef KALMO_VERSION
#define KALMO_VERSION "0.50"
#endif

namespace {

constexpr const char* VERSION_TEXT = "kalmo " KALMO_VERSION;

}  // namespace

int host_main(int argc, char** argv, SystemEntry entry) {
    // Past a file size limit a write fails and is reported as such (Save's
    // write error, a png or snap step's error) instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    HostOptions options;
    std::string error;
    if (!host_parse_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return HOST_STATUS_USAGE;
    }
    if (options.help) {
        std::fputs(host_usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VERSION_TEXT);
        return 0;
    }
    if (options.headless) return headless_run(options, entry);
#ifdef KALMO_HAVE_SDL
    return sdl_host_run(options, entry);
#else
    std::fprintf(stderr, "%s\n", HOST_NO_DISPLAY_TEXT);
    return HOST_STATUS_USAGE;
#endif
}
