// Drawing and the input poll on the in-process test host. Each drawing
// benchmark has a reference beside it, named after it with "/ref": memset or
// memcpy of the plane bytes the drawing touches, so the ratio says how close
// the byte-wise drawing comes to memory speed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "test_host.h"
#include "ui/ui.h"

namespace {

// Screen areas the benchmarks touch (pixels, both corners included).
struct Area {
    int x1, y1, x2, y2;
};
constexpr Area BELOW_BAND = {0, UI_MENU_Y, GR_MAX_X, GR_MAX_Y};  // what cv_redraw clears
constexpr Area GRID = {20, 150, 532, 342};                        // the magnified grid
constexpr Area PREVIEW = {20, 30, 20 + CV_DOTS_X - 1, 30 + CV_DOTS_Y + 4 * (CV_CELLS_Y - 1) - 1};
constexpr Area BAND = {0, 0, GR_MAX_X, UI_BAND_BOTTOM};  // cleared across the whole width
constexpr int SPRITE_ROWS = 16;       // the pointer's bit pattern: 16 x 16
constexpr int SPRITE_ROW_BYTES = 3;   // 16 pixels at any x span three bytes
constexpr int SPRITE_BYTES = SPRITE_ROWS * SPRITE_ROW_BYTES * GR_PLANES;
constexpr int PULL_DOWN_ROW = 10;     // pixels a pull-down row is high
constexpr int CHAR_W = 8;

constexpr const char* DOT_TITLE = "Dot";
constexpr const char* DOT_PROMPT = "on:[Enter] or [Z]   off:[Shift]+[Enter] or [X]";
constexpr const char* const MAIN_ITEMS[] = {"File", "Dot", "Edit", "Option"};
constexpr const char* MAIN_KEYS = "FDEO";
constexpr const char* const EDIT_ITEMS[] = {"Copy", "Move", "H mirror", "V mirror", "Fill", "Delete"};
constexpr const char* EDIT_KEYS = "CMHVFD";
constexpr uint16_t ESC_EVENT = HOST_KEY_ESC;

// Bytes of the three planes that cover an area.
int area_bytes(const Area& a) { return (a.x2 / CHAR_W - a.x1 / CHAR_W + 1) * (a.y2 - a.y1 + 1) * GR_PLANES; }

// The bytes of a pull-down's screen image (without its header).
int pull_down_bytes(int longest, int rows) {
    return (longest + 3) * (rows + 1) * PULL_DOWN_ROW * GR_PLANES;
}

// Sets an area of the three planes the way memset would if the drawing
// were nothing but filling bytes.
void fill_area(const Area& a, uint8_t value) {
    const int x = a.x1 / CHAR_W;
    const int n = a.x2 / CHAR_W - x + 1;
    for (int k = 0; k < GR_PLANES; ++k)
        for (int y = a.y1; y <= a.y2; ++y) std::memset(host_plane(k) + y * GR_ROW_BYTES + x, value, n);
}

// The program's state after start-up: default font on the canvas, the
// canvas display drawn, the pointer on the cursor, the mouse parked.
void start_up() {
    static bool allocated = false;
    use_test_host();
    if (!allocated) allocated = cv_alloc() != 0;
    in_reset();
    gr_open();
    in_init_mouse();
    cv_home();
    cv_clear();  // an earlier benchmark may have left dots in the cells of 0x20 and 0x7F
    ff_default();
    ptr_hide();
    cv_redraw();
    ptr_show();
}

void tear_down() { gr_close(); }

// ---- Canvas display ---------------------------------------------------------

// The full redraw of the canvas, with the pointer taken off and put back.
void full_redraw(benchmark::State& state) {
    start_up();
    for (auto _ : state) {
        ptr_hide();
        cv_redraw();
        ptr_show();
        benchmark::ClobberMemory();
    }
    tear_down();
}

void cv_redraw_default(benchmark::State& state) {
    full_redraw(state);
    state.SetBytesProcessed(state.iterations() * area_bytes(BELOW_BAND));
}
BENCHMARK(cv_redraw_default)->Name("cv_redraw");

void cv_redraw_ref(benchmark::State& state) {
    start_up();
    for (auto _ : state) {
        fill_area(BELOW_BAND, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area_bytes(BELOW_BAND));
    state.SetLabel("memset of rows 20-399");
    tear_down();
}
BENCHMARK(cv_redraw_ref)->Name("cv_redraw/ref");

void cv_paint_all_full(benchmark::State& state) {
    start_up();
    for (int16_t y = 0; y < CV_DOTS_Y; ++y)
        for (int16_t x = 0; x < CV_DOTS_X; ++x) cv_put_dot(x, y, 1);
    ptr_hide();
    for (auto _ : state) {
        cv_paint_all();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (area_bytes(GRID) + area_bytes(PREVIEW)));
    tear_down();
}
BENCHMARK(cv_paint_all_full)->Name("cv_paint_all");

// The reference of a full redraw of the canvas: a memset of the grid and the preview.
void memset_grid_and_preview(benchmark::State& state) {
    start_up();
    for (auto _ : state) {
        fill_area(GRID, 0xFF);
        fill_area(PREVIEW, 0xFF);
        benchmark::ClobberMemory();
    }
    state.SetLabel("memset of the grid and the preview");
    tear_down();
}

void cv_paint_all_ref(benchmark::State& state) {
    memset_grid_and_preview(state);
    state.SetBytesProcessed(state.iterations() * (area_bytes(GRID) + area_bytes(PREVIEW)));
}
BENCHMARK(cv_paint_all_ref)->Name("cv_paint_all/ref");

// ---- Undo and redo ------------------------------------------------------------
// One iteration is one undo or one redo, by turns, of a step that changed
// one dot or every dot (the default font against its inverse): only the dots
// that differ are painted again. The references are the full redraw that
// would otherwise be needed, and the memset of the grid and the preview.

void undo_redo(benchmark::State& state, bool every_dot) {
    start_up();
    cv_history_reset(CvHistoryHooks{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});  // no file, no title here
    cv_history_begin();
    ptr_hide();
    if (every_dot) {
        for (int16_t y = 0; y < CV_DOTS_Y; ++y)
            for (int16_t x = 0; x < CV_DOTS_X; ++x) {
                if (cv_canvas()[y * CV_STRIDE + x])
                    cv_clear_dot(x, y);
                else
                    cv_set_dot(x, y);
            }
    } else {
        cv_set_dot(0, 0);
    }
    ptr_show();
    in_run(cv_history_commit());
    bool undo = true;
    for (auto _ : state) {
        int16_t done = undo ? cv_undo() : cv_redo();
        benchmark::DoNotOptimize(done);
        undo = !undo;
        benchmark::ClobberMemory();
    }
    tear_down();
}

void undo_redo_every_dot(benchmark::State& state) { undo_redo(state, true); }
BENCHMARK(undo_redo_every_dot)->Name("undo_every_dot");

BENCHMARK(memset_grid_and_preview)->Name("undo_every_dot/ref");

void undo_redo_one_dot(benchmark::State& state) { undo_redo(state, false); }
BENCHMARK(undo_redo_one_dot)->Name("undo_one_dot");

void undo_redo_one_dot_ref(benchmark::State& state) {
    full_redraw(state);
    state.SetLabel("cv_redraw, the full redraw it saves");
}
BENCHMARK(undo_redo_one_dot_ref)->Name("undo_one_dot/ref");

// ---- A dot and its undo on a small and a large font ---------------------------
// One iteration is a dot set as a step of its own (begin, cv_set_dot, commit)
// and its undo, on a font of 65,536 glyphs; the reference is the same on a
// font of 94. A step costs what it changed, so the two are alike.

// The view drawn afresh, as after a Load.
void draw_view() {
    ptr_hide();
    cv_redraw();
    ptr_show();
}

// Times one dot set as a step and its undo, on the font in the store.
void time_dot_and_undo(benchmark::State& state) {
    draw_view();
    cv_history_reset(CvHistoryHooks{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    for (auto _ : state) {
        cv_history_begin();
        ptr_hide();
        cv_set_dot(8, 0);  // the top-left dot of "!", clear in its rows
        ptr_show();
        benchmark::DoNotOptimize(in_run(cv_history_commit()));
        benchmark::DoNotOptimize(cv_undo());
        benchmark::ClobberMemory();
    }
}

void dot_and_undo(benchmark::State& state, uint32_t glyphs) {
    start_up();
    cv_font_start(false);
    std::vector<uint8_t> rows(static_cast<size_t>(CV_GLYPH_ROWS), 0x5A);
    for (uint32_t n = 0; n < glyphs; ++n) cv_font_put(FF_FIRST + n, rows.data());  // "!" on
    cv_view_home();
    time_dot_and_undo(state);
    state.SetLabel("the same on a font of 94 glyphs");
    tear_down();
}

void dot_undo_large(benchmark::State& state) { dot_and_undo(state, 65536); }
BENCHMARK(dot_undo_large)->Name("dot_undo/65536");

void dot_undo_small(benchmark::State& state) { dot_and_undo(state, 94); }
BENCHMARK(dot_undo_small)->Name("dot_undo/ref/65536");

// ---- A font of 512 glyphs of 8x16 against one of 8x8 -----------------------------
// The console font's size of each: a Load of its bytes (a PSF2 made here), a
// page change (PgDn and PgUp, each drawing the view afresh) and a dot set as
// a step and its undo; the reference is the same on the 8x8 font.

constexpr uint32_t TALL_GLYPHS = 512;

// A PSF2 of 512 glyphs of 8 x height, every glyph's rows 0x5A, no table.
std::vector<uint8_t> psf2_of(int height) {
    std::vector<uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86};
    auto word = [&psf](uint32_t v) {
        for (int i = 0; i < 4; ++i) psf.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (uint32_t v : {0u, 32u, 0u, TALL_GLYPHS, static_cast<uint32_t>(height), static_cast<uint32_t>(height), 8u})
        word(v);
    psf.insert(psf.end(), TALL_GLYPHS * static_cast<size_t>(height), 0x5A);
    return psf;
}

void load_font(benchmark::State& state, int height) {
    start_up();
    const std::vector<uint8_t> psf = psf2_of(height);
    for (auto _ : state) benchmark::DoNotOptimize(ff_read_font_bytes(psf.data(), psf.size(), "F.PSF"));
    state.SetLabel("the same of 512 glyphs of 8x8");
    tear_down();
}
void load_tall(benchmark::State& state) { load_font(state, 16); }
BENCHMARK(load_tall)->Name("load/8x16");
void load_small(benchmark::State& state) { load_font(state, CV_CELL_DOTS); }
BENCHMARK(load_small)->Name("load/ref/8x16");

void page_change(benchmark::State& state, int height) {
    start_up();
    const std::vector<uint8_t> psf = psf2_of(height);
    ff_read_font_bytes(psf.data(), psf.size(), "F.PSF");
    draw_view();
    for (auto _ : state) {
        cv_key(IN_PGDN);
        cv_key(IN_PGUP);
        benchmark::ClobberMemory();
    }
    state.SetLabel("the same on 512 glyphs of 8x8");
    tear_down();
}
void page_tall(benchmark::State& state) { page_change(state, 16); }
BENCHMARK(page_tall)->Name("page/8x16");
void page_small(benchmark::State& state) { page_change(state, CV_CELL_DOTS); }
BENCHMARK(page_small)->Name("page/ref/8x16");

void tall_dot_and_undo(benchmark::State& state, int height) {
    start_up();
    const std::vector<uint8_t> psf = psf2_of(height);
    ff_read_font_bytes(psf.data(), psf.size(), "F.PSF");
    time_dot_and_undo(state);
    state.SetLabel("the same on 512 glyphs of 8x8");
    tear_down();
}
void dot_undo_tall(benchmark::State& state) { tall_dot_and_undo(state, 16); }
BENCHMARK(dot_undo_tall)->Name("dot_undo/8x16");
void dot_undo_tall_ref(benchmark::State& state) { tall_dot_and_undo(state, CV_CELL_DOTS); }
BENCHMARK(dot_undo_tall_ref)->Name("dot_undo/ref/8x16");

// ---- Header band ------------------------------------------------------------

void header_band(benchmark::State& state) {
    start_up();
    for (auto _ : state) {
        ui_header(DOT_TITLE, DOT_PROMPT, GR_WHITE);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area_bytes(BAND));
    tear_down();
}
BENCHMARK(header_band)->Name("header_band");

void header_band_ref(benchmark::State& state) {
    start_up();
    for (auto _ : state) {
        fill_area(BAND, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area_bytes(BAND));
    state.SetLabel("memset of rows 0-19");
    tear_down();
}
BENCHMARK(header_band_ref)->Name("header_band/ref");

// ---- Pointer moved one dot ----------------------------------------------------
// One iteration is one move: right and left by turns, so the cursor stays.

void pointer_one_dot(benchmark::State& state) {
    start_up();
    int16_t dx = 1;
    for (auto _ : state) {
        cv_move_cursor_by(dx, 0);
        dx = static_cast<int16_t>(-dx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * SPRITE_BYTES);
    tear_down();
}
BENCHMARK(pointer_one_dot)->Name("pointer_one_dot");

// The sprite off at the old place and on at the new one: 2 x 144 bytes read
// and written.
void pointer_one_dot_ref(benchmark::State& state) {
    start_up();
    std::vector<uint8_t> sprite_bytes(2 * SPRITE_BYTES, 0x55);
    uint8_t* screen = host_plane(0) + GRID.y1 * GR_ROW_BYTES;
    for (auto _ : state) {
        std::memcpy(screen, sprite_bytes.data(), sprite_bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * SPRITE_BYTES);
    state.SetLabel("memcpy of 2 x 144 bytes");
    tear_down();
}
BENCHMARK(pointer_one_dot_ref)->Name("pointer_one_dot/ref");

// ---- Pull-down opened and closed -----------------------------------------------
// An Esc waits in the key buffer, so the menu saves the screen under it, draws
// itself, polls once and restores the screen.

template <size_t N>
void pull_down(benchmark::State& state, const char* const (&items)[N], const char* keys) {
    start_up();
    const int16_t n = static_cast<int16_t>(N);
    for (auto _ : state) {
        host_push_key(ESC_EVENT);
        int16_t r = in_run(ui_menu(n, items, n, 0, UI_MENU_Y, ui_save_under(), keys));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pull_down_bytes(ui_longest(n, items), n));
    tear_down();
}

// Save-under and restore are two copies of the image; clearing the box one
// fill of it.
template <size_t N>
void pull_down_ref(benchmark::State& state, const char* const (&items)[N]) {
    start_up();
    const int16_t n = static_cast<int16_t>(N);
    const int longest = ui_longest(n, items);
    const int row_bytes = longest + 3;
    const int rows = (n + 1) * PULL_DOWN_ROW;
    std::vector<uint8_t> under(static_cast<size_t>(pull_down_bytes(longest, n)));
    for (auto _ : state) {
        uint8_t* saved = under.data();
        for (int k = 0; k < GR_PLANES; ++k)
            for (int y = 0; y < rows; ++y, saved += row_bytes)
                std::memcpy(saved, host_plane(k) + (UI_MENU_Y + y) * GR_ROW_BYTES, row_bytes);
        for (int k = 0; k < GR_PLANES; ++k)
            for (int y = 0; y < rows; ++y)
                std::memset(host_plane(k) + (UI_MENU_Y + y) * GR_ROW_BYTES, 0, row_bytes);
        saved = under.data();
        for (int k = 0; k < GR_PLANES; ++k)
            for (int y = 0; y < rows; ++y, saved += row_bytes)
                std::memcpy(host_plane(k) + (UI_MENU_Y + y) * GR_ROW_BYTES, saved, row_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(under.size()));
    state.SetLabel("memcpy out, memset, memcpy back, row by row");
    tear_down();
}

void main_pull_down(benchmark::State& state) { pull_down(state, MAIN_ITEMS, MAIN_KEYS); }
void main_pull_down_ref(benchmark::State& state) { pull_down_ref(state, MAIN_ITEMS); }
void edit_pull_down(benchmark::State& state) { pull_down(state, EDIT_ITEMS, EDIT_KEYS); }
void edit_pull_down_ref(benchmark::State& state) { pull_down_ref(state, EDIT_ITEMS); }
BENCHMARK(main_pull_down)->Name("pull_down_main");
BENCHMARK(main_pull_down_ref)->Name("pull_down_main/ref");
BENCHMARK(edit_pull_down)->Name("pull_down_edit");
BENCHMARK(edit_pull_down_ref)->Name("pull_down_edit/ref");

// ---- Input poll -------------------------------------------------------------------
// Nothing waits: no key, no button, the mouse at rest. The reference is one
// copy of the 96000 plane bytes.

void poll_nothing(benchmark::State& state) {
    start_up();
    for (auto _ : state) {
        uint16_t c = in_poll();
        benchmark::DoNotOptimize(c);
    }
    tear_down();
}
BENCHMARK(poll_nothing)->Name("poll_test_host");

void poll_nothing_ref(benchmark::State& state) {
    start_up();
    std::vector<uint8_t> copy(static_cast<size_t>(GR_PLANES) * GR_PLANE_BYTES);
    for (auto _ : state) {
        for (int k = 0; k < GR_PLANES; ++k)
            std::memcpy(copy.data() + k * GR_PLANE_BYTES, host_plane(k), GR_PLANE_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(copy.size()));
    state.SetLabel("memcpy of the 96000 plane bytes");
    tear_down();
}
BENCHMARK(poll_nothing_ref)->Name("poll_test_host/ref");

}  // namespace

BENCHMARK_MAIN();
