// The gzip reader and writer of a build without zlib (the browser's), compiled
// into this test under a namespace of its own, against zlib and gzip: every
// console font inflates to what zlib gives, streams zlib writes in every
// strategy and with every header field read back, what it writes zlib and
// `gzip -dc` read back, and each damaged stream gives its error.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>

#include "fontformats/formats_internal.h"
#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace own_gzip {
bool fm_gunzip(const uint8_t* data, size_t size, Bytes* out, std::string* error);
bool fm_gzip(const Bytes& in, Bytes* out);
}  // namespace own_gzip

namespace {

constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr int MEMORY_LEVEL = 8;
constexpr size_t HEADER_BYTES = 10;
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

Bytes own_gunzip_ok(const Bytes& in) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(own_gzip::fm_gunzip(in.data(), in.size(), &out, &error)) << error;
    return out;
}

std::string own_gunzip_error(const Bytes& in) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(own_gzip::fm_gunzip(in.data(), in.size(), &out, &error));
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

std::vector<std::string> console_fonts() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(test_data("consolefonts")))
        if (entry.path().extension() == ".gz") out.push_back(entry.path());
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/consolefonts", ignored))
        if (entry.path().extension() == ".gz") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(GzipWithoutZlib, EveryConsoleFontInflatesAsWithZlib) {
    std::vector<std::string> fonts = console_fonts();
    ASSERT_GE(fonts.size(), 3u);
    for (const std::string& file : fonts) {
        SCOPED_TRACE(file);
        Bytes gz = bytes_of(read_file(file)), want;
        ASSERT_TRUE(zlib_gunzip(gz, &want));
        EXPECT_EQ(own_gunzip_ok(gz), want);
    }
}

TEST(GzipWithoutZlib, ReadsWhatZlibWritesInEveryStrategy) {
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
            EXPECT_EQ(own_gunzip_ok(zlib_gzip(input, way.level, way.strategy)), input);
        }
}

