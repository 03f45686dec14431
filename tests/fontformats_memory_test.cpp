// Reading costs memory in proportion to the glyphs a file really holds: a
// file that claims far more (a compressed PSF2 header of 135 million glyphs,
// a compressed hex or drawing of newlines past the ceiling, an 8192 x 8192 PNG) is refused
// with one line and little memory, by kalmo-convert and by the editor's
// Load (which keeps its canvas); a real font of 300,000 glyphs costs at most
// 64 bytes a glyph plus the file's size.
#include <gtest/gtest.h>
#include <zlib.h>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

constexpr long KIB = 1024;
// More than a refused file costs beyond a run that reads nothing.
constexpr long REFUSED_KIB = 8 * KIB;

constexpr size_t PIECE = 1u << 16;

// A zlib stream (gzip: one gzip member) of `head`, then `count` times the
// byte `fill`, then `tail` after every `every` fill bytes (none when 0);
// made a piece at a time, so that the test itself stays small.
std::string deflated(bool gzip, const std::string& head, char fill, size_t count, size_t every = 0,
                     const std::string& tail = "") {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out, piece;
    char chunk[PIECE];
    auto put = [&](const std::string& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            deflate(&z, flush);
            out.append(chunk, sizeof chunk - z.avail_out);
        } while (z.avail_out == 0);
    };
    put(head, Z_NO_FLUSH);
    size_t run = every ? every : PIECE;
    for (size_t done = 0; done < count; done += run) {
        put(tail + std::string(std::min(run, count - done), fill), Z_NO_FLUSH);
    }
    put("", Z_FINISH);
    deflateEnd(&z);
    return out;
}

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string png_chunk(const std::string& type, const std::string& data) {
    std::string typed = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return be32(static_cast<uint32_t>(data.size())) + typed + be32(static_cast<uint32_t>(crc));
}

// A valid white 8-bit grey PNG of side x side pixels.
std::string white_png(uint32_t side) {
    std::string header = be32(side) + be32(side) + std::string("\x08\x00\x00\x00\x00", 5);
    // Each row: filter 0, then its pixels.
    std::string rows = deflated(false, "", '\xFF', static_cast<size_t>(side) * side, side, std::string(1, '\0'));
    return std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", rows) +
           png_chunk("IEND", "");
}

struct Bomb {
    const char* name;
    std::string bytes;
    const char* message;  // a part of the error line
};

std::vector<Bomb> bombs() {
    // Just past the ceiling of what a compressed file inflates to.
    constexpr size_t PAST = FM_MAX_FILE_BYTES + FM_MEBIBYTE;
    constexpr uint32_t CLAIMED = static_cast<uint32_t>(PAST);
    return {
        {"claims.psf.gz", deflated(true, psf2(CLAIMED, 1, 1, 8, 0, ""), '\0', CLAIMED), "inflates past"},
        {"lines.hex.gz", deflated(true, "", '\n', PAST), "inflates past"},
        {"lines.draw.gz", deflated(true, "", '\n', PAST), "inflates past"},
        {"many.psf", psf2(2000000, 1, 1, 8, 0, std::string(2000000, '\0')), "a font holds at most 1114112"},
        {"huge.png", white_png(8192), "8192x8192 pixels: no sheet"},
    };
}

RunResult convert_in(const std::string& dir, const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = dir;
    return run_convert(args, options);
}

// A run's peak counts the test's own memory up to the program's start (the
// fork), so the base run is made once the test holds all it will hold.
TEST(FontFormatsMemory, BombsAreRefusedWithLittleMemory) {
    std::string dir = make_temp_dir();
    write_file(dir + "/small.rom", std::string(2048, '\x18'));
    const std::vector<Bomb> all = bombs();
    for (const Bomb& bomb : all) write_file(dir + "/" + bomb.name, bomb.bytes);
    const long base = convert_in(dir, {"--info", "small.rom"}).peak_rss_kib;
    for (const Bomb& bomb : all) {
        SCOPED_TRACE(bomb.name);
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
