// Shared by the Edit bar's end-to-end tests on a 512-glyph console font:
// scripts built from steps, the font saved and read back as its glyphs, and
// a run that saves what a script did, undone and redone.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "fontfile_support.h"
#include "fontformats_support.h"

namespace areaedit_test {

using fontfile_test::backspaces;
using fontfile_test::Session;

constexpr const char* FONT = "u.psf.gz";  // Uni2-VGA8: 512 glyphs, by position

using Glyphs = std::map<uint32_t, std::string>;  // number -> its 8 row bytes

inline Glyphs glyphs_of(const std::string& bytes) {
    Glyphs g;
    for (const FmGlyph& glyph : fontformats_test::font_of(bytes).glyphs)
        g[glyph.number] = std::string(reinterpret_cast<const char*>(glyph.rows), FM_CELL);
    return g;
}
inline const std::string& font_bytes() {
    static const std::string bytes = fontformats_test::data_console_font("Uni2-VGA8.psf.gz");
    return bytes;
}
inline const Glyphs& original() {
    static const Glyphs g = glyphs_of(font_bytes());
    return g;
}

// The step n times, and the steps given, each after a "; " (empty ones left out).
inline std::string repeat(const std::string& step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (s.empty() ? "" : "; ") + step;
    return s;
}
inline std::string steps(std::initializer_list<std::string> list) {
    std::string s;
    for (const std::string& step : list)
        if (!step.empty()) s += (s.empty() ? "" : "; ") + step;
    return s;
}

// From the Edit bar: the font saved as `name` (the name offered, the last
// one saved, erased first), back at the main menu.
inline std::string save_as(const std::string& name) {
    return steps({"esc", "\"f\"", "\"s\"", backspaces(16), "\"" + name + "\"", "return", "esc"});
}

struct Saved {
    Glyphs done, undone, redone;
    std::string log;  // the host's log of the run
};

// The script on the font, then the font saved, undone and saved, redone and saved.
inline Saved run_with_undo(const std::string& script) {
    Session s;
    write_file(s.path(FONT), font_bytes());
    s.run(steps({script, save_as("done.psf"), "ctrl+z", "\"e\"", save_as("undone.psf"), "ctrl+y", "\"e\"",
                 save_as("redone.psf")}),
          {FONT});
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    return {glyphs_of(read_file(s.path("done.psf"))), glyphs_of(read_file(s.path("undone.psf"))),
            glyphs_of(read_file(s.path("redone.psf"))), read_file(s.log)};
}

}  // namespace areaedit_test
