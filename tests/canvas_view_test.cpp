// The view onto the whole font: the six rows the canvas shows of a 256-, a
// 512-glyph and a sparse font, the row labels and the range line, the page
// keys at the edges, Go to, and undo bringing back the rows it changes.
#include <gtest/gtest.h>

#include <cstdio>

#include "fontfile_support.h"
#include "fontformats_support.h"

namespace {

using namespace fontfile_test;
using fontformats_test::bdf;
using fontformats_test::bdf_glyph;
using fontformats_test::data_console_font;
using fontformats_test::gunzip;
using fontformats_test::psf1_glyph;

constexpr int CYAN = 3;  // colour 11, the labels' colour

std::string hex_range(uint32_t first) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X-%04X", first, first + 95);
    return text;
}

// The row labels beside the grid, and the range line unless the view shows
// the design's rows.
Screen labels_and_range(uint32_t first) {
    Screen s;
    for (int j = 0; j < 6; ++j) draw_text(s, 10, 162 + 32 * j, std::string(1, "0123456789ABCDEF"[((first / 16) + static_cast<uint32_t>(j)) & 15]), CYAN);
    if (first != 0x20) draw_text(s, 168, 30, hex_range(first), CYAN);
    return s;
}

::testing::AssertionResult view_is(const Screen& got, uint32_t first, const std::function<std::string(uint32_t)>& glyph) {
    auto preview = preview_is(got, view_preview([&](int k) { return glyph(first + static_cast<uint32_t>(k)); }));
    if (!preview) return preview << " in the preview of " << hex_range(first);
    const Screen want = labels_and_range(first);
    // The crosshair at the top-left dot reaches over the right of the first label.
    auto labels = region_is(got, want, 0, 150, 14, 342);
    if (labels) labels = region_is(got, want, 0, 180, 17, 342);
    if (!labels) return labels << " in the row labels of " << hex_range(first);
    return region_is(got, want, 168, 30, 639, 39) << " in the range line of " << hex_range(first);
}

