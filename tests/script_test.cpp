// The headless host's script language and its runs: every step and every
// error through the real program, and the timing of a run (key delivery,
// modifiers, idle rounds, mouse, log, watchdog) with a small system of the
// test's own run in-process.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_host.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/options.h"
#include "support/kalmo_run.h"

namespace {

// Splits at line ends. A closing newline adds no empty last line, but blank lines inside the text
// are kept: "a\n\nb\n" gives "a", "" and "b". Empty text gives an empty vector, so callers check
// for that before they use front() or back().
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Tells whether `wanted` is a subsequence of `lines`: other lines may stand between the matches,
// but the order must hold. One line satisfies one entry, so a second "display on" in `wanted`
// needs a second such line further down the log. An empty `wanted` is found in anything.
bool contains_in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line == wanted[next]) ++next;
    return next == wanted.size();
}

// Puts a log on one line for a failure message; "display on" and "exit 0" become "display on |
// exit 0 | ".
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + " | ";
    return s;
}

// ---- Through the real program ------------------------------------------------------

struct Logged {
    // Carries the program's status and output as run_kalmo gave them.
    RunResult result;
    std::vector<std::string> log;
    std::string dir;  // the working directory of the run
};

// Runs the program with a log and collects what it left behind. The options are taken by value
// because the working directory is filled in here. A test that needs files in place before the run
// sets options.cwd itself; otherwise the run gets a new temporary directory, whose name comes back
// in `dir` so that relative snap and png names can be found.
Logged run_logged(const std::vector<std::string>& script_args, RunOptions options = {}) {
    Logged r;
    r.dir = options.cwd.empty() ? make_temp_dir() : options.cwd;
    options.cwd = r.dir;
    std::string log = r.dir + "/host.log";
    std::vector<std::string> args{"--headless", "--log", log};
    args.insert(args.end(), script_args.begin(), script_args.end());
    r.result = run_kalmo(args, options);
    // The log can be read only now that run_kalmo has come back with the result: its last line is
    // the exit status.
    r.log = lines_of(read_file(log));
    return r;
}

// Each script here must be accepted and run through: status 0, nothing on standard error, and a
// log that opens with the display coming on and closes with "exit 0". The empty script is a valid
// one too, as are empty lines between semicolons.
TEST(ScriptSteps, EveryStepRunsToTheEnd) {
    const char* scripts[] = {
        "",
        "\"typed: \\\"quoted\\\" and \\\\ \"",
        "return esc; bs tab del; up down left right",
        "f1 f2 f3 f4 f5 f6 f7 f8 f9 f10; esc",
        "shift+a ctrl+z shift+esc ctrl+up shift+f1 ctrl+A",
        "hold shift ctrl left right; release shift ctrl left right",
        "hold left; release left; hold right; release right",
        "move 8 0; move -16 3; move 0 0",
        "idle 0; idle 5",
        "# only a comment; \"x\" # a comment after a step \"unclosed",
        "\"a;b#c\"; esc",  // ";" and "#" inside quotes are keys
        "snap s.bin; png s.png",
        "  esc  ;;  ; esc  ",
        "\"d\"; \"z\"; right; \"z\"; esc; snap s.bin",
    };
    for (const char* script : scripts) {
        Logged r = run_logged({"--keys", script});
        EXPECT_EQ(r.result.status, 0) << script << "\n" << r.result.err;
        EXPECT_EQ(r.result.err, "") << script;
        // Stops the test here on an empty log, because front() and back() below are undefined on
        // an empty vector.
        ASSERT_FALSE(r.log.empty()) << script;
        EXPECT_EQ(r.log.front(), "display on") << script;
        EXPECT_EQ(r.log.back(), "exit 0") << script;
    }
}

// Both files are asked for on one line, with no key read between them, so the two formats must
// hold the same picture pixel for pixel.
TEST(ScriptSteps, SnapAndPngWriteTheScreenOfTheSameStep) {
    Logged r = run_logged({"--keys", "esc; snap s.bin png s.png"});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    // 640 x 400 pixels at three bits each come to 96000 bytes: 256000 * 3 / 8.
    EXPECT_EQ(read_file(r.dir + "/s.bin").size(), 96000u);
    Screen snap = read_snap(r.dir + "/s.bin");
    Screen png = read_png(r.dir + "/s.png");  // throws unless it is a 640x400 PNG
    std::string first;
    EXPECT_EQ(count_differences(png, snap, &first), 0) << first;
}

