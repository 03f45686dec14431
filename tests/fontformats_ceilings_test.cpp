// The one set of ceilings the editor and kalmo-convert share: a font of
// every code (the glyph ceiling) that Save and kalmo-convert write is read
// back whole by Load and kalmo-convert, in its largest format too; a file
// one line past the ceiling of a file's size is refused whole, with a
// message that names the ceiling, and never read in part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;

// A hex font of every code, as the hex writer writes it, each line padded
// with blanks (which the reader strips) to at least `line_bytes`:
// FM_MAX_GLYPHS lines of LINE_WITHIN + 1 bytes are a file just over the ceiling.
std::string every_code_hex(size_t line_bytes = 0) {
    std::string text;
    text.reserve(FM_MAX_GLYPHS * std::max<size_t>(line_bytes, 24));
    char line[32];
    for (uint32_t code = 0; code <= FM_MAX_NUMBER; ++code) {
        const int n = std::snprintf(line, sizeof line, "%04X:%016llX", code,
                                    0x0102040810204080ull * ((code & 0x7F) + 1));
        text.append(line, static_cast<size_t>(n));
        if (line_bytes > static_cast<size_t>(n) + 1) text.append(line_bytes - 1 - static_cast<size_t>(n), ' ');
        text += '\n';
    }
    return text;
}

// The longest line of every code that keeps the file within the ceiling.
constexpr size_t LINE_WITHIN = FM_MAX_FILE_BYTES / FM_MAX_GLYPHS;
static_assert(LINE_WITHIN * FM_MAX_GLYPHS <= FM_MAX_FILE_BYTES);
static_assert((LINE_WITHIN + 1) * FM_MAX_GLYPHS > FM_MAX_FILE_BYTES);

std::string glyphs_line(const RunResult& info) {
    size_t at = info.out.find("glyphs: ");
    return at == std::string::npos ? info.out : info.out.substr(at, info.out.find('\n', at) - at);
}

// Every code: kalmo-convert writes its BDF, the largest file of any format
// (about 117 MiB), and reads it back whole; the editor loads that BDF
// whole, and Save writes the hex it came from byte for byte.
TEST(FontFormatsCeilings, AFontOfEveryCodeIsReadBackWhateverWroteIt) {
    Session s;
    const std::string hex = every_code_hex();
    write_file(s.path("every.hex"), hex);
    RunOptions in_dir;
    in_dir.cwd = s.dir;
    RunResult r = run_convert({"every.hex", "every.bdf"}, in_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::remove(s.path("every.hex").c_str());
    EXPECT_GT(std::filesystem::file_size(s.path("every.bdf")), 100 * FM_MEBIBYTE);
    EXPECT_EQ(glyphs_line(run_convert({"--info", "every.bdf"}, in_dir)), "glyphs: " + std::to_string(FM_MAX_GLYPHS));
    s.run("\"f\"; \"s\"" + backspaces(9) + "; \"saved.hex\"; return", {"every.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    std::remove(s.path("every.bdf").c_str());
    EXPECT_TRUE(read_file(s.path("saved.hex")) == hex);
}

// One byte a line more and the file is past the ceiling: refused whole by
// both programs with the ceiling named; the editor keeps its font and the
// font's name.
TEST(FontFormatsCeilings, AFilePastTheCeilingIsRefusedWhole) {
    Session s;
    write_file(s.path("big.hex"), every_code_hex(LINE_WITHIN + 1));
    write_file(s.path("lat.fnt"), real_font("Lat7-VGA8.fnt"));
    RunOptions in_dir;
    in_dir.cwd = s.dir;
    const std::string mib = std::to_string(FM_MAX_FILE_MIB) + " MiB";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--info", "big.hex"}, std::vector<std::string>{"big.hex", "out.bdf"},
          std::vector<std::string>{"--base", "big.hex", "lat.fnt", "out.hex"}}) {
        SCOPED_TRACE(args[1]);
        RunResult r = run_convert(args, in_dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kalmo-convert: big.hex: larger than " + mib + ", the most a font file may have\n");
    }
    s.run(load_keys("big.hex") + "; " + s.shot("refused") + "; return; " + s.shot("after") + "; \"s\"; " +
              s.shot("offered") + "; esc",
          {"lat.fnt"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("refused"), message_band("Load", "File \"BIG.HEX\":larger than " + mib + ".")));
    EXPECT_TRUE(preview_is(s.snap("after"), preview(real_font("Lat7-VGA8.fnt"))));
    EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", "LAT.FNT")));
    EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"big.hex", "lat.fnt"}));
}

}  // namespace
