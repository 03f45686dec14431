// The gzip codec (codec.h) natively, against zlib and the real gzip: what
// zlib writes in every strategy and with every header field and what gzip
// writes is read, what it writes `gzip -dc` reads back and is compressed,
// damaged streams give their error and compression bombs stop at the bound.
// The browser build's own reader (fm_gunzip_builtin) is held to zlib: the
// same bytes from every stream zlib reads, members found by inflating, the
// same refusals of damaged streams, in time that follows the file's size.
// Its writer (fm_gzip_builtin) writes what zlib and gzip -d read back, and
// compresses the test data's fonts nearly as well as zlib's default level.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <optional>
#include <random>

#include "fontformats/formats_internal.h"
#include "fontformats_support.h"
#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr int MEMORY_LEVEL = 8;
constexpr size_t TRAILER_BYTES = 8;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string string_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// zlib's inflate of one gzip member; false when zlib refuses it.
bool zlib_gunzip(const Bytes& in, Bytes* out) {
    z_stream z{};
    if (inflateInit2(&z, GZIP_WINDOW_BITS) != Z_OK) return false;
    out->clear();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

// zlib's gzip of `in` at a level and strategy, with the header fields given.
Bytes zlib_gzip(const Bytes& in, int level, int strategy, gz_header* header = nullptr) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, strategy), Z_OK);
    if (header) {
        EXPECT_EQ(deflateSetHeader(&z, header), Z_OK);
    }
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 4096);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// zlib's gzip of `in` at level 9 with every optional header field: the
// extra field, the file's name and the comment as given, the header's CRC.
Bytes zlib_gzip_with_fields(const Bytes& in, Bytes extra, std::string name, std::string comment, int os = 0) {
    gz_header header{};
    header.extra = extra.data();
    header.extra_len = static_cast<uInt>(extra.size());
    header.name = reinterpret_cast<Bytef*>(name.data());
    header.comment = reinterpret_cast<Bytef*>(comment.data());
    header.hcrc = 1;
    header.os = os;
    return zlib_gzip(in, 9, Z_DEFAULT_STRATEGY, &header);
}

Bytes gunzip_ok(const Bytes& in) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(fm_gunzip(in.data(), in.size(), FM_MAX_FILE_BYTES, &out, &error)) << error;
    return out;
}

std::string gunzip_error(const Bytes& in) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(fm_gunzip(in.data(), in.size(), FM_MAX_FILE_BYTES, &out, &error));
    return error;
}

// Inputs of every kind a compressor treats differently.
std::vector<std::pair<std::string, Bytes>> sample_inputs() {
    std::vector<std::pair<std::string, Bytes>> out;
    out.push_back({"empty", {}});
    out.push_back({"one byte", {0x42}});
    std::string text;
    for (int i = 0; i < 400; i++) text += "STARTCHAR glyph" + std::to_string(i % 37) + "\nBITMAP\n3C\n66\n";
    out.push_back({"text", bytes_of(text)});
    out.push_back({"zeros", Bytes(100000, 0)});
    std::mt19937 random(12345);
    Bytes noise(150000);  // more than two stored blocks
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    out.push_back({"noise", noise});
    out.push_back({"font", bytes_of(read_file(test_data("fonts/Lat7-VGA8.fnt")))});
    return out;
}

TEST(GzipCodec, ReadsWhatZlibWritesInEveryStrategy) {
    struct Way {
        const char* name;
        int level, strategy;
    };
    const Way ways[] = {{"stored", 0, Z_DEFAULT_STRATEGY}, {"fastest", 1, Z_DEFAULT_STRATEGY},
                        {"best", 9, Z_DEFAULT_STRATEGY},  {"fixed codes", 9, Z_FIXED},
                        {"Huffman only", 9, Z_HUFFMAN_ONLY}, {"runs", 9, Z_RLE},
                        {"filtered", 6, Z_FILTERED}};
    for (const auto& [name, input] : sample_inputs())
        for (const Way& way : ways) {
            SCOPED_TRACE(name + " " + way.name);
            EXPECT_EQ(gunzip_ok(zlib_gzip(input, way.level, way.strategy)), input);
        }
}