// Reads the PNG with libpng directly rather than through read_png, to check the exact channel
// values against the colour numbers of the snap taken in the same step.
TEST(ScriptSteps, PngHasExactlyTheEightColours) {
    // Colour bits blue 1, green 2, red 4; each channel 0 or 255.
    Logged r = run_logged({"--keys", "snap s.bin png s.png"});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    Screen snap = read_snap(r.dir + "/s.bin");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (r.dir + "/s.png").c_str()));
    // The format has to be set after the header is read, which fills in the file's own format, and
    // before PNG_IMAGE_SIZE, which works out the buffer size from it. RGB gives three bytes a
    // pixel, which the index i * 3 below relies on.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // The sizes are asserted before the loop because it walks the snap's pixels and uses the same
    // index into the PNG's buffer.
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 400u);
    int wrong = 0;
    // One bit for each colour number met: colours 0, 2 and 7 would give 0x85, three bits set.
    unsigned colours_seen = 0;
    for (size_t i = 0; i < snap.pixels.size(); ++i) {
        int c = snap.pixels[i];
        colours_seen |= 1u << c;
        // The colour number is spread over the channels in RGB order, so bit 4 comes first. Colour
        // 5 (red and blue) must be 255, 0, 255.
        const uint8_t want[3] = {static_cast<uint8_t>(c & 4 ? 255 : 0), static_cast<uint8_t>(c & 2 ? 255 : 0),
                                 static_cast<uint8_t>(c & 1 ? 255 : 0)};
        if (rgb[i * 3] != want[0] || rgb[i * 3 + 1] != want[1] || rgb[i * 3 + 2] != want[2]) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // On a screen of one or two colours a swapped pair of channels could go unnoticed, so at least
    // three different colours must have been compared.
    EXPECT_GT(__builtin_popcount(colours_seen), 2) << "the screen shows too few colours to tell";
}

// Compares three snaps: `same` must equal `before` although "d" stands ahead of it on its line,
// because a line's keys are queued and the snap is taken before the program reads them. `after`
// must differ, since the next line starts once "d" has been handled.
TEST(ScriptSteps, TheStepsOfALineHappenBeforeItsKeysAreRead) {
    // The snap on the line of "d" still shows the main menu; the next line's
    // snap shows what "d" did.
    Logged r = run_logged({"--keys", "snap before.bin; \"d\" snap same.bin; snap after.bin"});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    std::string before = read_file(r.dir + "/before.bin"), same = read_file(r.dir + "/same.bin"),
                after = read_file(r.dir + "/after.bin");
    ASSERT_EQ(before.size(), 96000u);
    EXPECT_EQ(same, before);
    EXPECT_NE(after, before);
}

// Mixes the three sources in one run. The snaps have relative names and so land in options.cwd,
// which is also where the first script is kept. A comment line and a blank line in the file, and a
// comment after a step, must not get in the way.
TEST(ScriptSteps, ScriptsComeFromFilesStandardInputAndKeysInOrder) {
    std::string dir = make_temp_dir();
    write_file(dir + "/first.kms", "# a script file\n\nsnap one.bin\n");
    RunOptions options;
    options.cwd = dir;
    options.stdin_text = "snap two.bin   # from standard input\n";
    Logged r = run_logged({"--script", dir + "/first.kms", "--script", "-", "--keys", "snap three.bin"}, options);
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    for (const char* name : {"/one.bin", "/two.bin", "/three.bin"})
        EXPECT_EQ(read_file(dir + name).size(), 96000u) << name;
}

