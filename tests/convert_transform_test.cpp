// kalmo-convert --transform over the console fonts of the test data, glyph
// by glyph: each transform does what the transforms module does to every
// glyph (the Unicode table kept), the laws hold through the files written,
// a cell that is not square refuses a quarter turn, and bad names are bad
// usage.
#include <gtest/gtest.h>

#include "fontformats_support.h"
#include "support/run_tool.h"
#include "transform/transform.h"

namespace {

using namespace fontformats_test;

std::string rows_of(const FmGlyph& g) { return std::string(reinterpret_cast<const char*>(g.rows), FM_CELL); }

std::string transformed(TfTransform t, std::string rows) {
    EXPECT_TRUE(tf_apply_rows(t, reinterpret_cast<uint8_t*>(rows.data()), FM_CELL, FM_CELL));
    return rows;
}

// The file `name` of the work folder as a font.
FmFont font_in(const WorkDir& d, const std::string& name) { return font_of(read_file(d.path(name)), name.c_str()); }

TEST(ConvertTransform, EachTransformChangesEveryGlyphAsTheModuleDoes) {
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        WorkDir d;
        write_file(d.path(name), data_console_font(name));
        const FmFont source = font_of(data_console_font(name));
        for (int t = 0; t < TF_COUNT; ++t) {
            const TfTransform transform = static_cast<TfTransform>(t);
            SCOPED_TRACE(tf_name(transform));
            RunResult r = d.convert({"--transform", tf_name(transform), name, "out.psf"});
            ASSERT_EQ(r.status, 0) << r.err;
            const FmFont out = font_in(d, "out.psf");
            ASSERT_EQ(out.glyphs.size(), source.glyphs.size());
            for (size_t i = 0; i < source.glyphs.size(); ++i) {
                ASSERT_EQ(out.glyphs[i].number, source.glyphs[i].number);
                ASSERT_EQ(rows_of(out.glyphs[i]), transformed(transform, rows_of(source.glyphs[i])))
                    << "glyph " << source.glyphs[i].number;
                ASSERT_EQ(out.glyphs[i].codes, source.glyphs[i].codes);
            }
        }
    }
}

// A list of transforms, or the option given again, is applied in order;
// the laws of the transforms bring back the source's glyphs.
TEST(ConvertTransform, TheLawsHoldThroughTheFiles) {
    const std::vector<std::vector<std::string>> identities = {
        {"--transform", "rotate-right,rotate-right,rotate-right,rotate-right"},
        {"--transform", "rotate-left,rotate-right"},
        {"--transform", "rotate-180", "--transform", "rotate-180"},
        {"--transform", "transpose,transpose"},
        {"--transform=invert,invert"},
        {"--transform", "shift-left,shift-right"},
        {"--transform", "shift-up,shift-down"},
    };
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        WorkDir d;
        write_file(d.path(name), data_console_font(name));
        const CodeMap source = number_map(font_of(data_console_font(name)));
        for (const auto& options : identities) {
            SCOPED_TRACE(options.back());
            std::vector<std::string> args = options;
            args.insert(args.end(), {name, "same.psf"});
            RunResult r = d.convert(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(number_map(font_in(d, "same.psf")) == source);
        }
        // A quarter turn right is a transpose, then the design's H mirror.
        ASSERT_EQ(d.convert({"--transform", "rotate-right", name, "right.psf"}).status, 0);
        ASSERT_EQ(d.convert({"--transform", "transpose", name, "transposed.psf"}).status, 0);
        const FmFont right = font_in(d, "right.psf");
        const FmFont transposed = font_in(d, "transposed.psf");
        ASSERT_EQ(right.glyphs.size(), transposed.glyphs.size());
        for (size_t i = 0; i < right.glyphs.size(); ++i)
            for (int y = 0; y < FM_CELL; ++y)
                for (int x = 0; x < FM_CELL; ++x)
                    ASSERT_EQ((right.glyphs[i].rows[y] >> (7 - x)) & 1, (transposed.glyphs[i].rows[y] >> x) & 1);
    }
}

TEST(ConvertTransform, ACellThatIsNotSquareRefusesAQuarterTurn) {
    WorkDir d;
    const std::string narrow = bdf({bdf_glyph("A", 65, "6 8 0 -1", {"20", "50", "88", "88", "F8", "88", "88", "00"})},
                                   "6 8 0 -1");
    write_file(d.path("narrow.bdf"), narrow);
    RunResult r = d.convert({"--transform", "invert,rotate-left", "narrow.bdf", "out.bdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalmo-convert: narrow.bdf: rotate-left needs a square cell, not 6x8\n");
    EXPECT_FALSE(d.exists("out.bdf"));
    // What keeps the shape stays inside the six dots of the cell.
    r = d.convert({"--transform", "shift-right,invert", "narrow.bdf", "out.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    const FmFont out = font_in(d, "out.bdf");
    ASSERT_EQ(out.glyphs.size(), 1u);
    EXPECT_EQ(out.glyphs[0].rows[0], 0xEC);  // ..#... shifted to ...#.., then inverted within six dots
    EXPECT_EQ(out.glyphs[0].rows[7], 0xFC);
}

TEST(ConvertTransform, UnknownNamesAreBadUsage) {
    for (const char* value : {"spin", "invert,,bold", "rotate-right,", "Invert"}) {
        SCOPED_TRACE(value);
        WorkDir d;
        write_file(d.path("a.psf.gz"), data_console_font("Lat7-VGA8.psf.gz"));
        RunResult r = d.convert({"--transform", value, "a.psf.gz", "b.psf"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("kalmo-convert: unknown transform \"", 0), 0u) << r.err;
        EXPECT_FALSE(d.exists("b.psf"));
    }
    RunResult r = WorkDir().convert({"--help"});
    for (int t = 0; t < TF_COUNT; ++t) EXPECT_NE(r.out.find(tf_rows()[t].name), std::string::npos);
}

}  // namespace