TEST(GzipCodec, ReadsEveryHeaderFieldAndWhatGzipWrites) {
    Bytes font = bytes_of(read_file(test_data("fonts/Lat7-VGA8.fnt")));
    Bytes gz = zlib_gzip_with_fields(font, {'K', 'L', 4, 0, 1, 2, 3, 4}, "Lat7-VGA8.fnt", "an 8x8 font", 3);
    EXPECT_EQ(gunzip_ok(gz), font);

    // What the real gzip writes (with the file's name in the header).
    if (!have_program("gzip")) SKIP_WITHOUT_TOOL("gzip is not installed");
    std::string dir = make_temp_dir();
    write_file(dir + "/font.fnt", string_of(font));
    RunOptions in_dir;
    in_dir.cwd = dir;
    RunResult r = run_command({"gzip", "-9", "-c", "font.fnt"}, in_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gunzip_ok(bytes_of(r.out)), font);
}

TEST(GzipCodec, WhatItWritesZlibAndGzipRead) {
    bool have_gzip = have_program("gzip");
    RunOptions in_dir;
    in_dir.cwd = make_temp_dir();
    for (const auto& [name, input] : sample_inputs()) {
        SCOPED_TRACE(name);
        Bytes gz, back;
        ASSERT_TRUE(fm_gzip(input, &gz));
        ASSERT_TRUE(zlib_gunzip(gz, &back));
        EXPECT_EQ(back, input);
        EXPECT_EQ(gunzip_ok(gz), input);
        if (name == "text" || name == "zeros") {
            EXPECT_LT(gz.size(), input.size() / 4) << "compressed";
        }
        if (!have_gzip) continue;
        write_file(in_dir.cwd + "/f.gz", string_of(gz));
        RunResult r = run_command({"gzip", "-dc", "f.gz"}, in_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, string_of(input));
        EXPECT_EQ(r.err, "");
    }
    if (!have_gzip) SKIP_WITHOUT_TOOL("gzip is not installed: checked against zlib only");
}

TEST(GzipCodec, DamagedStreamsGiveTheirError) {
    Bytes good = bytes_of(read_file(test_data("consolefonts/Lat2-VGA8.psf.gz")));
    size_t n = good.size();
    auto changed = [&](size_t at, uint8_t x) {
        Bytes b = good;
        b[at] ^= x;
        return b;
    };

    Bytes reserved = good;
    reserved[3] |= 0x20;

    struct Case {
        const char* name;
        Bytes in;
        std::string error;
    };
    const Case cases[] = {
        {"empty", {}, "byte 0: gzip stream cut short"},
        {"only the magic", {0x1F, 0x8B}, "byte 2: gzip stream cut short"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 7), "byte 7: gzip stream cut short"},
        {"cut in the data", Bytes(good.begin(), good.begin() + n / 2),
         fm_at_byte(n / 2) + ": gzip stream cut short"},
        {"cut in the trailer", Bytes(good.begin(), good.end() - 3), fm_at_byte(n - 3) + ": gzip stream cut short"},
        {"bad CRC", changed(n - TRAILER_BYTES, 0x01),
         fm_at_byte(n - TRAILER_BYTES / 2) + ": corrupt gzip stream (incorrect data check)"},
        {"bad ISIZE", changed(n - 1, 0x40), fm_at_byte(n) + ": corrupt gzip stream (incorrect length check)"},
        {"not gzip", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0}, "byte 2: corrupt gzip stream (incorrect header check)"},
        {"other method", changed(2, 0x01), "byte 4: corrupt gzip stream (unknown compression method)"},
        {"reserved flag", reserved, "byte 4: corrupt gzip stream (unknown header flags set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gunzip_error(c.in), c.error);
        Bytes out;
        std::string builtin;
        EXPECT_FALSE(fm_gunzip_builtin(c.in.data(), c.in.size(), FM_MAX_FILE_BYTES, &out, &builtin));
        EXPECT_EQ(builtin, c.error) << "the builtin reader";
    }
}

