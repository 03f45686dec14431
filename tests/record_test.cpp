// --record: a session written as a script with the screen's digest after
// each change; replayed headless every expect passes, and a recording
// changed by hand stops at the first line whose screen differs, with a
// status of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "support/kalmo_run.h"

namespace {

constexpr int STATUS_SCREEN_DIFFERS = 4;

// Dots set, an Edit Fill, a pull-down moved in with SHIFT, the view paged,
// undo, a drag in Dot mode: a little of every kind of input.
constexpr const char* SESSION =
    "\"d\"; \"z\"; right; \"x\"; shift+esc; move 8 0; \"e\" \"f\"; right; down; \"e\"; esc; "
    "hold shift; return; down; release shift; esc; pgdn; \"d\" \"z\"; esc; home; ctrl+z; "
    "\"d\"; hold left; move 8 0; move 0 8; release left; esc";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string sha256_of(const std::string& path) {
    RunResult r = run_command({"sha256sum", path});
    return r.out.substr(0, r.out.find(' '));
}

struct Recorded {
    std::string dir, path, text;
};

Recorded record(const std::string& keys, const std::vector<std::string>& extra = {}) {
    Recorded rec;
    rec.dir = make_temp_dir();
    rec.path = rec.dir + "/session.kms";
    std::vector<std::string> args = {"--headless", "--record", rec.path, "--keys", keys};
    args.insert(args.end(), extra.begin(), extra.end());
    RunOptions options;
    options.cwd = rec.dir;
    RunResult r = run_kalmo(args, options);
    EXPECT_EQ(r.status, 0) << r.err;
    rec.text = read_file(rec.path);
    return rec;
}

RunResult replay(const Recorded& rec, const std::string& script, const std::vector<std::string>& extra = {}) {
    write_file(rec.dir + "/replay.kms", script);
    std::vector<std::string> args = {"--headless", "--script", rec.dir + "/replay.kms"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunOptions options;
    options.cwd = rec.dir;
    return run_kalmo(args, options);
}

TEST(Record, AHeadlessSessionReplaysWithEveryExpectPassing) {
    Recorded rec = record(SESSION);
    int expects = 0;
    for (const std::string& line : lines_of(rec.text)) expects += line.rfind("expect ", 0) == 0;
    EXPECT_GT(expects, 15) << rec.text;
    RunResult r = replay(rec, rec.text);
    EXPECT_EQ(r.status, 0) << r.err << rec.text;
    EXPECT_EQ(r.err, "");
    // The replay ends on the screen the session ended on.
    const Screen session = run_and_snap(SESSION);
    RunResult snapped = replay(rec, rec.text + "snap " + rec.dir + "/end.snap\n");
    ASSERT_EQ(snapped.status, 0) << snapped.err;
    EXPECT_EQ(count_differences(read_snap(rec.dir + "/end.snap"), session), 0);
}

TEST(Record, TheHeaderNamesTheVersionTheFontTheConfigurationAndTheHost) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/KALMO.CFG", "MOUSE 16\r\nINFO ; the info line\n");
    const std::string font = test_data("fonts/clI8x8.fnt");
    Recorded rec;
    rec.dir = dir;
    rec.path = dir + "/s.kms";
    RunOptions options;
    options.cwd = dir;
    RunResult r = run_kalmo({"--headless", "--no-mouse", "--record", rec.path, "--keys", "\"d\"; \"z\"", font}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(read_file(rec.path));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "# kalmo " KALMO_VERSION ": a recording; replay it with kalmo --headless --script FILE " + font);
    EXPECT_EQ(lines[1], "# font: " + font + " sha256 " + sha256_of(font));
    EXPECT_EQ(lines[2], "# KALMO.CFG:");
    EXPECT_EQ(lines[3], "#   MOUSE 16\\x0D");
    EXPECT_EQ(lines[4], "#   INFO ; the info line");
    EXPECT_EQ(lines[5], "# host: headless --headless --no-mouse --keys \"d\"; \"z\"");
    EXPECT_EQ(lines[6].rfind("expect ", 0), 0u);
    // Replayed with the same font, options and configuration: every expect passes.
    rec.text = read_file(rec.path);
    EXPECT_EQ(replay(rec, rec.text, {"--no-mouse", font}).status, 0);
    // With another font the first expect already differs.
    RunResult other = replay(rec, rec.text, {"--no-mouse"});
    EXPECT_EQ(other.status, STATUS_SCREEN_DIFFERS);
    EXPECT_EQ(other.err, "kalmo: " + rec.dir + "/replay.kms line 7: the screen differs from the recording\n");
}

// A key changed by hand: the run stops at the first expect after it, with
// its own status and the line named; the lines before it have run.
TEST(Record, AnEditedRecordingFailsAtTheRightLine) {
    Recorded rec = record(SESSION);
    std::vector<std::string> lines = lines_of(rec.text);
    size_t changed = 0;
    for (size_t i = 0; i < lines.size() && !changed; ++i)
        if (lines[i] == "right") {
            lines[i] = "left";
            changed = i;
        }
    ASSERT_NE(changed, 0u) << rec.text;
    size_t next_expect = changed + 1;
    while (next_expect < lines.size() && lines[next_expect].rfind("expect ", 0) != 0) ++next_expect;
    ASSERT_LT(next_expect, lines.size());
    std::string edited;
    for (const std::string& line : lines) edited += line + "\n";
    RunResult r = replay(rec, edited);
    EXPECT_EQ(r.status, STATUS_SCREEN_DIFFERS) << r.err;
    EXPECT_EQ(r.err, "kalmo: " + rec.dir + "/replay.kms line " + std::to_string(next_expect + 1) +
                         ": the screen differs from the recording\n");
}

TEST(Record, ExpectIsTheSha256OfTheSnap) {
    const std::string dir = make_temp_dir();
    RunOptions options;
    options.cwd = dir;
    RunResult snap = run_kalmo({"--headless", "--keys", "\"d\"; snap s.snap"}, options);
    ASSERT_EQ(snap.status, 0) << snap.err;
    const std::string hash = sha256_of(dir + "/s.snap");
    std::string upper = hash;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(run_kalmo({"--headless", "--keys", "\"d\"; expect " + hash}, options).status, 0);
    EXPECT_EQ(run_kalmo({"--headless", "--keys", "\"d\"; expect " + upper}, options).status, 0);
    EXPECT_EQ(run_kalmo({"--headless", "--keys", "expect " + hash}, options).status, STATUS_SCREEN_DIFFERS);
}

TEST(Record, ABadExpectOrRecordIsRefusedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--keys", "expect"}, "kalmo: --keys line 1: expect needs the screen's SHA-256 (64 hex digits)\n"},
        {{"--headless", "--keys", "expect 12ab"}, "kalmo: --keys line 1: expect 12ab: not a SHA-256 of 64 hex digits\n"},
        {{"--headless", "--keys", "expect " + std::string(64, 'g')},
         "kalmo: --keys line 1: expect " + std::string(60, 'g') + "...: not a SHA-256 of 64 hex digits\n"},
        {{"--headless", "--record", "/nonexistent/dir/r.kms", "--keys", "esc"},
         "kalmo: --record /nonexistent/dir/r.kms: No such file or directory\n"},
        {{"--headless", "--record"}, "kalmo: option --record needs a value\n"},
    };
    // Never written over the script it runs or the font it starts from.
    const std::string dir = make_temp_dir();
    write_file(dir + "/s.kms", "esc\n");
    write_file(dir + "/f.fnt", std::string(752, '\x55'));
    RunOptions options;
    options.cwd = dir;
    RunResult script = run_kalmo({"--headless", "--record", "s.kms", "--script", "./s.kms"}, options);
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(script.err, "kalmo: --record s.kms: is the script ./s.kms\n");
    RunResult font = run_kalmo({"--headless", "--record", "./f.fnt", "--keys", "esc", "f.fnt"}, options);
    EXPECT_EQ(font.status, 2);
    EXPECT_EQ(font.err, "kalmo: --record ./f.fnt: is the font file given at start\n");
    EXPECT_EQ(read_file(dir + "/s.kms"), "esc\n");
    EXPECT_EQ(read_file(dir + "/f.fnt"), std::string(752, '\x55'));
    // Also where the font's name leads to the file only in upper case.
    write_file(dir + "/UP.FNT", std::string(752, '\x33'));
    RunResult upper = run_kalmo({"--headless", "--record", "UP.FNT", "--keys", "esc", "up.fnt"}, options);
    EXPECT_EQ(upper.status, 2);
    EXPECT_EQ(upper.err, "kalmo: --record UP.FNT: is the font file given at start\n");
    EXPECT_EQ(read_file(dir + "/UP.FNT"), std::string(752, '\x33'));
    for (const Case& c : cases) {
        RunResult r = run_kalmo(c.args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_EQ(r.err, c.err);
    }
}

// A write that fails on the way (here a file size limit) is said once; the
// session goes on, the recording is cut back to its whole lines, replays as
// far as it goes, and the run's status is not success.
TEST(Record, AWriteThatFailsOnTheWayEndsTheRecordingAndTheRunFails) {
    const std::string dir = make_temp_dir();
    std::string keys = SESSION;
    for (int i = 0; i < 40; ++i) keys += "; \"d\"; \"z\"; right; esc";
    RunOptions options;
    options.cwd = dir;
    options.file_size_limit = 2048;
    RunResult r = run_kalmo({"--headless", "--log", "run.log", "--record", "r.kms", "--keys", keys}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kalmo: --record r.kms: can not write: File too large\n");
    EXPECT_NE(read_file(dir + "/run.log").find("exit 2\n"), std::string::npos);
    const std::string text = read_file(dir + "/r.kms");
    ASSERT_GT(text.size(), 1000u);
    EXPECT_LE(text.size(), 2048u);
    EXPECT_EQ(text.back(), '\n');
    RunOptions in_dir;
    in_dir.cwd = dir;
    RunResult again = run_kalmo({"--headless", "--script", "r.kms"}, in_dir);
    EXPECT_EQ(again.status, 0) << again.err;
}

}  // namespace
