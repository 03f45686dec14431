// The window host's picture and its poll, on SDL's in-memory ("dummy") video
// driver, so no display is needed and nothing but the conversion is timed.
// References: memcpy of the window's pixel buffer (or of the rows that
// changed), and one copy of the 96000 plane bytes for the polls.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "input/input.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"

namespace {

constexpr int PICTURE_W = 640;
constexpr int PICTURE_H = 400;
constexpr int ROW_BYTES = HOST_PLANE_BYTES / PICTURE_H;
constexpr int PIXEL_BYTES = 4;
constexpr int POINTER_ROWS = 16;  // a pointer move changes this many rows
constexpr int SENSES_BEFORE_SLEEP = 7;  // the window host sleeps at the eighth empty sense

// The window backend as far as a poll needs it: the sense is the real one.
const HostBackend window_backend = {
    .name = "bench-window",
    .graphics_on = sdl_present_show,
    .graphics_off = sdl_present_hide,
    .sense = sdl_input_sense,
    .buzzer_on = [] {},
    .buzzer_off = [] {},
    .delay = [](int16_t) {},
    .run_program = [](const char*, const char* const*) {},
    .mouse_present = []() -> int16_t { return 1; },
    .take_quit_request = sdl_input_take_quit_request,
    // no finish, title bar, programs, standard output or files
};

bool open_window(int scale) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The dummy display is 1024 x 768, where a window at scale 2 would be
    // lowered to 1: the window opens at 1 and is then made as large as asked.
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !sdl_present_open(1)) return false;
    SDL_SetWindowSize(sdl_present_window(), PICTURE_W * scale, PICTURE_H * scale);
    host_reset_state();
    for (int k = 0; k < HOST_PLANES; ++k) {
        uint8_t* p = host_plane(k);
        for (int i = 0; i < HOST_PLANE_BYTES; ++i) p[i] = static_cast<uint8_t>(i * (k + 3));
    }
    sdl_present_show();
    sdl_present_now();  // lays the window out and draws it once
    return true;
}

void close_window() {
    sdl_present_close();
    SDL_Quit();
}

// Marks rows y0..y1 changed, so the next present converts them.
void touch_rows(int y0, int y1) {
    uint8_t* p = host_plane(0);
    for (int y = y0; y <= y1; ++y) p[y * ROW_BYTES] ^= 0x80;
}

// ---- The whole picture -----------------------------------------------------------

void present_full(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    if (!open_window(scale)) {
        state.SkipWithError("no SDL video");
        return;
    }
    for (auto _ : state) {
        touch_rows(0, PICTURE_H - 1);
        sdl_present_now();
    }
    state.SetBytesProcessed(state.iterations() * PICTURE_W * PICTURE_H * scale * scale * PIXEL_BYTES);
    close_window();
}
BENCHMARK(present_full)->Name("present_full")->Arg(1)->Arg(2);

void present_full_ref(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const size_t bytes = static_cast<size_t>(PICTURE_W) * PICTURE_H * scale * scale * PIXEL_BYTES;
    std::vector<uint8_t> from(bytes, 0x33), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetLabel("memcpy of the window's pixels");
}
BENCHMARK(present_full_ref)->Name("present_full/ref")->Arg(1)->Arg(2);

// ---- What a pointer move changes --------------------------------------------------

void present_pointer_rows(benchmark::State& state) {
    if (!open_window(1)) {
        state.SkipWithError("no SDL video");
        return;
    }
    const int y0 = 200;
    for (auto _ : state) {
        touch_rows(y0, y0 + POINTER_ROWS - 1);
        sdl_present_now();
    }
    state.SetBytesProcessed(state.iterations() * PICTURE_W * POINTER_ROWS * PIXEL_BYTES);
    close_window();
}
BENCHMARK(present_pointer_rows)->Name("present_16_rows");

void present_pointer_rows_ref(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(PICTURE_W) * POINTER_ROWS * PIXEL_BYTES;
    std::vector<uint8_t> from(bytes, 0x33), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetLabel("memcpy of 16 rows of pixels");
}
BENCHMARK(present_pointer_rows_ref)->Name("present_16_rows/ref");

// Nothing changed: the planes are compared with what the window shows.
void present_unchanged(benchmark::State& state) {
    if (!open_window(1)) {
        state.SkipWithError("no SDL video");
        return;
    }
    for (auto _ : state) sdl_present_now();
    close_window();
}
BENCHMARK(present_unchanged)->Name("present_unchanged");

void planes_copy_ref(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(HOST_PLANES) * HOST_PLANE_BYTES, 0x33);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
    state.SetLabel("memcpy of the 96000 plane bytes");
}
BENCHMARK(planes_copy_ref)->Name("present_unchanged/ref");

// ---- A poll that finds nothing ---------------------------------------------------
// The window host sleeps in SDL_WaitEvent at the eighth empty sense in a row.
// Each iteration wakes it with an event the host ignores (not timed), then
// times the seven empty polls before it would sleep again: the time is that of
// one of them.

void poll_window(benchmark::State& state) {
    if (!open_window(1)) {
        state.SkipWithError("no SDL video");
        return;
    }
    host_use(&window_backend);
    in_init_mouse();
    SDL_Event wake{};
    wake.type = SDL_RegisterEvents(1);
    for (auto _ : state) {
        SDL_PushEvent(&wake);
        benchmark::DoNotOptimize(in_poll());  // takes the event: the count of empty senses starts again
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < SENSES_BEFORE_SLEEP; ++i) benchmark::DoNotOptimize(in_poll());
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / SENSES_BEFORE_SLEEP);
    }
    close_window();
}
BENCHMARK(poll_window)->Name("poll_window_host")->UseManualTime();

BENCHMARK(planes_copy_ref)->Name("poll_window_host/ref");

}  // namespace

BENCHMARK_MAIN();