TEST(GzipCodec, CompressionBombsStopAtTheBound) {
    constexpr size_t LIMIT = 1u << 20;
    Bytes zeros(LIMIT + 1, 0);
    Bytes bomb = zlib_gzip(zeros, 9, Z_DEFAULT_STRATEGY), ignored;
    std::string error;
    EXPECT_FALSE(fm_gunzip(bomb.data(), bomb.size(), LIMIT, &ignored, &error));
    EXPECT_EQ(error, fm_format("gzip stream inflates past %zu bytes", LIMIT));
    EXPECT_TRUE(fm_gunzip(bomb.data(), bomb.size(), LIMIT + 1, &ignored, &error)) << error;
    EXPECT_EQ(ignored.size(), LIMIT + 1);
}

// Both readers of a stream: zlib's (fm_gunzip natively) and the builtin one.
struct BothRead {
    bool zlib_ok, builtin_ok;
    Bytes zlib_out, builtin_out;
    std::string zlib_error, builtin_error;
};
BothRead read_both(const Bytes& in, size_t limit = FM_MAX_FILE_BYTES) {
    BothRead r;
    r.zlib_ok = fm_gunzip(in.data(), in.size(), limit, &r.zlib_out, &r.zlib_error);
    r.builtin_ok = fm_gunzip_builtin(in.data(), in.size(), limit, &r.builtin_out, &r.builtin_error);
    return r;
}

// The builtin reader gives zlib's bytes, or refuses as zlib does.
void expect_as_zlib(const Bytes& in, bool messages_too = false) {
    BothRead r = read_both(in);
    ASSERT_EQ(r.builtin_ok, r.zlib_ok) << "zlib: " << r.zlib_error << "; builtin: " << r.builtin_error;
    if (r.zlib_ok) {
        EXPECT_TRUE(r.builtin_out == r.zlib_out) << r.builtin_out.size() << " bytes, zlib " << r.zlib_out.size();
    } else if (messages_too) {
        EXPECT_EQ(r.builtin_error, r.zlib_error);
    }
}

// gzip -d of a file: its output, or nullopt when it fails.
std::optional<std::string> gzip_d(const Bytes& in) {
    std::string dir = make_temp_dir();
    write_file(dir + "/f.gz", string_of(in));
    RunOptions in_dir;
    in_dir.cwd = dir;
    RunResult r = run_command({"gzip", "-dc", "f.gz"}, in_dir);
    if (r.status != 0 && r.status != 2) return std::nullopt;  // 2: a warning (trailing bytes ignored)
    return r.out;
}

TEST(GzipBuiltin, ReadsWhatZlibWritesInEveryStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED};
    for (const auto& [name, input] : sample_inputs())
        for (int level : {0, 1, 6, 9})
            for (int strategy : strategies) {
                SCOPED_TRACE(name + " level " + std::to_string(level) + " strategy " + std::to_string(strategy));
                expect_as_zlib(zlib_gzip(input, level, strategy));
            }
    Bytes font = bytes_of(read_file(test_data("fonts/Lat7-VGA8.fnt")));
    const Bytes extra = {'K', 'L', 2, 0, 7, 9};
    const std::string name = "font.fnt";
    const std::string comment = "a comment";
    Bytes with_fields = zlib_gzip_with_fields(font, extra, name, comment);
    expect_as_zlib(with_fields);
    // The header CRC follows the fixed 10 bytes, the extra field's length
    // and bytes, and the name and comment with their ending zeros.
    Bytes bad_header_crc = with_fields;
    bad_header_crc[10 + 2 + extra.size() + name.size() + 1 + comment.size() + 1] ^= 1;
    expect_as_zlib(bad_header_crc, true);
    expect_as_zlib(bytes_of(read_file(test_data("consolefonts/Lat2-VGA8.psf.gz"))));
}