// The exit status belongs to the program when it ends before its script does. That late.bin is
// missing shows that the remaining lines were dropped rather than run on the way out.
TEST(ScriptSteps, WhenTheProgramEndsFirstItsStatusStands) {
    struct Case {
        std::string config, script;
        int status;
        std::vector<std::string> log_in_order;
    };
    // An empty `config` means that no KALMO.CFG is written. The second case expects no "display
    // on" in its log, which is why the first log line is not checked for both.
    const Case cases[] = {
        // Quit from the File menu: the rest of the script is ignored.
        {"", "\"f\"; \"q\"; \"y\"; snap late.bin", 0, {"display on", "display off", "exit 0"}},
        // An unknown configuration keyword ends the program before the screen comes on.
        {"BOGUS\n", "snap late.bin", 255, {"exit 255"}},
    };
    for (const Case& c : cases) {
        std::string dir = make_temp_dir();
        if (!c.config.empty()) write_file(dir + "/KALMO.CFG", c.config);
        RunOptions options;
        options.cwd = dir;
        Logged r = run_logged({"--keys", c.script}, options);
        EXPECT_EQ(r.result.status, c.status) << c.script << "\n" << r.result.err;
        EXPECT_FALSE(file_exists(dir + "/late.bin")) << c.script;
        EXPECT_TRUE(contains_in_order(r.log, c.log_in_order)) << join(r.log);
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(r.log.back(), "exit " + std::to_string(c.status));
    }
}

TEST(ScriptSteps, TheLogHasABeepForTheBuzzer) {
    // Loading a file that does not exist shows a message, with a beep.
    Logged r = run_logged({"--keys", "\"f\"; \"l\"; \"NOPE.DAT\"; return"});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(contains_in_order(r.log, {"display on", "beep", "exit 0"})) << join(r.log);
}

// The screen must be given up before the shell starts and taken back after it, whether or not the
// shell could start. The snap on the last line shows that the script goes on afterwards with a
// whole screen.
TEST(ScriptSteps, TheLogNamesTheProgramRunAroundTheScreenGivenUp) {
    struct Case {
        std::string shell_env, logged;
    };
    const Case cases[] = {
        {"SHELL=/bin/true", "run /bin/true"},
        {"SHELL=", "run /bin/sh"},  // an empty $SHELL: the standard shell
        {"SHELL=/nonexistent/shell", "run /nonexistent/shell"},  // can not start: nothing reported
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.env = {c.shell_env};
        Logged r = run_logged({"--keys", "\"f\"; \"m\"; snap after.bin"}, options);
        EXPECT_EQ(r.result.status, 0) << c.shell_env << "\n" << r.result.err;
        EXPECT_TRUE(contains_in_order(r.log, {"display on", "display off", c.logged, "display on", "exit 0"}))
            << c.shell_env << ": " << join(r.log);
        EXPECT_EQ(read_file(r.dir + "/after.bin").size(), 96000u) << c.shell_env;
    }
}

TEST(ScriptSteps, ASnapThatCanNotBeWrittenEndsTheRunNamingTheLine) {
    Logged r = run_logged({"--keys", "esc; snap /nonexistent-dir/s.bin; esc"});
    EXPECT_EQ(r.result.status, 2);
    // rfind with position 0 tests for a prefix: the message must begin this way, and what follows
    // the file name is left open.
    EXPECT_EQ(r.result.err.rfind("kalmo: --keys line 2: can not write snap /nonexistent-dir/s.bin", 0), 0u)
        << r.result.err;
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "exit 2");
}

// ---- Errors: one line naming the source and the line, status 2, nothing run ------

