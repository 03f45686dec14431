// The File menu, end to end: Quit, Initialize, the command interpreter, the
// pull-down and the editor cursor moved while the menu is open.
#include <gtest/gtest.h>

#include <string>

#include "fontfile_support.h"

namespace {

using namespace fontfile_test;

const std::string UNI = real_font("Uni1-VGA8.fnt");

// The main menu loop's band: blocks, name and version in yellow, commands in white.
Screen main_band() {
    const std::string blocks(5, '\x7f');
    Screen s;
    draw_text(s, 0, 0, blocks + "  Kalmo  Version 0.50  " + blocks, YELLOW);
    draw_text(s, 0, 10, "File  Dot  Edit  Option", WHITE);
    return s;
}

TEST(FontFileMenu, QuitConfirmedEndsTheProgram) {
    for (const char* open_quit : {"\"q\"", "return; \"Q\""}) {
        SCOPED_TRACE(open_quit);
        Session s;
        s.run(std::string("\"f\"; ") + open_quit + "; " + s.shot("question") + "; \"y\"; " + save_keys("late.fnt"));
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("question"), band("Quit OK?", "No  Yes")));
        // The steps after Quit never ran.
        EXPECT_TRUE(entries(s.dir).empty());
        const std::string log = s.host_log();
        EXPECT_NE(log.find("display off"), std::string::npos) << log;
        EXPECT_NE(log.find("exit 0"), std::string::npos) << log;
    }
}

// Quit answered No goes back to the main menu loop, not to the File menu.
TEST(FontFileMenu, QuitNotConfirmedReturnsToTheMainMenu) {
    for (const char* answer : {"\"N\"", "esc"}) {
        SCOPED_TRACE(answer);
        Session s;
        s.run(std::string("\"f\"; \"Q\"; ") + answer + "; " + s.shot("back") + "; \"s\"; \"late.fnt\"; return");
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("back"), main_band()));
        EXPECT_TRUE(entries(s.dir).empty());
    }
}

TEST(FontFileMenu, InitializeNotConfirmedChangesNothing) {
    for (const char* answer : {"\"n\"", "esc"}) {
        SCOPED_TRACE(answer);
        Session s;
        write_file(s.path("UNI.FNT"), UNI);
        s.run("\"f\"; \"i\"; " + s.shot("question") + "; " + answer + "; " + s.shot("after") + "; \"s\"; " +
                  s.shot("save"),
              {"uni.fnt"});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("question"), band("Data initialize OK?", "No  Yes")));
        EXPECT_TRUE(band_is(s.snap("after"), file_band()));
        EXPECT_TRUE(preview_is(s.snap("after"), preview(UNI)));
        EXPECT_TRUE(band_is(s.snap("save"), name_band("Save", "UNI.FNT")));
    }
}

// Initialize: the default font on a cleared canvas, the name emptied, the
// editor cursor where it was (a dot set afterwards lands at (3, 1)).
TEST(FontFileMenu, InitializeConfirmedRestoresTheDefaultFont) {
    Session s;
    write_file(s.path("UNI.FNT"), UNI);
    s.run("right; right; right; down; \"d\"; \"z\"; esc; \"f\"; \"I\"; \"Y\"; " + s.shot("initialized") +
              "; \"s\"; " + s.shot("save") + "; \"init.fnt\"; return; esc; \"d\"; \"z\"; esc; " + s.shot("dot"),
          {"uni.fnt"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("initialized"), file_band()));
    EXPECT_TRUE(preview_is(s.snap("initialized"), preview(default_font())));
    EXPECT_TRUE(band_is(s.snap("save"), name_band("Save", "")));
    EXPECT_EQ(read_file(s.path("init.fnt")), default_font());
    EXPECT_TRUE(preview_is(s.snap("dot"), preview(default_font(), {{3, 1}})));
}

// The pull-down turns the chosen item into its command.
TEST(FontFileMenu, PullDownChoosesTheCommand) {
    struct Case {
        const char* keys;
        Screen want;
    };
    const Case cases[] = {
        {"return", name_band("Load", "")},
        {"down; return", name_band("Save", "")},
        {"down; down; down; down; return", band("Data initialize OK?", "No  Yes")},
        {"\"q\"", band("Quit OK?", "No  Yes")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.run(std::string("\"f\"; return; ") + c.keys + "; " + s.shot("band"));
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("band"), c.want));
    }
}