// Members are found where the one before ends, by inflating it: a member
// hidden in the stored bytes of the first (a header after bytes that read
// as a trailer of the right length) is data, not a member; what follows the
// last member that is no member is no part of the stream; 50,000 empty
// members take no longer than their bytes.
TEST(GzipBuiltin, FindsMembersByInflatingThem) {
    Bytes psf = bytes_of(read_file(test_data("consolefonts/Lat2-VGA8.psf.gz")));
    Bytes font;
    std::string error;
    ASSERT_TRUE(fm_gunzip(psf.data(), psf.size(), FM_MAX_FILE_BYTES, &font, &error)) << error;
    // The first member stores text, then bytes that read as a trailer (any
    // CRC, the size of the whole first member) and a member of its own.
    const Bytes fake_member = zlib_gzip(Bytes(300, 0xFF), 9, Z_DEFAULT_STRATEGY);
    const size_t text_bytes = 1000;
    const uint32_t stated = static_cast<uint32_t>(text_bytes + TRAILER_BYTES + fake_member.size());
    const uint8_t trailer[] = {1, 2, 3, 4, static_cast<uint8_t>(stated), static_cast<uint8_t>(stated >> 8), 0, 0};
    Bytes stored = bytes_of(std::string(text_bytes, 'x') + string_of(Bytes(trailer, trailer + sizeof trailer)) +
                            string_of(fake_member));
    Bytes tricked = zlib_gzip(stored, 0, Z_DEFAULT_STRATEGY);
    const Bytes second = zlib_gzip(bytes_of("the second member"), 9, Z_DEFAULT_STRATEGY);
    tricked.insert(tricked.end(), second.begin(), second.end());

    Bytes empty = zlib_gzip({}, 9, Z_DEFAULT_STRATEGY), many_empty;
    for (int i = 0; i < 50000; ++i) many_empty.insert(many_empty.end(), empty.begin(), empty.end());
    Bytes many_then_font = many_empty;
    many_then_font.insert(many_then_font.end(), psf.begin(), psf.end());

    struct Case {
        const char* name;
        Bytes in;
    };
    Bytes two = zlib_gzip(Bytes(font.begin(), font.begin() + 1000), 9, Z_DEFAULT_STRATEGY);
    Bytes two_rest = zlib_gzip(Bytes(font.begin() + 1000, font.end()), 1, Z_FIXED);
    two.insert(two.end(), two_rest.begin(), two_rest.end());
    Bytes trailing = psf;
    for (char c : std::string("not gzip")) trailing.push_back(static_cast<uint8_t>(c));
    Bytes zeros_after = psf;
    zeros_after.resize(psf.size() + 100, 0);
    Bytes magic_after = psf;
    magic_after.push_back(0x1F);
    magic_after.push_back(0x8B);
    Bytes bad_member_after = psf;
    bad_member_after.insert(bad_member_after.end(), psf.begin(), psf.begin() + 40);
    const Case cases[] = {
        {"a member hidden in stored bytes", tricked}, {"two members", two},
        {"50,000 empty members", many_empty},         {"50,000 empty members, then the font", many_then_font},
        {"bytes that are no member", trailing},       {"zeros after the member", zeros_after},
        {"the magic after the member", magic_after},  {"a member cut short after the member", bad_member_after},
    };
    const bool have_gzip = have_program("gzip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        BothRead r = read_both(c.in);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0) << "both readers of " << c.in.size() << " bytes";
        ASSERT_EQ(r.builtin_ok, r.zlib_ok) << "zlib: " << r.zlib_error << "; builtin: " << r.builtin_error;
        EXPECT_EQ(r.builtin_error, r.zlib_error);
        EXPECT_TRUE(r.builtin_out == r.zlib_out);
        if (have_gzip && r.zlib_ok) {
            EXPECT_EQ(gzip_d(c.in), std::optional<std::string>(string_of(r.zlib_out)));
        }
    }
    stored.insert(stored.end(), second.begin(), second.end());
    EXPECT_EQ(string_of(read_both(tricked).builtin_out), string_of(stored).substr(0, stated) + "the second member");
}