TEST(ScriptErrors, EachErrorNamesItsLine) {
    struct Case {
        std::string keys, message;
    };
    const Case cases[] = {
        {"esc; foo", "--keys line 2: unknown step \"foo\""},
        {"Return", "--keys line 1: unknown step \"Return\": did you mean return?"},
        {"d", "--keys line 1: unknown step \"d\": did you mean \"d\"?"},
        {"dd", "--keys line 1: unknown step \"dd\""},
        {"1", "--keys line 1: unknown step \"1\": did you mean \"1\"?"},
        // The nearest step names: other tools' words, slips of typing.
        {"enter", "--keys line 1: unknown step \"enter\": did you mean return?"},
        {"escape", "--keys line 1: unknown step \"escape\": did you mean esc?"},
        {"space", "--keys line 1: unknown step \"space\": did you mean \" \"?"},
        {"backspace", "--keys line 1: unknown step \"backspace\": did you mean bs?"},
        {"shift", "--keys line 1: unknown step \"shift\": did you mean hold shift?"},
        {"retrun", "--keys line 1: unknown step \"retrun\": did you mean return?"},
        {"mvoe 1 1", "--keys line 1: unknown step \"mvoe\": did you mean move?"},
        {"f11", "--keys line 1: unknown step \"f11\": did you mean f1 or f10?"},
        {";;; bogus", "--keys line 4: unknown step \"bogus\""},
        {"\"abc", "--keys line 1: unterminated quote"},
        {"\"abc\\", "--keys line 1: unterminated quote"},
        {"\"a\nb\"", "--keys line 1: unterminated quote"},
        {"\"a\\nb\"", "--keys line 1: unknown escape \"\\n\" in quotes (only \\\" and \\\\)"},
        {"\"a\tb\"", "--keys line 1: character 0x09 in quotes can not be typed (only 0x20..0x7E)"},
        {"\"\xC3\xA9\"", "--keys line 1: character 0xC3 in quotes can not be typed (only 0x20..0x7E)"},
        {"shift+1", "--keys line 1: shift+ takes a named key or one letter, not \"1\""},
        {"ctrl+", "--keys line 1: ctrl+ takes a named key or one letter, not \"\""},
        {"ctrl+shift+a", "--keys line 1: ctrl+ takes a named key or one letter, not \"shift+a\""},
        {"hold", "--keys line 1: hold needs shift, ctrl, left or right"},
        {"release middle", "--keys line 1: release needs shift, ctrl, left or right"},
        {"hold left middle", "--keys line 1: unknown step \"middle\""},
        {"move 1", "--keys line 1: move needs two numbers DX DY"},
        {"move a b", "--keys line 1: move a b: DX and DY must be whole numbers from -100000 to 100000"},
        {"move 100001 0", "--keys line 1: move 100001 0: DX and DY must be whole numbers from -100000 to 100000"},
        {"idle", "--keys line 1: idle needs a number"},
        {"idle -1", "--keys line 1: idle -1: not a whole number from 0 to 1000000"},
        {"idle 2x", "--keys line 1: idle 2x: not a whole number from 0 to 1000000"},
        {"snap", "--keys line 1: snap needs a file name"},
        {"esc; png", "--keys line 2: png needs a file name"},
    };
    for (const Case& c : cases) {
        std::string dir = make_temp_dir();
        RunOptions options;
        options.cwd = dir;
        RunResult r = run_kalmo({"--headless", "--log", dir + "/host.log", "--keys", c.keys}, options);
        EXPECT_EQ(r.status, 2) << c.keys;
        EXPECT_EQ(r.err, "kalmo: " + c.message + "\n") << c.keys;
        EXPECT_EQ(r.out, "") << c.keys;
        // The host makes the log when a run starts, so its absence shows that the error was found
        // before that.
        EXPECT_FALSE(file_exists(dir + "/host.log")) << c.keys << ": the run started";
    }
}

TEST(ScriptErrors, AScriptFileOrStandardInputIsNamedWithItsLineNumber) {
    std::string dir = make_temp_dir();
    std::string script = dir + "/bad.kms";
    write_file(script, "esc\n\n# a comment\n  bogus \"text\"\n");
    RunResult file = run_kalmo({"--headless", "--script", script});
    EXPECT_EQ(file.status, 2);
    EXPECT_EQ(file.err, "kalmo: " + script + " line 4: unknown step \"bogus\"\n");

    RunOptions options;
    options.stdin_text = "esc\nidle x\n";
    RunResult in = run_kalmo({"--headless", "--script", "-"}, options);
    EXPECT_EQ(in.status, 2);
    EXPECT_EQ(in.err, "kalmo: stdin line 2: idle x: not a whole number from 0 to 1000000\n");

    // In a file ";" does not end a line.
    write_file(script, "esc; esc\n");
    RunResult semicolon = run_kalmo({"--headless", "--script", script});
    EXPECT_EQ(semicolon.status, 2);
    EXPECT_EQ(semicolon.err, "kalmo: " + script + " line 1: unknown step \"esc;\": did you mean esc?\n");
    // A ";" of its own is told what it is, not suggested back as typed.
    for (const char* text : {";\n", "esc ;\n"}) {
        write_file(script, text);
        RunResult alone = run_kalmo({"--headless", "--script", script});
        EXPECT_EQ(alone.status, 2) << text;
        EXPECT_EQ(alone.err, "kalmo: " + script + " line 1: unknown step \";\": \";\" separates lines only in --keys, "
                             "not in a script file\n") << text;
    }
}

