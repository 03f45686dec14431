// The one set of ceilings the editor and kalmo-convert share: a font of
// every code (the glyph ceiling) that Save and kalmo-convert write is read
// back whole by Load and kalmo-convert, in its largest format too; a file
// one line past the ceiling of a file's size is refused whole, with a
// message that names the ceiling, and never read in part.
#include <gtest/gtest.h>

#include <cstdio>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;

// A hex font of every code, each line padded with blanks (which the reader
// strips) to `line_bytes`: FM_MAX_GLYPHS lines of it are a file just under
// or just over the ceiling.
std::string every_code_hex(size_t line_bytes) {
    std::string text;
    text.reserve(FM_MAX_GLYPHS * line_bytes);
    char line[32];
    for (uint32_t code = 0; code <= FM_MAX_NUMBER; ++code) {
        const int n = std::snprintf(line, sizeof line, "%06X:%016llX", code,
                                    0x0102040810204080ull * ((code & 0x7F) + 1));
        text.append(line, static_cast<size_t>(n));
        text.append(line_bytes - 1 - static_cast<size_t>(n), ' ');
        text += '\n';
    }
    return text;
}

// The shortest and longest line of every code that keeps the file within the ceiling.
constexpr size_t LINE_WITHIN = FM_MAX_FILE_BYTES / FM_MAX_GLYPHS;
static_assert(LINE_WITHIN * FM_MAX_GLYPHS <= FM_MAX_FILE_BYTES);
static_assert((LINE_WITHIN + 1) * FM_MAX_GLYPHS > FM_MAX_FILE_BYTES);

std::string glyphs_line(const RunResult& info) {
    size_t at = info.out.find("glyphs: ");
    return at == std::string::npos ? info.out : info.out.substr(at, info.out.find('\n', at) - at);
}

// Every code, at the ceiling: kalmo-convert reads it and writes its BDF,
// the largest file of any format (about 117 MiB); the editor loads that
// BDF whole, and Save writes the same hex kalmo-convert makes of it.
TEST(FontFormatsCeilings, AFontOfEveryCodeIsReadBackWhateverWroteIt) {
    Session s;
    write_file(s.path("every.hex"), every_code_hex(LINE_WITHIN));
    RunOptions in_dir;
    in_dir.cwd = s.dir;
    const std::string all = "glyphs: " + std::to_string(FM_MAX_GLYPHS);
    RunResult r = run_convert({"every.hex", "every.bdf"}, in_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::remove(s.path("every.hex").c_str());
    EXPECT_GT(std::filesystem::file_size(s.path("every.bdf")), 100 * FM_MEBIBYTE);
    EXPECT_EQ(glyphs_line(run_convert({"--info", "every.bdf"}, in_dir)), all);
    ASSERT_EQ(run_convert({"every.bdf", "convert.hex"}, in_dir).status, 0);
    s.run("\"f\"; \"s\"" + backspaces(9) + "; \"saved.hex\"; return", {"every.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    std::remove(s.path("every.bdf").c_str());
    EXPECT_TRUE(read_file(s.path("saved.hex")) == read_file(s.path("convert.hex")));
    EXPECT_EQ(glyphs_line(run_convert({"--info", "saved.hex"}, in_dir)), all);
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
