// Fonts of cells taller than 8x8 in the editor, through the headless host:
// the canvas shows as many rows of sixteen cells as fit in its 48 dots, each
// cell 8 dots wide and the font's height tall, with the grid, labels, range
// line and preview following the cell. Every 8-wide console font of the
// system opens and shows what the format's reader reads, at start and after
// PgDn, in Dot and while choosing; an edit and a Copy saved over a real 8x16 console font change only
// their glyph's bytes, and the undo brings the file back; the 752-byte file
// refuses a taller font.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "canvas_model.h"
#include "fontfile_support.h"
#include "fontformats_support.h"

namespace {

using namespace fontfile_test;
using canvas_model::CYAN;
using canvas_model::draw_char;
using canvas_model::draw_text;
using canvas_model::GREEN;
using canvas_model::Header;
using canvas_model::YELLOW;
using fontformats_test::data_console_font;
using fontformats_test::gunzip;

// The font as the format's own reader reads it (false when it is none the editor opens).
bool read_font(const std::string& bytes, FmFont* font) {
    std::string error;
    return fm_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "font", FmReadOptions{}, font,
                   &error) &&
           fm_fits_cell(*font, "font", &error);
}

// The cell's height on the canvas and the rows of cells that fit in 48 dots.
int cell_height(const FmFont& font) { return std::max(font.height, 8); }
int cell_rows(const FmFont& font) { return std::min(6, 48 / cell_height(font)); }

// The screen below the header band that shows the view of `font` from
// `first`, drawn independently of the program: grid lines every 4 pixels,
// cell lines every 32 across and 4 x height down, the row labels at the
// middle of their rows, the range line, the dots and their preview (a gap
// of 4 pixels between rows of cells), the crosshair on the cursor.
Screen view_screen(const FmFont& font, uint32_t first, int cursor_x, int cursor_y, Header header) {
    const int h = cell_height(font), rows = cell_rows(font), pitch = 4 * h, bottom = 150 + pitch * rows;
    Screen s;
    canvas_model::draw_header(s, header);
    s.fill(0, 20, 639, 399, 0);
    for (int i = 0; i < 16; ++i)
        for (int k = 1; k < 8; ++k)
            for (int y = 150; y <= bottom; ++y) s.set(20 + 32 * i + 4 * k, y, canvas_model::BLUE);
    for (int j = 0; j < rows; ++j)
        for (int k = 1; k < h; ++k)
            for (int x = 20; x <= 532; ++x) s.set(x, 150 + pitch * j + 4 * k, canvas_model::BLUE);
    for (int i = 0; i <= 16; ++i)
        for (int y = 150; y <= bottom; ++y) s.set(20 + 32 * i, y, GREEN);
    for (int j = 0; j <= rows; ++j)
        for (int x = 20; x <= 532; ++x) s.set(x, 150 + pitch * j, GREEN);
    const char* digits = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) draw_char(s, 32 + 32 * i, 140, static_cast<uint8_t>(digits[i]), CYAN);
    for (int j = 0; j < rows; ++j)
        draw_char(s, 10, 150 + pitch * j + pitch / 2 - 4, static_cast<uint8_t>(digits[(first / 16 + static_cast<uint32_t>(j)) & 15]), CYAN);
    if (first != 0x20) {
        char range[16];
        std::snprintf(range, sizeof range, "%04X-%04X", first, first + 16 * static_cast<uint32_t>(rows) - 1);
        draw_text(s, 168, 30, range, CYAN);
    }
    for (int k = 0; k < 16 * rows; ++k) {
        const FmGlyph* glyph = fm_glyph_at(font, first + static_cast<uint32_t>(k));
        if (!glyph) continue;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < 8; ++c)
                if (glyph->rows[r] & (0x80 >> c)) {
                    const int x = 8 * (k % 16) + c, y = h * (k / 16) + r;
                    s.fill(4 * x + 21, 4 * y + 151, 4 * x + 23, 4 * y + 153, YELLOW);
                    s.set(20 + x, 30 + y + 4 * (y / h), YELLOW);
                }
    }
    canvas_model::xor_crosshair(s, 4 * cursor_x + 22, 4 * cursor_y + 152);
    return s;
}

