// Shared by the font format tests: fonts from bytes, the console fonts of the
// test data (and of the system, when present), gzip without the code tested,
// and small fonts of each format written by hand.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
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
#include "support/run_tool.h"

// The formats by name, for the tests' tables (a format is its row, named
// only in its own file).
inline const FmFormat FM_FNT = fm_format_by_name("fnt");
inline const FmFormat FM_PSF = fm_format_by_name("psf");
inline const FmFormat FM_BDF = fm_format_by_name("bdf");
inline const FmFormat FM_PCF = fm_format_by_name("pcf");
inline const FmFormat FM_PNG = fm_format_by_name("png");
inline const FmFormat FM_HEX = fm_format_by_name("hex");
inline const FmFormat FM_DRAW = fm_format_by_name("draw");
inline const FmFormat FM_C = fm_format_by_name("c");
inline const FmFormat FM_RAW = fm_format_by_name("raw");

namespace fontformats_test {

inline std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }
inline std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A working folder of a test's own, and the programs run in it.
struct WorkDir {
    // The folder is made when a WorkDir is constructed by default, so each such object starts with
    // a folder of its own; a copy names the same folder as the object it was copied from.
    std::string dir = make_temp_dir();
    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    // The program starts with the folder as its current directory, so plain file names in argv
    // refer to the same files as path() and exists().
    RunResult run(const std::vector<std::string>& argv) const {
        RunOptions options;
        options.cwd = dir;
        return run_command(argv, options);
    }
    RunResult convert(const std::vector<std::string>& args, const std::string& stdin_text = "") const {
        RunOptions options;
        options.cwd = dir;
        options.stdin_text = stdin_text;
        return run_convert(args, options);
    }
};

// Reads a font from bytes; fails the test with the reader's message when it can not.
inline FmFont font_of(const std::string& bytes, const char* name = "font", FmFormat from = FM_NONE) {
    // EXPECT rather than ASSERT is needed because the function returns a value. After a failed
    // read the test therefore carries on with whatever the reader left in the font, so a caller
    // that indexes glyphs should check their count first.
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
    // The opposite of font_of: a refused input is a normal result here and fails no test by
    // itself. The default name matches the start of the messages in bad_inputs().
    FmFont font;
    std::string error;
    FmReadOptions options;
    options.from = from;
    if (fm_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, options, &font, &error)) return "";
    return error;
}

// The default options are those of FmWriteOptions itself. The result is a string so that tests can
// search and compare it and hand it straight back to font_of for a round trip.
inline std::string written(const FmFont& font, FmFormat format, FmWriteOptions options = {}) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(fm_write(font, format, options, &out, &error)) << error;
    return text_of(out);
}

// gzip through zlib directly.
inline std::string gunzip(const std::string& data) {
    z_stream z{};
    // For zlib, 15 is the largest window (32 KiB) and the added 16 makes it accept a gzip header
    // and trailer only, so a bare zlib or deflate stream ends in an error.
    inflateInit2(&z, 15 + 16);
    // The cast drops const only because zlib declares the pointer that way; inflate reads the
    // input and does not write to it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[16384];
    int status = Z_OK;
    // Anything but Z_OK ends the loop: Z_STREAM_END for a whole stream, an error for damaged data,
    // and Z_BUF_ERROR once a stream cut short has no more input, so the loop can not spin for
    // ever.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        // avail_out is the space left unused. With 14000 of the 16384 bytes left over, the 2384
        // bytes before them are appended; this has to happen before the status is tested, as the
        // last call may bring data too.
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    inflateEnd(&z);
    // Partial output is dropped, so "" stands for a failed stream as well as for one that holds
    // nothing.
    return status == Z_STREAM_END ? out : "";
}

// The rows of a glyph a test compares: 8, or the font's cell when taller.
inline size_t rows_kept(const FmFont& font) { return static_cast<size_t>(std::min(std::max(font.height, FM_CELL), FM_MAX_HEIGHT)); }

