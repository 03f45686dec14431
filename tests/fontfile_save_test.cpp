// Save, end to end: new files, existing files, every way writing can fail,
// and the names the user types, checked on disk byte for byte and on screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fontfile_support.h"

namespace {

using namespace fontfile_test;

const std::string LAT = real_font("Lat7-VGA8.fnt");
const std::string UNI = real_font("Uni1-VGA8.fnt");

std::string upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// A new file is made under the name as typed; the name is shown upper-cased
// (and offered so by the next Save, which rewrites that same file).
TEST(FontFileSave, NewFileIsCreatedUnderTheNameAsTyped) {
    Session s;
    std::string to_exclamation;
    for (int i = 0; i < 8; ++i) to_exclamation += " right;";
    s.run(save_keys("new.fnt") + "; " + s.shot("band") + "; esc; \"d\";" + to_exclamation + " \"z\"; esc; " +
          "\"f\"; \"s\"; " + s.shot("offered") + "; return; \"y\"");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("band"), file_band()));
    EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", "NEW.FNT")));
    EXPECT_EQ(entries(s.dir), std::vector<std::string>{"new.fnt"});
    EXPECT_NE(read_file(s.path("new.fnt")), default_font());
}

// A real font loaded and saved under a new name comes out byte for byte;
// the field offers the name the font was loaded under.
TEST(FontFileSave, RealFontsRoundTrip) {
    for (const char* name : {"Uni1-VGA8.fnt", "Lat7-VGA8.fnt", "clI8x8.fnt"}) {
        SCOPED_TRACE(name);
        Session s;
        const std::string font = real_font(name);
        write_file(s.path("IN.FNT"), font);
        s.run("\"f\"; \"s\"; " + s.shot("offered") + backspaces(6) + "; \"out.fnt\"; return", {"in.fnt"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", "IN.FNT")));
        EXPECT_EQ(read_file(s.path("out.fnt")), font);
        EXPECT_EQ(read_file(s.path("IN.FNT")), font);
    }
}

// What is saved is the canvas: a dot set in the cell of "!" is in the file,
// one in the cell of 0x20 is not.
TEST(FontFileSave, WritesTheCanvasAsEdited) {
    Session s;
    std::string to_exclamation;
    for (int i = 0; i < 8; ++i) to_exclamation += " right";
    s.run("\"d\"; \"z\";" + to_exclamation + "; \"z\"; esc; " + save_keys("edited.fnt"));
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    std::string want = default_font();
    want[0] = static_cast<char>(want[0] | 0x80);
    EXPECT_EQ(read_file(s.path("edited.fnt")), want);
}

TEST(FontFileSave, ExistingFileIsReplacedOnlyWhenConfirmed) {
    struct Case {
        const char* answer;
        bool replaced;
    };
    const Case cases[] = {{"\"n\"", false}, {"esc", false}, {"\"Y\"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Session s;
        write_file(s.path("OLD.FNT"), LAT);
        s.run(save_keys("old.fnt") + "; " + s.shot("question") + "; " + c.answer + "; " + s.shot("after"));
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("question"), band("File \"OLD.FNT\" exists : Overwrite OK?", "No  Yes")));
        EXPECT_TRUE(band_is(s.snap("after"), file_band()));
        EXPECT_EQ(read_file(s.path("OLD.FNT")), c.replaced ? default_font() : LAT);
        EXPECT_EQ(entries(s.dir), std::vector<std::string>{"OLD.FNT"});
    }
}

// An existing file found under another case is the one asked about and replaced.
TEST(FontFileSave, ExistingLowerCaseFileIsReplacedInPlace) {
    Session s;
    write_file(s.path("font.dat"), LAT);
    s.run(save_keys("font.dat") + "; " + s.shot("question") + "; \"y\"");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("question"), band("File \"FONT.DAT\" exists : Overwrite OK?", "No  Yes")));
    EXPECT_EQ(entries(s.dir), std::vector<std::string>{"font.dat"});
    EXPECT_EQ(read_file(s.path("font.dat")), default_font());
}