TEST(ScriptErrors, AnErrorInALaterScriptStopsEverythingBeforeItRuns) {
    std::string dir = make_temp_dir();
    RunOptions options;
    options.cwd = dir;
    RunResult r = run_kalmo({"--headless", "--keys", "snap early.bin", "--keys", "esc; esc; wait"}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kalmo: --keys line 3: unknown step \"wait\": did you mean idle?\n");
    EXPECT_FALSE(file_exists(dir + "/early.bin"));
}

// ---- The timing of a run, with a small system of the test's own ---------------------

struct RunEnded {
    // Thrown by the end hook and caught in run_in_process, it carries the exit status out of a
    // system that loops without end.
    int status;
};
// The hook must not return to the host. Throwing unwinds host_run and the system under it, so the
// test process lives on and can look at what was noted in `fake`.
[[noreturn]] void end_by_throwing(int status) { throw RunEnded{status}; }

// One key as polling_system read it. `event` has the scan code in its high byte and the character
// in its low byte; `shift` is the modifier state taken just before the read.
struct Seen {
    uint16_t event;
    uint8_t shift;
    int quiet_before;  // senses that found no key since the previous key
};
// Buttons and position from one host_mouse_read. The comparison lets polling_system note changes
// only and lets a test compare whole lists.
struct MouseSeen {
    int16_t left, right, x, y;
    bool operator==(const MouseSeen&) const = default;
};

// The test's system: it polls the keyboard without end, reading a key only
// every `read_every` senses, and notes what it sees.
struct FakeSystem {
    // With 3, a waiting key is left in the buffer except on senses 0, 3, 6 and so on, which makes
    // the reader slow enough for the buffer to fill.
    int read_every = 1;
    bool use_mouse = false;
    // Starts at -1, which neither mouse test expects, so a run that did not reach the reset can
    // not pass for an answer of 0 or 1.
    int16_t mouse_answer = -1;
    std::vector<Seen> keys;
    std::vector<MouseSeen> mouse;
};
// Global because a TestSystem is a plain function with no place for a context, and because the
// notes must outlast the exception that ends the run. A test resets it before a run, or keys from
// an earlier run would still be in the list.
FakeSystem fake;

// It has no way out of its own: the run ends when the host calls the end hook from inside one of
// these calls. The mouse is set up first so that the list of states begins at the known position
// 296, 96.
int polling_system(int, const char* const*) {
    if (fake.use_mouse) {
        fake.mouse_answer = host_mouse_reset();
        host_mouse_set_range(0, 0, 639, 399);
        host_mouse_set_ratio(8, 8);
        host_mouse_set_position(296, 96);
    }
    int quiet = 0;
    for (long sense = 0;; ++sense) {
        int16_t ready = test_sense();
        if (fake.use_mouse) {
            MouseSeen m{};
            host_mouse_read(&m.left, &m.right, &m.x, &m.y);
            // A state is noted only when it differs from the last one. The loop senses many times
            // between two steps, and without this the list would depend on how many.
            if (fake.mouse.empty() || !(fake.mouse.back() == m)) fake.mouse.push_back(m);
        }
        // A sense that finds a key waiting but is not due to read it counts neither as quiet nor
        // as a read, so `quiet` holds only the senses that found nothing since the last key taken.
        if (!ready) {
            ++quiet;
        } else if (sense % fake.read_every == 0) {
            // The state is taken while the key is still in the buffer, so that it is the one in
            // force for this key.
            uint8_t shift = host_shift_state();
            fake.keys.push_back({host_key_read(), shift, quiet});
            quiet = 0;
        }
    }
}