// Code -> rows of every code a font shows.
using CodeMap = std::map<uint32_t, std::string>;
inline CodeMap code_map(const FmFont& font) {
    CodeMap map;
    for (const FmGlyph& g : font.glyphs) {
        // Rows are taken up to at least the 8 of a cell, even from a lower font. A glyph 6 rows
        // high gives 8 bytes, the last two being its unused rows, so maps of fonts of different
        // heights below 8 can be compared directly.
        std::string rows(reinterpret_cast<const char*>(g.rows), rows_kept(font));
        // emplace keeps the first entry, so when two glyphs claim one code the earlier glyph in
        // the font wins. The number counts as a code only when fm_codes_are_numbers says so;
        // otherwise it is just a position and would add false codes.
        if (fm_codes_are_numbers(font)) map.emplace(g.number, rows);
        for (uint32_t c : g.codes) map.emplace(c, rows);
    }
    return map;
}
// Number -> rows of every glyph of a font.
inline CodeMap number_map(const FmFont& font) {
    CodeMap map;
    // Unlike code_map this takes glyphs without any code as well, which is what a comparison of
    // formats numbered by position needs. Of two glyphs with one number the first is kept.
    for (const FmGlyph& g : font.glyphs) map.emplace(g.number, std::string(reinterpret_cast<const char*>(g.rows), rows_kept(font)));
    return map;
}
inline std::set<std::string> distinct_glyphs(const FmFont& font) {
    // Glyphs that no code reaches are skipped, so the set holds only bitmaps that text could show;
    // glyphs with equal rows count once.
    std::set<std::string> set;
    for (const FmGlyph& g : font.glyphs)
        if (fm_codes_are_numbers(font) || !g.codes.empty())
            set.insert(std::string(reinterpret_cast<const char*>(g.rows), rows_kept(font)));
    return set;
}

// The glyph count of a console font of `font`'s glyphs: its distinct bitmaps
// (a blank one only when it shows a code), padded to 256, or 512.
inline size_t console_glyph_count(const FmFont& font) {
    std::set<std::string> bitmaps;
    for (const FmGlyph& g : font.glyphs) {
        std::string rows(reinterpret_cast<const char*>(g.rows), rows_kept(font));
        // A blank glyph without a code is taken for an unused place and not counted, while a blank
        // one with a code, such as a space, is. Other glyphs count even without a code, since a
        // new PSF keeps them.
        if (fm_codes_are_numbers(font) || !g.codes.empty() || rows != std::string(rows.size(), '\0')) bitmaps.insert(rows);
    }
    // 256 distinct bitmaps still fit the small size and 257 need the large one. The answer stays
    // 512 beyond that too, matching a written font that leaves out the glyphs past 512.
    return bitmaps.size() <= 256 ? 256 : 512;
}

// The glyph at `position` of a PSF1 font's bytes (uncompressed; the header
// is 4 bytes, a glyph 8), read without the font formats; blank past its end.
inline std::string psf1_glyph(const std::string& plain, uint32_t position) {
    // Position 65 starts at 4 + 65 * 8 = 524. The cast comes before the multiplication so that a
    // large position does not wrap in 32 bits.
    const size_t at = 4 + static_cast<size_t>(position) * 8;
    // The bound is the end of the whole string, not of the glyph table. In a bare file of 256
    // glyphs (2052 bytes) position 255 ends exactly at the end and 256 gives blank rows; where a
    // Unicode table follows, the caller must keep position below the glyph count.
    return at + 8 <= plain.size() ? plain.substr(at, 8) : std::string(8, '\0');
}

// The console fonts of the test data, by file name.
inline const std::vector<std::string>& data_console_fonts() {
    // Tests loop over this list and rely on more than the names: each font must be a PSF1 with
    // glyphs 8 rows high and a glyph for 'A', because the rewriting test computes offsets as 4 +
    // glyph * 8.
    static const std::vector<std::string> names{"Lat2-VGA8.psf.gz", "Lat7-VGA8.psf.gz", "Uni1-VGA8.psf.gz"};
    return names;
}
// The bytes come back still compressed, as stored; a test that needs offsets into the font passes
// them through gunzip first.
inline std::string data_console_font(const std::string& name) { return read_file(test_data("consolefonts/" + name)); }