// Targets that can not be written as a regular file: the open error, and
// whatever was there stays as it was.
TEST(FontFileSave, TargetsThatCanNotBeOpened) {
    struct Case {
        const char* what;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"in a missing directory", "nodir/x.fnt", "NODIR/X.FNT"},
        {"onto a directory", "adir", "ADIR"},
        {"onto a fifo", "apipe", "APIPE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::filesystem::create_directory(s.path("adir"));
        ASSERT_EQ(mkfifo(s.path("apipe").c_str(), 0600), 0);
        s.run(save_keys(c.typed) + "; " + s.shot("message") + "; return; " + s.shot("after"));
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("message"),
                            message_band("Save", std::string("File \"") + c.shown + "\" open error.")));
        EXPECT_TRUE(band_is(s.snap("after"), file_band()));
        EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"adir", "apipe"}));
        EXPECT_TRUE(std::filesystem::is_empty(s.path("adir")));
        EXPECT_TRUE(is_fifo(s.path("apipe")));
    }
}

// A folder we may not write: a new file can not be made there, and a file
// there that we may write can not be saved into itself either, since its
// journal can not be made beside it: a write error, the file untouched (run
// as the user nobody, since permissions do not stop root).
TEST(FontFileSave, FolderThatMayNotBeWritten) {
    if (const std::string why = why_nobody_can_not_run(); !why.empty()) GTEST_SKIP() << why;
    Session s;
    s.as_nobody = true;
    std::filesystem::create_directory(s.path("locked"));
    write_file(s.path("locked/OLD.FNT"), LAT);
    give_to_nobody(s.dir);
    ASSERT_EQ(chmod(s.path("locked").c_str(), 0555), 0);
    // A new file there, then the old one (the field offers LOCKED/NEW.FNT).
    s.run(save_keys("locked/new.fnt") + "; " + s.shot("new") + "; return; \"s\"" + backspaces(7) +
          "; \"old.fnt\"; return; \"y\"; " + s.shot("old"));
    chmod(s.path("locked").c_str(), 0755);
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("new"), message_band("Save", "File \"LOCKED/NEW.FNT\" open error.")));
    EXPECT_TRUE(band_is(s.snap("old"), message_band("File \"LOCKED/OLD.FNT\" exists : Overwrite OK?",
                                                    "File \"LOCKED/OLD.FNT\":write error.")));
    EXPECT_EQ(read_file(s.path("locked/OLD.FNT")), LAT);
    EXPECT_EQ(entries(s.path("locked")), std::vector<std::string>{"OLD.FNT"});
}

// Writes fail once N bytes are written (the tests' preloaded write faults): the old file
// survives byte for byte, a new one is not left half written.
TEST(FontFileSave, WriteFailureKeepsTheOldFile) {
    struct Case {
        int limit;
        bool existing;
    };
    const Case cases[] = {{0, true}, {100, true}, {751, true}, {100, false}, {751, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + (c.existing ? " over an old file" : " new file"));
        Session s;
        if (c.existing) write_file(s.path("OLD.FNT"), LAT);
        s.run(save_keys("old.fnt") + (c.existing ? "; \"y\"; " : "; ") + s.shot("message") + "; return; " +
                  s.shot("after"),
              {}, write_fault_env(s.dir, c.limit));
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        const std::string message = "File \"OLD.FNT\":write error.";
        EXPECT_TRUE(band_is(s.snap("message"),
                            message_band(c.existing ? "File \"OLD.FNT\" exists : Overwrite OK?" : "Save", message)));
        EXPECT_TRUE(band_is(s.snap("after"), file_band()));
        if (c.existing) {
            EXPECT_EQ(read_file(s.path("OLD.FNT")), LAT);
            EXPECT_EQ(entries(s.dir), std::vector<std::string>{"OLD.FNT"});
        } else {
            EXPECT_TRUE(entries(s.dir).empty());
        }
    }
    // A limit the file stays within changes nothing.
    Session whole;
    whole.run(save_keys("new.fnt"), {}, write_fault_env(whole.dir, 752));
    EXPECT_EQ(read_file(whole.path("new.fnt")), default_font());
}