// Runs `system` in-process on the headless host with the given host options
// (after --headless); the status the run ended with.
int run_in_process(const std::vector<std::string>& args, TestSystem system = polling_system) {
    // argv holds pointers into the strings of `args`, which the caller keeps alive until this
    // function returns.
    std::vector<const char*> argv{"kalmo", "--headless"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    headless_set_end_hook(end_by_throwing);
    try {
        // The status comes back by either path: as host_run's return value or inside RunEnded. The
        // hook stays set afterwards, so code that wants a real process exit has to clear it.
        return host_run(HEADLESS_HOSTS, static_cast<int>(argv.size()), argv.data(), test_program(system));
    } catch (const RunEnded& e) {
        return e.status;
    }
}

// Starts from a fresh FakeSystem, runs one --keys script to its end and hands back the keys in the
// order read. A status other than 0 is recorded as a failure, but the keys are still returned.
std::vector<Seen> keys_seen(const std::string& script, int read_every = 1) {
    fake = FakeSystem{};
    fake.read_every = read_every;
    EXPECT_EQ(run_in_process({"--keys", script}), 0) << script;
    return fake.keys;
}

constexpr uint16_t ANY_SCAN = 0xFFFF;  // only the character code is given

TEST(ScriptRun, KeyEventsHaveTheirCodes) {
    struct Case {
        std::string step;
        uint16_t scan;  // ANY_SCAN: not checked
        uint8_t character;
    };
    const Case cases[] = {
        {"\"A\"", ANY_SCAN, 'A'},      {"\"z\"", ANY_SCAN, 'z'},      {"\" \"", ANY_SCAN, ' '},
        {"\"~\"", ANY_SCAN, '~'},      {"\"\\\"\"", ANY_SCAN, '"'},   {"\"\\\\\"", ANY_SCAN, '\\'},
        {"return", ANY_SCAN, 0x0D},    {"esc", ANY_SCAN, 0x1B},       {"bs", ANY_SCAN, 0x08},
        {"tab", ANY_SCAN, 0x09},       {"del", ANY_SCAN, 0x7F},       {"up", 0x3A, 0},
        {"left", 0x3B, 0},             {"right", 0x3C, 0},            {"down", 0x3D, 0},
        {"f1", 0x62, 0},               {"f5", 0x66, 0},               {"f10", 0x6B, 0},
        {"ctrl+a", ANY_SCAN, 0x01},    {"ctrl+Z", ANY_SCAN, 0x1A},    {"shift+b", ANY_SCAN, 'B'},
        {"shift+C", ANY_SCAN, 'C'},    {"shift+up", 0x3A, 0},         {"ctrl+return", ANY_SCAN, 0x0D},
    };
    // An event is taken apart into its two bytes: "up" is 0x3A00, scan code 0x3A with character 0.
    // The scan code, at most 0xFF after the shift, can not be mistaken for ANY_SCAN.
    for (const Case& c : cases) {
        std::vector<Seen> seen = keys_seen(c.step);
        ASSERT_EQ(seen.size(), 1u) << c.step;
        EXPECT_EQ(seen[0].event & 0xFF, c.character) << c.step;
        if (c.scan != ANY_SCAN) {
            EXPECT_EQ(seen[0].event >> 8, c.scan) << c.step;
        }
    }
}

TEST(ScriptRun, ABatchLongerThanTheKeyBufferArrivesWholeAndInOrder) {
    std::string text;
    std::string quoted;  // every typeable character, with \" and \\ escaped
    for (int i = 0; i < 100; ++i) {
        // The 95 characters from space to "~" in turn; from i = 95 on it starts again at space.
        // The double quote (i = 2 and 97) and the backslash (i = 60) need a backslash in the
        // script, so `quoted` is 103 characters long while `text`, the keys expected, is 100.
        char c = static_cast<char>(' ' + i % 95);
        text += c;
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // A slow reader: the buffer of 16 fills up and the rest must wait for room.
    std::vector<Seen> seen = keys_seen("\"" + quoted + "\" esc; \"ABCDEFGHIJKLMNOPQRST\"", 3);
    // 100 quoted characters, one esc and the 20 letters of the second line. The count is asserted
    // first because the checks below index up to 120.
    ASSERT_EQ(seen.size(), 121u);
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(seen[i].event & 0xFF, static_cast<uint8_t>(text[i])) << i;
    EXPECT_EQ(seen[100].event & 0xFF, 0x1B);
    for (size_t i = 0; i < 20; ++i) ASSERT_EQ(seen[101 + i].event & 0xFF, 'A' + static_cast<int>(i)) << i;
}

// In these values shift shows as 0x01 and ctrl as 0x10. A modifier holds for its whole batch: "b"
// gets the shift of shift+a, and "d" that of shift+e although it is typed first. With ctrl held as
// well, "d" and "e" read 0x11. At the next line the batch's own modifiers are gone, so "c", "f"
// and "h" read 0x00.
TEST(ScriptRun, ModifiersOfABatchLastUntilIdleOnTopOfHold) {
    std::vector<Seen> seen = keys_seen(
        "shift+a \"b\"; \"c\"; hold ctrl; \"d\" shift+e; release ctrl; \"f\"; ctrl+g; \"h\"");
    const uint8_t want[] = {0x01, 0x01, 0x00, 0x11, 0x11, 0x00, 0x10, 0x00};
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].shift, want[i]) << "key " << i;
}

