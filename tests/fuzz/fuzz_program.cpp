// The whole program driven by arbitrary bytes turned into input: every key,
// SHIFT and CTRL, both buttons, motion of any size, with and without a
// mouse. Between batches the editor's invariants must hold.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "areaedit/areaedit.h"
#include "canvas/canvas.h"
#include "fuzz_host.h"

namespace {

// The title the last check saw: the canvas's dots are looked at again only
// when it changed (a save, a load, an edit's first "*"); the modified state,
// which the font keeps as a count, is compared with the title at every check.
struct Seen {
    std::string title;
};
Seen seen;

void check_invariants() {
    int16_t left, top, right, bottom;
    cv_get_limits(&left, &top, &right, &bottom);
    int16_t x = cv_cursor_x(), y = cv_cursor_y();
    // The cursor lies within its limits.
    if (x < left || x >= right || y < top || y >= bottom) std::abort();
    // Outside a placement the limits are the whole canvas again.
    if (!ae_active() && (left != 0 || top != 0 || right != CV_DOTS_X || bottom != CV_DOTS_Y)) std::abort();
    const char* title = fuzz_title();
    // Once set, the window title ends in "*" exactly while the font is modified.
    const size_t length = std::strlen(title);
    if (length > 0 && (title[length - 1] == '*') != (cv_modified() != 0)) std::abort();
    if (seen.title == title) return;
    seen.title = title;
    // Every dot is 0 or 1.
    const CvCanvas canvas = cv_canvas();
    uint8_t bits = 0;
    for (int i = 0; i < CV_DOTS_X * CV_DOTS_Y; ++i) bits |= canvas[i];
    if (bits > 1) std::abort();
}

using Clock = std::chrono::steady_clock;
Clock::time_point started;

// At the end of the process: the input events run, and how many a second
// of wall time and of the process's own CPU time (what one core gives it on
// a busy machine); the fuzzing report reads "events: N in S s".
void report_events() {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const double events = static_cast<double>(fuzz_events());
    std::fprintf(stderr, "fuzz_program events: %llu in %.1f s, %.0f a second; %.1f s of CPU, %.0f a CPU second\n",
                 static_cast<unsigned long long>(fuzz_events()), seconds, seconds > 0 ? events / seconds : 0.0,
                 cpu_seconds, cpu_seconds > 0 ? events / cpu_seconds : 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    started = Clock::now();
    std::atexit(report_events);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    seen = Seen{};
    fuzz_run_program(data, size, check_invariants);
    return 0;
}