// The first number shown after PgDn from the design's rows: the rows shown
// further on, as far as the font's last row at the bottom.
uint32_t after_page_down(const FmFont& font) {
    const uint32_t rows = static_cast<uint32_t>(cell_rows(font));
    const uint32_t last_row = std::max<uint32_t>(0x0F, font.glyphs.back().number / 16);
    return std::min(2 + rows, last_row - (rows - 1)) * 16;
}

::testing::AssertionResult screen_is(const Screen& got, const Screen& want) {
    return region_is(got, want, 0, 0, 639, 399);
}

TEST(CanvasTall, EveryEightWideConsoleFontShowsWhatItsReaderReads) {
    const std::string dir = "/usr/share/consolefonts";
    if (!std::filesystem::is_directory(dir)) SKIP_WITHOUT_TOOL("no /usr/share/consolefonts (console-setup-linux)");
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(dir)) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    int opened = 0, tall = 0;
    for (const std::string& path : paths) {
        std::string bytes = read_file(path);
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) bytes = gunzip(bytes);
        FmFont font;
        if (!read_font(bytes, &font) || font.glyphs.empty()) continue;
        SCOPED_TRACE(path);
        Session s;
        s.run(s.shot("start") + "; pgdn; " + s.shot("paged"), {path});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(screen_is(s.snap("start"), view_screen(font, 0x20, 0, 0, Header::Main)));
        EXPECT_TRUE(screen_is(s.snap("paged"), view_screen(font, after_page_down(font), 0, 0, Header::Main)));
        ++opened;
        tall += font.height > 8;
    }
    EXPECT_GT(opened, 200);
    EXPECT_GT(tall, 180);
}

// `step` n times, each after "; ".
std::string repeated(const std::string& step, int n) {
    std::string steps;
    for (int i = 0; i < n; ++i) steps += "; " + step;
    return steps;
}