// Damaged streams of every kind of block, at every place and with every
// bit: whatever zlib refuses the builtin reader refuses, and what zlib
// reads it reads the same. Cut short anywhere, both give the same message.
TEST(GzipBuiltin, RefusesWhatZlibRefuses) {
    Bytes font = bytes_of(read_file(test_data("fonts/Lat7-VGA8.fnt")));
    std::vector<Bytes> streams = {zlib_gzip(font, 9, Z_DEFAULT_STRATEGY), zlib_gzip(font, 9, Z_FIXED),
                                  zlib_gzip(font, 0, Z_DEFAULT_STRATEGY), zlib_gzip(font, 9, Z_HUFFMAN_ONLY),
                                  zlib_gzip(font, 9, Z_RLE)};
    std::mt19937 random(2025);
    for (const Bytes& good : streams) {
        for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            expect_as_zlib(Bytes(good.begin(), good.begin() + static_cast<long>(cut)), true);
        }
        for (int trial = 0; trial < 3000; ++trial) {
            Bytes bad = good;
            const size_t at = random() % bad.size();
            bad[at] = static_cast<uint8_t>(bad[at] ^ (1u << (random() % 8)));
            if (trial % 3 == 0) bad[random() % bad.size()] = static_cast<uint8_t>(random());
            SCOPED_TRACE("changed at " + std::to_string(at));
            expect_as_zlib(bad);
            if (testing::Test::HasFailure()) return;
        }
    }
}

// A member of a million empty fixed blocks (ten bits each) costs what its
// size says, as in zlib: the fixed codes are not built again for each.
TEST(GzipBuiltin, TimeFollowsTheSize) {
    constexpr int BLOCKS = 1000000;
    Bytes member = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
    uint32_t bits = 0;
    int count = 0;
    auto put_bits = [&](uint32_t value, int n) {
        bits |= value << count;
        count += n;
        for (; count >= 8; count -= 8, bits >>= 8) member.push_back(static_cast<uint8_t>(bits));
    };
    for (int i = 0; i < BLOCKS; ++i) put_bits(i + 1 == BLOCKS ? 0b011 : 0b010, 3 + 7);  // BFINAL, fixed; end of block
    if (count) put_bits(0, 8 - count);
    for (int i = 0; i < 8; ++i) member.push_back(0);  // the CRC and size of nothing
    const auto start = std::chrono::steady_clock::now();
    Bytes out;
    std::string error;
    EXPECT_TRUE(fm_gunzip_builtin(member.data(), member.size(), FM_MAX_FILE_BYTES, &out, &error)) << error;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << member.size() << " bytes";  // 4.5 s when the codes were built for each block
    expect_as_zlib(member);
}

TEST(GzipBuiltin, StopsAtTheBound) {
    constexpr size_t LIMIT = 1u << 20;
    Bytes bomb = zlib_gzip(Bytes(LIMIT + 1, 0), 9, Z_DEFAULT_STRATEGY), out;
    std::string error;
    EXPECT_FALSE(fm_gunzip_builtin(bomb.data(), bomb.size(), LIMIT, &out, &error));
    EXPECT_EQ(error, fm_format("gzip stream inflates past %zu bytes", LIMIT));
    EXPECT_TRUE(fm_gunzip_builtin(bomb.data(), bomb.size(), LIMIT + 1, &out, &error)) << error;
    EXPECT_EQ(out.size(), LIMIT + 1);
}

