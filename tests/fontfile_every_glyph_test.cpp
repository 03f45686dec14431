// Save writes every glyph of the font at its number: an edit of a console
// font's box-drawing glyph changes that glyph's bytes and nothing else, and
// a glyph drawn where a sparse font had none is added. The file name follows
// Load and Initialize only.
#include <gtest/gtest.h>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;
using fontformats_test::bdf;
using fontformats_test::bdf_glyph;
using fontformats_test::data_console_font;
using fontformats_test::gunzip;

// Glyph 0xB3 of Lat2 (a vertical line) gets its top-left dot; the font saved
// as a new .psf.gz differs from the original in exactly that byte, and its
// Unicode table, as psfgettable lists it, is the same.
TEST(FontFileEveryGlyph, AnEditOfB3SavedAsPsfGz) {
    Session s;
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    s.run("ctrl+g; \"B3\"; return; \"d\"; \"z\"; esc; \"f\"; \"s\"" + backspaces(11) + "; \"new.psf.gz\"; return",
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const std::string original = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    const std::string saved = gunzip(read_file(s.path("new.psf.gz")));
    ASSERT_EQ(saved.size(), original.size());
    const size_t b3 = 4 + 0xB3 * 8;
    for (size_t i = 0; i < saved.size(); ++i)
        if (i != b3) {
            ASSERT_EQ(saved[i], original[i]) << "byte " << i;
        }
    EXPECT_EQ(static_cast<uint8_t>(saved[b3]), static_cast<uint8_t>(original[b3]) | 0x80);
    if (!have_program("psfgettable")) SKIP_WITHOUT_TOOL("psfgettable is not installed");
    write_file(s.path("original.psf"), original);
    write_file(s.path("saved.psf"), saved);
    RunOptions options;
    options.cwd = s.dir;
    RunResult a = run_command({"psfgettable", "original.psf"}, options);
    RunResult b = run_command({"psfgettable", "saved.psf"}, options);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, a.out);
}

