#include "test_host.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/posix/posix.h"
#include "shell/shell.h"

namespace {

struct TestHost {
    bool mouse = true;
    int beeps = 0, on = 0, off = 0;
};
TestHost test_host;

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
