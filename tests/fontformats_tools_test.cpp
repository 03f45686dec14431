// The files kalmo-convert writes, checked with the real tools of the
// ecosystem: bdftopcf and Pillow read its BDF, bdf2psf turns it into a console
// font, psfgettable lists its PSF's Unicode table, hexdraw turns its drawing
// into its hex lines; and every 8x8 console font of the system makes the
// round trips. A test whose tool is absent is skipped with the reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";  // the one with python3-pil

struct Dir : WorkDir {
    // The console font NAME of the test data, converted to OUT.
    void from_data(const std::string& name, const std::string& out) const {
        write_file(path(name), data_console_font(name));
        RunResult r = convert({name, out});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

#define REQUIRE_PROGRAM(name)                                                   \
    do {                                                                        \
        if (!have_program(name)) SKIP_WITHOUT_TOOL(name << " is not installed"); \
    } while (0)

TEST(FontFormatTools, BdftopcfAcceptsEveryBdfWritten) {
    REQUIRE_PROGRAM("bdftopcf");
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        Dir d;
        d.from_data(name, "f.bdf");
        RunResult r = d.run({"bdftopcf", "-o", "f.pcf", "f.bdf"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_GT(read_file(d.path("f.pcf")).size(), 0u);
    }
    Dir d;
    write_file(d.path("a.fnt"), read_file(test_data("fonts/clI8x8.fnt")));
    ASSERT_EQ(d.convert({"a.fnt", "a.bdf"}).status, 0);
    EXPECT_EQ(d.run({"bdftopcf", "-o", "a.pcf", "a.bdf"}).status, 0);
    // Rewritten in place with an edited glyph and an added one, and a glyph
    // without a code (ENCODING -1 INDEX).
    ASSERT_EQ(d.convert({"--base", "a.bdf", "--to", "bdf", "-", "b.bdf"}, "0041:FF818181818181FF\n0100:1824428181422418\n").status, 0);
    EXPECT_NE(read_file(d.path("b.bdf")).find("CHARS 95\n"), std::string::npos);
    EXPECT_EQ(d.run({"bdftopcf", "-o", "b.pcf", "b.bdf"}).status, 0);
    std::string rows = std::string(8, '\x18') + std::string(8, '\x66');
    write_file(d.path("c.psf"), psf2(2, 8, 8, 8, 1, rows + "A\xFF\xFF"));
    ASSERT_EQ(d.convert({"c.psf", "c.bdf"}).status, 0);
    EXPECT_NE(read_file(d.path("c.bdf")).find("ENCODING -1 1\n"), std::string::npos);
    RunResult r = d.run({"bdftopcf", "-o", "c.pcf", "c.bdf"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Pillow's BDF reader gives each glyph of code 0 to 255 as an image placed
// by its box; drawn into the 8x8 cell (baseline above the last row) it must
// be our glyph.
TEST(FontFormatTools, PillowReadsTheSameBitmaps) {
    if (access(DEBIAN_PYTHON, X_OK) != 0) SKIP_WITHOUT_TOOL(DEBIAN_PYTHON << " is not installed");
    const char* script =
        "import sys\n"
        "try:\n"
        "    from PIL import BdfFontFile\n"
        "except ImportError:\n"
        "    sys.exit(77)\n"
        "f = BdfFontFile.BdfFontFile(open(sys.argv[1], 'rb'))\n"
        "for code, g in enumerate(f.glyph):\n"
        "    if g is None: continue\n"
        "    xy, dst, src, im = g\n"
        "    rows = [0] * 8\n"
        "    for y in range(im.size[1]):\n"
        "        for x in range(im.size[0]):\n"
        "            if im.getpixel((x, y)): rows[dst[1] + y + 7] |= 0x80 >> (dst[0] + x)\n"
        "    print('%02X %s' % (code, ''.join('%02X' % r for r in rows)))\n";
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        Dir d;
        d.from_data(name, "f.bdf");
        write_file(d.path("read.py"), script);
        RunResult r = d.run({DEBIAN_PYTHON, "read.py", "f.bdf"});
        if (r.status == 77) SKIP_WITHOUT_TOOL("python3-pil is not installed");
        ASSERT_EQ(r.status, 0) << r.err;
        CodeMap ours = code_map(font_of(data_console_font(name)));
        std::istringstream lines(r.out);
        std::string code_hex, rows_hex;
        size_t seen = 0;
        while (lines >> code_hex >> rows_hex) {
            uint32_t code = static_cast<uint32_t>(std::stoul(code_hex, nullptr, 16));
            ASSERT_TRUE(ours.count(code)) << code_hex;
            std::string rows;
            for (size_t i = 0; i < 16; i += 2) rows += static_cast<char>(std::stoul(rows_hex.substr(i, 2), nullptr, 16));
            EXPECT_EQ(rows, ours[code]) << "code " << code_hex;
            ++seen;
        }
        size_t below_256 = 0;
        for (const auto& [code, rows] : ours) below_256 += code < 256;
        EXPECT_EQ(seen, below_256);
    }
}

// bdf2psf makes a console font of our BDF; our reader gets every glyph of
// it back as the source had it.
TEST(FontFormatTools, Bdf2psfMakesTheSameGlyphs) {
    REQUIRE_PROGRAM("bdf2psf");
    const std::string equivalents = "/usr/share/bdf2psf/standard.equivalents";
    const std::string symbols = "/usr/share/bdf2psf/ascii.set";
    if (!file_exists(equivalents) || !file_exists(symbols)) SKIP_WITHOUT_TOOL("bdf2psf's tables are not installed");
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        Dir d;
        d.from_data(name, "f.bdf");
        RunResult r = d.run({"bdf2psf", "f.bdf", equivalents, symbols, "256", "f.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        CodeMap source = code_map(font_of(data_console_font(name)));
        CodeMap made = code_map(font_of(read_file(d.path("f.psf"))));
        for (uint32_t code = 0x21; code <= 0x7E; ++code) {
            ASSERT_TRUE(made.count(code)) << code;
            EXPECT_EQ(made[code], source[code]) << "code " << code;
        }
    }
}

// psfgettable lists the table of a PSF we wrote: U+0021 to U+007E at the
// glyphs of those codes.
TEST(FontFormatTools, PsfgettableListsTheUnicodeTable) {
    REQUIRE_PROGRAM("psfgettable");
    Dir d;
    write_file(d.path("a.fnt"), read_file(test_data("fonts/Uni1-VGA8.fnt")));
    for (const char* out : {"a.psf", "b.psf"}) {
        SCOPED_TRACE(out);
        std::vector<std::string> args{"a.fnt", out};
        if (std::string(out) == "b.psf") args.insert(args.begin(), {"--to", "psf1"});
        ASSERT_EQ(d.convert(args).status, 0);
        RunResult r = d.run({"psfgettable", out});
        ASSERT_EQ(r.status, 0) << r.err;
        FmFont font = font_of(read_file(d.path(out)));
        for (uint32_t code = 0x21; code <= 0x7E; ++code) {
            size_t glyph = 0;
            for (size_t g = 0; g < font.glyphs.size(); ++g)
                if (std::count(font.glyphs[g].codes.begin(), font.glyphs[g].codes.end(), code)) glyph = g;
            char line[32];
            std::snprintf(line, sizeof line, "0x%03zx\tU+%04x\n", glyph, code);
            EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out.substr(0, 400);
        }
    }
}

TEST(FontFormatTools, HexdrawTurnsTheDrawingIntoTheHex) {
    REQUIRE_PROGRAM("hexdraw");
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        Dir d;
        d.from_data(name, "f.draw");
        ASSERT_EQ(d.convert({name, "f.hex"}).status, 0);
        RunOptions options;
        options.cwd = d.dir;
        options.stdin_text = read_file(d.path("f.draw"));
        RunResult r = run_command({"hexdraw"}, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == read_file(d.path("f.hex")));
    }
}

// Every 8x8 console font of the system: back from the editor's file onto
// itself byte for byte, and through BDF with every code point and glyph.
TEST(FontFormatTools, EverySystemConsoleFontMakesTheRoundTrips) {
    std::vector<std::string> fonts = system_8x8_console_fonts();
    if (fonts.empty()) SKIP_WITHOUT_TOOL("no 8x8 fonts in /usr/share/consolefonts (console-setup-linux)");
    for (const std::string& path : fonts) {
        SCOPED_TRACE(path);
        Dir d;
        RunResult r = d.convert({path, "a.fnt"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = d.convert({"--base", path, "a.fnt", "same.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string original = read_file(path);
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) original = gunzip(original);
        EXPECT_TRUE(read_file(d.path("same.psf")) == original);
        ASSERT_EQ(d.convert({path, "f.bdf"}).status, 0);
        ASSERT_EQ(d.convert({"f.bdf", "back.psf"}).status, 0);
        FmFont source = font_of(original);
        FmFont back = font_of(read_file(d.path("back.psf")));
        EXPECT_EQ(code_map(back), code_map(source));
        EXPECT_EQ(distinct_glyphs(back), distinct_glyphs(source));
        EXPECT_EQ(back.glyphs.size(), console_glyph_count(font_of(read_file(d.path("f.bdf")))));
    }
}

// The 8x8 console fonts of the test data and of the system through BDF back
// to a console font: 256 or 512 glyphs, as the real tools expect. psfgettable
// lists every glyph with our table; bdf2psf, told which code points share
// their dots, needs a font of the same size for every code point of the BDF
// (and one of 256 does not hold them all when ours has 512), and the glyphs
// it makes are ours.
TEST(FontFormatTools, ConsoleFontsThroughBdfAreWhatTheConsoleToolsMake) {
    REQUIRE_PROGRAM("psfgettable");
    REQUIRE_PROGRAM("bdf2psf");
    // A line of psfgettable's: "0x041\tU+0041 U+0391".
    auto listing = [](size_t glyph, const std::vector<uint32_t>& codes) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%03zx\t", glyph);
        std::string line = text;
        for (size_t i = 0; i < codes.size(); ++i) {
            std::snprintf(text, sizeof text, "%sU+%04x", i ? " " : "", codes[i]);
            line += text;
        }
        return line;
    };
    std::vector<std::string> fonts;
    for (const std::string& name : data_console_fonts()) fonts.push_back(test_data("consolefonts/" + name));
    for (const std::string& path : system_8x8_console_fonts()) fonts.push_back(path);
    for (const std::string& path : fonts) {
        SCOPED_TRACE(path);
        Dir d;
        ASSERT_EQ(d.convert({path, "f.bdf"}).status, 0);
        ASSERT_EQ(d.convert({"f.bdf", "back.psf"}).status, 0);
        FmFont via_bdf = font_of(read_file(d.path("f.bdf")));
        FmFont back = font_of(read_file(d.path("back.psf")));
        const size_t count = back.glyphs.size();
        EXPECT_TRUE(count == 256 || count == 512) << count;
        EXPECT_EQ(count, console_glyph_count(via_bdf));

        RunResult r = d.run({"psfgettable", "back.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::string line;
        size_t listed = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("0x", 0) != 0) continue;
            ASSERT_LT(listed, count);
            EXPECT_EQ(line, listing(listed, back.glyphs[listed].codes));
            ++listed;
        }
        EXPECT_EQ(listed, count);

        // Code points of the same dots are equivalent to bdf2psf; every code
        // point is asked for.
        std::map<std::string, std::vector<uint32_t>> by_rows;
        std::string symbols;
        for (const auto& [code, rows] : code_map(via_bdf)) {
            by_rows[rows].push_back(code);
            char text[16];
            std::snprintf(text, sizeof text, "U+%04X\n", code);
            symbols += text;
        }
        std::string equivalents;
        for (const auto& [rows, codes] : by_rows) {
            if (codes.size() < 2) continue;
            for (uint32_t code : codes) {
                char text[16];
                std::snprintf(text, sizeof text, "U+%04X ", code);
                equivalents += text;
            }
            equivalents += "\n";
        }
        write_file(d.path("same.equivalents"), equivalents);
        write_file(d.path("all.set"), symbols);
        for (size_t size : {size_t{256}, size_t{512}}) {
            SCOPED_TRACE(size);
            RunResult made = d.run({"bdf2psf", "--log", "made.log", "f.bdf", "same.equivalents", "all.set",
                                    std::to_string(size), "made.psf"});
            ASSERT_EQ(made.status, 0) << made.err;
            std::string log = read_file(d.path("made.log"));
            if (size < count) {
                EXPECT_NE(log.find("WARNING"), std::string::npos) << "all code points fit in " << size;
                continue;
            }
            EXPECT_EQ(log, "");
            FmFont theirs = font_of(read_file(d.path("made.psf")));
            EXPECT_EQ(theirs.glyphs.size(), count);
            CodeMap ours = code_map(back);
            for (const auto& [code, rows] : code_map(theirs)) {
                ASSERT_TRUE(ours.count(code)) << code;
                EXPECT_EQ(rows, ours[code]) << "code " << code;
            }
            break;
        }
    }
}

}  // namespace
