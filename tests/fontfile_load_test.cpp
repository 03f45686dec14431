// Load, end to end: files of every size and kind read through the File menu
// or named on the command line, seen on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fontfile_support.h"

namespace {

using namespace fontfile_test;

const std::string UNI = real_font("Uni1-VGA8.fnt");
const std::string LAT = real_font("Lat7-VGA8.fnt");

TEST(FontFileLoad, FilesOfEachLength) {
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"exactly 752 bytes", LAT, true},
        {"1000 bytes: the first 752 are the font", LAT + std::string(248, '\xAA'), true},
        {"751 bytes", LAT.substr(0, 751), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("FONT.FNT"), c.bytes);
        s.run(load_keys("font.fnt") + "; " + s.shot("band") + "; return; " + s.shot("after"));
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        if (c.loads) {
            EXPECT_TRUE(band_is(s.snap("band"), file_band()));
            EXPECT_TRUE(preview_is(s.snap("band"), preview(LAT)));
        } else {
            EXPECT_TRUE(band_is(s.snap("band"), message_band("Load", "File \"FONT.FNT\":read error.")));
            // The canvas the user had is still there, drawn again.
            EXPECT_TRUE(band_is(s.snap("after"), file_band()));
            EXPECT_TRUE(preview_is(s.snap("after"), preview(default_font())));
        }
        EXPECT_EQ(read_file(s.path("FONT.FNT")), c.bytes);
    }
}

// Names that can not be opened as a regular file: the message names them
// upper-cased, and the font loaded before stays on the canvas.
TEST(FontFileLoad, WhatCanNotBeOpenedLeavesTheCanvas) {
    struct Case {
        const char* what;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"missing", "nofont.fnt", "NOFONT.FNT"},
        {"directory", "adir", "ADIR"},
        {"fifo", "apipe", "APIPE"},
        {"in a missing directory", "nodir/font.fnt", "NODIR/FONT.FNT"},
        // A name too long for the message beside "Hit [Enter]." is shown by
        // its end; one that just fits is shown whole.
        {"long", "a-long-name-of-a-font-file-that-is-not-here-in-this-folder1.fnt",
         "~T-FILE-THAT-IS-NOT-HERE-IN-THIS-FOLDER1.FNT"},
        {"just fits", "a-name-that-just-fits-the-band-beside-it.fnt", "A-NAME-THAT-JUST-FITS-THE-BAND-BESIDE-IT.FNT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("UNI.FNT"), UNI);
        std::filesystem::create_directory(s.path("adir"));
        ASSERT_EQ(mkfifo(s.path("apipe").c_str(), 0600), 0);
        s.run(load_keys(c.typed) + "; " + s.shot("band") + "; return; " + s.shot("after"), {"uni.fnt"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("band"),
                            message_band("Load", std::string("Can not open File \"") + c.shown + "\".")));
        EXPECT_TRUE(preview_is(s.snap("after"), preview(UNI)));
        EXPECT_TRUE(is_fifo(s.path("apipe")));
    }
}

// Every Load that fails keeps the name of the font on screen, and the file
// behind it: Save then offers that name and rewrites that file, never the
// one that failed (a user's text file, say).
TEST(FontFileLoad, AFailedLoadKeepsTheNameOfTheFontOnScreen) {
    struct Case {
        const char* what;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"short", "notes.txt", "File \"NOTES.TXT\":read error."},
        {"missing", "nofont.fnt", "Can not open File \"NOFONT.FNT\"."},
        {"directory", "adir", "Can not open File \"ADIR\"."},
        {"not 8x8", "big.psf", "File \"BIG.PSF\":not an 8x8 font."},
    };
    const std::string notes = "call Anna\n";
    const std::string big = std::string("\x36\x04\x00\x21", 4) + std::string(256 * 33, '\0');  // 8x33
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("Lat.fnt"), LAT);
        write_file(s.path("notes.txt"), notes);
        write_file(s.path("big.psf"), big);
        std::filesystem::create_directory(s.path("adir"));
        s.run("\"d\"; right; right; right; right; right; right; right; right; \"z\"; esc; " + load_keys(c.typed) + "; " + s.shot("message") + "; return; \"s\"; " +
                  s.shot("offered") + "; return; \"y\"",
              {"lat.fnt"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("message"), message_band("Load", c.message)));
        EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", "LAT.FNT")));
        EXPECT_TRUE(read_file(s.path("notes.txt")) == notes);
        EXPECT_TRUE(read_file(s.path("big.psf")) == big);
        std::string edited = LAT;
        edited[0] = static_cast<char>(edited[0] | 0x80);  // the dot set: "!", top left
        EXPECT_TRUE(read_file(s.path("Lat.fnt")) == edited);
        EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"Lat.fnt", "adir", "big.psf", "notes.txt"}));
    }
}

