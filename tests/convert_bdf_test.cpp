// A BDF written keeps what a font means: its glyphs in code order, a new
// glyph named uniXXXX (u and five or six hex digits above U+FFFF), one line
// on standard error for the glyphs above U+FFFF that the X font tools drop
// (bdftopcf drops as many), and a PCF's properties as pcf2bdf writes them.
#include <gtest/gtest.h>

#include <sstream>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

#define REQUIRE_PROGRAM(name)                                                   \
    do {                                                                        \
        if (!have_program(name)) SKIP_WITHOUT_TOOL(name << " is not installed"); \
    } while (0)

// The words after each line that starts with `key` ("ENCODING 65" -> "65").
std::vector<std::string> values_of(const std::string& text, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0) values.push_back(line.substr(key.size() + 1));
    return values;
}

// The FONT line and the lines from STARTPROPERTIES to ENDPROPERTIES of a BDF.
std::string properties_of(const std::string& bdf) {
    std::string text;
    std::istringstream lines(bdf);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("FONT ", 0) == 0 || line.rfind("STARTPROPERTIES", 0) == 0) in = in || line[0] == 'S', text += line + "\n";
        else if (in) text += line + "\n";
        if (line == "ENDPROPERTIES") break;
    }
    return text;
}

TEST(ConvertBdf, GlyphsAreInCodeOrderNamedUniAndThoseAboveFFFFAreCounted) {
    REQUIRE_PROGRAM("bdftopcf");
    WorkDir d;
    write_file(d.path("in.hex"), "10FFFF:FF818181818181FF\n0041:183C66667E666600\n1F600:3C4281A5817E423C\n"
                                 "2502:1818181818181818\n");
    RunResult r = d.convert({"in.hex", "out.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kalmo-convert: out.bdf: 2 glyphs above U+FFFF: the X font tools drop them\n");
    const std::string bdf = read_file(d.path("out.bdf"));
    EXPECT_EQ(values_of(bdf, "ENCODING"), (std::vector<std::string>{"65", "9474", "128512", "1114111"}));
    EXPECT_EQ(values_of(bdf, "STARTCHAR"), (std::vector<std::string>{"uni0041", "uni2502", "u1F600", "u10FFFF"}));
    // bdftopcf drops as many as the line counts.
    r = d.run({"bdftopcf", "-o", "out.pcf", "out.bdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(font_of(read_file(d.path("out.pcf"))).glyphs.size(), 4u - 2u);
    // None above U+FFFF: nothing said, bdftopcf keeps them all.
    write_file(d.path("bmp.hex"), "0041:183C66667E666600\n2502:1818181818181818\n");
    r = d.convert({"bmp.hex", "bmp.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = d.run({"bdftopcf", "-o", "bmp.pcf", "bmp.bdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(font_of(read_file(d.path("bmp.pcf"))).glyphs.size(), 2u);
    // A glyph added to a BDF in place goes between the codes around it.
    r = d.convert({"--base", "bmp.bdf", "-", "more.bdf"}, "0042:7C66667C66667C00\n0100:1824428181422418\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string more = read_file(d.path("more.bdf"));
    EXPECT_EQ(values_of(more, "ENCODING"), (std::vector<std::string>{"65", "66", "256", "9474"}));
    EXPECT_EQ(values_of(more, "STARTCHAR"), (std::vector<std::string>{"uni0041", "uni0042", "uni0100", "uni2502"}));
    EXPECT_EQ(d.run({"bdftopcf", "-o", "more.pcf", "more.bdf"}).status, 0);
}

// The properties of xfonts-base's 8x8 fonts into BDF are pcf2bdf's: COPYRIGHT,
// FOUNDRY, the charset ISO646.1991-IRV and the rest, with the same FONT.
TEST(ConvertBdf, APcfKeepsItsPropertiesAsPcf2bdfWritesThem) {
    REQUIRE_PROGRAM("pcf2bdf");
    for (const char* name : {"clR8x8", "clB8x8", "clI8x8"}) {
        SCOPED_TRACE(name);
        WorkDir d;
        write_file(d.path("f.pcf"), gunzip(read_file(test_data(std::string("pcf/") + name + ".pcf.gz"))));
        RunResult theirs = d.run({"pcf2bdf", "f.pcf"});
        ASSERT_EQ(theirs.status, 0) << theirs.err;
        RunResult r = d.convert({"f.pcf", "ours.bdf"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string ours = read_file(d.path("ours.bdf"));
        EXPECT_EQ(properties_of(ours), properties_of(theirs.out));
        EXPECT_NE(ours.find("\nCOPYRIGHT \""), std::string::npos);
        EXPECT_NE(ours.find("\nCHARSET_REGISTRY \"ISO646.1991\"\n"), std::string::npos);
        EXPECT_EQ(values_of(ours, "SIZE"), values_of(theirs.out, "SIZE"));
        // The same glyphs at the same codes, and bdftopcf takes it.
        EXPECT_EQ(code_map(font_of(ours)), code_map(font_of(theirs.out)));
        EXPECT_EQ(d.run({"bdftopcf", "-o", "back.pcf", "ours.bdf"}).status, 0);
        // A codepage names the charset the codes are now in.
        r = d.convert({"--codepage", "cp437", "f.pcf", "u.bdf"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string u = read_file(d.path("u.bdf"));
        EXPECT_NE(u.find("\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"), std::string::npos);
        EXPECT_NE(u.find("-ISO10646-1\n"), std::string::npos);
    }
}

}  // namespace