// A Load undone gives back the file it replaced for Save: a new .psf.gz of
// the console font, unedited, is that font byte for byte (its header and
// Unicode table kept), and a Load redone takes the later file again.
TEST(FontFileEveryGlyph, AnUndoneLoadGivesBackItsFileForSave) {
    const std::string original = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    Session s;
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    write_file(s.path("a.fnt"), real_font("Lat7-VGA8.fnt"));
    s.run("\"f\"; \"l\"; \"a.fnt\"; return; esc; ctrl+z; \"f\"; \"s\"" + backspaces(11) +
              "; \"undone.psf.gz\"; return; esc; ctrl+y; \"f\"; \"s\"" + backspaces(5) + "; \"redone.psf\"; return",
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(gunzip(read_file(s.path("undone.psf.gz"))) == original);
    const std::string redone = read_file(s.path("redone.psf"));
    EXPECT_NE(redone.substr(0, 4), original.substr(0, 4)) << "a new PSF of the 752-byte file, not the console font";
}

// A glyph drawn at U+2501, which the font lacks, is added to the BDF saved
// over it; the glyphs it had stay.
TEST(FontFileEveryGlyph, AGlyphDrawnInASparseFontIsAdded) {
    const std::vector<std::string> full(8, "FF");
    Session s;
    write_file(s.path("box.bdf"), bdf({bdf_glyph("A", 0x41, "8 8 0 -1", full), bdf_glyph("h", 0x2500, "8 8 0 -1", full),
                                       bdf_glyph("v", 0x2502, "8 8 0 -1", full)}));
    s.run("ctrl+g; \"2501\"; return; \"d\"; \"z\"; esc; \"f\"; \"s\"; return; \"y\"", {"box.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const std::string saved = read_file(s.path("box.bdf"));
    for (const char* kept : {"ENCODING 65\n", "ENCODING 9472\n", "ENCODING 9474\n", "ENCODING 9473\n", "CHARS 4\n"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << saved;
}

// The glyph count of a PSF1 or PSF2 file's header.
uint32_t psf_glyph_count(const std::string& psf) {
    if (psf.size() >= 4 && psf[0] == 0x36 && psf[1] == 0x04) return (psf[2] & 1) ? 512 : 256;
    if (psf.size() < 20) return 0;
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(psf[16 + static_cast<size_t>(i)]);
    return length;
}

// A BDF of codes that are no Unicode code points: its numbers are the PSF's positions.
std::string no_unicode(std::string font) {
    const std::string unicode = "\"ISO10646\"";
    font.replace(font.find(unicode), unicode.size(), "\"FontSpecific\"");
    return font;
}

// A BDF of `count` distinct glyphs from U+4E00.
std::string many_glyphs(int count) {
    std::vector<std::string> glyphs;
    for (int g = 0; g < count; ++g) {
        char rows[8][3];
        std::vector<std::string> bitmap;
        for (int r = 0; r < 8; ++r) {
            std::snprintf(rows[r], sizeof rows[r], "%02X", r < 2 ? (g >> (8 * r)) & 0xFF : 0x81);
            bitmap.push_back(rows[r]);
        }
        glyphs.push_back(bdf_glyph("g", 0x4E00 + g, "8 8 0 -1", bitmap));
    }
    return bdf(glyphs);
}

// A new PSF has 256 glyphs, or 512 when more than 256 hold dots.
TEST(FontFileEveryGlyph, ANewPsfHas256Or512Glyphs) {
    const std::vector<std::string> full(8, "FF"), half(8, "0F");
    struct Case {
        const char* what;
        std::string font;  // loaded at start, "" for the built-in font
        uint32_t glyphs;
    };
    const Case cases[] = {
        {"the built-in font", "", 256},
        {"a font numbered up to 0xFF", bdf({bdf_glyph("A", 0x41, "8 8 0 -1", full), bdf_glyph("y", 0xFF, "8 8 0 -1", full)}),
         256},
        // A code above 0xFF takes a free place below 0x100.
        {"a number above 0xFF with dots", no_unicode(bdf({bdf_glyph("A", 0x41, "8 8 0 -1", full),
                                                          bdf_glyph("L", 0x141, "8 8 0 -1", half)})),
         256},
        {"more than 256 glyphs with dots", many_glyphs(257), 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::vector<std::string> args;
        if (!c.font.empty()) {
            write_file(s.path("font.bdf"), c.font);
            args.push_back("font.bdf");
        }
        s.run("\"f\"; \"s\"" + backspaces(c.font.empty() ? 0 : 8) + "; \"new.psf\"; return", args);
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_EQ(psf_glyph_count(read_file(s.path("new.psf"))), c.glyphs);
    }
}

// The name offered by Save after the steps before it.
TEST(FontFileEveryGlyph, TheNameFollowsLoadAndInitializeOnly) {
    // An 8x33 console font: a known format, but taller than the editor's cells.
    std::string tall("\x36\x04\x00\x21", 4);
    tall += std::string(256 * 33, '\x18');
    struct Case {
        const char* what;
        std::string keys;
        const char* offered;
    };
    const Case cases[] = {
        {"a Save undone keeps its name",
         "\"d\"; \"z\"; esc; \"f\"; \"s\"" + backspaces(5) + "; \"new.fnt\"; return; esc; ctrl+z", "NEW.FNT"},
        {"a refused Load keeps the name of the font on screen",
         "\"f\"; \"l\"; \"tall.psf\"; return; return; esc", "A.FNT"},
        {"so does a Load that could not open the file", "\"f\"; \"l\"; \"none.fnt\"; return; return; esc",
         "A.FNT"},
        {"a Load undone puts back the name before it", "\"f\"; \"l\"; \"b.fnt\"; return; esc; ctrl+z", "A.FNT"},
        {"and redone the name after it", "\"f\"; \"l\"; \"b.fnt\"; return; esc; ctrl+z; ctrl+y", "B.FNT"},
        {"an Initialize undone", "\"f\"; \"i\"; \"y\"; esc; ctrl+z", "A.FNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("a.fnt"), real_font("Lat7-VGA8.fnt"));
        write_file(s.path("b.fnt"), real_font("Uni1-VGA8.fnt"));
        write_file(s.path("tall.psf"), tall);
        s.run(c.keys + "; \"f\"; \"s\"; " + s.shot("offered"), {"a.fnt"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", c.offered)));
    }
}

}  // namespace
