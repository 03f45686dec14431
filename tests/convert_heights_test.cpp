// Fonts of cells taller than 8x8 through kalmo-convert: real 8x14 and 8x16
// console fonts keep every glyph and code point (as psfgettable lists them)
// through BDF, PNG sheets and hex and back, byte for byte onto themselves;
// bdftopcf takes the BDF; the height is kept, and another one only with
// --height, which counts the glyphs it cuts; raw dumps and sheets by their
// size or --height; Unifont's 16x16 glyphs counted, not read.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

struct TallFont {
    const char* name;
    int height;
};
constexpr TallFont TALL_FONTS[] = {{"Lat2-VGA14.psf.gz", 14}, {"Lat2-VGA16.psf.gz", 16}, {"Lat2-Terminus16.psf.gz", 16}};

#define REQUIRE_PROGRAM(name)                                                   \
    do {                                                                        \
        if (!have_program(name)) SKIP_WITHOUT_TOOL(name << " is not installed"); \
    } while (0)

// Each code point psfgettable lists for a PSF (uncompressed, in `dir`), with
// the bytes of the glyph it lists it for, read from the file's own layout.
std::map<std::string, std::string> listed_glyphs(const WorkDir& d, const std::string& name) {
    std::map<std::string, std::string> glyphs;
    RunResult r = d.run({"psfgettable", name});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string psf = read_file(d.path(name));
    const bool psf1 = psf[0] == 0x36;
    auto word = [&](size_t at) {
        return static_cast<size_t>(static_cast<uint8_t>(psf[at])) | static_cast<size_t>(static_cast<uint8_t>(psf[at + 1])) << 8;
    };
    const size_t header = psf1 ? 4 : word(8), charsize = psf1 ? static_cast<uint8_t>(psf[3]) : word(20);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("0x", 0) != 0) continue;
        std::istringstream words(line);
        std::string number, code;
        words >> number;
        const size_t glyph = std::stoul(number, nullptr, 16);
        while (words >> code) glyphs.emplace(code, psf.substr(header + glyph * charsize, charsize));
    }
    return glyphs;
}

TEST(ConvertHeights, TallConsoleFontsMakeTheRoundTrips) {
    REQUIRE_PROGRAM("psfgettable");
    for (const TallFont& font : TALL_FONTS) {
        SCOPED_TRACE(font.name);
        WorkDir d;
        const std::string original = gunzip(data_console_font(font.name));
        write_file(d.path("f.psf"), original);
        const std::map<std::string, std::string> listed = listed_glyphs(d, "f.psf");
        ASSERT_GT(listed.size(), 256u);
        const std::string height = std::to_string(font.height);
        for (const char* via : {"bdf", "png", "hex"}) {
            SCOPED_TRACE(via);
            const std::string between = std::string("f.") + via;
            RunResult r = d.convert({"f.psf", between});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            // A sheet does not say its cell: --height does.
            std::vector<std::string> back = {between, "back.psf"};
            if (std::string(via) == "png") back.insert(back.begin(), {"--height", height});
            r = d.convert(back);
            ASSERT_EQ(r.status, 0) << r.err;
            const FmFont back_font = font_of(read_file(d.path("back.psf")));
            EXPECT_EQ(back_font.height, font.height);
            if (std::string(via) == "png") {
                // A sheet holds glyphs by position, no table: each is at its place.
                EXPECT_EQ(back_font.glyphs.size(), 256u);
                const std::string back_psf = read_file(d.path("back.psf"));
                const size_t glyph_bytes = 256 * static_cast<size_t>(font.height);
                EXPECT_TRUE(back_psf.substr(32, glyph_bytes) == original.substr(4, glyph_bytes));
            } else {
                EXPECT_EQ(listed_glyphs(d, "back.psf"), listed);
            }
            back.insert(back.begin(), {"--base", "f.psf"});
            back.back() = "same.psf";
            r = d.convert(back);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(read_file(d.path("same.psf")) == original);
        }
    }
}

