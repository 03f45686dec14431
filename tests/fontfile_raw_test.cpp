// The editor's Load of the raw dumps it and kalmo-convert write: a .rom or
// .bin of 768, 1024, 2048 or 4096 bytes is numbered as kalmo-convert numbers
// it (768 bytes from 0x20, the others from 0x00); a file of exactly 752
// bytes stays the editor's own whatever its name.
#include <gtest/gtest.h>

#include "fontfile_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;

const std::string LAT = real_font("Lat7-VGA8.fnt");

TEST(FontFileRaw, SaveAsRomThenLoadIt) {
    Session s;
    write_file(s.path("lat.fnt"), LAT);
    s.run("\"f\"; \"s\"" + backspaces(7) + "; \"lat.rom\"; return", {"lat.fnt"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    ASSERT_EQ(read_file(s.path("lat.rom")).size(), 2048u);
    EXPECT_EQ(read_file(s.path("lat.rom")).substr(0x21 * 8, 752), LAT);
    Session t;
    write_file(t.path("LAT.ROM"), read_file(s.path("lat.rom")));
    t.run(t.shot("loaded"), {"lat.rom"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_TRUE(preview_is(t.snap("loaded"), preview(LAT)));
}

TEST(FontFileRaw, EveryDumpSizeLoadsAsKalmoConvertNumbersIt) {
    struct Case {
        const char* name;
        size_t bytes;
        size_t first;  // the number of the dump's first glyph
    };
    for (const Case& c : {Case{"a.rom", 768, 0x20}, Case{"b.bin", 1024, 0}, Case{"c.rom", 2048, 0},
                          Case{"d.bin", 4096, 0}, Case{"e.rom", 752, 0x21}}) {
        SCOPED_TRACE(c.name);
        std::string dump(c.bytes, '\0');
        dump.replace((0x21 - c.first) * 8, LAT.size(), LAT);
        Session s;
        write_file(s.path(c.name), dump);
        s.run(s.shot("loaded"), {c.name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(preview_is(s.snap("loaded"), preview(LAT)));
        RunOptions options;
        options.cwd = s.dir;
        RunResult r = run_convert({c.name, "x.fnt"}, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(s.path("x.fnt")), LAT);
    }
}

}  // namespace