TEST(ScriptRun, TheNextLineWaitsForIdleAndIdleNAddsRounds) {
    // Counts the senses that found no key between the first key and the second. If the script did
    // not yield exactly two keys it records a failure and returns -1 instead of indexing past the
    // end.
    auto gap = [](const std::string& script) {
        std::vector<Seen> seen = keys_seen(script);
        EXPECT_EQ(seen.size(), 2u) << script;
        return seen.size() == 2 ? seen[1].quiet_before : -1;
    };
    // The gap without an idle step is measured first and the others are compared with it. "idle 0"
    // must add nothing, "idle N" at least N rounds of four senses, and two idles on one line must
    // add up: 1 and 2 wait as long as 3.
    int plain = gap("\"a\"; \"b\"");
    EXPECT_GE(plain, 4);  // four senses in a row found no key
    EXPECT_EQ(gap("\"a\" idle 0; \"b\""), plain);
    const int round = 4;
    EXPECT_GE(gap("\"a\" idle 1; \"b\""), plain + round);
    EXPECT_GE(gap("\"a\" idle 3; \"b\""), plain + 3 * round);
    EXPECT_EQ(gap("\"a\" idle 1 idle 2; \"b\""), gap("\"a\" idle 3; \"b\""));
}

TEST(ScriptRun, MoveHoldAndReleaseReachTheMouseDriver) {
    fake = FakeSystem{};
    fake.use_mouse = true;
    ASSERT_EQ(run_in_process({"--keys", "move 8 0; move -3 5; hold left; release left; hold right; move -10000 0"}),
              0);
    EXPECT_EQ(fake.mouse_answer, 1);
    // From 296, 96 the moves lead to 304, 96 and then, by -3 and 5, to 301, 101. The button steps
    // change only the first two fields, and the move by -10000 stops at x = 0, the lower end of
    // the range set by polling_system.
    const std::vector<MouseSeen> want = {
        {0, 0, 296, 96}, {0, 0, 304, 96}, {0, 0, 301, 101}, {1, 0, 301, 101},
        {0, 0, 301, 101}, {0, 1, 301, 101}, {0, 1, 0, 101},  // held within the range
    };
    EXPECT_EQ(fake.mouse, want);
}

TEST(ScriptRun, NoMouseMeansTheResetFindsNone) {
    fake = FakeSystem{};
    fake.use_mouse = true;
    ASSERT_EQ(run_in_process({"--no-mouse", "--keys", "esc"}), 0);
    EXPECT_EQ(fake.mouse_answer, 0);
}

// The file in the middle holds two lines, and both must come between the "a" before it and the "d"
// after it, so the keys read "abcd".
TEST(ScriptRun, ScriptsRunInTheOrderGiven) {
    std::string dir = make_temp_dir();
    write_file(dir + "/b.kms", "\"b\"\n\"c\"\n");
    fake = FakeSystem{};
    ASSERT_EQ(run_in_process({"--keys", "\"a\"", "--script", dir + "/b.kms", "--keys", "\"d\""}), 0);
    std::string got;
    for (const Seen& s : fake.keys) got += static_cast<char>(s.event & 0xFF);
    EXPECT_EQ(got, "abcd");
}

