// The gzip codec (codec.h) natively, against zlib and the real gzip: what
// zlib writes in every strategy and with every header field and what gzip
// writes is read, what it writes `gzip -dc` reads back and is compressed,
// damaged streams give their error and compression bombs stop at the bound.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "fontformats/formats_internal.h"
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

}  // namespace