TEST(GzipWithoutZlib, ReadsEveryHeaderFieldAndJoinedMembers) {
    Bytes font = bytes_of(read_file(test_data("fonts/Lat7-VGA8.fnt")));
    uint8_t extra[] = {'K', 'L', 4, 0, 1, 2, 3, 4};
    char name[] = "Lat7-VGA8.fnt";
    char comment[] = "an 8x8 font";
    gz_header header{};
    header.extra = extra;
    header.extra_len = sizeof extra;
    header.name = reinterpret_cast<Bytef*>(name);
    header.comment = reinterpret_cast<Bytef*>(comment);
    header.hcrc = 1;
    header.os = 3;
    Bytes gz = zlib_gzip(font, 9, Z_DEFAULT_STRATEGY, &header);
    EXPECT_EQ(own_gunzip_ok(gz), font);

    // Two members, as `cat a.gz b.gz` makes them: both inflated, one after the other.
    Bytes text = sample_inputs()[2].second;
    Bytes joined = gz;
    Bytes second = zlib_gzip(text, 1, Z_DEFAULT_STRATEGY);
    joined.insert(joined.end(), second.begin(), second.end());
    Bytes want = font;
    want.insert(want.end(), text.begin(), text.end());
    EXPECT_EQ(own_gunzip_ok(joined), want);

    // What the real gzip writes (with the file's name in the header).
    if (!have_program("gzip")) GTEST_SKIP() << "gzip is not installed";
    std::string dir = make_temp_dir();
    write_file(dir + "/font.fnt", string_of(font));
    RunOptions in_dir;
    in_dir.cwd = dir;
    RunResult r = run_command({"gzip", "-9", "-c", "font.fnt"}, in_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(own_gunzip_ok(bytes_of(r.out)), font);
}

TEST(GzipWithoutZlib, WhatItWritesZlibAndGzipRead) {
    bool have_gzip = have_program("gzip");
    RunOptions in_dir;
    in_dir.cwd = make_temp_dir();
    for (const auto& [name, input] : sample_inputs()) {
        SCOPED_TRACE(name);
        Bytes gz, back;
        ASSERT_TRUE(own_gzip::fm_gzip(input, &gz));
        ASSERT_TRUE(zlib_gunzip(gz, &back));
        EXPECT_EQ(back, input);
        EXPECT_EQ(own_gunzip_ok(gz), input);
        if (!have_gzip) continue;
        write_file(in_dir.cwd + "/f.gz", string_of(gz));
        RunResult r = run_command({"gzip", "-dc", "f.gz"}, in_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, string_of(input));
        EXPECT_EQ(r.err, "");
    }
    if (!have_gzip) GTEST_SKIP() << "gzip is not installed: checked against zlib only";
}

// Bits packed as DEFLATE packs them: values lowest bit first, Huffman codes
// highest bit first.
constexpr uint8_t PLAIN_HEADER[HEADER_BYTES] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
struct BitWriter {
    Bytes bytes = Bytes(PLAIN_HEADER, PLAIN_HEADER + HEADER_BYTES);
    int used = 8;
    void value(uint32_t v, int count) {
        for (int i = 0; i < count; i++) bit((v >> i) & 1);
    }
    void code(uint32_t c, int count) {
        for (int i = count - 1; i >= 0; i--) bit((c >> i) & 1);
    }
    void bit(uint32_t b) {
        if (used == 8) {
            bytes.push_back(0);
            used = 0;
        }
        bytes.back() |= static_cast<uint8_t>(b << used++);
    }
    // A trailer of eight zero bytes (the CRC and length of nothing).
    Bytes finished() {
        Bytes out = bytes;
        out.insert(out.end(), TRAILER_BYTES, 0);
        return out;
    }
};

TEST(GzipWithoutZlib, DamagedStreamsGiveTheirError) {
    Bytes good = bytes_of(read_file(test_data("consolefonts/Lat2-VGA8.psf.gz")));
    size_t n = good.size();
    auto changed = [&](size_t at, uint8_t x) {
        Bytes b = good;
        b[at] ^= x;
        return b;
    };

    BitWriter bad_type;
    bad_type.value(1, 1);
    bad_type.value(3, 2);

    BitWriter over_subscribed;  // a code lengths code of 19 codes of one bit
    over_subscribed.value(1, 1);
    over_subscribed.value(2, 2);
    over_subscribed.value(0, 5);
    over_subscribed.value(0, 5);
    over_subscribed.value(15, 4);
    for (int i = 0; i < 19; i++) over_subscribed.value(1, 3);

    BitWriter first_repeat;  // lengths that start by repeating the one before
    first_repeat.value(1, 1);
    first_repeat.value(2, 2);
    first_repeat.value(0, 5);
    first_repeat.value(0, 5);
    first_repeat.value(0, 4);   // four code length codes: 16, 17, 18, 0
    for (int len : {1, 0, 0, 1}) first_repeat.value(len, 3);
    first_repeat.code(1, 1);    // 16 (0 has code 0): repeat the previous length
    first_repeat.value(0, 2);

    BitWriter no_end;  // a literal/length code without end of block
    no_end.value(1, 1);
    no_end.value(2, 2);
    no_end.value(0, 5);
    no_end.value(0, 5);
    no_end.value(0, 4);
    for (int len : {0, 1, 1, 0}) no_end.value(len, 3);  // 17 and 18 of one bit each
    no_end.code(1, 1);  // 18: 138 zeros
    no_end.value(127, 7);
    no_end.code(1, 1);  // 18: the other 120
    no_end.value(109, 7);

    BitWriter too_far;  // fixed codes: a copy of 3 bytes from 1 back, at the start
    too_far.value(1, 1);
    too_far.value(1, 2);
    too_far.code(1, 7);  // 257: length 3
    too_far.code(0, 5);  // distance 1
    too_far.code(0, 7);  // end of block

    BitWriter bad_literal;  // fixed codes: symbol 286, which never occurs
    bad_literal.value(1, 1);
    bad_literal.value(1, 2);
    bad_literal.code(0xC6, 8);

    BitWriter bad_stored;  // a stored block whose NLEN is no complement of LEN
    bad_stored.value(1, 1);
    bad_stored.value(0, 2);
    for (uint8_t b : {5, 0, 0, 0}) bad_stored.bytes.push_back(b);

    Bytes bad_header_crc = BitWriter{}.bytes;
    bad_header_crc[3] = 0x02;  // FHCRC
    bad_header_crc.insert(bad_header_crc.end(), {0x12, 0x34, 0x03, 0x00});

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
        {"bad CRC", changed(n - TRAILER_BYTES, 0x01), fm_at_byte(n - TRAILER_BYTES) + ": corrupt gzip stream (bad CRC)"},
        {"bad ISIZE", changed(n - 1, 0x40), fm_at_byte(n - TRAILER_BYTES / 2) + ": corrupt gzip stream (bad length)"},
        {"not gzip", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0}, "byte 0: corrupt gzip stream (not a gzip header)"},
        {"other method", changed(2, 0x01), "byte 2: corrupt gzip stream (unknown compression method)"},
        {"reserved flag", reserved, "byte 3: corrupt gzip stream (unknown header flags)"},
        {"bad header CRC", bad_header_crc, "byte 10: corrupt gzip stream (bad header CRC)"},
        {"bad block type", bad_type.finished(), "byte 10: corrupt gzip stream (bad block type)"},
        {"bad stored lengths", bad_stored.finished(), "byte 11: corrupt gzip stream (bad stored block length)"},
        {"over-subscribed code lengths", over_subscribed.finished(),
         "byte 19: corrupt gzip stream (bad code lengths code)"},
        {"a repeat at the start", first_repeat.finished(),
         "byte 13: corrupt gzip stream (bad code lengths: a repeat with nothing before it)"},
        {"no end of block", no_end.finished(), "byte 15: corrupt gzip stream (bad code lengths: no end of block)"},
        {"distance too far back", too_far.finished(), "byte 11: corrupt gzip stream (distance too far back)"},
        {"a literal/length code that never occurs", bad_literal.finished(),
         "byte 11: corrupt gzip stream (bad length code)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(own_gunzip_error(c.in), c.error);
        Bytes ignored;
        EXPECT_FALSE(zlib_gunzip(c.in, &ignored)) << "zlib reads it";
    }

    // Texts that do not depend on how far the inflate got are zlib's own.
    for (const Case& c : {cases[0], cases[3]}) {
        Bytes ignored;
        std::string error;
        EXPECT_FALSE(fm_gunzip(c.in.data(), c.in.size(), &ignored, &error));
        EXPECT_EQ(error, c.error) << "the zlib branch";
    }
}