// Makes each kind of host call once and then returns by itself, with the script perhaps
// unfinished. The checks on argc and argv show that the host keeps its own options and passes on
// the program's name and what follows "--".
int eventful_system(int argc, const char* const argv[]) {
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "FONT.DAT");
    host_graphics_on();
    test_sense();
    host_buzzer_on();
    host_delay(1000);
    host_buzzer_off();
    // The argument list must end with a null pointer, as there is no count beside it.
    const char* const args[] = {"true", nullptr};
    host_run_program("true", args);
    host_graphics_off();
    return 7;
}

// (That the delay is not waited is timed by ./dev bench: a headless run
// beside the start-up banner's delay.)
TEST(ScriptRun, TheLogHasEachHostEventAndTheProgramsStatus) {
    std::string log = make_temp_dir() + "/host.log";
    EXPECT_EQ(run_in_process({"--log", log, "--keys", "esc; esc", "--", "FONT.DAT"}, eventful_system), 7);
    // The whole log is compared, so the calls that leave no line are checked too: the sense, the
    // delay and the buzzer going off. There is no "display off" around "run true" because this
    // system does not give up the screen before it runs a program.
    EXPECT_EQ(lines_of(read_file(log)),
              (std::vector<std::string>{"display on", "beep", "run true", "display off", "exit 7"}));
}

constexpr const char* WATCHDOG_LOG = "KALMO_TEST_WATCHDOG_LOG";

// Polls a few times so that the run gets going, then sleeps for ever without polling. It can not
// return, so the process has to be ended from outside this loop.
int stuck_system(int, const char* const*) {
    for (int i = 0; i < 3; ++i) test_sense();
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The watchdog's limit in the run below: far longer than the program ever
// goes between two polls of its own, shorter than the program it runs.
constexpr int RUN_WATCHDOG_MS = 1000;

// After the sleep it goes back to polling and takes the keys out of the buffer, which lets the
// script reach its end and the run finish with status 0.
int shell_running_system(int, const char* const*) {
    const char* const args[] = {"sleep", "2", nullptr};
    host_run_program("sleep", args);  // twice the watchdog's limit
    for (;;)
        if (test_sense()) host_key_read();
}

// A run whose end is the real one: the process exits with the status that
// host_run returns, as the program's main does.
void run_to_the_real_end(int watchdog_ms, TestSystem system) {
    headless_set_watchdog_ms(watchdog_ms);
    const char* argv[] = {"kalmo", "--headless", "--keys", "esc"};
    // Clears the throwing hook that run_in_process may have left, since an exception here would
    // take the place of the exit that the test waits for.
    headless_set_end_hook(nullptr);
    std::exit(host_run(HEADLESS_HOSTS, 4, argv, test_program(system)));
}

TEST(ScriptRunDeathTest, TheWatchdogStopsAProgramThatStopsPolling) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child of a threadsafe death test runs the test anew: it finds the
    // log's name in the environment.
    const char* inherited = getenv(WATCHDOG_LOG);
    std::string log = inherited ? inherited : make_temp_dir() + "/host.log";
    // Set before EXPECT_EXIT starts the child, which inherits it. Otherwise the child would make a
    // directory of its own and the log read at the end would not be the one it wrote.
    setenv(WATCHDOG_LOG, log.c_str(), 1);
    EXPECT_EXIT(
        {
            headless_set_watchdog_ms(300);
            run_in_process({"--log", log, "--keys", "esc"}, stuck_system);
        },
        ::testing::ExitedWithCode(3), "has not polled the keyboard");
    // Read in the parent once the child has ended: the log must be complete up to its exit line
    // even when the watchdog stops the run.
    EXPECT_EQ(lines_of(read_file(log)).back(), "exit 3");
}

// The sleep of 2 seconds is twice the limit of 1000 ms. If the time in the other program counted
// as time without polling, the run would be stopped with status 3 instead of ending with 0.
TEST(ScriptRunDeathTest, TimeInAProgramItRunsDoesNotCount) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_to_the_real_end(RUN_WATCHDOG_MS, shell_running_system), ::testing::ExitedWithCode(0), "");
}

}  // namespace