// Runs `keys` on an 8x14 and on an 8x16 console font, then hands `check` the
// font as its reader reads it and the screen after the keys.
template <typename Check>
void on_tall_fonts(const std::string& keys, Check check) {
    for (const char* name : {"Lat2-VGA14.psf.gz", "Lat2-Terminus16.psf.gz"}) {
        SCOPED_TRACE(name);
        FmFont font;
        ASSERT_TRUE(read_font(gunzip(data_console_font(name)), &font));
        Session s;
        write_file(s.path(name), data_console_font(name));
        s.run(keys + "; " + s.shot("after"), {name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        check(font, s.snap("after"));
    }
}

// Dot mode: the cursor goes down to the last row of dots of the cells shown
// and no further.
TEST(CanvasTall, DotModeReachesTheLastRowOfTheCellsShown) {
    on_tall_fonts("\"d\"" + repeated("down", 50), [](const FmFont& font, const Screen& got) {
        EXPECT_TRUE(screen_is(got, view_screen(font, 0x20, 0, 3 * font.height - 1, Header::Dot)));
    });
}

// Choosing a Copy's rectangle from the dot (1, 1): the opposite corner goes
// down to the last row of dots of the cells shown and no further, and the
// frame through the corner dots' centres is XORed in red over the view, as
// on 8x8 cells.
TEST(CanvasTall, ChoosingARectangleStopsAtTheLastRowOfTheCellsShown) {
    const std::string keys = "\"e\"; down; right; \"c\"" + repeated("down", 50) + repeated("right", 10);
    on_tall_fonts(keys, [](const FmFont& font, const Screen& got) {
        const int last_y = cell_rows(font) * cell_height(font) - 1;
        Screen want = view_screen(font, 0x20, 11, last_y, Header::Main);
        const int x1 = 4 * 1 + 22, x2 = 4 * 11 + 22, y1 = 4 * 1 + 152, y2 = 4 * last_y + 152;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (((y == y1) + (y == y2) + (x == x1) + (x == x2)) % 2) want.set(x, y, want.at(x, y) ^ canvas_model::RED);
        // The band names the mode; what is checked here is the view below it.
        EXPECT_TRUE(region_is(got, want, 0, 20, 639, 399));
    });
}

const char* const TERMINUS = "LAT2-TERMINUS16.PSF.GZ";

// The original bytes of the font, and what a Save over its .psf.gz holds.
std::string original_terminus() { return gunzip(data_console_font("Lat2-Terminus16.psf.gz")); }

// Glyph g of a PSF1 of 8x16: 16 bytes after the 4-byte header.
std::string glyph_bytes(const std::string& psf, int g) { return psf.substr(4 + 16 * static_cast<size_t>(g), 16); }

// Every byte but those of glyph g is the same.
void only_glyph_differs(const std::string& saved, const std::string& original, int g) {
    ASSERT_EQ(saved.size(), original.size());
    const size_t at = 4 + 16 * static_cast<size_t>(g);
    EXPECT_TRUE(saved.substr(0, at) == original.substr(0, at));
    EXPECT_TRUE(saved.substr(at + 16) == original.substr(at + 16));
    EXPECT_NE(glyph_bytes(saved, g), glyph_bytes(original, g));
}

// From the main menu: Save as `name` over the name offered (`offered` characters), back at the main menu.
std::string save_as(size_t offered, const std::string& name, bool overwrite) {
    return "\"f\"; \"s\"" + backspaces(static_cast<int>(offered)) + "; \"" + name + "\"; return" +
           (overwrite ? "; \"y\"" : "") + "; esc";
}
const size_t TERMINUS_LENGTH = std::string(TERMINUS).size();

TEST(CanvasTall, AnEditOfB3SavedOverTheConsoleFontChangesThatGlyphOnly) {
    const std::string original = original_terminus();
    ASSERT_EQ(glyph_bytes(original, 0xB3)[0] & 0x80, 0);
    Session s;
    write_file(s.path(TERMINUS), data_console_font("Lat2-Terminus16.psf.gz"));
    // Go to puts the cursor on the top-left dot of 0xB3, which Dot mode sets.
    s.run("ctrl+g; \"B3\"; return; \"d\"; \"z\"; esc; " + save_as(TERMINUS_LENGTH, TERMINUS, true), {TERMINUS});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const std::string saved = gunzip(read_file(s.path(TERMINUS)));
    only_glyph_differs(saved, original, 0xB3);
    std::string want = glyph_bytes(original, 0xB3);
    want[0] = static_cast<char>(want[0] | 0x80);
    EXPECT_EQ(glyph_bytes(saved, 0xB3), want);
}

// "A" (0x41, second cell of the third row shown) copied whole onto "B":
// only B's bytes change, to A's; the undo brings the file back.
TEST(CanvasTall, ACopyOfAWholeGlyphAndItsUndo) {
    const std::string original = original_terminus();
    Session s;
    write_file(s.path(TERMINUS), data_console_font("Lat2-Terminus16.psf.gz"));
    std::string to_a, across, down;
    for (int i = 0; i < 8; ++i) to_a += "right; ";
    for (int i = 0; i < 32; ++i) to_a += "down; ";
    for (int i = 0; i < 7; ++i) across += "right; ";
    for (int i = 0; i < 15; ++i) down += "down; ";
    s.run(to_a + "\"e\"; \"c\"; " + across + down + "return; " + across + "right; return; esc; " +
              save_as(TERMINUS_LENGTH, "COPIED.PSF.GZ", false) + "; ctrl+z; " + save_as(13, "UNDONE.PSF.GZ", false),
          {TERMINUS});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const std::string copied = gunzip(read_file(s.path("COPIED.PSF.GZ")));
    only_glyph_differs(copied, original, 0x42);
    EXPECT_EQ(glyph_bytes(copied, 0x42), glyph_bytes(original, 0x41));
    EXPECT_TRUE(gunzip(read_file(s.path("UNDONE.PSF.GZ"))) == original);
}

// The 752-byte file holds 8x8 glyphs: a Save of a taller font into it is
// refused with the cells named, and nothing is written.
TEST(CanvasTall, TheEditorsFileRefusesATallerFont) {
    Session s;
    write_file(s.path(TERMINUS), data_console_font("Lat2-Terminus16.psf.gz"));
    s.run("\"f\"; \"s\"" + backspaces(static_cast<int>(TERMINUS_LENGTH)) + "; \"X.FNT\"; return; " + s.shot("refused"),
          {TERMINUS});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("refused"), message_band("Save", "File \"X.FNT\":glyphs are 8x16, not 8x8.")));
    EXPECT_FALSE(file_exists(s.path("X.FNT")));
}

}  // namespace