TEST(GzipWithoutZlib, CompressionBombsStopAtTheBound) {
    Bytes zeros(FM_GZIP_MAX_INFLATED_BYTES + 1, 0);
    Bytes bomb = zlib_gzip(zeros, 9, Z_DEFAULT_STRATEGY);
    zeros = {};
    std::string own = own_gunzip_error(bomb), zlib;
    Bytes ignored;
    EXPECT_FALSE(fm_gunzip(bomb.data(), bomb.size(), &ignored, &zlib));
    EXPECT_EQ(own, zlib);
    EXPECT_EQ(own, fm_format("gzip stream inflates past %zu bytes", FM_GZIP_MAX_INFLATED_BYTES));
}

// Every prefix of a stream and many streams with a byte changed: an error or
// zlib's bytes, never a crash (the sanitizer build runs this too).
TEST(GzipWithoutZlib, CutAndChangedStreamsNeverCrash) {
    Bytes good = zlib_gzip(sample_inputs()[2].second, 9, Z_DEFAULT_STRATEGY);
    for (size_t cut = 0; cut < good.size(); cut++) {
        Bytes out;
        std::string error;
        EXPECT_FALSE(own_gzip::fm_gunzip(good.data(), cut, &out, &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
    std::mt19937 random(2024);
    for (int i = 0; i < 3000; i++) {
        Bytes b = good;
        size_t at = HEADER_BYTES + random() % (b.size() - HEADER_BYTES);
        b[at] ^= static_cast<uint8_t>(1 + random() % 255);
        Bytes out, want;
        std::string error;
        bool own = own_gzip::fm_gunzip(b.data(), b.size(), &out, &error);
        bool zlib = zlib_gunzip(b, &want);
        EXPECT_EQ(own, zlib) << "byte " << at << ": " << error;
        if (own && zlib) {
            EXPECT_EQ(out, want);
        }
    }
}

}  // namespace
