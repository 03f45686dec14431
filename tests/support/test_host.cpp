/*
 * Puts a backend that shows nothing and counts beeps and graphics switches under the shared host
 * code, and runs a plain function in place of the system. test_program keeps that function in
 * stand_in, start adds the arguments, and run calls it to its end within a single loop turn. When
 * the host ends the run first, test_sense throws HostEnded out of the function and run catches it.
 */
#include "test_host.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/host_main.h"
#include "platform/posix/posix.h"
#include "shell/shell.h"

namespace {

struct TestHost {
    bool mouse = true;
    int beeps = 0, on = 0, off = 0;
};
TestHost test_host;

// The stand-in system under way and its arguments.
struct StandIn {
    TestSystem system = nullptr;
    std::vector<std::string> args;
};
StandIn stand_in;
struct HostEnded {};  // the host ended the run while the stand-in sensed

const HostBackend test_backend = {
    .name = "test",
    .graphics_on = [] { ++test_host.on; },
    .graphics_off = [] { ++test_host.off; },
    .sense = [] {},
    .buzzer_on = [] { ++test_host.beeps; },
    .buzzer_off = [] {},
    .delay = [](int16_t) {},
    .run_program = [](const char*, const char* const*) {},
    .mouse_present = []() -> int16_t { return test_host.mouse ? 1 : 0; },
    .take_quit_request = []() -> int16_t { return 0; },
    // no finish and no title bar
    .shell_name = posix_shell_name,
    .print = posix_print,
    .files = &posix_files,
};

}  // namespace

void use_test_host(bool mouse) {
    // This clears the counts and sets the mouse back to present, so the caller's choice must be
    // stored after it.
    test_host = TestHost{};
    test_host.mouse = mouse;
    host_use(&test_backend);
    host_reset_state();
    for (int k = 0; k < HOST_PLANES; ++k) std::memset(host_plane(k), 0, HOST_PLANE_BYTES);
    kalmo_init();
}
int test_host_beeps() { return test_host.beeps; }
int test_host_graphics_on_count() { return test_host.on; }
int test_host_graphics_off_count() { return test_host.off; }

MousePosition mouse_driver_position() {
    MousePosition p;
    host_mouse_position(&p.x, &p.y);
    return p;
}

int16_t test_sense() {
    const int16_t ready = host_key_sense();
    if (host_take_turn() == HostTurn::end) throw HostEnded{};
    return ready;
}

SystemProgram test_program(TestSystem system) {
    // The lambdas capture nothing and reach the function through stand_in, so a second call
    // replaces the first one's system.
    stand_in.system = system;
    return {
        .start =
            [](int argc, const char* const argv[]) {
                stand_in.args.assign(argv, argv + argc);
            },
        .run = []() -> HostLoopTurn {
            std::vector<const char*> argv;
            for (const std::string& a : stand_in.args) argv.push_back(a.c_str());
            // The closing null is not counted in argc: two arguments give three entries and an
            // argc of 2.
            argv.push_back(nullptr);
            try {
                return {HostLoopTurn::What::end, stand_in.system(static_cast<int>(stand_in.args.size()), argv.data())};
            } catch (const HostEnded&) {
                return {HostLoopTurn::What::end, host_end_status()};
            }
        },
    };
}
