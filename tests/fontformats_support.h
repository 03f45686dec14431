// Shared by the font format tests: fonts from bytes, the console fonts of the
// test data (and of the system, when present), gzip without the code tested,
// and small fonts of each format written by hand.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fontformats/fontformats.h"
#include "support/kalmo_run.h"

namespace fontformats_test {

inline std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }
inline std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Reads a font from bytes; fails the test with the reader's message when it can not.
inline FmFont font_of(const std::string& bytes, const char* name = "font", FmFormat from = FM_NONE) {
    FmFont font;
    std::string error;
    FmReadOptions options;
    options.from = from;
    EXPECT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, options, &font, &error))
        << error;
    return font;
}

// The reader's message, or "" when the bytes were read.
inline std::string read_error(const std::string& bytes, const char* name = "BAD", FmFormat from = FM_NONE) {
    FmFont font;
    std::string error;
    FmReadOptions options;
    options.from = from;
    if (fm_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, options, &font, &error)) return "";
    return error;
}

inline std::string written(const FmFont& font, FmFormat format, FmWriteOptions options = {}) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(fm_write(font, format, options, &out, &error)) << error;
    return text_of(out);
}

// gzip through zlib directly.
inline std::string gunzip(const std::string& data) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : "";
}

// Code -> rows of every code a font shows.
using CodeMap = std::map<uint32_t, std::string>;
inline CodeMap code_map(const FmFont& font) {
    CodeMap map;
    for (const FmGlyph& g : font.glyphs)
        for (uint32_t c : g.codes) map.emplace(c, std::string(reinterpret_cast<const char*>(g.rows), FM_CELL));
    return map;
}
inline std::set<std::string> distinct_glyphs(const FmFont& font) {
    std::set<std::string> set;
    for (const FmGlyph& g : font.glyphs)
        if (!g.codes.empty()) set.insert(std::string(reinterpret_cast<const char*>(g.rows), FM_CELL));
    return set;
}

// The console fonts of the test data, by file name.
inline const std::vector<std::string>& data_console_fonts() {
    static const std::vector<std::string> names{"Lat2-VGA8.psf.gz", "Lat7-VGA8.psf.gz", "Uni1-VGA8.psf.gz"};
    return names;
}
inline std::string data_console_font(const std::string& name) { return read_file(test_data("consolefonts/" + name)); }

// The 8x8 fonts of the system's console font folder (empty when it is absent).
inline std::vector<std::string> system_8x8_console_fonts() {
    const std::string dir = "/usr/share/consolefonts";
    std::vector<std::string> paths;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return paths;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string path = e.path().string();
        std::string plain = read_file(path);
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) plain = gunzip(plain);
        bool psf1_8x8 = plain.size() > 4 && plain[0] == 0x36 && plain[1] == 0x04 && plain[3] == 8;
        bool psf2_8x8 = plain.size() > 32 && static_cast<uint8_t>(plain[0]) == 0x72 && plain[24] == 8 &&
                        plain[28] == 8 && plain[25] == 0 && plain[29] == 0;
        if (psf1_8x8 || psf2_8x8) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A BDF font of the given glyph blocks (from STARTCHAR to ENDCHAR each).
inline std::string bdf(const std::vector<std::string>& glyphs, const std::string& box = "8 8 0 -1",
                       int chars = -1) {
    std::string text = "STARTFONT 2.1\nCOMMENT made by hand\nFONT test\nSIZE 8 75 75\nFONTBOUNDINGBOX " + box +
                       "\nSTARTPROPERTIES 1\nCHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\nCHARS " +
                       std::to_string(chars < 0 ? static_cast<int>(glyphs.size()) : chars) + "\n";
    for (const auto& g : glyphs) text += g;
    return text + "ENDFONT\n";
}
inline std::string bdf_glyph(const std::string& name, int code, const std::string& bbx,
                             const std::vector<std::string>& rows, bool endchar = true) {
    std::string text = "STARTCHAR " + name + "\nENCODING " + std::to_string(code) +
                       "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX " + bbx + "\nBITMAP\n";
    for (const auto& r : rows) text += r + "\n";
    return text + (endchar ? "ENDCHAR\n" : "");
}

}  // namespace fontformats_test
