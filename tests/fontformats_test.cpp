// The font formats on their own: every format written and read back, the
// rewriting in place of PSF and BDF files, detection by content, and a table
// of bad inputs for every reader with the message each gives.
#include <gtest/gtest.h>

#include <sstream>

#include "fontformats_support.h"

namespace {

using namespace fontformats_test;

// Which codes a format can hold.
bool holds(FmFormat format, uint32_t code) {
    if (format == FM_FNT) return code >= 0x21 && code <= 0x7E;
    if (format == FM_PNG || format == FM_RAW) return code < 256;
    return true;
}

TEST(FontFormats, EveryFormatReadsBackWhatItWrote) {
    struct Target {
        FmFormat format;
        int psf_version;
        bool gzip;
        int scale;
    };
    const Target targets[] = {{FM_PSF, 2, false, 0}, {FM_PSF, 1, false, 0}, {FM_PSF, 2, true, 0},
                              {FM_BDF, 0, false, 0}, {FM_HEX, 0, false, 0}, {FM_DRAW, 0, false, 0},
                              {FM_PNG, 0, false, 1}, {FM_PNG, 0, false, 3}, {FM_RAW, 0, false, 0},
                              {FM_FNT, 0, false, 0}};
    for (const std::string& name : data_console_fonts()) {
        FmFont source = font_of(data_console_font(name), name.c_str());
        ASSERT_EQ(source.source.format, FM_PSF);
        for (const Target& t : targets) {
            SCOPED_TRACE(name + " as " + fm_format_name(t.format) + (t.gzip ? ".gz" : "") + " v" +
                         std::to_string(t.psf_version) + " x" + std::to_string(t.scale));
            FmWriteOptions options;
            options.psf_version = t.psf_version;
            options.gzip = t.gzip;
            options.scale = t.scale;
            std::string bytes = written(source, t.format, options);
            FmFont back = font_of(bytes, "back", t.format == FM_RAW || t.format == FM_FNT ? t.format : FM_NONE);
            EXPECT_EQ(back.source.format, t.format);
            // Formats numbered by position keep every glyph at its place;
            // those numbered by code keep every code point.
            bool by_position = fm_numbering(t.format) == FM_BY_POSITION;
            CodeMap want = by_position ? number_map(source) : code_map(source);
            CodeMap got = by_position ? number_map(back) : code_map(back);
            size_t checked = 0;
            for (const auto& [code, rows] : want) {
                if (!holds(t.format, code)) continue;
                ASSERT_TRUE(got.count(code)) << "code " << code;
                EXPECT_EQ(got[code], rows) << "code " << code;
                ++checked;
            }
            EXPECT_GT(checked, 90u);
        }
    }
}

// A PSF keeps every byte but those of the glyphs replaced, and a PSF written
// over with its own glyphs is the same file.
TEST(FontFormats, PsfIsRewrittenInPlace) {
    for (const std::string& name : data_console_fonts()) {
        SCOPED_TRACE(name);
        const std::string original = gunzip(data_console_font(name));
        FmFont font = font_of(original, name.c_str());
        EXPECT_EQ(written(font, FM_PSF), original);

        FmFont edited;
        const uint8_t bar[FM_MAX_HEIGHT] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
        ASSERT_TRUE(fm_set_glyph(&edited, 'A', bar, true));
        fm_merge(&font, edited);
        std::string out = written(font, FM_PSF);
        ASSERT_EQ(out.size(), original.size());
        size_t glyph = 0;
        for (size_t g = 0; g < font.glyphs.size(); ++g)
            if (std::count(font.glyphs[g].codes.begin(), font.glyphs[g].codes.end(), 'A')) glyph = g;
        size_t at = 4 + glyph * 8;  // a PSF1's glyphs follow its 4-byte header
        EXPECT_EQ(out.substr(at, 8), std::string(reinterpret_cast<const char*>(bar), 8));
        EXPECT_EQ(out.substr(0, at), original.substr(0, at));
        EXPECT_EQ(out.substr(at + 8), original.substr(at + 8));
    }
}

// A BDF keeps its comments, properties and the other glyphs byte for byte;
// a changed glyph is written in the whole cell; a code it lacked is added.
TEST(FontFormats, BdfIsRewrittenInPlace) {
    const std::string a = bdf_glyph("A", 'A', "6 7 1 0", {"30", "48", "84", "FC", "84", "84", "84"});
    const std::string b = bdf_glyph("B", 'B', "6 7 1 0", {"F8", "84", "F8", "84", "84", "84", "F8"});
    const std::string original = bdf({a, b});
    FmFont font = font_of(original);
    EXPECT_EQ(written(font, FM_BDF), original);
    ASSERT_NE(fm_glyph_for(font, 'A'), nullptr);
    EXPECT_EQ(fm_glyph_for(font, 'A')->rows[0], 0x30 >> 1);  // placed at x 1 of the box

    FmFont edited;
    const uint8_t dot[FM_MAX_HEIGHT] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
    fm_set_glyph(&edited, 'B', dot, true);
    fm_set_glyph(&edited, 'C', dot, true);
    fm_merge(&font, edited);
    std::string out = written(font, FM_BDF);
    EXPECT_NE(out.find("COMMENT made by hand\n"), std::string::npos);
    EXPECT_NE(out.find(a), std::string::npos) << out;
    EXPECT_NE(out.find("CHARS 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("BBX 8 8 0 -1\nBITMAP\n80\n00\n00\n00\n00\n00\n00\n01\nENDCHAR\n"), std::string::npos) << out;
    FmFont back = font_of(out);
    EXPECT_EQ(code_map(back)['B'], std::string(reinterpret_cast<const char*>(dot), 8));
    EXPECT_EQ(code_map(back)['C'], std::string(reinterpret_cast<const char*>(dot), 8));
    EXPECT_EQ(code_map(back)['A'], code_map(font_of(original))['A']);
}

TEST(FontFormats, FormatsAreKnownByContentAndNamesByExtension) {
    FmFont font = font_of(data_console_font("Lat7-VGA8.psf.gz"));
    struct Case {
        FmFormat format;
        FmFormat detected;
    };
    for (const Case& c : {Case{FM_PSF, FM_PSF}, Case{FM_BDF, FM_BDF}, Case{FM_PNG, FM_PNG}, Case{FM_HEX, FM_HEX},
                          Case{FM_DRAW, FM_DRAW}, Case{FM_RAW, FM_NONE}, Case{FM_FNT, FM_NONE}}) {
        std::string bytes = written(font, c.format);
        EXPECT_EQ(fm_detect(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), c.detected)
            << fm_format_name(c.format);
    }
    struct Name {
        const char* name;
        FmFormat format;
    };
    for (const Name& n : {Name{"A.PSF.GZ", FM_PSF}, Name{"a.psfu", FM_PSF}, Name{"x/Y.BDF", FM_BDF},
                          Name{"s.Png", FM_PNG}, Name{"u.hex", FM_HEX}, Name{"F.TXT", FM_DRAW}, Name{"f.draw", FM_DRAW},
                          Name{"font.h", FM_C}, Name{"FONT.C", FM_C}, Name{"rom.bin", FM_RAW}, Name{"A.ROM", FM_RAW},
                          Name{"FONT.FNT", FM_FNT}, Name{"FONT.DAT", FM_NONE}, Name{"FONT", FM_NONE}})
        EXPECT_EQ(fm_format_of_name(n.name), n.format) << n.name;
}

// Each line of the listing: the name, its extensions, then "read" and
// "write" as words of their own for what the format can do.
TEST(FontFormats, ListingKeepsItsColumnsApart) {
    std::istringstream lines(fm_formats_listing());
    std::string line;
    size_t listed = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        FmFormat format = fm_format_by_name(name.c_str());
        ASSERT_NE(format, FM_NONE) << line;
        std::set<std::string> seen;
        while (words >> word) seen.insert(word);
        EXPECT_EQ(seen.count("read"), fm_can_read(format) ? 1u : 0u) << line;
        EXPECT_EQ(seen.count("write"), fm_can_write(format) ? 1u : 0u) << line;
        ++listed;
    }
    const std::string names = fm_format_names();
    EXPECT_EQ(listed, static_cast<size_t>(std::count(names.begin(), names.end(), ',')) + 1u);
}

TEST(FontFormats, CSourceNamesEachGlyph) {
    FmFont fnt = font_of(std::string(752, '\x18'), "a.fnt", FM_FNT);
    FmWriteOptions options;
    options.name = "my-font";
    std::string c = written(fnt, FM_C, options);
    EXPECT_NE(c.find("static const unsigned char my_font[94][8] = {\n"), std::string::npos) << c;
    EXPECT_NE(c.find("{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}, /* 0x41 'A' */\n"), std::string::npos);
    FmFont psf = font_of(data_console_font("Lat2-VGA8.psf.gz"));
    EXPECT_NE(written(psf, FM_C, options).find("my_font[256][8]"), std::string::npos);
}

TEST(FontFormats, RawDumpsByTheirSize) {
    struct Case {
        size_t size;
        int32_t first;
        uint32_t first_code;
    };
    for (const Case& c : {Case{768, -1, 0x20}, Case{1024, -1, 0}, Case{2048, -1, 0}, Case{4096, -1, 0},
                          Case{800, 0x40, 0x40}}) {
        std::string bytes(c.size, '\0');
        bytes[0] = '\x81';
        FmFont font;
        std::string error;
        FmReadOptions options{FM_RAW, c.first};
        ASSERT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "r", options, &font, &error))
            << error;
        EXPECT_EQ(font.glyphs.size(), c.size / 8);
        EXPECT_EQ(font.glyphs[0].number, c.first_code);
        EXPECT_EQ(fm_glyph_for(font, c.first_code)->rows[0], 0x81);
    }
}