TEST(ConvertHeights, BdftopcfAcceptsTheTallBdf) {
    REQUIRE_PROGRAM("bdftopcf");
    for (const TallFont& font : TALL_FONTS) {
        SCOPED_TRACE(font.name);
        WorkDir d;
        write_file(d.path("f.psf.gz"), data_console_font(font.name));
        ASSERT_EQ(d.convert({"f.psf.gz", "f.bdf"}).status, 0);
        const std::string bdf = read_file(d.path("f.bdf"));
        EXPECT_NE(bdf.find("\nFONTBOUNDINGBOX 8 " + std::to_string(font.height) + " 0 -"), std::string::npos);
        RunResult r = d.run({"bdftopcf", "-o", "f.pcf", "f.bdf"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // And the PCF it makes is the same font again.
        EXPECT_EQ(code_map(font_of(read_file(d.path("f.pcf")))), code_map(font_of(bdf)));
    }
}

// Into a file of another cell only with --height: the glyphs keep their top
// rows (counted when the rows cut held dots) or gain blank ones.
TEST(ConvertHeights, AnotherHeightOnlyWithHeight) {
    WorkDir d;
    write_file(d.path("f.psf.gz"), data_console_font("Lat2-VGA16.psf.gz"));
    write_file(d.path("g.psf.gz"), data_console_font("Lat2-VGA14.psf.gz"));
    const FmFont source = font_of(gunzip(data_console_font("Lat2-VGA16.psf.gz")));
    size_t below_14 = 0;
    for (const FmGlyph& glyph : source.glyphs) below_14 += glyph.rows[14] || glyph.rows[15];
    ASSERT_GT(below_14, 0u);

    RunResult r = d.convert({"f.psf.gz", "f.fnt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalmo-convert: f.fnt: glyphs are 8x16, not 8x8\n");
    EXPECT_FALSE(d.exists("f.fnt"));
    r = d.convert({"--base", "g.psf.gz", "f.psf.gz", "h.psf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalmo-convert: g.psf.gz: glyphs are 8x14, not 8x16 (--height 14 cuts or pads IN's)\n");
    EXPECT_FALSE(d.exists("h.psf"));

    r = d.convert({"--height", "14", "f.psf.gz", "cut.psf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kalmo-convert: cut.psf: " + std::to_string(below_14) + " glyphs cut to 8x14 (dots below their row 14)\n");
    FmFont cut = font_of(read_file(d.path("cut.psf")));
    EXPECT_EQ(cut.height, 14);
    ASSERT_EQ(cut.glyphs.size(), source.glyphs.size());
    for (size_t g = 0; g < cut.glyphs.size(); ++g)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.glyphs[g].rows), FM_MAX_HEIGHT),
                  std::string(reinterpret_cast<const char*>(source.glyphs[g].rows), 14) + std::string(FM_MAX_HEIGHT - 14, '\0'));
    // Onto the 8x14 font with --height 14: in place, its table kept.
    r = d.convert({"--base", "g.psf.gz", "--height", "14", "f.psf.gz", "h.psf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fm_layout_field(font_of(read_file(d.path("h.psf"))).source, "version"), 1);

    write_file(d.path("a.fnt"), read_file(test_data("fonts/clI8x8.fnt")));
    r = d.convert({"--height", "16", "a.fnt", "a.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string hex = read_file(d.path("a.hex"));
    EXPECT_EQ(hex.substr(0, hex.find('\n')).size(), 5 + 32u);
    EXPECT_EQ(hex.substr(5 + 16, 16), std::string(16, '0'));
}

// Raw dumps: the size says the cell where it is 256 glyphs of 9 to 32 rows;
// else --height does (4096 bytes are 512 glyphs of 8x8 without it).
TEST(ConvertHeights, RawDumpsBySizeOrHeight) {
    WorkDir d;
    write_file(d.path("g.psf.gz"), data_console_font("Lat2-VGA14.psf.gz"));
    write_file(d.path("f.psf.gz"), data_console_font("Lat2-VGA16.psf.gz"));
    ASSERT_EQ(d.convert({"g.psf.gz", "g.rom"}).status, 0);
    ASSERT_EQ(d.convert({"f.psf.gz", "f.rom"}).status, 0);
    EXPECT_EQ(read_file(d.path("g.rom")).size(), 3584u);
    EXPECT_EQ(read_file(d.path("f.rom")).size(), 4096u);
    RunResult r = d.convert({"--info", "g.rom"});
    EXPECT_NE(r.out.find("glyphs: 256\ncell: 8x14\n"), std::string::npos) << r.out;
    r = d.convert({"--info", "f.rom"});
    EXPECT_NE(r.out.find("glyphs: 512\ncell: 8x8\n"), std::string::npos) << r.out;
    r = d.convert({"--height", "16", "--info", "f.rom"});
    EXPECT_NE(r.out.find("glyphs: 256\ncell: 8x16\n"), std::string::npos) << r.out;
    ASSERT_EQ(d.convert({"--height", "16", "--base", "f.psf.gz", "f.rom", "same.psf"}).status, 0);
    EXPECT_TRUE(read_file(d.path("same.psf")) == gunzip(data_console_font("Lat2-VGA16.psf.gz")));
}

// Unifont's lines: 8x16 glyphs read, 16x16 ones counted and passed over.
TEST(ConvertHeights, HexOfUnifontKeepsTheHalfWidthGlyphs) {
    WorkDir d;
    const std::string a = "0041:0000000018242442427E424242420000\n";
    write_file(d.path("u.hex"), a + "4E00:" + std::string(64, '0') + "\n4E01:" + std::string(64, 'F') + "\n");
    RunResult r = d.convert({"u.hex", "u.psf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kalmo-convert: u.hex: 2 glyphs are 16 wide, not read\n");
    ASSERT_EQ(d.convert({"u.psf", "back.hex"}).status, 0);
    EXPECT_NE(read_file(d.path("back.hex")).find(a), std::string::npos);
}

}  // namespace