// The test data's fonts as they are read: the 752-byte files, and the
// console and X fonts inflated.
std::vector<std::pair<std::string, Bytes>> data_fonts() {
    std::vector<std::pair<std::string, Bytes>> out;
    for (const char* dir : {"fonts", "consolefonts", "pcf"})
        for (const auto& entry : std::filesystem::directory_iterator(test_data(dir))) {
            const std::string name = entry.path().filename().string();
            if (name == "PROVENANCE.md") continue;
            Bytes file = bytes_of(read_file(entry.path().string()));
            if (fm_is_gzip(file.data(), file.size())) file = gunzip_ok(file);
            out.push_back({name, file});
        }
    std::sort(out.begin(), out.end());
    return out;
}

// A large font: a console font of 512 glyphs written as BDF (text, the
// largest of the formats).
Bytes large_font() {
    const Bytes gz = bytes_of(read_file(test_data("consolefonts/Uni2-VGA8.psf.gz")));
    const FmFont font = fontformats_test::font_of(string_of(gz), "Uni2-VGA8.psf.gz");
    return bytes_of(fontformats_test::written(font, FM_BDF));
}

TEST(GzipBuiltin, WritesWhatZlibAndGzipRead) {
    auto inputs = sample_inputs();
    inputs.push_back({"large font", large_font()});
    ASSERT_GT(inputs.back().second.size(), 80000u);
    for (size_t n : {size_t{3}, size_t{258}, size_t{259}, size_t{65535}, size_t{65536}, size_t{200000}})
        inputs.push_back({"a run of " + std::to_string(n), Bytes(n, 'a')});
    const bool have_gzip = have_program("gzip");
    for (const auto& [name, input] : inputs) {
        SCOPED_TRACE(name);
        Bytes gz, back;
        ASSERT_TRUE(fm_gzip_builtin(input, &gz));
        ASSERT_TRUE(zlib_gunzip(gz, &back));
        EXPECT_TRUE(back == input);
        EXPECT_TRUE(gunzip_ok(gz) == input);
        Bytes ours;
        std::string error;
        EXPECT_TRUE(fm_gunzip_builtin(gz.data(), gz.size(), FM_MAX_FILE_BYTES, &ours, &error)) << error;
        EXPECT_TRUE(ours == input);
        // Noise is stored, with a few bytes of its blocks' headers.
        EXPECT_LT(gz.size(), input.size() + input.size() / 1000 + 32);
        if (have_gzip) {
            EXPECT_EQ(gzip_d(gz), std::optional<std::string>(string_of(input)));
        }
    }
    if (!have_gzip) SKIP_WITHOUT_TOOL("gzip is not installed: checked against zlib only");
}

// Each font of the test data, and all of them, within 1.3 times what zlib's
// default level writes (in fact about 2 per cent less).
TEST(GzipBuiltin, CompressesFontsNearlyAsWellAsZlib) {
    auto fonts = data_fonts();
    fonts.push_back({"large font", large_font()});
    size_t ours_total = 0, zlib_total = 0;
    for (const auto& [name, font] : fonts) {
        Bytes ours;
        ASSERT_TRUE(fm_gzip_builtin(font, &ours));
        const Bytes zlib = zlib_gzip(font, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY);
        EXPECT_LE(ours.size() * 10, zlib.size() * 13) << name << ": " << ours.size() << " bytes, zlib " << zlib.size();
        ours_total += ours.size();
        zlib_total += zlib.size();
        std::printf("%-24s %7zu bytes: %6zu, zlib %6zu (%.3f)\n", name.c_str(), font.size(), ours.size(), zlib.size(),
                    static_cast<double>(ours.size()) / static_cast<double>(zlib.size()));
    }
    std::printf("all fonts: %zu, zlib %zu (%.3f)\n", ours_total, zlib_total,
                static_cast<double>(ours_total) / static_cast<double>(zlib_total));
    EXPECT_LE(ours_total * 10, zlib_total * 13);
}

}  // namespace
