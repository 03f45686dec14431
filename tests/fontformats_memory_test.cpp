// Reading costs memory in proportion to the glyphs a file really holds: a
// file that claims far more (a compressed PSF2 header of 64 million glyphs,
// a compressed hex or drawing of newlines, an 8192 x 8192 PNG) is refused
// with one line and little memory, by kalmo-convert and by the editor's
// Load (which keeps its canvas); a real font of 300,000 glyphs costs at most
// 64 bytes a glyph plus the file's size.
#include <gtest/gtest.h>
#include <zlib.h>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALMO_TEST_SANITIZED 1
#endif
#endif

namespace {

using namespace fontformats_test;

constexpr long KIB = 1024;
// More than a refused file costs beyond a run that reads nothing.
constexpr long REFUSED_KIB = 8 * KIB;

// `plain` as one gzip member, made by zlib directly.
std::string gzip_of(const std::string& plain) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(plain.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Bomb {
    const char* name;
    std::string bytes;
    const char* message;  // a part of the error line
};

std::vector<Bomb> bombs() {
    constexpr uint32_t CLAIMED = 64000000;
    return {
        {"claims.psf.gz", gzip_of(psf2(CLAIMED, 1, 1, 8, 0, std::string(CLAIMED, '\0'))), "inflates past"},
        {"lines.hex.gz", gzip_of(std::string(60u << 20, '\n')), "inflates past"},
        {"lines.draw.gz", gzip_of(std::string(60u << 20, '\n')), "inflates past"},
        {"many.psf", psf2(2000000, 1, 1, 8, 0, std::string(2000000, '\0')), "a font holds at most 1114112"},
        {"huge.png", gray_png(8192, 8192), "8192x8192 pixels: no sheet"},
    };
}

RunResult convert_in(const std::string& dir, const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = dir;
    return run_convert(args, options);
}

TEST(FontFormatsMemory, BombsAreRefusedWithLittleMemory) {
    std::string dir = make_temp_dir();
    write_file(dir + "/small.rom", std::string(2048, '\x18'));
    const long base = convert_in(dir, {"--info", "small.rom"}).peak_rss_kib;
    for (const Bomb& bomb : bombs()) {
        SCOPED_TRACE(bomb.name);
        write_file(dir + "/" + bomb.name, bomb.bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--info", bomb.name}, std::vector<std::string>{bomb.name, "out.bdf"}}) {
            RunResult r = convert_in(dir, args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(bomb.message), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_LE(r.peak_rss_kib - base, REFUSED_KIB) << r.peak_rss_kib << " KiB against " << base;
        }
    }
}

TEST(FontFormatsMemory, TheEditorKeepsItsFontWhenABombIsLoaded) {
    using namespace fontfile_test;
    const std::string lat = real_font("Lat7-VGA8.fnt");
    for (const Bomb& bomb : bombs()) {
        SCOPED_TRACE(bomb.name);
        Session s;
        write_file(s.path("lat.fnt"), lat);
        write_file(s.path(bomb.name), bomb.bytes);
        std::string typed = bomb.name;
        s.run(load_keys(typed) + "; " + s.shot("band") + "; return; " + s.shot("after"), {"lat.fnt"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        std::string upper = typed;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(band_is(s.snap("band"), message_band("Load", "File \"" + upper + "\":not an 8x8 font.")));
        EXPECT_TRUE(preview_is(s.snap("after"), preview(lat)));
    }
}

TEST(FontFormatsMemory, AFontCostsAtMostSixtyFourBytesAGlyphAndItsFile) {
#ifdef KALMO_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator costs more a block than the program's own";
#endif
    constexpr size_t GLYPHS = 300000;
    std::string hex;
    for (size_t g = 0; g < GLYPHS; ++g) {
        char line[32];
        std::snprintf(line, sizeof line, "%04zX:%016zX\n", g + 0x10000, g);
        hex += line;
    }
    std::string dir = make_temp_dir();
    write_file(dir + "/small.rom", std::string(2048, '\x18'));
    write_file(dir + "/big.hex", hex);
    const long base = convert_in(dir, {"--info", "small.rom"}).peak_rss_kib;
    RunResult r = convert_in(dir, {"--info", "big.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("glyphs: 300000\n"), std::string::npos) << r.out;
    long budget_kib = static_cast<long>((64 * GLYPHS + hex.size()) / KIB);
    EXPECT_LE(r.peak_rss_kib - base, budget_kib) << r.peak_rss_kib << " KiB against " << base;
}

}  // namespace
