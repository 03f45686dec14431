// A console font's Unicode table says what its glyphs mean, and a conversion
// keeps that and adds nothing: a raw dump, a sheet or a console font without
// a table makes a console font without one (psfgettable lists no code), a
// codepage named makes the one iconv gives, the editor's file maps its glyphs
// to "!" to "~"; --info says which a font has. The editor's Save writes the
// same.
#include <gtest/gtest.h>

#include <cstdio>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;
using fontfile_test::Session;
using fontfile_test::backspaces;
using fontfile_test::save_keys;

#define REQUIRE_PROGRAM(name)                                                   \
    do {                                                                        \
        if (!have_program(name)) SKIP_WITHOUT_TOOL(name << " is not installed"); \
    } while (0)

// A 2048-byte dump: glyph g has rows of g, so every glyph differs.
std::string dump_of_256() {
    std::string dump;
    for (int g = 0; g < 256; ++g) dump += std::string(FM_CELL, static_cast<char>(g));
    return dump;
}

// psfgettable's line for a glyph and one of its codes ("0x0b3\tU+2502").
std::string table_line(uint32_t glyph, uint32_t code) {
    char line[32];
    std::snprintf(line, sizeof line, "0x%03x\tU+%04x\n", glyph, code);
    return line;
}

// The code points of the 256 bytes in `codepage`, as the iconv program gives them.
std::vector<uint32_t> iconv_codes(const WorkDir& d, const std::string& codepage) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    write_file(d.path("bytes"), bytes);
    RunResult r = d.run({"iconv", "-f", codepage, "-t", "UTF-32LE", "bytes"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> codes;
    for (size_t i = 0; i + 4 <= r.out.size(); i += 4)
        codes.push_back(static_cast<uint32_t>(static_cast<uint8_t>(r.out[i])) |
                        static_cast<uint32_t>(static_cast<uint8_t>(r.out[i + 1])) << 8 |
                        static_cast<uint32_t>(static_cast<uint8_t>(r.out[i + 2])) << 16 |
                        static_cast<uint32_t>(static_cast<uint8_t>(r.out[i + 3])) << 24);
    return codes;
}

bool is_control(uint32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// psfgettable finds no code in a console font made from a ROM, a sheet or a
// console font without a table, whichever version is written.
TEST(ConvertTables, AFontWithoutATableMakesAConsoleFontWithoutOne) {
    REQUIRE_PROGRAM("psfgettable");
    WorkDir d;
    write_file(d.path("font.rom"), dump_of_256());
    ASSERT_EQ(d.convert({"font.rom", "sheet.png"}).status, 0);
    ASSERT_EQ(d.convert({"font.rom", "bare.psf"}).status, 0);
    for (const char* in : {"font.rom", "sheet.png", "bare.psf"})
        for (const char* to : {"psf1", "psf2"}) {
            SCOPED_TRACE(std::string(in) + " " + to);
            RunResult r = d.convert({"--to", to, in, "out.psf"});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            FmFont out = font_of(read_file(d.path("out.psf")));
            EXPECT_FALSE(out.unicode);
            EXPECT_EQ(out.glyphs.size(), 256u);
            EXPECT_EQ(out.glyphs[0xB3].rows[0], 0xB3);
            r = d.run({"psfgettable", "out.psf"});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out.find("U+"), std::string::npos) << r.out.substr(0, 300);
            RunResult info = d.convert({"--info", "out.psf"});
            EXPECT_NE(info.out.find("\nunicode table: no\n"), std::string::npos) << info.out;
        }
}

// --codepage makes the table iconv gives for each byte (the controls have
// none): psfgettable lists it, the ROM's 0xB3 is U+2502 in cp437, U+0142
// in ISO 8859-2, and every other format takes the codes from it.
TEST(ConvertTables, ACodepageMakesTheTableIconvGives) {
    REQUIRE_PROGRAM("psfgettable");
    REQUIRE_PROGRAM("iconv");
    WorkDir d;
    write_file(d.path("font.rom"), dump_of_256());
    struct Case {
        const char* codepage;
        uint32_t b3;  // what 0xB3 is
    };
    for (const Case& c : {Case{"cp437", 0x2502}, Case{"ISO-8859-2", 0x0142}, Case{"koi8-r", 0x0401}, Case{"cp866", 0x2502}}) {
        SCOPED_TRACE(c.codepage);
        RunResult r = d.convert({"--codepage", c.codepage, "font.rom", "out.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = d.run({"psfgettable", "out.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(table_line(0xB3, c.b3)), std::string::npos);
        const std::vector<uint32_t> codes = iconv_codes(d, c.codepage);
        ASSERT_EQ(codes.size(), 256u);
        size_t listed = 0;
        for (uint32_t b = 0; b < 256; ++b) {
            if (is_control(codes[b])) {
                EXPECT_EQ(r.out.find(table_line(b, codes[b])), std::string::npos) << b;
                continue;
            }
            EXPECT_NE(r.out.find(table_line(b, codes[b])), std::string::npos) << b;
            ++listed;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '+')), listed);
        // Into BDF the glyphs go at their code points.
        ASSERT_EQ(d.convert({"--codepage", c.codepage, "font.rom", "out.bdf"}).status, 0);
        FmFont bdf = font_of(read_file(d.path("out.bdf")));
        ASSERT_NE(fm_glyph_at(bdf, c.b3), nullptr);
        EXPECT_EQ(fm_glyph_at(bdf, c.b3)->rows[0], 0xB3);
        EXPECT_EQ(fm_glyph_at(bdf, 0x41)->rows[0], 0x41);
    }
    // A console font's table is replaced, its glyphs kept.
    ASSERT_EQ(d.convert({"--codepage", "cp850", "out.psf", "again.psf"}).status, 0);
    FmFont again = font_of(read_file(d.path("again.psf")));
    EXPECT_EQ(again.glyphs[0xB3].codes, std::vector<uint32_t>{0x2502});
    EXPECT_EQ(again.glyphs[0xD5].codes, std::vector<uint32_t>{0x0131});  // cp850's dotless i
    EXPECT_EQ(again.glyphs[0xD5].rows[0], 0xD5);
    // --info shows the table it would make.
    RunResult info = d.convert({"--info", "--codepage", "cp437", "font.rom"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\nunicode table: yes, 223 code points\n"), std::string::npos) << info.out;
}

TEST(ConvertTables, ACodepageIconvDoesNotKnowIsRefused) {
    WorkDir d;
    write_file(d.path("font.rom"), dump_of_256());
    RunResult r = d.convert({"--codepage", "no-such-codepage", "font.rom", "out.psf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("kalmo-convert: unknown codepage \"no-such-codepage\" (iconv knows no single-byte codepage "
                          "of that name)\n",
                          0),
              0u)
        << r.err;
    // Bytes of a codepage of two bytes a character are no character alone.
    r = d.convert({"--codepage", "UTF-16", "font.rom", "out.psf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(d.exists("out.psf"));
    // A font numbered by Unicode code points has its codes already.
    write_file(d.path("u.hex"), "0041:183C66667E666600\n");
    r = d.convert({"--codepage", "cp437", "u.hex", "out.psf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalmo-convert: u.hex: its codes are Unicode code points already: --codepage cp437 is for a font "
                     "numbered by position or by the codes of another charset\n");
    EXPECT_FALSE(d.exists("out.psf"));
}

// A small Unicode BDF into a console font: "A" to "Z" stay at their ASCII
// places, the 74 codes above 0xFF take the free places in code order, and
// psfgettable lists every code; 256 glyphs, not 512. Through hex the same.
TEST(ConvertTables, ABdfIntoAConsoleFontKeepsItsCodesBelow0x100AtTheirPlaces) {
    REQUIRE_PROGRAM("psfgettable");
    WorkDir d;
    std::vector<std::string> glyphs;
    std::vector<uint32_t> codes;
    for (uint32_t c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    for (uint32_t c = 0x400; c < 0x400 + 74; ++c) codes.push_back(c);
    for (uint32_t code : codes) {
        char row[3];
        std::snprintf(row, sizeof row, "%02X", code & 0xFF);
        glyphs.push_back(bdf_glyph("g", static_cast<int>(code), "8 8 0 -1",
                                   {row, code >= 0x100 ? "01" : "00", "00", "00", "00", "00", "00", "FF"}));
    }
    write_file(d.path("small.bdf"), bdf(glyphs));
    ASSERT_EQ(d.convert({"small.bdf", "small.hex"}).status, 0);
    for (const char* in : {"small.bdf", "small.hex"}) {
        SCOPED_TRACE(in);
        RunResult r = d.convert({in, "out.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        FmFont out = font_of(read_file(d.path("out.psf")));
        EXPECT_EQ(out.glyphs.size(), 256u);
        r = d.run({"psfgettable", "out.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        uint32_t free_place = 0;
        for (uint32_t code : codes) {
            uint32_t place = code;
            if (code >= 0x100) {
                while (free_place >= 'A' && free_place <= 'Z') ++free_place;
                place = free_place++;
            }
            EXPECT_NE(r.out.find(table_line(place, code)), std::string::npos) << code;
            EXPECT_EQ(out.glyphs[place].rows[0], code & 0xFF) << code;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '+')), codes.size());
    }
}

// The summary of --info: format, glyphs, cell, numbering, first and last
// number, and the table or its absence; --glyphs adds a line a glyph.
TEST(ConvertTables, InfoSaysWhetherAFontHasATable) {
    WorkDir d;
    write_file(d.path("font.rom"), dump_of_256());
    write_file(d.path("font.fnt"), read_file(test_data("fonts/clI8x8.fnt")));
    write_file(d.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
    write_file(d.path("u.hex"), "0041:183C66667E666600\n2502:1818181818181818\n");
    struct Case {
        const char* file;
        const char* summary;
    };
    const Case cases[] = {
        {"font.rom", "format: raw\nglyphs: 256\ncell: 8x8\nnumbered: by position\nnumbers: 0x0000 to 0x00FF\n"
                     "unicode table: no\n"},
        {"font.fnt", "format: fnt\nglyphs: 94\ncell: 8x8\nnumbered: by position\nnumbers: 0x0021 to 0x007E\n"
                     "unicode table: no, its numbers are Unicode code points\n"},
        {"lat2.psf.gz", "format: psf (PSF1), gzip\nglyphs: 256\ncell: 8x8\nnumbered: by position\n"
                        "numbers: 0x0000 to 0x00FF\nunicode table: yes, "},
        {"u.hex", "format: hex\nglyphs: 2\ncell: 8x8\nnumbered: by code\nnumbers: 0x0041 to 0x2502\n"
                  "unicode table: no, its numbers are Unicode code points\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult r = d.convert({"--info", c.file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("file: ") + c.file + "\n" + c.summary, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7);
        RunResult all = d.convert({"--info", "--glyphs", c.file});
        ASSERT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(all.out.rfind(r.out, 0), 0u);
        const size_t glyphs = font_of(read_file(d.path(c.file))).glyphs.size();
        EXPECT_EQ(static_cast<size_t>(std::count(all.out.begin(), all.out.end(), '\n')), 7 + glyphs);
    }
    RunResult r = d.convert({"--info", "--glyphs", "lat2.psf.gz"});
    const size_t b3 = r.out.find("\n0x0b3 U+");
    ASSERT_NE(b3, std::string::npos);
    EXPECT_NE(r.out.substr(b3, r.out.find('\n', b3 + 1) - b3).find(" U+2502"), std::string::npos);
    r = d.convert({"--glyphs", "font.rom", "out.psf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("kalmo-convert: --glyphs goes with --info\n", 0), 0u) << r.err;
}

// The editor's Save of a dump into a new console font writes no table; of
// its own file (no file loaded) the table of "!" to "~".
TEST(ConvertTables, TheEditorsSaveWritesATableOnlyWhereTheFontHasOne) {
    REQUIRE_PROGRAM("psfgettable");
    Session dump;
    write_file(dump.path("FONT.ROM"), dump_of_256());
    dump.run("\"f\"; \"s\"" + backspaces(8) + "; \"new.psf\"; return", {"font.rom"});
    ASSERT_EQ(dump.result.status, 0) << dump.result.err;
    FmFont saved = font_of(read_file(dump.path("new.psf")));
    EXPECT_FALSE(saved.unicode);
    EXPECT_EQ(saved.glyphs[0xB3].rows[0], 0xB3);
    RunOptions in_dir;
    in_dir.cwd = dump.dir;
    RunResult r = run_command({"psfgettable", "new.psf"}, in_dir);
    EXPECT_EQ(r.out.find("U+"), std::string::npos);

    Session own;
    own.run(save_keys("new.psf"));
    ASSERT_EQ(own.result.status, 0) << own.result.err;
    in_dir.cwd = own.dir;
    r = run_command({"psfgettable", "new.psf"}, in_dir);
    for (uint32_t code = 0x21; code <= 0x7E; ++code) EXPECT_NE(r.out.find(table_line(code, code)), std::string::npos) << code;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '+'), 94);
}

}  // namespace