// A full font clears the whole canvas first: dots drawn in the cells of
// 0x20 and 0x7F do not survive it, every other dot is set.
TEST(FontFileLoad, ClearsTheWholeCanvasFirst) {
    Session s;
    write_file(s.path("FULL.FNT"), std::string(FONT_BYTES, '\xFF'));
    std::string to_last_dot;
    for (int i = 0; i < 127; ++i) to_last_dot += " right";
    for (int i = 0; i < 47; ++i) to_last_dot += " down";
    s.run("\"d\"; \"z\";" + to_last_dot + "; \"z\"; esc; " + s.shot("drawn") + "; " + load_keys("full.fnt") +
          "; " + s.shot("loaded"));
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(preview_is(s.snap("drawn"), preview(default_font(), {{0, 0}, {127, 47}})));
    EXPECT_TRUE(preview_is(s.snap("loaded"), preview(std::string(FONT_BYTES, '\xFF'))));
}

// A lower-case name finds the file in whatever case it has on disk.
TEST(FontFileLoad, NamesAreFoundInAnyCase) {
    for (const char* on_disk : {"FONT.DAT", "font.dat", "Font.Dat"}) {
        SCOPED_TRACE(on_disk);
        Session s;
        write_file(s.path(on_disk), LAT);
        s.run(load_keys("font.dat") + "; " + s.shot("band"));
        EXPECT_TRUE(band_is(s.snap("band"), file_band()));
        EXPECT_TRUE(preview_is(s.snap("band"), preview(LAT)));
    }
}

TEST(FontFileLoad, EscAtThePromptKeepsTheCanvasAndEmptiesTheName) {
    Session s;
    write_file(s.path("UNI.FNT"), UNI);
    s.run("\"f\"; \"l\"; " + s.shot("prompt") + "; \"abc\"; esc; " + s.shot("back") + "; \"s\"; " +
              s.shot("save"),
          {"uni.fnt"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("prompt"), name_band("Load", "")));
    EXPECT_TRUE(band_is(s.snap("back"), file_band()));
    EXPECT_TRUE(preview_is(s.snap("back"), preview(UNI)));
    // Save offers an empty field now, not UNI.FNT.
    EXPECT_TRUE(band_is(s.snap("save"), name_band("Save", "")));
}

// The one argument names the font loaded at start-up, without a prompt.
TEST(FontFileLoad, FontNamedOnTheCommandLine) {
    // The longest name taken (a longer one is refused: cli_test).
    const std::string longest = "a234567890b234567890c234567890d234567890e234567890f23456789.fnt";
    ASSERT_EQ(longest.size(), 63u);
    std::string upper63 = longest;
    for (char& ch : upper63) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string font_on_screen;
    };
    const Case cases[] = {
        {"exact name", {"UNI.FNT"}, UNI},
        {"lower case", {"uni.fnt"}, UNI},
        {"63 characters", {longest}, LAT},
        {"two arguments are ignored", {"uni.fnt", "uni.fnt"}, default_font()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("UNI.FNT"), UNI);
        write_file(s.path(upper63), LAT);
        s.run(s.shot("start"), c.args);
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(preview_is(s.snap("start"), preview(c.font_on_screen)));
    }
}

TEST(FontFileLoad, CommandLineFontThatCanNotBeRead) {
    struct Case {
        const char* what;
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"missing", "none.fnt", "Can not open File \"NONE.FNT\"."},
        {"short", "short.fnt", "File \"SHORT.FNT\":read error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        write_file(s.path("SHORT.FNT"), UNI.substr(0, 700));
        s.run(s.shot("message") + "; return; " + s.shot("start"), {c.name});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        // Nothing had been drawn in the band before: the message is alone.
        EXPECT_TRUE(band_is(s.snap("message"), message_band("", c.message)));
        EXPECT_TRUE(preview_is(s.snap("start"), preview(default_font())));
    }
}

// An empty argument asks for the name before the first canvas display.
TEST(FontFileLoad, EmptyArgumentAsksForTheName) {
    Session s;
    write_file(s.path("UNI.FNT"), UNI);
    s.run(s.shot("asked") + "; esc; " + s.shot("kept"), {""});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("asked"), name_band("Load", "")));
    EXPECT_TRUE(preview_is(s.snap("kept"), preview(default_font())));

    Session typed;
    write_file(typed.path("UNI.FNT"), UNI);
    typed.run("\"uni.fnt\"; return; " + typed.shot("loaded"), {""});
    EXPECT_TRUE(preview_is(typed.snap("loaded"), preview(UNI)));
}

}  // namespace
