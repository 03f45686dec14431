// Ctrl+U: the Unicode codes of the glyph under the cursor in the header band,
// a list longer than the band scrolled to its end, edited, stored by Return
// and kept by Esc, one step of the history, and written by Save into the
// PSF's table (as psfgettable lists it).
#include <gtest/gtest.h>

#include <sstream>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;
using fontformats_test::data_console_font;
using fontformats_test::gunzip;

// The codes of 0xB3 in Lat2-VGA8, as its table lists them.
const std::string B3_CODES =
    "U+2502 U+2503 U+257F U+257D U+257B U+2577 U+2579 U+2575 U+254E U+254F U+2506 U+2507 U+250A U+250B U+2551";
// And of 0x41.
const std::string A_CODES = "U+0041 U+0410 U+0391 U+24B6";
constexpr size_t FIELD_CELLS = 57;  // from x 56 to the band's end at 511

// The band of Ctrl+U: the end of the text that fits the field, the cursor after it.
Screen codes_band(const std::string& number, const std::string& text) {
    const std::string shown = text.size() < FIELD_CELLS ? text : text.substr(text.size() - (FIELD_CELLS - 1));
    return band("Codes of " + number, "codes? " + shown + "\x7f");
}

// psfgettable's lines of a PSF, one a glyph: "0x0b3\tU+2502 U+2503 ...".
std::map<std::string, std::string> psf_table(const Session& s, const std::string& psf) {
    write_file(s.path("listed.psf"), psf);
    RunOptions options;
    options.cwd = s.dir;
    RunResult r = run_command({"psfgettable", "listed.psf"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> table;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (line.rfind("0x", 0) == 0 && tab != std::string::npos) table[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return table;
}

// From the main menu: the font saved as a new file `name`, back at the main menu.
std::string save_as(const std::string& name) {
    return "\"f\"; \"s\"; " + backspaces(16) + "; \"" + name + "\"; return; esc";
}

TEST(CanvasCodes, TheBandShowsTheEndOfALongList) {
    Session s;
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    s.run(s.shot("start") + "; ctrl+g; \"B3\"; return; ctrl+u; " + s.shot("long") + "; \" U+2016\"; " + s.shot("typed") + "; bs; bs; " +
              s.shot("erased") + "; esc; ctrl+g; \"A\"; return; ctrl+u; " + s.shot("short") + "; esc; " + s.shot("kept"),
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("long"), codes_band("00B3", B3_CODES)));
    EXPECT_TRUE(band_is(s.snap("typed"), codes_band("00B3", B3_CODES + " U+2016")));
    EXPECT_TRUE(band_is(s.snap("erased"), codes_band("00B3", B3_CODES + " U+20")));
    EXPECT_TRUE(band_is(s.snap("short"), codes_band("0041", A_CODES)));
    EXPECT_TRUE(band_is(s.snap("kept"), s.snap("start"))) << "Esc: the main menu's band again";
}

// Codes added to 0xB3 and 0x41's replaced are what psfgettable lists of the
// PSF saved; every other glyph's codes stay. Undone, the table is the
// original's again; a bad code changes nothing.
TEST(CanvasCodes, EditedSavedAndUndone) {
    if (!have_program("psfgettable")) SKIP_WITHOUT_TOOL("psfgettable is not installed");
    const std::string original = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    Session s;
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    const std::string edit = "ctrl+g; \"B3\"; return; ctrl+u; \" U+2016\"; return; ctrl+g; \"A\"; return; ctrl+u; " +
                             backspaces(static_cast<int>(A_CODES.size())) + "; \"u+41, 391\"; return; ";
    s.run(edit + save_as("new.psf"), {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    std::map<std::string, std::string> want = psf_table(s, original);
    ASSERT_EQ(want["0x0b3"], "U+2502 U+2503 U+257f U+257d U+257b U+2577 U+2579 U+2575 U+254e U+254f U+2506 U+2507 U+250a U+250b U+2551");
    want["0x0b3"] += " U+2016";
    want["0x041"] = "U+0041 U+0391";
    const std::string saved = read_file(s.path("new.psf"));
    EXPECT_EQ(psf_table(s, saved), want);
    ASSERT_GE(saved.size(), 4u + 256 * 8);
    EXPECT_TRUE(saved.substr(0, 4 + 256 * 8) == original.substr(0, 4 + 256 * 8)) << "the header and glyphs stay";

    // Go to the new code; the undo of the second edit only, then of both.
    s.run(edit + "ctrl+g; \"U+2016\"; return; ctrl+u; " + s.shot("b3") + "; esc; ctrl+z; " + save_as("one.psf") +
              "; ctrl+z; " + save_as("none.psf"),
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("b3"), codes_band("00B3", B3_CODES + " U+2016")));
    std::map<std::string, std::string> one = psf_table(s, original);
    one["0x0b3"] += " U+2016";
    EXPECT_EQ(psf_table(s, read_file(s.path("one.psf"))), one);
    EXPECT_EQ(psf_table(s, read_file(s.path("none.psf"))), psf_table(s, original)) << "both undone";

    s.run("ctrl+g; \"A\"; return; ctrl+u; \" U+12G\"; return; " + s.shot("bad") + "; return; ctrl+u; " +
              s.shot("again") + "; esc",
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("bad"), message_band("Codes of 0041", "\"U+12G\":not a code from U+0000 to U+10FFFF.")));
    EXPECT_TRUE(band_is(s.snap("again"), codes_band("0041", A_CODES)));
}

// A font without a table (the built-in font) keeps the codes given for a
// Save into a PSF; a font numbered by code has its numbers for codes.
TEST(CanvasCodes, AFontWithoutATableAndOneNumberedByCode) {
    if (!have_program("psfgettable")) SKIP_WITHOUT_TOOL("psfgettable is not installed");
    Session s;
    write_file(s.path("box.bdf"), fontformats_test::bdf({fontformats_test::bdf_glyph("v", 0x2502, "8 8 0 -1",
                                                                                     std::vector<std::string>(8, "FF"))}));
    s.run("ctrl+g; \"A\"; return; ctrl+u; " + s.shot("none") + "; \"U+0391\"; return; \"f\"; \"s\"; \"new.psf\"; return; "
          "esc; \"f\"; \"l\"; " + backspaces(8) + "; \"box.bdf\"; return; esc; ctrl+g; \"U+2502\"; return; ctrl+u; " +
              s.shot("bycode") + "; return");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("none"), codes_band("0041", "")));
    const std::map<std::string, std::string> table = psf_table(s, read_file(s.path("new.psf")));
    ASSERT_TRUE(table.count("0x041"));
    EXPECT_EQ(table.at("0x041"), "U+0391");
    ASSERT_TRUE(table.count("0x042"));
    EXPECT_EQ(table.at("0x042"), "U+0042") << "the built-in font's glyphs are \"!\" to \"~\"";
    EXPECT_TRUE(band_is(s.snap("bycode"),
                        message_band("Codes of 2502", "U+2502:a glyph of this font is numbered by its code.")));
}