// Every page of each console font of the test data, reached by PgUp to the
// font's first row and PgDn to its last; one more PgDn stays.
TEST(CanvasView, EveryPageOfTheConsoleFonts) {
    for (const std::string& name : fontformats_test::data_console_fonts()) {
        SCOPED_TRACE(name);
        const std::string plain = gunzip(data_console_font(name));
        const uint32_t glyphs = (plain[2] & 1) ? 512 : 256;
        std::vector<uint32_t> tops{0x20, 0x00};
        for (uint32_t top = 0; top + 6 * 16 < glyphs;) {
            top = std::min(top + 6 * 16, glyphs - 6 * 16);
            tops.push_back(top);
        }
        tops.push_back(tops.back());  // past the last row the view stays
        Session s;
        write_file(s.path("font.psf.gz"), data_console_font(name));
        std::string script = s.shot("0") + "; pgup; " + s.shot("1");
        for (size_t i = 2; i < tops.size(); ++i) script += "; pgdn; " + s.shot(std::to_string(i));
        s.run(script, {"font.psf.gz"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        for (size_t i = 0; i < tops.size(); ++i)
            EXPECT_TRUE(view_is(s.snap(std::to_string(i)), tops[i], [&](uint32_t n) { return psf1_glyph(plain, n); }))
                << "step " << i;
    }
}

// A row at a time, Home back to the design's rows, and the keys in Dot mode
// and at the Edit bar.
TEST(CanvasView, RowKeysHomeAndTheOtherPlaces) {
    const std::string plain = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    const auto glyph = [&](uint32_t n) { return psf1_glyph(plain, n); };
    struct Case {
        const char* what;
        std::string keys;
        uint32_t first;
    };
    const Case cases[] = {
        {"one row down", "shift+pgdn", 0x30},
        {"one row up", "shift+pgup", 0x10},
        {"up at the first row", "pgup; shift+pgup", 0x00},
        {"down at the last row", "pgdn; pgdn; shift+pgdn", 0xA0},
        {"home", "pgdn; home", 0x20},
        {"in Dot mode", "\"d\"; pgdn; shift+pgup", 0x70},
        {"at the Edit bar", "\"e\"; pgdn", 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
        s.run(c.keys + "; " + s.shot("view"), {"lat2.psf.gz"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(view_is(s.snap("view"), c.first, glyph));
    }
}

// Go to by hex, 0x, U+ and one character: the number's row shows (the view
// stays when it is shown), and a dot set at the cursor lands in the glyph's
// top-left corner. A bad number gets a message box; Esc cancels.
TEST(CanvasView, GoTo) {
    const std::string plain = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    struct Case {
        const char* typed;
        uint32_t first;   // the view after it
        uint32_t number;  // the glyph whose top-left dot the cursor is on
    };
    const Case cases[] = {
        {"B3", 0xA0, 0xB3}, {"0x7", 0x00, 0x07},  {"U+0041", 0x20, 0x41}, {"u+51", 0x20, 0x51},
        {"A", 0x20, 0x41},  {"7", 0x20, 0x37},    {"0A", 0x00, 0x0A},     {"9f", 0x90, 0x9F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Session s;
        write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
        s.run(s.shot("start") + "; ctrl+g; \"" + c.typed + "\"; return; " + s.shot("view") + "; \"d\"; \"x\"; \"z\"; esc; " +
                  s.shot("dot"),
              {"lat2.psf.gz"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(region_is(s.snap("view"), s.snap("start"), 0, 0, 639, BAND_ROWS - 1)) << "the main menu's band";
        EXPECT_TRUE(view_is(s.snap("view"), c.first, [&](uint32_t n) { return psf1_glyph(plain, n); }));
        EXPECT_TRUE(view_is(s.snap("dot"), c.first, [&](uint32_t n) {
            std::string g = psf1_glyph(plain, n);
            if (n == c.number) g[0] = static_cast<char>(g[0] | 0x80);
            return g;
        }));
    }
    for (const char* bad : {"ZZ", "110000", "0x", "U+12G"}) {
        SCOPED_TRACE(bad);
        Session s;
        s.run(std::string("ctrl+g; \"") + bad + "\"; return; " + s.shot("message") + "; return; " + s.shot("after"));
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("message"),
                            message_band("Go to", std::string("\"") + bad + "\":not a hex number up to 10FFFF.")));
        EXPECT_TRUE(view_is(s.snap("after"), 0x20, [&](uint32_t n) {
            return n >= 0x21 && n <= 0x7E ? default_font().substr((n - 0x21) * 8, 8) : std::string(8, '\0');
        }));
    }
    Session s;
    s.run("pgdn; " + s.shot("before") + "; ctrl+g; \"B3\"; esc; " + s.shot("after"));
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(count_differences(s.snap("after"), s.snap("before")), 0);
}

// A sparse font numbered by code pages through its glyphs, not through the
// empty rows between them; Go to reaches a number it lacks, where a dot
// drawn adds a glyph.
TEST(CanvasView, SparseFontPagesThroughItsGlyphs) {
    const std::vector<std::string> full(8, "FF");
    const std::string font = bdf({bdf_glyph("A", 0x41, "8 8 0 -1", full), bdf_glyph("h", 0x2500, "8 8 0 -1", full),
                                  bdf_glyph("v", 0x2502, "8 8 0 -1", full),
                                  bdf_glyph("u", 0x2580, "8 8 0 -1", full)});
    const std::vector<uint32_t> numbers{0x41, 0x2500, 0x2502, 0x2580};
    const auto glyph = [&](uint32_t n) {
        for (uint32_t m : numbers)
            if (m == n) return std::string(8, '\xFF');
        return std::string(8, '\0');
    };
    Session s;
    write_file(s.path("box.bdf"), font);
    s.run(s.shot("0") + "; pgdn; " + s.shot("1") + "; pgdn; " + s.shot("2") + "; pgdn; " + s.shot("3") + "; pgup; " +
              s.shot("4") + "; pgup; " + s.shot("5") + "; pgup; " + s.shot("6"),
          {"box.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const uint32_t tops[] = {0x20, 0x2500, 0x2530, 0x2530, 0x24D0, 0x0000, 0x0000};
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(view_is(s.snap(std::to_string(i)), tops[i], glyph)) << "step " << i;

    // A Load of a console font undone: the font is numbered by code again.
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    s.run("\"f\"; \"l\"; \"lat2.psf.gz\"; return; esc; ctrl+z; pgdn; " + s.shot("undone"), {"box.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(view_is(s.snap("undone"), 0x2500, glyph));
}

// Moves the cursor a glyph to the right, its mark off the row labels.
const std::string AWAY = "right; right; right; right; right; right; right; right; ";

// The four glyphs of the sparse font numbered by code, all dots.
const std::vector<uint32_t> SPARSE_NUMBERS{0x41, 0x2500, 0x2502, 0x2580};

std::string sparse_font() {
    const std::vector<std::string> full(8, "FF");
    std::vector<std::string> glyphs;
    for (uint32_t n : SPARSE_NUMBERS) glyphs.push_back(bdf_glyph("g" + std::to_string(n), static_cast<int>(n), "8 8 0 -1", full));
    return bdf(glyphs);
}

std::string sparse_glyph(uint32_t n) {
    for (uint32_t m : SPARSE_NUMBERS)
        if (m == n) return std::string(8, '\xFF');
    return std::string(8, '\0');
}

// Go to a character (U+ or one character typed) and to a number, in a console
// font with a Unicode table and in a sparse font numbered by code: the
// character through the table where there is one, else the glyph of that
// code; a number is the glyph's number. No glyph of the character, or a
// number past the last glyph of a font numbered by position, gets a message
// and the view stays. The view never shows rows past the font's last row but
// for the row a Go to makes in a font numbered by code.
TEST(CanvasView, GoToCharactersAndNumbers) {
    const std::string plain = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    struct Case {
        const char* font;
        const char* typed;
        uint32_t first;       // the view after it
        uint32_t number;      // the glyph whose top-left dot the cursor is on
        const char* message;  // or the message box, the view staying
    };
    const Case cases[] = {
        {"lat2.psf.gz", "U+2502", 0xA0, 0xB3, nullptr},  // the first of the table's codes of 0xB3
        {"lat2.psf.gz", "U+2551", 0xA0, 0xB3, nullptr},  // the last of them
        {"lat2.psf.gz", "U+00B3", 0xA0, 0xEB, nullptr},
        {"lat2.psf.gz", "A", 0x20, 0x41, nullptr},
        {"lat2.psf.gz", "2502", 0, 0, "2502:past the last glyph, FF."},
        {"lat2.psf.gz", "1FF", 0, 0, "1FF:past the last glyph, FF."},
        {"lat2.psf.gz", "FF", 0xA0, 0xFF, nullptr},
        {"lat2.psf.gz", "U+1234", 0, 0, "U+1234:not in this font."},
        {"box.bdf", "U+2502", 0x2500, 0x2502, nullptr},
        {"box.bdf", "U+00B3", 0, 0, "U+00B3:not in this font."},
        {"box.bdf", "2502", 0x2500, 0x2502, nullptr},
        {"box.bdf", "1FF", 0x1F0, 0x1FF, nullptr},  // a number the font lacks: a new row
        {"box.bdf", "A", 0x20, 0x41, nullptr},  // shown already: the view stays
        {"box.bdf", "2580", 0x2530, 0x2580, nullptr},  // the last row at the bottom of the view
        {"box.bdf", "10FFFF", 0x10FFA0, 0x10FFFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.typed);
        const bool console = std::string(c.font) == "lat2.psf.gz";
        const auto glyph = [&](uint32_t n) { return console ? psf1_glyph(plain, n) : sparse_glyph(n); };
        Session s;
        if (console)
            write_file(s.path(c.font), data_console_font("Lat2-VGA8.psf.gz"));
        else
            write_file(s.path(c.font), sparse_font());
        if (c.message) {
            s.run(s.shot("start") + "; ctrl+g; \"" + c.typed + "\"; return; " + s.shot("message") + "; return; " +
                      s.shot("after"),
                  {c.font});
            ASSERT_EQ(s.result.status, 0) << s.result.err;
            EXPECT_TRUE(band_is(s.snap("message"), message_band("Go to", c.message)));
            EXPECT_EQ(count_differences(s.snap("after"), s.snap("start")), 0);
            continue;
        }
        s.run("ctrl+g; \"" + std::string(c.typed) + "\"; return; \"d\"; \"x\"; esc; " + AWAY + s.shot("dot"),
              {c.font});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(view_is(s.snap("dot"), c.first, [&](uint32_t n) {
            std::string g = glyph(n);
            if (n == c.number) g[0] = static_cast<char>(g[0] & 0x7F);
            return g;
        }));
    }
}

// Tab and Shift+Tab: the next and the previous glyph that holds dots, the view
// paging along; at either end the cursor stays. At the main menu, in Dot,
// at the Edit bar and while a Copy is placed.
TEST(CanvasView, TabWalksTheGlyphsWithDots) {
    struct Case {
        const char* what;
        std::string keys;
        uint32_t first;   // the view after them
        uint32_t number;  // the glyph whose top-left dot the cursor is on, cleared in Dot
    };
    const Case cases[] = {
        {"first glyph", "tab", 0x20, 0x41},
        {"second", "tab; tab", 0x2500, 0x2500},
        {"fourth", "tab; tab; tab; tab", 0x2530, 0x2580},
        {"past the last", "tab; tab; tab; tab; tab; tab", 0x2530, 0x2580},
        {"back", "tab; tab; tab; shift+tab", 0x2500, 0x2500},
        {"back past the first", "tab; shift+tab; shift+tab", 0x20, 0x41},
        {"before the first", "shift+tab", 0x20, 0x20},
        {"in Dot", "\"d\"; tab; tab; esc", 0x2500, 0x2500},
        {"at the Edit bar", "\"e\"; tab; tab; tab; esc", 0x2500, 0x2502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("box.bdf"), sparse_font());
        s.run(c.keys + "; \"d\"; \"x\"; esc; " + AWAY + s.shot("dot"), {"box.bdf"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(view_is(s.snap("dot"), c.first, [&](uint32_t n) {
            std::string g = sparse_glyph(n);
            if (n == c.number) g[0] = static_cast<char>(g[0] & 0x7F);
            return g;
        }));
    }
    // Copy the top-left dot of 0x41 (as the frame), placed by Tab at 0x2502's.
    Session s;
    write_file(s.path("box.bdf"), sparse_font());
    s.run("tab; \"d\"; \"x\"; esc; \"e\"; \"c\"; return; tab; tab; return; esc; " + AWAY + s.shot("placed"),
          {"box.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(view_is(s.snap("placed"), 0x2500, [&](uint32_t n) {
        std::string g = sparse_glyph(n);
        if (n == 0x2502) g[0] = static_cast<char>(g[0] & 0x7F);
        return g;
    }));
}

// Undo and redo of a step whose glyphs are not shown bring their first row
// back into view, as Go to does.
TEST(CanvasView, UndoAcrossPagesMovesTheView) {
    const std::string plain = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    const auto original = [&](uint32_t n) { return psf1_glyph(plain, n); };
    const auto edited = [&](uint32_t n) {
        std::string g = psf1_glyph(plain, n);
        if (n == 0xB3) g[0] = static_cast<char>(g[0] | 0x80);
        return g;
    };
    Session s;
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    s.run("ctrl+g; \"B3\"; return; \"d\"; \"x\"; \"z\"; esc; home; ctrl+z; " + s.shot("undone") +
              "; home; ctrl+y; " + s.shot("redone") + "; ctrl+z; " + s.shot("shown"),
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(view_is(s.snap("undone"), 0xA0, original));
    EXPECT_TRUE(view_is(s.snap("redone"), 0xA0, edited));
    EXPECT_TRUE(view_is(s.snap("shown"), 0xA0, original));  // shown already: the view stays
}

}  // namespace
