// The PCF reader against the real tools: the 8x8 fonts of xfonts-base read
// as the same glyphs as the BDF that pcf2bdf makes of them, and a BDF that
// kalmo-convert writes, compiled by bdftopcf in every bit order, byte order,
// padding and scan unit, reads back as the same glyphs. A glyph's bitmap
// larger than any cell read is refused before its bits are touched.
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

// A PCF of `glyphs` glyphs of 8 x `rows` dots that all share one bitmap
// (uncompressed metrics, least significant byte and bit first, rows padded
// to a byte), coded from 0 on.
std::string shared_bitmap_pcf(uint32_t glyphs, int rows) {
    auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; };
    std::string metrics = le32(0) + le32(glyphs);
    for (uint32_t g = 0; g < glyphs; ++g) metrics += u16(0) + u16(8) + u16(8) + u16(static_cast<uint32_t>(rows)) + u16(0) + u16(0);
    const std::string bits(static_cast<size_t>(rows), '\x55');
    std::string bitmaps = le32(0) + le32(glyphs);
    for (uint32_t g = 0; g < glyphs; ++g) bitmaps += le32(0);
    for (int pad = 0; pad < 4; ++pad) bitmaps += le32(static_cast<uint32_t>(bits.size()));
    bitmaps += bits;
    const uint32_t last_row = (glyphs - 1) / 256;
    std::string encodings = le32(0) + u16(0) + u16(255) + u16(0) + u16(last_row) + u16(0);
    for (uint32_t code = 0; code < (last_row + 1) * 256; ++code) encodings += u16(code < glyphs ? code : 0xFFFF);
    const std::string tables[] = {metrics, bitmaps, encodings};
    const uint32_t types[] = {1u << 2, 1u << 3, 1u << 5};
    std::string file = std::string("\x01" "fcp", 4) + le32(3);
    uint32_t offset = 8 + 3 * 16;
    for (int t = 0; t < 3; ++t) {
        file += le32(types[t]) + le32(0) + le32(static_cast<uint32_t>(tables[t].size())) + le32(offset);
        offset += static_cast<uint32_t>(tables[t].size());
    }
    for (const std::string& table : tables) file += table;
    return file;
}

// 32,000 glyphs sharing one bitmap of 4,096 rows (the file under 1 MiB):
// refused by --info (which reads glyphs of any cell) and by a conversion,
// before any bit is read. At the ceiling of 256 rows the font is described,
// each glyph read only as far as the 8x8 cell kept.
TEST(FontFormatsPcf, ABitmapLargerThanAnyCellIsRefusedBeforeItsBitsAreRead) {
    Dir d;
    const std::string crafted = shared_bitmap_pcf(32000, 4096);
    ASSERT_LT(crafted.size(), 1u << 20);
    write_file(d.path("crafted.pcf"), crafted);
    write_file(d.path("tall.pcf"), shared_bitmap_pcf(32000, FM_MAX_CELL));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--info", "crafted.pcf"}, std::vector<std::string>{"crafted.pcf", "out.bdf"}}) {
        SCOPED_TRACE(args[0]);
        RunResult r = d.convert(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kalmo-convert: crafted.pcf: glyph 0: bitmap of 8x4096 dots, larger than the 256x256 of any "
                         "cell read\n");
    }
    EXPECT_FALSE(d.exists("out.bdf"));
    RunResult r = d.convert({"--info", "tall.pcf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("file: tall.pcf\nformat: pcf\nglyphs: 32000\ncell: 8x256\n", 0), 0u) << r.out;
    FmFont font;
    std::string error;
    FmReadOptions options;
    options.any_cell = true;
    const std::string tall = read_file(d.path("tall.pcf"));
    ASSERT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(tall.data()), tall.size(), "tall", options, &font, &error))
        << error;
    for (const FmGlyph& glyph : font.glyphs)
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(glyph.rows), 8), std::string(8, '\xAA'));
}

}  // namespace
