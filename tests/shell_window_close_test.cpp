// Closing the window: the main menu loop asks "Quit OK?" and ends on Yes.
// Run in process on a host of this test's own, which asks to close when
// told to and types the answer at the same moment.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas/canvas.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "shell/shell.h"
#include "shell_model.h"

using namespace shell_model;

namespace {

// One call of take_quit_request: whether it asks to close, and the key it types.
struct Request {
    bool close;
    uint16_t answer;
};

struct ClosingHost {
    std::vector<Request> requests;
    size_t calls = 0;
    std::vector<Screen> seen;  // the screen at each call
};
ClosingHost closing;

Screen planes_now() {
    Screen s;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            int colour = 0;
            for (int k = 0; k < GR_PLANES; ++k)
                if (gr_plane(k)[y * 80 + x / 8] & (0x80 >> (x % 8))) colour |= 1 << k;
            s.set(x, y, colour);
        }
    return s;
}

int16_t take_quit_request() {
    closing.seen.push_back(planes_now());
    if (closing.calls >= closing.requests.size()) {
        ADD_FAILURE() << "the loop went on after the last request";
        closing.calls = 0;  // end it: ask again with Yes
        closing.requests = {{true, 'y'}};
    }
    Request r = closing.requests[closing.calls++];
    if (r.answer) host_push_key(r.answer);
    return r.close ? 1 : 0;
}

const HostBackend closing_backend = {
    .name = "closing",
    .graphics_on = [] {},
    .graphics_off = [] {},
    .sense = [] {},
    .buzzer_on = [] {},
    .buzzer_off = [] {},
    .delay = [](int16_t) {},
    .run_program = [](const char*, const char* const*) {},
    .mouse_present = []() -> int16_t { return 0; },
    .take_quit_request = take_quit_request,
    // no finish, title bar, programs, standard output or files
};

void run_loop(std::vector<Request> requests) {
    closing = ClosingHost{};
    closing.requests = std::move(requests);
    host_use(&closing_backend);
    host_reset_state();
    ASSERT_EQ(cv_alloc(), 1);
    in_reset();
    gr_open();
    in_run(main_menu_loop());
}

}  // namespace

TEST(ShellWindowClose, YesEndsTheLoop) {
    run_loop({{false, 0}, {true, 'y'}});
    EXPECT_EQ(closing.calls, 2u);
    expect_band(planes_now(), "Quit OK?", "No  Yes");
}

TEST(ShellWindowClose, NoGoesBackToTheMainBand) {
    // A close request answered No, a pass without one, then a request answered Yes.
    run_loop({{true, 'n'}, {false, 0}, {true, 'Y'}});
    ASSERT_EQ(closing.calls, 3u);
    expect_band(closing.seen[1], MAIN_TITLE, MAIN_PROMPT, YELLOW);
}