// The 8x8 fonts of the system's console font folder (empty when it is absent).
inline std::vector<std::string> system_8x8_console_fonts() {
    const std::string dir = "/usr/share/consolefonts";
    std::vector<std::string> paths;
    std::error_code ec;
    // The error_code form reports a missing folder as false instead of throwing, so a system
    // without console fonts just gives an empty list.
    if (!std::filesystem::is_directory(dir, ec)) return paths;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string path = e.path().string();
        std::string plain = read_file(path);
        // The length is tested first because compare would throw if its start lay beyond the
        // string. A file that does not unpack becomes "" and then fails both size checks below.
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) plain = gunzip(plain);
        // The PSF1 signature is 0x36 0x04 and byte 3 is the glyph height; the width needs no test
        // as PSF1 glyphs are 8 dots wide.
        bool psf1_8x8 = plain.size() > 4 && plain[0] == 0x36 && plain[1] == 0x04 && plain[3] == 8;
        // PSF2 keeps the height at byte 24 and the width at byte 28 as little-endian numbers.
        // Testing the second byte of each as well rules out sizes such as 264 (0x0108), whose low
        // byte is also 8.
        bool psf2_8x8 = plain.size() > 32 && static_cast<uint8_t>(plain[0]) == 0x72 && plain[24] == 8 &&
                        plain[28] == 8 && plain[25] == 0 && plain[29] == 0;
        if (psf1_8x8 || psf2_8x8) paths.push_back(path);
    }
    // A directory is listed in no fixed order; sorting makes the tests go through the fonts in the
    // same order on each run.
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
    // The rows are not checked against `bbx`, which lets a test ask for too few rows or a box too
    // large. SWIDTH agrees with DWIDTH for the 8 point, 75 dpi SIZE of bdf(): 960 / 1000 * 8 * 75
    // / 72 = 8 dots.
    std::string text = "STARTCHAR " + name + "\nENCODING " + std::to_string(code) +
                       "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX " + bbx + "\nBITMAP\n";
    for (const auto& r : rows) text += r + "\n";
    return text + (endchar ? "ENDCHAR\n" : "");
}

// Bytes for the bad inputs.
inline std::string le32(uint32_t v) {
    std::string s;
    // The lowest byte goes first whatever the byte order of the machine: 4000 (0xFA0) becomes A0
    // 0F 00 00.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string psf2(uint32_t length, uint32_t charsize, uint32_t height, uint32_t width, uint32_t flags,
                 const std::string& rest) {
    // The fields stand in the order of the file, not of the parameters: version at byte 4, header
    // size at 8, flags at 12, glyph count at 16, glyph size at 20, height at 24 and width at 28.
    // Nothing checks that they agree with each other or with `rest`, so false headers can be
    // built. Bit 0 of the flags announces a Unicode table after the glyphs.
    return std::string("\x72\xb5\x4a\x86", 4) + le32(0) + le32(32) + le32(flags) + le32(length) + le32(charsize) +
           le32(height) + le32(width) + rest;
}

inline std::string gray_png(int width, int height) {
    png_image image{};
    // libpng's simplified calls refuse an image whose version is not set; the other fields can
    // stay zero from the initialiser.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    // One byte a pixel, all white: only the size of the picture matters to the tests that use it.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 0xFF);
    png_alloc_size_t size = 0;
    // With no buffer given, the call only stores the number of bytes needed in `size`. The second
    // call must get the same picture and settings so that its output fits the string made from
    // that number.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    return out;
}