// The program itself has no switch that makes its writes fail: the variable
// an earlier version obeyed changes nothing.
TEST(FontFileSave, NoEnvironmentVariableMakesTheSaveFail) {
    Session s;
    s.run(save_keys("new.fnt"), {}, {"KALMO_TEST_WRITE_LIMIT=100"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(read_file(s.path("new.fnt")), default_font());
}

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The name as typed is looked for first, and the file it leads to (found, or
// created under the name as typed) is the one a later Save of the offered
// name rewrites: never another file whose name differs only in case. A file
// rewritten is a new inode; every other file keeps its own and its bytes.
TEST(FontFileSave, TheFileFoundOrCreatedIsTheFileSaved) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        std::string shown;      // the name offered by the next Save
        std::string loaded;     // the font on screen
        std::string rewritten;  // the file the Save wrote
    };
    const std::string save_offered = "\"f\"; \"s\"; return; \"y\"";
    const Case cases[] = {
        {"dup.fnt beside DUP.fnt", {"dup.fnt"}, save_offered, "DUP.FNT", LAT, "dup.fnt"},
        {"DUP.fnt beside dup.fnt", {"DUP.fnt"}, save_offered, "DUP.FNT", UNI, "DUP.fnt"},
        {"loaded from the File menu", {}, load_keys("DUP.fnt") + "; esc; " + save_offered, "DUP.FNT", UNI,
         "DUP.fnt"},
        {"sub/ beside Sub/", {"sub/a.fnt"}, save_offered, "SUB/A.FNT", LAT, "sub/a.fnt"},
        {"a new file beside the one loaded from sub/", {"sub/a.fnt"},
         "\"f\"; \"s\"" + backspaces(5) + "; \"new.fnt\"; return", "SUB/NEW.FNT", LAT, "sub/new.fnt"},
        {"a new file named on the command line", {"myedit.fnt"}, "return; " + save_offered, "MYEDIT.FNT",
         default_font(), "myedit.fnt"},
    };
    const std::vector<std::string> files = {"dup.fnt", "DUP.fnt", "sub/a.fnt", "Sub/a.fnt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::filesystem::create_directory(s.path("sub"));
        std::filesystem::create_directory(s.path("Sub"));
        write_file(s.path("dup.fnt"), LAT);
        write_file(s.path("DUP.fnt"), UNI);
        write_file(s.path("sub/a.fnt"), LAT);
        write_file(s.path("Sub/a.fnt"), UNI);
        std::vector<ino_t> before;
        for (const std::string& f : files) before.push_back(inode_of(s.path(f)));
        s.run(c.script + "; \"s\"; " + s.shot("offered") + "; esc", c.args);
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(preview_is(s.snap("offered"), preview(c.loaded)));
        EXPECT_EQ(read_file(s.path(c.rewritten)), c.loaded);
        EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", c.shown)));
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i]);
            EXPECT_EQ(inode_of(s.path(files[i])) != before[i], files[i] == c.rewritten);
        }
        EXPECT_EQ(entries(s.path("Sub")), std::vector<std::string>{"a.fnt"});
    }
}

// Typing stops at 63 characters; a name that long is then used as it
// stands, without the field being edited.
TEST(FontFileSave, SixtyThreeCharacterName) {
    const std::string typed = "a234567890b234567890c234567890d234567890e234567890f23456789.fnt" "XYZ";
    const std::string name = typed.substr(0, 63);
    Session s;
    s.run("\"f\"; \"s\"; \"" + typed + "\"; " + s.shot("full") + "; return; \"s\"; " + s.shot("question") +
          "; \"y\"");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("full"), name_band("Save", name)));
    // The question runs on past x 511, to the screen's edge, with the end of
    // the name: all of "Overwrite OK?" is there. Nothing of the long name
    // typed before stays beside "No  Yes".
    const std::string question = "File \"~" + upper(name).substr(14) + "\" exists : Overwrite OK?";
    EXPECT_EQ(question.size(), 80u);
    EXPECT_TRUE(band_is(s.snap("question"), band(question, "No  Yes")));
    EXPECT_EQ(entries(s.dir), std::vector<std::string>{name});
    EXPECT_EQ(read_file(s.path(name)), default_font());
}

TEST(FontFileSave, EscAtThePromptKeepsTheName) {
    Session s;
    write_file(s.path("IN.FNT"), LAT);
    s.run("\"f\"; \"s\"" + backspaces(3) + "; \"xyz\"; " + s.shot("edited") + "; esc; " + s.shot("back") +
              "; \"s\"; " + s.shot("offered") + "; esc",
          {"in.fnt"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("edited"), name_band("Save", "IN.xyz")));
    EXPECT_TRUE(band_is(s.snap("back"), file_band()));
    EXPECT_TRUE(band_is(s.snap("offered"), name_band("Save", "IN.FNT")));
    EXPECT_EQ(entries(s.dir), std::vector<std::string>{"IN.FNT"});
    EXPECT_EQ(read_file(s.path("IN.FNT")), LAT);
}

}  // namespace