TEST(FontFileMenu, MotionMovesTheEditorCursor) {
    Session s;
    s.run("\"f\"; right; right; down; " + s.shot("moved") + "; esc; \"d\"; \"z\"; esc; " + s.shot("dot"));
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("moved"), file_band()));
    EXPECT_TRUE(preview_is(s.snap("dot"), preview(default_font(), {{2, 1}})));
}

// Ms-dos runs the user's command interpreter with no arguments and builds
// the screen again exactly as it was; one that can not start changes nothing.
TEST(FontFileMenu, CommandInterpreterAndBack) {
    Session s;
    const std::string shell = s.snaps + "/shell.sh";
    write_file(shell, "#!/bin/sh\necho \"$# $0\" > ran\n");
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    write_file(s.path("UNI.FNT"), UNI);
    s.run("right; right; down; \"f\"; " + s.shot("before") + "; \"m\"; " + s.shot("after") + "; \"M\"; " +
              s.shot("again"),
          {"uni.fnt"}, {"SHELL=" + shell});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(read_file(s.path("ran")), "0 " + shell + "\n");
    std::string first;
    EXPECT_EQ(count_differences(s.snap("after"), s.snap("before"), &first), 0) << first;
    EXPECT_EQ(count_differences(s.snap("again"), s.snap("before"), &first), 0) << first;
    const std::string log = s.host_log();
    size_t run = log.find("run " + shell);
    ASSERT_NE(run, std::string::npos) << log;
    EXPECT_LT(log.rfind("display off", run), run) << log;
    EXPECT_NE(log.find("display on", run), std::string::npos) << log;

    Session missing;
    missing.run("\"f\"; " + missing.shot("before") + "; \"m\"; " + missing.shot("after"), {},
                {"SHELL=kalmo-no-such-shell"});
    ASSERT_EQ(missing.result.status, 0) << missing.result.err;
    EXPECT_EQ(count_differences(missing.snap("after"), missing.snap("before"), &first), 0) << first;
}

// The command interpreter is looked for in the absolute directories of PATH
// alone: one of the same name in the working directory is never run, whether
// PATH names it by an empty entry, "." or another relative one.
TEST(FontFileMenu, TheShellIsFoundThroughPathOnly) {
    auto install = [](const std::string& path, const std::string& mark) {
        write_file(path, "#!/bin/sh\necho " + mark + " > " + mark + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    struct Case {
        const char* what;
        std::string path;  // BIN stands for a directory of the test's own
        bool on_path;
    };
    const Case cases[] = {
        {"a directory of PATH holds it", "BIN:/usr/bin:/bin", true},
        {"only the working directory holds it", "BIN:/usr/bin:/bin", false},
        {"an empty entry first", ":/usr/bin:/bin", false},
        {"an empty entry between", "/usr/bin::/bin", false},
        {"an empty entry last", "/usr/bin:/bin:", false},
        {"a dot entry", ".:/usr/bin:/bin", false},
        {"a relative entry", "./:sub/..:/usr/bin:/bin", false},
        {"an empty entry before the right one", ":BIN:/bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        const std::string bin = s.snaps + "/bin";
        std::filesystem::create_directory(bin);
        std::filesystem::create_directory(s.path("sub"));
        install(s.path("kalmo-test-shell"), "ran-here");
        if (c.on_path) install(bin + "/kalmo-test-shell", "ran-from-path");
        std::string path = c.path;
        if (size_t at = path.find("BIN"); at != std::string::npos) path.replace(at, 3, bin);
        s.run("\"f\"; \"m\"; " + s.shot("after"), {}, {"SHELL=kalmo-test-shell", "PATH=" + path});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_FALSE(file_exists(s.path("ran-here")));
        EXPECT_EQ(file_exists(s.path("ran-from-path")), c.on_path);
        EXPECT_TRUE(band_is(s.snap("after"), file_band()));
    }
}

}  // namespace
