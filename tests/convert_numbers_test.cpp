// Conversions keep every glyph at its number: console fonts into raw dumps,
// PNG sheets (read by Pillow) and C arrays byte for byte against the PSF's
// glyph table; a lossy conversion writes what it can with one line on
// standard error and status 0; a selection of nothing is status 1 and no
// OUT; --info of an 8x16 font; codes up to U+10FFFF through BDF; a BDF
// glyph's own lines kept when it is edited; a file of several gzip members;
// and the command line's numbers, names and "--".
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";  // the one with python3-pil
constexpr size_t PSF1_HEADER = 4;
constexpr size_t CELL = 8;

using Dir = WorkDir;

// The glyph table of a PSF1 of the test data: glyph i at bytes i * 8.
std::string glyph_table(const std::string& name) {
    std::string psf = gunzip(data_console_font(name));
    size_t glyphs = (psf[2] & 1) ? 512 : 256;
    return psf.substr(PSF1_HEADER, glyphs * CELL);
}

size_t glyphs_with_dots(const std::string& table, size_t from, size_t to) {
    size_t count = 0;
    for (size_t g = from; g < to && (g + 1) * CELL <= table.size(); ++g)
        count += table.substr(g * CELL, CELL) != std::string(CELL, '\0');
    return count;
}

std::string lost_line(const std::string& out, size_t glyphs, const std::string& why) {
    return "kalmo-convert: " + out + ": " + std::to_string(glyphs) + " glyphs not written (" + why + ")\n";
}

// The 256 cells of a black-on-white sheet at scale 1, as Pillow sees them:
// 8 bytes a cell, bit 7 the leftmost dot.
std::string sheet_cells_by_pillow(const Dir& d, const std::string& png) {
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('L')\n"
        "out = bytearray()\n"
        "for cell in range((im.height // 8) * 16):\n"
        "    x0, y0 = cell % 16 * 8, cell // 16 * 8\n"
        "    for r in range(8):\n"
        "        out.append(sum(0x80 >> c for c in range(8) if im.getpixel((x0 + c, y0 + r)) < 128))\n"
        "sys.stdout.write(out.hex())\n";
    RunResult r = d.run({DEBIAN_PYTHON, "-c", script, png});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string bytes;
    for (size_t i = 0; i + 1 < r.out.size(); i += 2) bytes += static_cast<char>(std::stoi(r.out.substr(i, 2), nullptr, 16));
    return bytes;
}

// The entries of a C array as bytes.
std::string c_array_bytes(const std::string& source) {
    std::string bytes;
    std::regex entry("0x([0-9A-F]{2})(?=[,}])");
    size_t body = source.find("= {");
    for (auto it = std::sregex_iterator(source.begin() + static_cast<long>(body), source.end(), entry);
         it != std::sregex_iterator(); ++it)
        bytes += static_cast<char>(std::stoi((*it)[1].str(), nullptr, 16));
    return bytes;
}

