// What the history costs: undo, redo and Initialize in time linear in the
// glyphs they change (a Load of 400,000 glyphs taken back and forth well
// inside the watchdog), the bound on the bytes the steps hold, and memory
// that runs out during a step (the run under a limit of its address space)
// failing that step with a message while the font stays, never ending the
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "canvas/canvas.h"
#include "fontfile_support.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "support/kalmo_run.h"
#include "support/test_host.h"

namespace {

using namespace fontfile_test;

// A hex font of `glyphs` glyphs numbered from 0x10000, glyph g's rows the
// eight bytes of g, top row first.
std::string big_hex(size_t glyphs) {
    std::string hex;
    hex.reserve(glyphs * 23);
    for (size_t g = 0; g < glyphs; ++g) {
        char line[32];
        std::snprintf(line, sizeof line, "%04zX:%016zX\n", g + 0x10000, g);
        hex += line;
    }
    return hex;
}

// The eight row bytes of glyph g of big_hex.
std::string rows_of(size_t g) {
    std::string rows(8, '\0');
    for (int r = 0; r < 8; ++r) rows[static_cast<size_t>(r)] = static_cast<char>((g >> (8 * (7 - r))) & 0xFF);
    return rows;
}

constexpr const char* INITIALIZE_KEYS = "\"f\"; \"i\"; \"y\"; esc";

TEST(CanvasHistoryCost, UndoRedoAndInitializeOfALargeFontAreLinear) {
    constexpr size_t GLYPHS = 400000;
    // One undo of this Load cost 9.5 s when glyphs went one at a time; the
    // whole session here is a fraction of a second (more under sanitizers).
    constexpr double BOUND_S = 8.0;
    Session s;
    write_file(s.path("big.hex"), big_hex(GLYPHS));
    const auto start = std::chrono::steady_clock::now();
    // Load; undo and redo it; Initialize, and undo that: the big font again.
    s.run(load_keys("big.hex") + "; esc; " + s.shot("loaded") + "; ctrl+z; ctrl+y; " + INITIALIZE_KEYS +
          "; ctrl+z; " + s.shot("back") + "; ctrl+g; \"10000\"; return; " + s.shot("shown"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_LT(seconds, BOUND_S);
    EXPECT_EQ(count_differences(s.snap("back"), s.snap("loaded")), 0);
    EXPECT_TRUE(preview_is(s.snap("shown"), view_preview([](int k) { return rows_of(static_cast<size_t>(k)); })));
}

// Steps that each change every glyph of a font of 65,536 (about 4.5 MiB
// each) fill the history's bytes long before its count of steps: the oldest
// go, and undo takes back the newest only, to the font after the oldest kept.
TEST(CanvasHistoryCost, TheOldestStepsGoOnceTheHistoryHoldsItsBytes) {
    constexpr uint32_t GLYPHS = 65536;
    constexpr int STEPS = 300;
    constexpr size_t LEAST_STEP_BYTES = GLYPHS * 2 * CV_GLYPH_ROWS;  // each glyph's rows before and after
    use_test_host();
    ASSERT_EQ(cv_alloc(), 1);
    in_reset();
    gr_open();
    cv_init();
    cv_home();
    std::vector<uint8_t> rows(static_cast<size_t>(CV_GLYPH_ROWS), 0);
    cv_font_start(false);
    for (uint32_t n = 0; n < GLYPHS; ++n) cv_font_put(n, rows.data());
    cv_history_reset(CvHistoryHooks{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    auto value = [](int step) { return static_cast<uint8_t>(step % 255 + 1); };
    for (int i = 0; i < STEPS; ++i) {
        cv_history_begin();
        std::fill(rows.begin(), rows.end(), value(i));
        for (uint32_t n = 0; n < GLYPHS; ++n) cv_font_put(n, rows.data());
        ASSERT_EQ(in_run(cv_history_commit()), 1);
    }
    int undone = 0;
    while (cv_undo()) ++undone;
    EXPECT_LT(undone, STEPS);
    EXPECT_LE(static_cast<size_t>(undone), CV_HISTORY_BYTES / LEAST_STEP_BYTES);
    EXPECT_GT(static_cast<size_t>(undone), CV_HISTORY_BYTES / LEAST_STEP_BYTES / 2);
    const uint8_t oldest_kept = value(STEPS - undone - 1);
    EXPECT_EQ(cv_font_rows(0)[0], oldest_kept);
    EXPECT_EQ(cv_font_rows(GLYPHS - 1)[7], oldest_kept);
    gr_close();
    cv_init();
}

// Loads and Initializes of a large font, many more than the history's bytes
// hold: the oldest steps go, with what the file loaded brought (its glyphs'
// records and code points), so the program's memory stays near the bound
// (without one, 24 of them took 930 MB).
TEST(CanvasHistoryCost, ManyLoadsOfALargeFontStayNearTheHistorysBytes) {
#ifdef KALMO_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator costs more a block than the program's own";
#endif
    constexpr size_t GLYPHS = 400000;
    constexpr int CYCLES = 24;
    // The font (every glyph's CV_GLYPH_ROWS rows), its file and a Load's work.
    constexpr size_t WORKING_BYTES = size_t{160} << 20;
    Session s;
    write_file(s.path("big.hex"), big_hex(GLYPHS));
    std::string script;
    for (int i = 0; i < CYCLES; ++i) script += load_keys("big.hex") + "; esc; " + INITIALIZE_KEYS + "; ";
    s.run(script);
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_LT(static_cast<size_t>(s.result.peak_rss_kib) * 1024, CV_HISTORY_BYTES + WORKING_BYTES);
}

TEST(CanvasHistoryCost, MemoryRunningOutFailsTheStepAndKeepsTheFont) {
#ifdef KALMO_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    constexpr size_t GLYPHS = 400000;
    constexpr int CYCLES = 14;  // each keeps a Load and an Initialize in the history
    Session s;
    s.memory_limit = 300L << 20;  // the first Loads fit, the later ones do not
    write_file(s.path("big.hex"), big_hex(GLYPHS));
    std::string script;
    for (int i = 0; i < CYCLES; ++i) {
        // A Load that fails leaves its message waiting: the first esc closes
        // it, the second has nothing to do at the main menu.
        script += load_keys("big.hex") + "; " + s.shot("load" + std::to_string(i)) + "; esc; esc; " +
                  INITIALIZE_KEYS + "; esc; ";
    }
    s.run(script);
    ASSERT_EQ(s.result.status, 0) << "signal " << s.result.signal << ": " << s.result.err;
    const Screen loaded = file_band();
    const Screen refused = message_band("Load", "Not enough memory.");
    int failed = 0;
    for (int i = 0; i < CYCLES; ++i) {
        SCOPED_TRACE("load " + std::to_string(i));
        const Screen shot = s.snap("load" + std::to_string(i));
        if (band_is(shot, loaded)) continue;
        EXPECT_TRUE(band_is(shot, refused));
        // The font Initialize gave stays.
        EXPECT_TRUE(preview_is(shot, preview(default_font())));
        ++failed;
    }
    EXPECT_GT(failed, 0) << "the limit was never reached";
    EXPECT_LT(failed, CYCLES) << "no Load fitted";
}

}  // namespace