// Ctrl+U in Dot and at the Edit bar is the same; a BDF saved from the PSF
// numbers the glyph by the codes Ctrl+U gave it.
TEST(CanvasCodes, InDotAtTheEditBarAndIntoABdf) {
    Session s;
    write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    s.run("ctrl+g; \"A\"; return; \"d\"; ctrl+u; " + s.shot("dot") + "; esc; esc; \"e\"; ctrl+u; " + s.shot("edit") +
              "; esc; esc; ctrl+g; \"B3\"; return; ctrl+u; " + backspaces(static_cast<int>(B3_CODES.size())) +
              "; \"U+2016\"; return; " + save_as("out.bdf"),
          {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("dot"), codes_band("0041", A_CODES)));
    EXPECT_TRUE(band_is(s.snap("edit"), codes_band("0041", A_CODES)));
    const std::string bdf = read_file(s.path("out.bdf"));
    EXPECT_NE(bdf.find("\nENCODING 8214\n"), std::string::npos);
    EXPECT_EQ(bdf.find("\nENCODING 9474\n"), std::string::npos) << "U+2502 is no longer the glyph's";
}

// A PSF2 whose table has a sequence for "A" (A and a combining ring): the
// codes edited come first in the glyph's entry, the sequence after them as it
// came, and every other entry stays.
TEST(CanvasCodes, APsf2KeepsItsSequences) {
    std::string psf = {'\x72', '\xB5', '\x4A', '\x86'};
    for (uint32_t word : {0u, 32u, 1u, 256u, 8u, 8u, 8u}) {
        for (int i = 0; i < 4; ++i) psf += static_cast<char>((word >> (8 * i)) & 0xFF);
    }
    for (int g = 0; g < 256; ++g) psf += std::string(8, g == 'A' ? '\x18' : '\0');
    const std::string a_entry_sequence = "\xFE" "A\xCC\x8A";
    for (int g = 0; g < 256; ++g) {
        if (g == 'A') psf += "A" + a_entry_sequence;
        else if (g >= 0x20 && g < 0x7F) psf += static_cast<char>(g);
        psf += '\xFF';
    }
    Session s;
    write_file(s.path("seq.psf"), psf);
    s.run("ctrl+g; \"A\"; return; ctrl+u; " + s.shot("a") + "; \" U+0391\"; return; " + save_as("new.psf"),
          {"seq.psf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("a"), codes_band("0041", "U+0041")));
    std::string want = psf;
    const size_t a_entry = want.find("A" + a_entry_sequence, 32 + 256 * 8);
    ASSERT_NE(a_entry, std::string::npos);
    want.replace(a_entry, 1, "A\xCE\x91");
    EXPECT_TRUE(read_file(s.path("new.psf")) == want) << "the table with U+0391 before the sequence";
}

}  // namespace
