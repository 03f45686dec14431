// The PCF reader against the real tools: the 8x8 fonts of xfonts-base read
// as the same glyphs as the BDF that pcf2bdf makes of them, and a BDF that
// kalmo-convert writes, compiled by bdftopcf in every bit order, byte order,
// padding and scan unit, reads back as the same glyphs.
#include <gtest/gtest.h>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

using Dir = WorkDir;

TEST(FontFormatsPcf, XfontsReadAsPcf2bdfsBdfOfThem) {
    if (!have_program("pcf2bdf")) SKIP_WITHOUT_TOOL("pcf2bdf is not installed");
    for (const char* name : {"clR8x8", "clB8x8", "clI8x8"}) {
        SCOPED_TRACE(name);
        Dir d;
        std::string pcf = read_file(test_data(std::string("pcf/") + name + ".pcf.gz"));
        write_file(d.path("f.pcf.gz"), pcf);
        RunResult r = d.run({"pcf2bdf", "-o", "f.bdf", "f.pcf.gz"});
        ASSERT_EQ(r.status, 0) << r.err;
        FmFont from_pcf = font_of(pcf, name);
        FmFont from_bdf = font_of(read_file(d.path("f.bdf")), "f.bdf");
        EXPECT_EQ(from_pcf.source.format, FM_PCF);
        EXPECT_EQ(from_pcf.numbering, FM_BY_CODE);
        EXPECT_EQ(from_pcf.glyphs.size(), 128u);
        EXPECT_EQ(number_map(from_pcf), number_map(from_bdf));
        EXPECT_EQ(from_pcf.width, from_bdf.width);
        EXPECT_EQ(from_pcf.height, from_bdf.height);
    }
    // The editor's file made of clI8x8 by another converter holds the same glyphs.
    FmFont italic = font_of(read_file(test_data("pcf/clI8x8.pcf.gz")));
    std::string fnt = read_file(test_data("fonts/clI8x8.fnt"));
    for (uint32_t code = 0x21; code <= 0x7E; ++code)
        EXPECT_EQ(number_map(italic)[code], fnt.substr((code - 0x21) * 8, 8)) << code;
}

TEST(FontFormatsPcf, BdftopcfOfAWrittenBdfReadsBackInEveryLayout) {
    if (!have_program("bdftopcf")) SKIP_WITHOUT_TOOL("bdftopcf is not installed");
    Dir d;
    write_file(d.path("lat7.psf.gz"), data_console_font("Lat7-VGA8.psf.gz"));
    RunResult r = d.convert({"lat7.psf.gz", "f.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    FmFont bdf_font = font_of(read_file(d.path("f.bdf")), "f.bdf");
    // Bit order (-m, -l), byte order (-M, -L), glyph padding (-p) and scan unit
    // (-u). Not -p8: bdftopcf writes that padding without saying so in the file.
    const std::vector<std::vector<std::string>> layouts = {
        {}, {"-l"}, {"-L"}, {"-l", "-L"}, {"-p1"}, {"-p4", "-u4", "-L"}, {"-p4", "-u2", "-m", "-L"}, {"-p2", "-u2", "-l", "-M"},
        {"-p4", "-u4", "-l", "-M"}};
    for (const auto& flags : layouts) {
        std::string shown;
        for (const std::string& f : flags) shown += f + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> argv = {"bdftopcf", "-o", "f.pcf"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        argv.push_back("f.bdf");
        r = d.run(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        FmFont pcf = font_of(read_file(d.path("f.pcf")), "f.pcf");
        EXPECT_EQ(number_map(pcf), number_map(bdf_font));
    }
}

}  // namespace