// Every reader's bad inputs: the message names the file, where and what.
TEST(FontFormats, BadInputsGiveTheirMessage) {
    for (const BadInput& c : bad_inputs()) {
        SCOPED_TRACE(c.what);
        std::string error = read_error(c.bytes, "BAD", c.from);
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// A glyph without a code goes to BDF as ENCODING -1 with its index; blank
// ones (unused places) are left out.
TEST(FontFormats, GlyphsWithoutCodesInBdf) {
    std::string rows = std::string(8, '\x18') + std::string(8, '\x66') + std::string(8, '\0');
    FmFont font = font_of(psf2(3, 8, 8, 8, 1, rows + "A\xFF\xFF\xFF"));
    std::string out = written(font, FM_BDF);
    EXPECT_NE(out.find("CHARS 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ENCODING -1 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ENCODING -1 2\n"), std::string::npos) << out;
    FmFont back = font_of(out);
    ASSERT_EQ(back.glyphs.size(), 1u);
    ASSERT_EQ(back.unnumbered.size(), 1u);
    EXPECT_TRUE(back.unnumbered[0].codes.empty());
    EXPECT_EQ(back.unnumbered[0].number, 1u);
    EXPECT_EQ(back.unnumbered[0].rows[0], 0x66);
}

// A new PSF has the 256 or 512 glyphs a console loads. From a Unicode-mapped
// font identical dots are one glyph with all their code points in the order
// first seen, and a glyph without a code is kept; from a font of plain codes
// glyph c holds code c. More than 512 glyphs are refused.
TEST(FontFormats, NewPsfHasTheGlyphCountsAConsoleLoads) {
    const std::string a = "183C66667E666600", b = "7C66667C66667C00";
    const std::string same_as_a = "0041:" + a + "\n0042:" + b + "\n0391:" + a + "\n0410:" + a + "\n";
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        FmWriteOptions options;
        options.psf_version = version;
        FmFont merged = font_of(written(font_of(same_as_a), FM_PSF, options));
        ASSERT_EQ(merged.glyphs.size(), 256u);
        // Codes below 0x100 keep their places; the others join the glyph of their dots.
        EXPECT_EQ(merged.glyphs[0x41].codes, (std::vector<uint32_t>{0x41, 0x391, 0x410}));
        EXPECT_EQ(merged.glyphs[0x42].codes, std::vector<uint32_t>{0x42});
        EXPECT_EQ(code_map(merged), code_map(font_of(same_as_a)));

        // Eight glyphs of a PSF, one without a code, through BDF.
        std::string rows, table;
        for (int g = 0; g < 8; ++g) rows += std::string(8, static_cast<char>(0x11 * (g + 1)));
        for (int g = 0; g < 7; ++g) table += std::string(1, static_cast<char>('A' + g)) + "\xFF";
        FmFont eight = font_of(psf2(8, 8, 8, 8, 1, rows + table + "\xFF"));
        FmFont back = font_of(written(font_of(written(eight, FM_BDF)), FM_PSF, options));
        ASSERT_EQ(back.glyphs.size(), 256u);
        EXPECT_EQ(code_map(back), code_map(eight));
        // "A" to "G" at 0x41 to 0x47, the glyph without a code at the first free place.
        EXPECT_EQ(back.glyphs[0x41].rows[0], 0x11);
        EXPECT_EQ(back.glyphs[0].rows[0], 0x88);
        EXPECT_TRUE(back.glyphs[0].codes.empty());

        // 300 distinct glyphs take 512; of 513 the last is past what a console loads.
        std::string hex;
        for (int code = 0; code < 513; ++code) {
            char line[32];
            std::snprintf(line, sizeof line, "%04X:%016X\n", 0x4E00 + code, code + 1);
            hex += line;
        }
        EXPECT_EQ(font_of(written(font_of(hex.substr(0, 300 * 22)), FM_PSF, options)).glyphs.size(), 512u);
        std::vector<uint8_t> out;
        std::string error;
        FmFont first_512 = font_of(written(font_of(hex), FM_PSF, options));
        EXPECT_EQ(first_512.glyphs.size(), 512u);
        EXPECT_NE(fm_glyph_for(first_512, 0x4E00 + 511), nullptr);
        EXPECT_EQ(fm_glyph_for(first_512, 0x4E00 + 512), nullptr);

        // Plain codes: the editor's file and raw dumps put glyph c at index
        // c; the editor's file maps them to their code points, a dump has no table.
        FmFont fnt = font_of(read_file(test_data("fonts/clI8x8.fnt")));
        FmFont from_fnt = font_of(written(fnt, FM_PSF, options));
        ASSERT_EQ(from_fnt.glyphs.size(), 256u);
        for (uint32_t code = 0x21; code <= 0x7E; ++code)
            EXPECT_EQ(from_fnt.glyphs[code].codes, std::vector<uint32_t>{code}) << code;
        EXPECT_EQ(code_map(from_fnt), code_map(fnt));
        std::string dump(512 * FM_CELL, '\0');
        dump[0x1FF * FM_CELL] = '\x3C';
        FmReadOptions raw;
        raw.from = FM_RAW;
        FmFont big;
        ASSERT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(dump.data()), dump.size(), "dump", raw, &big, &error));
        FmFont from_dump = font_of(written(big, FM_PSF, options));
        ASSERT_EQ(from_dump.glyphs.size(), 512u);
        EXPECT_EQ(from_dump.glyphs[0x1FF].rows[0], 0x3C);
        // Numbers past 511 are past a console font's places: not written.
        raw.first = 0x20;
        ASSERT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(dump.data()), dump.size(), "dump", raw, &big, &error));
        FmFont shifted = font_of(written(big, FM_PSF, options));
        ASSERT_EQ(shifted.glyphs.size(), 256u);
        EXPECT_FALSE(shifted.unicode);
        EXPECT_EQ(shifted.glyphs[0x20].rows[0], 0);
        EXPECT_EQ(fm_glyph_for(shifted, 0x21F), nullptr);
        FmFont wide;
        wide.numbering = FM_BY_CODE;
        for (uint32_t code = 0; code < 513; ++code) {
            FmGlyph glyph;
            glyph.number = 0x1000 + code;
            glyph.rows[0] = static_cast<uint8_t>(code);
            glyph.rows[1] = static_cast<uint8_t>(code >> 8);
            wide.glyphs.push_back(glyph);
        }
        FmLoss loss;
        ASSERT_TRUE(fm_save_over(wide, "wide.psf", FM_PSF, options, nullptr, 0, &out, &loss, &error)) << error;
        EXPECT_EQ(loss.glyphs, 1u);
        EXPECT_EQ(loss.why, "a console font holds 512 glyphs");
    }
}

// A PSF2 with glyphs smaller than 8x8 and a PSF1 without a table: codes are
// glyph indices, rows as stored.
TEST(FontFormats, SmallAndTablelessPsf) {
    std::string rows(6, '\x7C');
    FmFont small = font_of(psf2(1, 6, 6, 5, 1, rows + "A\xFF"));
    ASSERT_EQ(small.glyphs.size(), 1u);
    EXPECT_EQ(small.width, 5);
    EXPECT_EQ(small.height, 6);
    EXPECT_EQ(code_map(small)['A'], rows + std::string(2, '\0'));
    std::string plain = std::string("\x36\x04\x00\x08", 4) + std::string(256 * 8, '\0');
    plain[4 + 'B' * 8] = '\x42';
    FmFont tableless = font_of(plain);
    EXPECT_FALSE(tableless.unicode);
    EXPECT_EQ(fm_glyph_for(tableless, 'B')->rows[0], 0x42);
}

}  // namespace
