// The other font formats in the editor: Load knows them by content, a file
// it knows but can not use is refused with a message, and Save writes the
// format its name's extension names, keeping what a richer file holds.
#include <gtest/gtest.h>

#include <cctype>

#include "fontfile_support.h"
#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;
using fontformats_test::code_map;
using fontformats_test::data_console_font;
using fontformats_test::font_of;
using fontformats_test::gunzip;

const std::string LAT = real_font("Lat7-VGA8.fnt");

// The same console fonts as PSF load to the glyphs of the editor's files
// made from them by another converter, with 0x20 and 0x7F, which those do
// not hold, from the PSF.
TEST(FontFileFormats, ConsoleFontsLoadByTheirContent) {
    struct Case {
        const char* psf;
        const char* fnt;
    };
    for (const Case& c : {Case{"Lat7-VGA8.psf.gz", "Lat7-VGA8.fnt"}, Case{"Uni1-VGA8.psf.gz", "Uni1-VGA8.fnt"}}) {
        SCOPED_TRACE(c.psf);
        Session s;
        write_file(s.path("CONSOLE.PSF.GZ"), data_console_font(c.psf));
        write_file(s.path("FONT.DAT"), data_console_font(c.psf));
        s.run(s.shot("start") + "; " + load_keys("font.dat") + "; " + s.shot("loaded"), {"console.psf.gz"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        const std::string fnt = real_font(c.fnt), psf = gunzip(data_console_font(c.psf));
        const Screen want = view_preview([&](int k) {
            return k == 0 || k == 95 ? fontformats_test::psf1_glyph(psf, static_cast<uint32_t>(0x20 + k)) : fnt.substr(static_cast<size_t>(k - 1) * 8, 8);
        });
        EXPECT_TRUE(preview_is(s.snap("start"), want));
        EXPECT_TRUE(band_is(s.snap("loaded"), file_band()));
        EXPECT_TRUE(preview_is(s.snap("loaded"), want));
    }
}

TEST(FontFileFormats, EveryFormatLoads) {
    Session s;
    write_file(s.path("lat.fnt"), LAT);
    for (const char* name : {"lat.psf", "lat.psf.gz", "lat.bdf", "lat.png", "lat.hex", "lat.draw"}) {
        RunOptions options;
        options.cwd = s.dir;
        RunResult r = run_convert({"lat.fnt", name}, options);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    for (const char* name : {"LAT.PSF", "LAT.PSF.GZ", "LAT.BDF", "LAT.PNG", "LAT.HEX", "LAT.DRAW"}) {
        SCOPED_TRACE(name);
        s.run(s.shot("loaded"), {name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(preview_is(s.snap("loaded"), preview(LAT)));
    }
}

// A hex or BDF file may start with a UTF-8 byte-order mark: it is skipped,
// the font loads as without it, and Save under the name offered keeps every
// glyph of it. kalmo-convert reads the same files.
TEST(FontFileFormats, AByteOrderMarkBeforeHexOrBdfIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const char* name : {"LAT2.HEX", "LAT2.BDF", "LAT2.DRAW"}) {
        SCOPED_TRACE(name);
        Session s;
        write_file(s.path("lat2.psf.gz"), data_console_font("Lat2-VGA8.psf.gz"));
        RunOptions in_dir;
        in_dir.cwd = s.dir;
        ASSERT_EQ(run_convert({"lat2.psf.gz", name}, in_dir).status, 0);
        const std::string plain = read_file(s.path(name));
        write_file(s.path(name), bom + plain);
        RunResult info = run_convert({"--info", name}, in_dir);
        ASSERT_EQ(info.status, 0) << info.err;
        const FmFont want = font_of(plain);
        EXPECT_NE(info.out.find("glyphs: " + std::to_string(want.glyphs.size()) + "\n"), std::string::npos) << info.out;
        s.run(s.shot("loaded") + "; \"f\"; \"s\"; return; \"y\"", {name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        const Screen shown = view_preview([&](int k) { return code_map(want)[static_cast<uint32_t>(0x20 + k)]; });
        EXPECT_TRUE(preview_is(s.snap("loaded"), shown));
        EXPECT_EQ(code_map(font_of(read_file(s.path(name)))), code_map(want));
    }
}

// Loads `bytes` as the file NAME (typed in lower case) over LAT.FNT: the
// message with a beep (naming the file as `shown`, else NAME), then the file
// band again and the canvas as it was.
void expect_load_refused(const std::string& name, const std::string& bytes, const std::string& shown = "") {
    Session s;
    write_file(s.path(name), bytes);
    write_file(s.path("LAT.FNT"), LAT);
    std::string typed = name;
    for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    s.run(load_keys(typed) + "; " + s.shot("band") + "; return; " + s.shot("after"), {"lat.fnt"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("band"),
                        message_band("Load", "File \"" + (shown.empty() ? name : shown) + "\":not an 8x8 font.")));
    EXPECT_NE(s.host_log().find("beep"), std::string::npos);
    EXPECT_TRUE(band_is(s.snap("after"), file_band()));
    EXPECT_TRUE(preview_is(s.snap("after"), preview(LAT)));
}

// A file of a known format that is no usable font (8 wide, 1 to 32 tall): the message with a
// beep, and the canvas as it was.
TEST(FontFileFormats, UnusableFilesAreRefusedWithTheirMessage) {
    const std::string psf33 = std::string("\x36\x04\x00\x21", 4) + std::string(256 * 33, '\0');
    const std::string gz = data_console_font("Lat7-VGA8.psf.gz");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"8x33 console font", psf33},
        {"PSF glyph table cut short", std::string("\x36\x04\x00\x08", 4) + std::string(1000, '\0')},
        {"PSF2 of width 9", std::string("\x72\xb5\x4a\x86", 4) + std::string(28, '\0')},
        {"corrupt gzip stream", gz.substr(0, 30) + std::string(800, 'x')},
        {"BDF without ENDCHAR", fontformats_test::bdf({fontformats_test::bdf_glyph("A", 65, "8 1 0 6", {"18"}, false)})},
        {"hex of 16x16 glyphs only", "0041:" + std::string(64, '0') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_load_refused("BAD.FNT", c.bytes);
    }
    // The longest name: its end is shown, so that the reason and "Hit [Enter]." fit the band.
    expect_load_refused("AVERYVERYVERYLONGDIRECTORYNAMETHATGOES_LAT15-TERMINUS16.PSF.GZ", psf33,
                        "~TORYNAMETHATGOES_LAT15-TERMINUS16.PSF.GZ");
}

// The table of bad inputs of every reader, as far as Load knows them by
// their content: each refused with the message, the canvas kept.
TEST(FontFileFormats, EveryReadersBadInputsKeepTheCanvas) {
    int checked = 0;
    for (const fontformats_test::BadInput& c : fontformats_test::bad_inputs()) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        if (c.bytes.size() == 752 || fm_detect(data, c.bytes.size()) == FM_NONE) continue;
        SCOPED_TRACE(c.what);
        expect_load_refused("BAD", c.bytes);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// 752 bytes are always the editor's own, whatever they start with.
TEST(FontFileFormats, A752ByteFileIsAlwaysTheEditorsOwn) {
    std::string bytes = LAT;
    bytes.replace(0, 4, std::string("\x36\x04\x00\x08", 4));
    Session s;
    write_file(s.path("FONT.PSF"), bytes);
    s.run(s.shot("loaded"), {"font.psf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(preview_is(s.snap("loaded"), preview(bytes)));
}

// Save writes the format the name says, compressed when it ends ".gz": a
// font loaded from such a file, edited and saved under the name offered, is
// that format again, and loads back with the edit. A name of a format that
// is only read is refused before anything is asked or written, and the file
// stays as it was.
TEST(FontFileFormats, SaveWritesTheFormatItsNameSays) {
    const std::string pcf = gunzip(read_file(test_data("pcf/clR8x8.pcf.gz")));
    const std::string refused = "Save writes fnt psf bdf png hex draw c raw.";
    for (const char* name : {"FONT.PCF", "FONT.PCF.GZ"}) {
        SCOPED_TRACE(name);
        Session s;
        const std::string bytes = std::string(name).size() > 8 ? read_file(test_data("pcf/clR8x8.pcf.gz")) : pcf;
        write_file(s.path(name), bytes);
        s.run("\"d\"; \"z\"; esc; \"f\"; \"s\"; return; " + s.shot("refused") + "; return; " + s.shot("after"), {name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("refused"), message_band("Save", "File \"" + std::string(name) + "\":" + refused)));
        EXPECT_TRUE(band_is(s.snap("after"), file_band()));
        EXPECT_TRUE(read_file(s.path(name)) == bytes);
        EXPECT_EQ(entries(s.dir), std::vector<std::string>{name});
    }
    std::string edited = LAT;
    edited[0] = static_cast<char>(edited[0] | 0x80);  // the dot set: "!", top left
    struct Case {
        const char* name;
        const char* format;  // what --info says of the file saved
    };
    for (const Case& c : {Case{"FONT.HEX.GZ", "hex, gzip"}, Case{"FONT.BDF.GZ", "bdf, gzip"},
                          Case{"FONT.DRAW.GZ", "draw, gzip"}, Case{"FONT.FNT.GZ", "fnt, gzip"},
                          Case{"FONT.PSF.GZ", "psf (PSF2), gzip"}}) {
        SCOPED_TRACE(c.name);
        Session s;
        write_file(s.path("lat.fnt"), LAT);
        RunOptions in_dir;
        in_dir.cwd = s.dir;
        ASSERT_EQ(run_convert({"lat.fnt", c.name}, in_dir).status, 0);
        std::remove(s.path("lat.fnt").c_str());
        s.run("\"d\"; right; right; right; right; right; right; right; right; \"z\"; esc; \"f\"; \"s\"; return; \"y\"",
              {c.name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        RunResult info = run_convert({"--info", c.name}, in_dir);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find(std::string("format: ") + c.format + "\n"), std::string::npos) << info.out;
        Session again;
        write_file(again.path(c.name), read_file(s.path(c.name)));
        again.run(again.shot("loaded"), {c.name});
        ASSERT_EQ(again.result.status, 0) << again.result.err;
        EXPECT_TRUE(preview_is(again.snap("loaded"), preview(edited)));
    }
}

// Save onto a console font replaces only glyphs 0x21 to 0x7E: every other
// byte of the file stays, compressed or not.
TEST(FontFileFormats, SaveRewritesAConsoleFontInPlace) {
    const std::string original = gunzip(data_console_font("Lat2-VGA8.psf.gz"));
    for (const char* name : {"LAT2.PSF", "LAT2.PSF.GZ"}) {
        SCOPED_TRACE(name);
        Session s;
        bool gz = std::string(name).find(".GZ") != std::string::npos;
        write_file(s.path(name), gz ? data_console_font("Lat2-VGA8.psf.gz") : original);
        // A dot set in the cell of "!" (the cursor starts in that of the
        // blank), then saved as the editor's file, which can not hold the
        // glyphs with dots outside "!" to "~", and onto the font.
        int len = static_cast<int>(std::string(name).size());
        s.run("\"d\"; right; right; right; right; right; right; right; right; right; \"z\"; esc; \"f\"; \"s\"" + backspaces(len) + "; \"x.fnt\"; return; " + s.shot("not-saved") + "; return; \"s\"" + backspaces(5) +
                  "; \"" + name + "\"; return; \"y\"",
              {name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        int outside = 0;
        for (int g = 0; g < 256; ++g)
            if ((g < 0x21 || g > 0x7E) && original.substr(4 + static_cast<size_t>(g) * 8, 8) != std::string(8, '\0'))
                ++outside;
        EXPECT_TRUE(band_is(s.snap("not-saved"),
                            message_band("Save", "File \"X.FNT\":" + std::to_string(outside) + " glyphs not saved.")));
        std::string saved = read_file(s.path(name));
        if (gz) saved = gunzip(saved);
        ASSERT_EQ(saved.size(), original.size());
        const size_t table = 4 + 256 * 8;  // a PSF1 of 256 glyphs: the Unicode table starts here
        EXPECT_TRUE(saved.substr(0, 4) == original.substr(0, 4));
        EXPECT_TRUE(saved.substr(table) == original.substr(table));
        auto want = code_map(font_of(original));
        auto got = code_map(font_of(saved));
        std::string fnt = read_file(s.path("x.fnt"));
        ASSERT_EQ(fnt.size(), 752u);
        for (auto& [code, rows] : want)
            if (code < 0x21 || code > 0x7E) {
                // Glyphs shared with an ASCII code change with it.
                bool shared = false;
                for (uint32_t c = 0x21; c <= 0x7E; ++c) shared |= want.count(c) && want[c] == rows && c != code;
                if (!shared) {
                    EXPECT_EQ(got[code], rows) << "code " << code;
                }
            }
        int edited = 0;
        for (uint32_t code = 0x21; code <= 0x7E; ++code) {
            if (!want.count(code)) continue;
            EXPECT_EQ(got[code], fnt.substr((code - 0x21) * 8, 8)) << "code " << code;
            edited += got[code] != want[code];
        }
        EXPECT_EQ(edited, 1);  // the dot set
    }
}

// Save onto a BDF keeps its comments, properties and other glyphs; only
// the glyphs that changed are written anew.
TEST(FontFileFormats, SaveRewritesABdfInPlace) {
    Session s;
    RunOptions options;
    options.stdin_text = LAT;
    RunResult made = run_convert({"--from", "fnt", "--to", "bdf", "-", "-"}, options);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string original = made.out;
    // A comment, and a glyph beyond the editor's.
    original.insert(original.find("\nFONT ") + 1, "COMMENT kept by Save\n");
    original.replace(original.find("CHARS 94"), 8, "CHARS 95");
    original.insert(original.find("ENDFONT"), fontformats_test::bdf_glyph("smile", 0x263A, "8 8 0 -1",
                                                                         {"3C", "42", "A5", "81", "A5", "99", "42", "3C"}));
    write_file(s.path("LAT.BDF"), original);
    s.run("\"d\"; right; right; right; right; right; right; right; right; right; \"z\"; esc; "
          "\"f\"; \"s\"; return; \"y\"",
          {"lat.bdf"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    std::string saved = read_file(s.path("LAT.BDF"));
    EXPECT_TRUE(saved != original);
    EXPECT_NE(saved.find("COMMENT kept by Save\n"), std::string::npos);
    EXPECT_NE(saved.find("STARTCHAR smile\nENCODING 9786\n"), std::string::npos);
    // Only the glyph of "!" differs.
    std::string bang = "STARTCHAR uni0021\n";
    size_t at = original.find(bang), end = original.find("ENDCHAR\n", at);
    size_t saved_at = saved.find(bang), saved_end = saved.find("ENDCHAR\n", saved_at);
    EXPECT_TRUE(saved.substr(0, saved_at) == original.substr(0, at));
    EXPECT_TRUE(saved.substr(saved_end) == original.substr(end));
    auto got = code_map(font_of(saved));
    EXPECT_EQ(got.size(), 95u);
    EXPECT_NE(got['!'], LAT.substr(0, 8));
}

// A new file of a richer format takes the glyphs beyond the editor's from the
// file loaded; with none loaded, they are blank.
TEST(FontFileFormats, NewFilesTakeTheOtherGlyphsFromTheFileLoaded) {
    Session s;
    write_file(s.path("LAT2.PSF.GZ"), data_console_font("Lat2-VGA8.psf.gz"));
    s.run("\"f\"; \"s\"" + backspaces(11) + "; \"new.bdf\"; return", {"lat2.psf.gz"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(code_map(font_of(read_file(s.path("new.bdf")))), code_map(font_of(data_console_font("Lat2-VGA8.psf.gz"))));

    Session d;
    d.run(save_keys("sheet.png") + "; \"s\"" + backspaces(9) + "; \"font.h\"; return");
    ASSERT_EQ(d.result.status, 0) << d.result.err;
    FmFont sheet = font_of(read_file(d.path("sheet.png")));
    EXPECT_EQ(fm_layout_field(sheet.source, "rows"), 6);
    std::vector<uint8_t> fnt;
    std::string error;
    ASSERT_TRUE(fm_write(sheet, FM_FNT, {}, &fnt, &error));
    EXPECT_EQ(std::string(fnt.begin(), fnt.end()), default_font());
    for (uint32_t blank : {0x20u, 0x7Fu})
        EXPECT_EQ(code_map(sheet)[blank], std::string(8, '\0'));
    EXPECT_NE(read_file(d.path("font.h")).find("static const unsigned char FONT[94][8] = {"), std::string::npos);
}

}  // namespace