// A bad input of each kind for every reader, with (a part of) the message
// fm_read gives for it under the name "BAD"; `from` is the format asked for
// (FM_NONE: by content).
struct BadInput {
    const char* what;
    // A std::string with its own length, because many of the inputs contain zero bytes.
    std::string bytes;
    FmFormat from;
    // Matched as a substring, so an entry may leave out the start or end of the message. The test
    // also demands that the whole message is a single line.
    const char* message;
};
inline const std::vector<BadInput>& bad_inputs() {
    // A full table of 256 blank glyphs, 2048 bytes. After a PSF1 header it ends at byte 2052,
    // where the Unicode table is then missed; after a PSF2 header it ends at 2080, where glyph 256
    // of a claimed 300 should begin.
    const std::string glyphs256(256 * 8, '\0');
    const std::string glyph_a = bdf_glyph("A", 65, "8 8 0 -1", {"18", "3C", "66", "66", "7E", "66", "66", "00"});
    // The explicit length 10 keeps the zero bytes of the gzip header, which would otherwise end
    // the literal early. The header is valid, so the failure comes from the data after it.
    std::string gz = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "this is no deflate data!";
    // A real file cut in half starts as a good stream, so the reader meets the end of the input
    // rather than damaged data.
    std::string good_gz = data_console_font("Lat7-VGA8.psf.gz");
    // Built once, on the first call. Offsets in the messages follow from the bytes: with 100 bytes
    // after a PSF1 header, glyph 12 starts at 4 + 12 * 8 = 100 and would need bytes up to 108
    // where the file has 104. In the bad UTF-8 case the table starts at 32 + 8 = 40, and C3 must
    // be followed by a continuation byte, which 28 is not.
    static const std::vector<BadInput> cases = {
        {"empty file", "", FM_NONE, "BAD: 0 bytes: not a font of a known format"},
        {"PSF1 header cut short", std::string("\x36\x04\x00", 3), FM_NONE, "BAD: byte 0: PSF1 header cut short"},
        {"PSF1 of 8x33", std::string("\x36\x04\x00\x21", 4) + std::string(256 * 33, '\0'), FM_NONE,
         "BAD: byte 3: glyphs are 8x33, not 8x1 to 8x32"},
        {"PSF1 glyphs past the end", std::string("\x36\x04\x00\x08", 4) + std::string(100, '\0'), FM_NONE,
         "BAD: byte 100: glyph 12: glyph table cut short"},
        {"PSF1 Unicode table cut short", std::string("\x36\x04\x02\x08", 4) + glyphs256 + "A", FM_NONE,
         "BAD: byte 2052: glyph 0: Unicode table cut short"},
        {"PSF2 header cut short", std::string("\x72\xb5\x4a\x86\x00", 5), FM_NONE, "BAD: byte 0: PSF2 header cut short"},
        {"PSF2 of width 9", psf2(256, 16, 8, 9, 0, std::string(4096, '\0')), FM_NONE,
         "BAD: byte 28: glyphs are 9x8, not 8x1 to 8x32"},
        {"PSF2 glyph count past the end", psf2(300, 8, 8, 8, 0, glyphs256), FM_NONE,
         "BAD: byte 2080: glyph 256: glyph table cut short"},
        {"PSF2 with a bad header size", psf2(1, 8, 8, 8, 0, "").replace(8, 4, le32(4000)), FM_NONE,
         "BAD: byte 8: header size 4000"},
        {"PSF2 with bad UTF-8", psf2(1, 8, 8, 8, 1, std::string(8, '\0') + "\xC3\x28\xFF"), FM_NONE,
         "BAD: byte 40: glyph 0: bad UTF-8 in the Unicode table"},
        {"corrupt gzip stream", gz, FM_NONE, "BAD: byte 18: corrupt gzip stream"},
        {"gzip stream cut short", good_gz.substr(0, good_gz.size() / 2), FM_NONE, "gzip stream cut short"},
        {"BDF without ENDCHAR", bdf({bdf_glyph("A", 65, "8 1 0 6", {"18"}, false), glyph_a}), FM_NONE,
         "BAD: line 10: glyph 0 (A): no ENDCHAR before line 17"},
        {"BDF BBX beyond 8x8", bdf({bdf_glyph("A", 65, "8 9 0 -1", {"18"})}), FM_NONE,
         "BAD: line 15: glyph 0 (A): BBX 8 9 0 -1 beyond the 8x8 cell"},
        {"BDF box past the cell's edge", bdf({bdf_glyph("A", 65, "4 4 6 0", {"10"})}), FM_NONE,
         "BBX 4 4 6 0 beyond the 8x8 cell"},
        {"BDF font box of 8x33", bdf({glyph_a}, "8 33 0 -4"), FM_NONE,
         "BAD: line 5: font bounding box 8x33 is larger than 8x32"},
        {"BDF BBX beyond 8x16", bdf({bdf_glyph("A", 65, "8 17 0 -4", {"18"})}, "8 16 0 -4"), FM_NONE,
         "BAD: line 15: glyph 0 (A): BBX 8 17 0 -4 beyond the 8x16 cell"},
        {"BDF bad hex digit", bdf({bdf_glyph("A", 65, "8 1 0 6", {"1G"})}), FM_NONE,
         "BAD: line 16: glyph 0 (A): bad hex digit 'G'"},
        {"BDF rows missing", bdf({bdf_glyph("A", 65, "8 3 0 4", {"18"})}), FM_NONE,
         "glyph 0 (A): 1 bitmap rows where BBX says 3"},
        {"BDF wrong CHARS count", bdf({glyph_a}, "8 8 0 -1", 2), FM_NONE, "BAD: line 25: CHARS says 2 glyphs, the font has 1"},
        {"BDF without ENDFONT", bdf({glyph_a}).substr(0, bdf({glyph_a}).size() - 8), FM_NONE, "BAD: line 25: no ENDFONT"},
        {"BDF without STARTFONT", "STARTCHAR A\n", FM_BDF, "BAD: line 1: no STARTFONT"},
        {"hex bad digits", "0041:183C66667E66660Z\n", FM_HEX, "BAD: line 1: glyph 0041: bad hex digit 'Z'"},
        {"hex of 16x16 glyphs only", "0041:" + std::string(64, '0') + "\n", FM_NONE,
         "BAD: line 1: no glyph 8 dots wide: 1 glyphs are 16 wide"},
        {"hex 24x16", "0041:" + std::string(96, '0') + "\n", FM_NONE, "BAD: line 1: glyph 0041: a 24x16 glyph, not 8 wide"},
        {"hex line without digits", "0041:183C66667E666600\n0042:\n", FM_NONE,
         "BAD: line 2: glyph 0042: 0 hex digits, not two a row of 8 dots for 1 to 31 rows"},
        {"hex odd line", "0041:183\n", FM_NONE,
         "BAD: line 1: glyph 0041: 3 hex digits, not two a row of 8 dots for 1 to 31 rows"},
        {"hex of two heights", "0041:183C66667E666600\n0042:" + std::string(32, '0') + "\n", FM_NONE,
         "BAD: line 2: glyph 0042: an 8x16 glyph, the glyphs before are 8x8"},
        {"hex code given twice", "0041:183C66667E666600\n0041:183C66667E666600\n", FM_NONE,
         "BAD: line 2: glyph 0041: given before, at line 1"},
        {"hex line without code", "0041:183C66667E666600\nxyz\n", FM_NONE, "BAD: line 2: no \"CODE:\""},
        {"draw row of 9", "0041:\t---------\n", FM_NONE, "BAD: line 1: glyph 0041: a row of 9 dots, not 8"},
        {"draw of two heights", "0041:\t--------\n\t--------\n\n0042:\t--------\n\n", FM_NONE,
         "BAD: line 4: glyph 0042: 1 rows, the glyphs before have 2"},
        {"draw of 33 rows", "0041:\t--------\n" + [] {
             std::string rows;
             for (int r = 1; r < 33; ++r) rows += "\t--------\n";
             return rows;
         }(), FM_NONE, "BAD: line 33: glyph 0041: more than 32 rows"},
        {"draw bad character", "0041:\t---x----\n", FM_DRAW, "BAD: line 1: glyph 0041: 'x' in a row"},
        {"PNG of no whole cells", gray_png(100, 48), FM_NONE, "BAD: 100x48 pixels: no sheet of 16 columns"},
        {"PNG of 7 rows of cells", gray_png(128, 56), FM_NONE, "BAD: 128x56 pixels: no sheet"},
        {"damaged PNG", gray_png(128, 48).substr(0, 40), FM_NONE, "BAD: "},
        {"raw of no known size", std::string(1000, '\0'), FM_RAW, "BAD: 1000 bytes: a raw dump is 768"},
        {"fnt of 751 bytes", std::string(751, '\0'), FM_FNT, "BAD: 751 bytes: a font file is exactly 752 bytes"},
    };
    return cases;
}

}  // namespace fontformats_test