// Glyph 0xB3 stays glyph 0xB3: every glyph of Lat2 and Uni2 is at its index
// in the dump, the sheet and the array. What the target can not hold (the
// sheet's and the array's 256 places of Uni2's 512) is counted.
TEST(ConvertNumbers, ConsoleFontsKeepTheirIndexOrder) {
    if (access(DEBIAN_PYTHON, X_OK) != 0) SKIP_WITHOUT_TOOL(DEBIAN_PYTHON << " is not installed");
    for (const char* name : {"Lat2-VGA8.psf.gz", "Uni2-VGA8.psf.gz"}) {
        SCOPED_TRACE(name);
        Dir d;
        write_file(d.path(name), data_console_font(name));
        const std::string table = glyph_table(name);
        const std::string first_256 = table.substr(0, 256 * CELL);
        const size_t beyond = glyphs_with_dots(table, 256, 512);

        RunResult r = d.convert({name, "f.rom"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(read_file(d.path("f.rom")) == table);

        for (const char* out : {"f.png", "f.h"}) {
            r = d.convert({name, out});
            ASSERT_EQ(r.status, 0) << r.err;
            std::string why = out == std::string("f.png") ? "a sheet holds 0x00 to 0xFF only"
                                                           : "an array holds 0x00 to 0xFF only";
            EXPECT_EQ(r.err, beyond ? lost_line(out, beyond, why) : "");
        }
        EXPECT_TRUE(sheet_cells_by_pillow(d, "f.png") == first_256);
        EXPECT_TRUE(c_array_bytes(read_file(d.path("f.h"))) == first_256);
    }
}

// What the target can not hold is not written, said in one line; status 0.
TEST(ConvertNumbers, ALossyConversionSaysHowManyGlyphsItLeftOut) {
    const std::string lat2 = glyph_table("Lat2-VGA8.psf.gz");
    const std::string far_code = "0041:183C66667E666600\n2500:00000000FF000000\n10FFFF:8000000000000001\n";
    std::string many_glyphs;  // 514 distinct glyphs
    for (int code = 0; code < 514; ++code) {
        char line[32];
        std::snprintf(line, sizeof line, "%04X:%016X\n", 0x4E00 + code, code + 1);
        many_glyphs += line;
    }
    struct Case {
        std::string in, in_bytes, out, err;
    };
    const Case cases[] = {
        {"lat2.psf.gz", data_console_font("Lat2-VGA8.psf.gz"), "l.fnt",
         lost_line("l.fnt", glyphs_with_dots(lat2, 0, 0x21) + glyphs_with_dots(lat2, 0x7F, 256),
                   "fnt holds 0x21 to 0x7E only")},
        {"far.hex", far_code, "far.rom", lost_line("far.rom", 2, "a dump holds 0x000 to 0x1FF only")},
        {"far.hex", far_code, "far.psf", ""},
        {"many.hex", many_glyphs, "many.psf", lost_line("many.psf", 2, "a console font holds 512 glyphs")},
        // BDF holds every code; the X font tools drop those above U+FFFF.
        {"far.hex", far_code, "far.bdf", "kalmo-convert: far.bdf: 1 glyphs above U+FFFF: the X font tools drop them\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " to " + c.out);
        Dir d;
        write_file(d.path(c.in), c.in_bytes);
        RunResult r = d.convert({c.in, c.out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(d.exists(c.out));
    }
}

// Onto a console font of a smaller cell only with --height, which cuts the
// dots past it: counted so.
TEST(ConvertNumbers, DotsPastTheCellOfTheBaseAreCounted) {
    Dir d;
    std::string rows(256 * 6, '\0');  // 256 glyphs of 8x6, no table
    write_file(d.path("small.psf"), psf2(256, 6, 6, 8, 0, rows));
    write_file(d.path("a.hex"), "0041:FF000000000000FF\n0042:3C00000000000000\n");
    RunResult refused = d.convert({"--base", "small.psf", "a.hex", "out.psf"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kalmo-convert: small.psf: glyphs are 8x6, not 8x8 (--height 6 cuts or pads IN's)\n");
    EXPECT_FALSE(d.exists("out.psf"));
    RunResult r = d.convert({"--base", "small.psf", "--height", "6", "a.hex", "out.psf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kalmo-convert: out.psf: 1 glyphs cut to 8x6 (dots below their row 6)\n");
    std::string out = read_file(d.path("out.psf"));
    ASSERT_EQ(out.size(), 32 + rows.size());
    EXPECT_EQ(out.substr(32 + 'A' * 6, 6), std::string("\xFF\0\0\0\0\0", 6));
    EXPECT_EQ(out.substr(32 + 'B' * 6, 6), std::string("\x3C\0\0\0\0\0", 6));
}

// A selection of nothing: status 1, one line, no OUT.
TEST(ConvertNumbers, NothingToWriteIsAnErrorAndNoFile) {
    Dir d;
    write_file(d.path("f.rom"), glyph_table("Lat2-VGA8.psf.gz").substr(0, 2048));
    RunResult r = d.convert({"--first", "0x200", "f.rom", "out.fnt"});
    EXPECT_EQ(r.status, 1);
    size_t dotted = glyphs_with_dots(glyph_table("Lat2-VGA8.psf.gz"), 0, 256);
    EXPECT_EQ(r.err, "kalmo-convert: out.fnt: none of the " + std::to_string(dotted) +
                         " glyphs can be written (fnt holds 0x21 to 0x7E only)\n");
    EXPECT_FALSE(d.exists("out.fnt"));
}

// --info describes a font of any cell; it converts into a format of its
// height, into the 8x8 file only cut by --height.
TEST(ConvertNumbers, InfoDescribesAnEightBySixteenFont) {
    Dir d;
    write_file(d.path("l16.psf.gz"), data_console_font("Lat2-VGA16.psf.gz"));
    RunResult r = d.convert({"--info", "l16.psf.gz"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("file: l16.psf.gz\nformat: psf (PSF1), gzip\nglyphs: 256\ncell: 8x16\n"
                          "numbered: by position\nnumbers: 0x0000 to 0x00FF\nunicode table: yes, ",
                          0),
              0u)
        << r.out.substr(0, 300);
    r = d.convert({"l16.psf.gz", "l.bdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(d.path("l.bdf")).find("FONTBOUNDINGBOX 8 16 0 -4\n"), std::string::npos);
    r = d.convert({"l16.psf.gz", "l.fnt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalmo-convert: l.fnt: glyphs are 8x16, not 8x8\n");
    EXPECT_FALSE(d.exists("l.fnt"));
    r = d.convert({"--height", "8", "l16.psf.gz", "l.fnt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("glyphs cut to 8x8 (dots below their row 8)\n"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(d.path("l.fnt")).size(), 752u);
}

// The last code point goes through BDF both ways.
TEST(ConvertNumbers, TheLastCodePointThroughBdf) {
    Dir d;
    write_file(d.path("a.hex"), "10FFFF:8142241818244281\n");
    ASSERT_EQ(d.convert({"a.hex", "a.bdf"}).status, 0);
    EXPECT_NE(read_file(d.path("a.bdf")).find("ENCODING 1114111\n"), std::string::npos);
    RunResult r = d.convert({"a.bdf", "b.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d.path("b.hex")), "10FFFF:8142241818244281\n");
}

// An edited glyph keeps its own lines (comments, attributes) in place.
TEST(ConvertNumbers, AnEditedBdfGlyphKeepsItsOwnLines) {
    const std::string glyph_a = "STARTCHAR A\nENCODING 65\nCOMMENT drawn by hand\nSWIDTH 960 0\nDWIDTH 8 0\n"
                                "BBX 8 8 0 -1\nATTRIBUTES 0001\nCOMMENT the bar is row 4\nBITMAP\n"
                                "18\n3C\n66\n66\n7E\n66\n66\n00\nENDCHAR\n";
    Dir d;
    write_file(d.path("f.bdf"), bdf({glyph_a}));
    write_file(d.path("a.hex"), "0041:FF000000000000FF\n");
    RunResult r = d.convert({"--base", "f.bdf", "a.hex", "g.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = read_file(d.path("g.bdf"));
    EXPECT_NE(out.find("STARTCHAR A\nENCODING 65\nCOMMENT drawn by hand\nSWIDTH 960 0\nDWIDTH 8 0\n"
                       "BBX 8 8 0 -1\nATTRIBUTES 0001\nCOMMENT the bar is row 4\nBITMAP\n"
                       "FF\n00\n00\n00\n00\n00\n00\nFF\nENDCHAR\n"),
              std::string::npos)
        << out;
}

// A file of several gzip members is read whole, as gzip -d reads it.
TEST(ConvertNumbers, SeveralGzipMembersAreOneFile) {
    if (!have_program("gzip")) SKIP_WITHOUT_TOOL("gzip is not installed");
    Dir d;
    const std::string psf = gunzip(data_console_font("Lat7-VGA8.psf.gz"));
    write_file(d.path("a"), psf.substr(0, 1000));
    write_file(d.path("b"), psf.substr(1000));
    ASSERT_EQ(d.run({"gzip", "-n", "a", "b"}).status, 0);
    write_file(d.path("two.psf.gz"), read_file(d.path("a.gz")) + read_file(d.path("b.gz")));
    ASSERT_EQ(d.convert({"two.psf.gz", "two.psf"}).status, 0);
    EXPECT_TRUE(read_file(d.path("two.psf")) == psf);
}

// --first is decimal (or hex after 0x), --name a C identifier (a name taken
// from a file name is made one), and "--" ends the options.
TEST(ConvertNumbers, TheCommandLinesNumbersNamesAndEnd) {
    Dir d;
    write_file(d.path("f.rom"), glyph_table("Lat2-VGA8.psf.gz").substr(0, 2048));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string file, holds;
    };
    const Case cases[] = {
        {{"--first", "010", "f.rom", "a.hex"}, 0, "a.hex", "000A:"},
        {{"--first", "0x10", "f.rom", "b.hex"}, 0, "b.hex", "0010:"},
        {{"f.rom", "1-font.h"}, 0, "1-font.h", "static const unsigned char _1_font[256][8]"},
        {{"--name", "rom_8x8", "f.rom", "c.h"}, 0, "c.h", "static const unsigned char rom_8x8[256][8]"},
        {{"--name", "8x8", "f.rom", "d.h"}, 2, "", ""},
        {{"--name", "my-font", "f.rom", "e.h"}, 2, "", ""},
        {{"--", "f.rom", "--x.hex"}, 0, "--x.hex", "0000:"},
        {{"f.rom", "new.bdf"}, 0, "new.bdf", "FONT -Kalmo-new-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"},
        {{"--name", "Clean", "f.rom", "n.bdf"}, 0, "n.bdf", "FAMILY_NAME \"Clean\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        RunResult r = d.convert(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find("is no C identifier"), std::string::npos) << r.err;
            continue;
        }
        EXPECT_NE(read_file(d.path(c.file)).find(c.holds), std::string::npos) << read_file(d.path(c.file)).substr(0, 400);
    }
}

}  // namespace
