// kalmo-convert from the command line: conversions of the console fonts, the
// round trip through the editor's file with --base, standard input and
// output, --info, bad input (status 1, one line, nothing written) and bad
// usage (status 2).
#include <gtest/gtest.h>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

// Runs the converter as a separate process in a fresh directory and judges it by exit status,
// error text, the files left behind and the fonts read back from them. Dir supplies the directory
// and the run, and entries() lists what is in it, sorted because directory iteration has no fixed
// order. A case that must write nothing compares that list with the names it put there itself, so
// a leftover temporary file fails it too. Fonts are compared through code_map and distinct_glyphs
// where the formats differ in layout, and byte for byte where the bytes must survive.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

using Dir = WorkDir;

// The round trip a user needs: the console font to the editor's file and
// back onto the console font, byte for byte (uncompressed, and compressed
// to the same bytes when unpacked).
TEST(Convert, EditorFileBackOntoItsConsoleFont) {
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        Dir d;
        write_file(d.path(name), data_console_font(name));
        RunResult r = d.convert({name, "a.fnt"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(d.path("a.fnt")).size(), 752u);
        // The editor's file has 752 bytes, less than the 2048 that 256 glyphs of 8 bytes take, so
        // the other glyphs and the Unicode table have to come from the --base font.
        r = d.convert({"--base", name, "a.fnt", "new.psf"});
        ASSERT_EQ(r.status, 0) << r.err;
        // EXPECT_TRUE on the comparison keeps a failure from printing two binary fonts.
        EXPECT_TRUE(read_file(d.path("new.psf")) == gunzip(data_console_font(name)));
        r = d.convert({"--base", name, "a.fnt", "new.psf.gz"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(gunzip(read_file(d.path("new.psf.gz"))) == gunzip(data_console_font(name)));
    }
}

// Every glyph and every Unicode mapping goes to BDF (a glyph once for each of
// its code points) and comes back; a PSF from it keeps every code point and
// has the glyph count of a console font.
TEST(Convert, PsfToBdfKeepsEveryGlyphAndMapping) {
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        Dir d;
        write_file(d.path(name), data_console_font(name));
        ASSERT_EQ(d.convert({name, "f.bdf"}).status, 0);
        ASSERT_EQ(d.convert({"f.bdf", "back.psf"}).status, 0);
        FmFont source = font_of(data_console_font(name));
        FmFont via_bdf = font_of(read_file(d.path("f.bdf")));
        FmFont back = font_of(read_file(d.path("back.psf")));
        size_t code_points = code_map(source).size();
        std::string text = read_file(d.path("f.bdf"));
        size_t blocks = 0;
        // The ++at moves past the match just counted; without it find would return the same place
        // forever.
        for (size_t at = 0; (at = text.find("STARTCHAR ", at)) != std::string::npos; ++at) ++blocks;
        // A glyph without a code point still gets one block of its own, so it is added to the
        // count of code points. A font with 527 code points and no such glyph gives 527 blocks,
        // though it has just 256 glyphs.
        size_t codeless = 0;
        for (const FmGlyph& g : source.glyphs) codeless += g.codes.empty();
        EXPECT_EQ(blocks, code_points + codeless);
        EXPECT_EQ(code_map(via_bdf), code_map(source));
        EXPECT_EQ(code_map(back), code_map(source));
        // Compared as distinct bitmaps, since repeats are merged and padding is added on the way
        // back, so glyph positions and counts may differ from the source.
        EXPECT_EQ(distinct_glyphs(back), distinct_glyphs(source));
        // As many glyphs as a console loads: one for each distinct bitmap
        // (not one for each code point of the BDF), padded to 256 or 512.
        EXPECT_EQ(back.glyphs.size(), console_glyph_count(via_bdf));
        // Fixed numbers beside the computed count, so an error in console_glyph_count cannot hide
        // the same error in the converter.
        EXPECT_EQ(back.glyphs.size(), name == "Uni1-VGA8.psf.gz" ? 512u : 256u);
    }
}

TEST(Convert, StandardInputAndOutputAndInfo) {
    Dir d;
    const std::string psf = data_console_font("Lat7-VGA8.psf.gz");
    RunResult r = d.convert({"--to", "hex", "-", "-"}, psf);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("0041:"), std::string::npos);
    EXPECT_EQ(code_map(font_of(r.out)), code_map(font_of(psf)));
    write_file(d.path("l.psf.gz"), psf);
    r = d.convert({"--info", "--glyphs", "l.psf.gz"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("file: l.psf.gz\nformat: psf (PSF1), gzip\nglyphs: 256\ncell: 8x8\n"
                          "numbered: by position\nnumbers: 0x0000 to 0x00FF\n"
                          "unicode table: yes, 527 code points\n0x000 ",
                          0),
              0u)
        << r.out.substr(0, 300);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7 + 256);
    FmFont lat7 = font_of(psf);
    for (size_t g : {0x41u, 0xC4u}) {
        char index[24];
        std::snprintf(index, sizeof index, "\n0x%03zx", g);
        std::string line = index;
        for (uint32_t code : lat7.glyphs[g].codes) {
            char u[12];
            std::snprintf(u, sizeof u, " U+%04X", code);
            line += u;
        }
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line;
    }
    r = d.convert({"--info", "l.psf.gz"});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7) << r.out;
    r = d.convert({"--to", "psf1", "l.psf.gz", "one.psf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d.path("one.psf")), gunzip(psf));
    r = d.convert({"--to", "psf2", "l.psf.gz", "two.psf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fm_layout_field(font_of(read_file(d.path("two.psf"))).source, "version"), 2);
    EXPECT_EQ(code_map(font_of(read_file(d.path("two.psf")))), code_map(font_of(psf)));
    r = d.convert({"--name", "lat7", "l.psf.gz", "lat.h"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(d.path("lat.h")).find("static const unsigned char lat7[256][8] = {"), std::string::npos);
    // A name from OUT that is a C keyword gets "_font" after it: the file compiles.
    r = d.convert({"l.psf.gz", "int.h"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(d.path("int.h")).find("static const unsigned char int_font[256][8] = {"), std::string::npos);
    r = d.convert({"--scale", "2", "l.psf.gz", "sheet.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    FmFont sheet = font_of(read_file(d.path("sheet.png")));
    EXPECT_EQ(fm_layout_field(sheet.source, "scale"), 2);
    EXPECT_EQ(fm_layout_field(sheet.source, "rows"), 16);
    for (const char* flag : {"--help", "--version", "--formats"}) {
        r = d.convert({flag});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_FALSE(r.out.empty()) << flag;
    }
}

// Bad input: status 1, one line naming the file, where and what; nothing is
// written, and an OUT that was there is as it was.
TEST(Convert, BadInputWritesNothing) {
    std::string psf33 = std::string("\x36\x04\x00\x21", 4) + std::string(256 * 33, '\0');
    std::string no_endchar = bdf({bdf_glyph("A", 65, "8 1 0 6", {"18"}, false)});
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> options;
        const char* message;
    };
    const Case cases[] = {
        {"8x33 console font", psf33, {}, "kalmo-convert: in: byte 3: glyphs are 8x33, not 8x1 to 8x32\n"},
        {"BDF without ENDCHAR", no_endchar, {}, "kalmo-convert: in: line 10: glyph 0 (A): no ENDCHAR before line 17\n"},
        {"empty", "", {}, "kalmo-convert: in: 0 bytes: not a font of a known format\n"},
        {"hex of 16x16", "0041:" + std::string(64, 'F') + "\n", {}, "kalmo-convert: in: line 1: no glyph 8 dots wide: 1 glyphs are 16 wide\n"},
        {"corrupt gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage!garbage!", 26), {},
         "kalmo-convert: in: byte "},
        {"raw of a bad size", std::string(100, '\0'), {"--from", "raw"}, "kalmo-convert: in: 100 bytes: a raw dump is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dir d;
        write_file(d.path("in"), c.bytes);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"in", "out.bdf"});
        RunResult r = d.convert(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(entries(d.dir), std::vector<std::string>{"in"});
        write_file(d.path("out.bdf"), "the old file\n");
        EXPECT_EQ(d.convert(args).status, 1);
        EXPECT_EQ(read_file(d.path("out.bdf")), "the old file\n");
        EXPECT_EQ(entries(d.dir), (std::vector<std::string>{"in", "out.bdf"}));
    }
    Dir d;
    RunResult r = d.convert({"missing.psf", "out.bdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.psf"), std::string::npos);
    EXPECT_TRUE(entries(d.dir).empty());
}

// The whole table of bad inputs of every reader through the command line.
TEST(Convert, EveryReadersBadInputsAreStatusOne) {
    for (const BadInput& c : bad_inputs()) {
        SCOPED_TRACE(c.what);
        Dir d;
        write_file(d.path("BAD"), c.bytes);
        std::vector<std::string> args;
        // FM_NONE leaves the format to detection; another value forces the reader the row is meant
        // for.
        if (c.from != FM_NONE) args = {"--from", fm_format_name(c.from)};
        args.insert(args.end(), {"BAD", "out.psf"});
        RunResult r = d.convert(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("kalmo-convert: ", 0), 0u) << r.err;
        // The table's message is looked for anywhere in the line, after the program name has been
        // checked at its start.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(entries(d.dir), std::vector<std::string>{"BAD"});
    }
}

// OUT replaced keeps its permission bits, and a link to it stays a link.
TEST(Convert, ReplacedOutputKeepsItsModeAndLinks) {
    Dir d;
    write_file(d.path("in.psf.gz"), data_console_font("Lat7-VGA8.psf.gz"));
    write_file(d.path("out.hex"), "old\n");
    // Under the common umask 022 a newly created file would get 0644, so 0640 shows that the old
    // bits were carried over.
    std::filesystem::permissions(d.path("out.hex"), std::filesystem::perms(0640));
    // The target is relative and resolves from the link's own directory.
    std::filesystem::create_symlink("out.hex", d.path("link.hex"));
    RunResult r = d.convert({"in.psf.gz", "link.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(d.path("link.hex")));
    // Read through the target's name, not the link's, to prove that the data went through the
    // link. The status call below also looks at the target.
    EXPECT_NE(read_file(d.path("out.hex")).find("0041:"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(d.path("out.hex")).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(entries(d.dir), (std::vector<std::string>{"in.psf.gz", "link.hex", "out.hex"}));
}

// OUT is the format its name says, gzip-compressed when it ends ".gz",
// whatever the format: never the 752-byte file for a name that says another.
TEST(Convert, OutIsTheFormatItsNameSaysCompressedForGz) {
    struct Case {
        const char* out;
        const char* format;  // what --info says of it
    };
    const Case cases[] = {{"o.hex.gz", "hex, gzip"}, {"o.BDF.GZ", "bdf, gzip"}, {"o.draw.gz", "draw, gzip"},
                          {"o.png.gz", "png, gzip"}, {"o.fnt.gz", "fnt, gzip"}, {"o.psf.gz", "psf (PSF1), gzip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        Dir d;
        write_file(d.path("in.psf.gz"), data_console_font("Lat7-VGA8.psf.gz"));
        RunResult r = d.convert({"in.psf.gz", c.out});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string plain = gunzip(read_file(d.path(c.out)));
        EXPECT_FALSE(plain.empty());
        RunResult info = d.convert({"--info", c.out});
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find(std::string("format: ") + c.format + "\n"), std::string::npos) << info.out;
        r = d.convert({c.out, "back.fnt"});
        ASSERT_EQ(r.status, 0) << r.err;
        RunResult direct = d.convert({"in.psf.gz", "direct.fnt"});
        ASSERT_EQ(direct.status, 0) << direct.err;
        EXPECT_TRUE(read_file(d.path("back.fnt")) == read_file(d.path("direct.fnt")));
    }
}

// The Unicode sequences of a console font's table (U+0041,U+030A) that OUT
// does not hold are counted on standard error, as lost glyphs are; the
// console font rewritten in place keeps them, and says nothing.
TEST(Convert, UnicodeSequencesNotWrittenAreCounted) {
    std::string rows, table;
    for (char g = 0; g < 4; ++g) rows += std::string(8, g);
    table = "A\xFE" "A\xCC\x8A" "\xFE" "A\xCC\x81" "\xFF" "B\xFF" "C\xFF" "D\xFE" "D\xCC\x87" "\xFF";
    const std::string font = psf2(4, 8, 8, 8, 1, rows + table);
    const std::string lost = ": 3 Unicode sequences not written (only a console font rewritten in place keeps them)\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--to", "psf1", "seq.psf", "out.psf"}, "kalmo-convert: out.psf" + lost},
        {{"seq.psf", "out.bdf"}, "kalmo-convert: out.bdf" + lost},
        {{"seq.psf", "out.hex"}, "kalmo-convert: out.hex" + lost},
        {{"seq.psf", "out.psf"}, ""},
        {{"--to", "psf2", "seq.psf", "out.psf"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1] + " " + c.args[0]);
        Dir d;
        write_file(d.path("seq.psf"), font);
        RunResult r = d.convert(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        if (c.err.empty()) {
            EXPECT_TRUE(read_file(d.path("out.psf")) == font);
        }
    }
}

TEST(Convert, BadUsageIsStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "kalmo-convert: IN and OUT are needed\n"},
        {{"only-in"}, "kalmo-convert: IN and OUT are needed\n"},
        {{"a.fnt", "b", "c"}, "kalmo-convert: one operand too many: \"c\" after IN and OUT\n"},
        {{"a.fnt", "b", "c", "d"}, "kalmo-convert: 2 operands too many: \"c\" after IN and OUT\n"},
        {{"--to", "gif", "a", "b"}, "kalmo-convert: unknown format \"gif\" (see --formats)\n"},
        {{"--from", "c", "a", "b"}, "kalmo-convert: C source is written only\n"},
        {{"--scale", "0", "a", "b.png"}, "kalmo-convert: bad --scale \"0\": pixels a dot are 1 to 16\n"},
        {{"--scale", "99", "a", "b.png"}, "kalmo-convert: bad --scale \"99\": pixels a dot are 1 to 16\n"},
        {{"--name", "int", "a", "b.h"}, "kalmo-convert: --name \"int\" is a C keyword\n"},
        {{"--name", "_Bool", "a", "b.h"}, "kalmo-convert: --name \"_Bool\" is a C keyword\n"},
        {{"--first", "x", "a", "b"}, "kalmo-convert: bad --first \"x\"\n"},
        {{"--bogus", "a", "b"}, "kalmo-convert: unknown option --bogus\n"},
        {{"a", "b", "--to"}, "kalmo-convert: --to needs a value\n"},
        {{"--info", "a", "b"}, "kalmo-convert: --info takes one FILE\n"},
        // OUT of a format only read is refused before IN is read
        {{"a", "b.pcf"}, "kalmo-convert: b.pcf: pcf is read only; the formats written are fnt psf bdf png hex draw c raw\n"},
        {{"a", "b.PCF.gz"}, "kalmo-convert: b.PCF.gz: pcf is read only; the formats written are fnt psf bdf png hex draw c raw\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Dir d;
        RunResult r = d.convert(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: kalmo-convert"), std::string::npos);
        EXPECT_TRUE(entries(d.dir).empty());
    }
}

}  // namespace

namespace {

// Bytes of the input that a message quotes reach the terminal as \xHH: a
// glyph's name, a character, a file's name; a NUL does not cut the line.
TEST(Convert, ControlBytesFromInputAreShownAsHex) {
    using namespace fontformats_test;
    struct Case {
        const char* what;
        std::string name, bytes, shown;
    };
    const std::string title = "\x1b]0;owned\x07";
    const Case cases[] = {
        {"a glyph's name", "f.bdf", bdf({bdf_glyph(title, 65, "8 1 0 6", {"1G"})}),
         "kalmo-convert: f.bdf: line 16: glyph 0 (\\x1B]0;owned\\x07): bad hex digit 'G'\n"},
        {"a character", "f.hex", std::string("0041:183C6666\x00" "E666600\n", 22),
         "kalmo-convert: f.hex: line 1: glyph 0041: bad hex digit '\\x00'\n"},
        {"a drawing's character", "f.draw", "0041:\t--\x1b-----\n",
         "kalmo-convert: f.draw: line 1: glyph 0041: '\\x1B' in a row (rows are '-' and '#')\n"},
        {"a file's name", "f\x1b[2J.dat", "no font",
         "kalmo-convert: f\\x1B[2J.dat: 7 bytes: not a font of a known format\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = make_temp_dir();
        write_file(dir + "/" + c.name, c.bytes);
        RunOptions options;
        options.cwd = dir;
        RunResult r = run_convert({c.name, "out.fnt"}, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.shown);
    }
}

}  // namespace
