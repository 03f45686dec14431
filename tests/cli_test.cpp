// The host's command line through the real program: --help, --version, the
// errors (one line, status 2, nothing run) and the system's own arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/options.h"
#include "shell/shell.h"
#include "support/kalmo_run.h"

namespace {

// The window host's own option, and its line of --help.
constexpr const char* SCALE_LINE_START = "  --scale N ";

// Asks the built program itself instead of a build flag: the answer is whether --help prints the
// line of --scale. Each call starts the program once, so a test that needs the answer repeatedly
// keeps it in a variable.
bool has_window_host() { return run_kalmo({"--help"}).out.find(SCALE_LINE_START) != std::string::npos; }

// The expected text comes from the same functions and host entry the program's parts supply, so a
// reworded option line needs no change here. The literal option names further down do have to
// follow a renaming.
TEST(Cli, HelpListsEveryOptionAndExits) {
    RunResult r = run_kalmo({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The system's lines open and close it; each backend adds its options' lines.
    EXPECT_EQ(r.out.rfind(kalmo_usage(), 0), 0u) << r.out;
    EXPECT_TRUE(r.out.ends_with(kalmo_keys_help())) << r.out;
    for (const HostOption& option : headless_host_entry.options)
        EXPECT_NE(r.out.find(option.help), std::string::npos) << option.name;
    EXPECT_NE(r.out.find(headless_host_entry.help_note), std::string::npos);
    // Cuts out the one line that lists the hosts, up to its line end, before looking for
    // "headless". A search of the whole help would also match the --headless option and prove
    // nothing about the list.
    const size_t hosts = r.out.find("  --host NAME      the host to run on: ");
    ASSERT_NE(hosts, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(hosts, r.out.find('\n', hosts) - hosts).find("headless"), std::string::npos) << r.out;
    for (const char* option : {"--host NAME", "--headless", "--script FILE", "--keys TEXT", "--no-mouse",
                               "--log FILE", "--help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // --help is answered even beside options that would need --headless.
    EXPECT_EQ(run_kalmo({"--keys", "esc", "--help"}).status, 0);
}

// --headless is another spelling of --host headless: the same run, with the
// same screen, log, output and status.
TEST(Cli, HostHeadlessAndHeadlessGiveTheSameRun) {
    // Runs the same keys with the given choice of host. Each call has a fresh working directory,
    // so the relative names host.log and s.bin of one run can't be mistaken for those of the
    // other.
    auto run = [](const std::vector<std::string>& choice, std::string* log, std::string* screen) {
        std::string dir = make_temp_dir();
        RunOptions options;
        options.cwd = dir;
        std::vector<std::string> args = choice;
        for (const char* arg : {"--log", "host.log", "--keys", "\"z\"; right; \"z\"; snap s.bin; esc"})
            args.push_back(arg);
        RunResult r = run_kalmo(args, options);
        *log = read_file(dir + "/host.log");
        *screen = read_file(dir + "/s.bin");
        return r;
    };
    std::string log, screen, host_log, host_screen;
    RunResult spelled = run({"--headless"}, &log, &screen);
    RunResult named = run({"--host", "headless"}, &host_log, &host_screen);
    EXPECT_EQ(spelled.status, 0) << spelled.err;
    EXPECT_EQ(named.status, spelled.status);
    EXPECT_EQ(named.out, spelled.out);
    EXPECT_EQ(named.err, spelled.err);
    // Comparing the two logs means something only if the first shows that the display came on; two
    // empty logs would be equal too. The size check on the screen below serves the same purpose
    // for the snapshots.
    EXPECT_NE(log.find("display on"), std::string::npos) << log;
    EXPECT_EQ(host_log, log);
    ASSERT_EQ(screen.size(), 96000u);
    EXPECT_EQ(host_screen, screen);
}

// -h is --help; after "--" it is a file name like any other.
TEST(Cli, ShortHelpIsHelpAndAfterTheEndOfOptionsAFileName) {
    RunResult r = run_kalmo({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, run_kalmo({"--help"}).out);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("-h, --help"), std::string::npos);

    // 752 bytes are 94 glyphs of 8 bytes. All are blank but for the first byte, which is enough to
    // make the screen differ from that of the built-in font. The same bytes go under both names,
    // so the two loads must look alike.
    std::string dir = make_temp_dir();
    std::string font(752, '\0');
    font[0] = static_cast<char>(0xFF);
    write_file(dir + "/-h", font);
    write_file(dir + "/plain.fnt", font);
    RunOptions options;
    options.cwd = dir;
    const Screen loaded = run_and_snap("", {"plain.fnt"}, options);
    // Without this difference the comparison below would also pass if neither file had been
    // loaded.
    ASSERT_GT(count_differences(loaded, run_and_snap("")), 0) << "the font differs from the built-in one";
    std::string first;
    EXPECT_EQ(count_differences(run_and_snap("", {"-h"}, options), loaded, &first), 0)
        << "kalmo -- -h loads the file -h: " << first;
}

TEST(Cli, VersionNamesTheProgram) {
    RunResult r = run_kalmo({"--version"});
    EXPECT_EQ(r.status, 0);
    // The version is joined to its neighbours as adjacent string literals, so KALMO_VERSION must
    // be defined as a quoted string when this test is built.
    EXPECT_EQ(r.out, "kalmo " KALMO_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, AnErrorIsOneLineAndStatusTwoBeforeAnythingRuns) {
    std::string dir = make_temp_dir();
    // A script that exists and is valid, so that the --script case without --headless can fail
    // only for the missing --headless, not for the file.
    std::string script = dir + "/ok.kms";
    write_file(script, "esc\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Only a build with the window host has --scale.
    const bool window = has_window_host();
    // Gives the message to expect for a --scale case. Without the window host the option itself is
    // unknown, so its value is never judged and the five cases share one message.
    auto scale_error = [window](const std::string& message) {
        return window ? message : std::string("unknown option --scale (see kalmo --help)");
    };
    // Messages are given without the leading "kalmo: " and the line end, which the check below
    // adds. A missing value and an empty one are separate errors, as the two --log cases show. In
    // the last case the later --host window overrides --headless, so --no-mouse is refused in a
    // build that has the window host.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus (see kalmo --help)"},
        {{"--headless", "--script=x"}, "unknown option --script=x (see kalmo --help)"},
        {{"--headless", "--script"}, "option --script needs a value"},
        {{"--headless", "--keys"}, "option --keys needs a value"},
        {{"--headless", "--log"}, "option --log needs a value"},
        {{"--headless", "--log", ""}, "option --log needs a file name"},
        {{"--scale"}, scale_error("option --scale needs a value")},
        {{"--scale", "0"}, scale_error("--scale 0: not a whole number from 1 to 8")},
        {{"--scale", "9"}, scale_error("--scale 9: not a whole number from 1 to 8")},
        {{"--scale", "-1"}, scale_error("--scale -1: not a whole number from 1 to 8")},
        {{"--scale", "2x"}, scale_error("--scale 2x: not a whole number from 1 to 8")},
        {{"--headless", "--script", dir + "/none.kms"}, "--script " + dir + "/none.kms: No such file or directory"},
        {{"--keys", "esc"}, "--keys needs --headless"},
        {{"--script", script}, "--script needs --headless"},
        {{"--no-mouse"}, "--no-mouse needs --headless"},
        {{"--log", dir + "/x.log"}, "--log needs --headless"},
        {{"--headless", "--log", dir + "/no/x.log"}, "--log " + dir + "/no/x.log: No such file or directory"},
        {{"--host"}, "option --host needs a value"},
        {{"--host", "nowhere"}, "unknown host nowhere (see kalmo --help)"},
        {{"--host", "window", "--keys", "esc"},
         window ? "--keys needs --headless" : "unknown host window (see kalmo --help)"},
        {{"--headless", "--host", "window", "--no-mouse"},
         window ? "--no-mouse needs --headless" : "unknown host window (see kalmo --help)"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        RunResult r = run_kalmo(c.args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err, "kalmo: " + c.message + "\n") << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    // The directory exists, so the log could have been created. Its absence shows that the missing
    // --headless was reported before the log was opened.
    EXPECT_FALSE(file_exists(dir + "/x.log"));
}

TEST(Cli, TheSystemsArgumentsComeAfterTheOptionsOrAfterDashDash) {
    std::string font = read_file(test_data("fonts/Lat7-VGA8.fnt"));
    ASSERT_EQ(font.size(), 752u);
    // Returns the snapshot of a run in a new directory that holds the same font under an ordinary
    // name and under one that begins with dashes. The working directory is set there, so the bare
    // names in the arguments and in the snap key resolve to it.
    auto screen_of = [&](const std::vector<std::string>& args) {
        std::string dir = make_temp_dir();
        write_file(dir + "/plain.fnt", font);
        write_file(dir + "/--odd.fnt", font);
        RunOptions options;
        options.cwd = dir;
        RunResult r = run_kalmo(args, options);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(dir + "/s.bin");
    };
    std::string loaded = screen_of({"--headless", "--keys", "snap s.bin", "plain.fnt"});
    std::string blank = screen_of({"--headless", "--keys", "snap s.bin"});
    // These checks make the two reference screens usable: both are complete and they differ, so
    // equality with one of them below tells whether the font was loaded.
    ASSERT_EQ(loaded.size(), 96000u);
    ASSERT_EQ(blank.size(), 96000u);
    EXPECT_NE(loaded, blank) << "the font did not load";
    // An argument that looks like an option is the system's after "--".
    EXPECT_EQ(screen_of({"--headless", "--keys", "snap s.bin", "--", "--odd.fnt"}), loaded);
    // Options may follow the argument.
    EXPECT_EQ(screen_of({"--headless", "plain.fnt", "--keys", "snap s.bin"}), loaded);
    // Two arguments: neither is loaded.
    EXPECT_EQ(screen_of({"--headless", "--keys", "snap s.bin", "--", "plain.fnt", "plain.fnt"}), blank);
}

// The system holds a name of at most 63 characters. A longer one would be
// cut and another file loaded (and later rewritten): it is refused before
// anything runs. Two arguments are ignored whatever their length.
TEST(Cli, AFontFileNameOverSixtyThreeCharactersIsRefused) {
    const std::string font = read_file(test_data("fonts/Lat7-VGA8.fnt"));
    // Exactly the longest name allowed. The longer names below begin with these 63 characters, so
    // cutting one of them would silently open this file.
    const std::string name(63, 'x');
    auto run = [&](const std::vector<std::string>& system_args, std::string* screen) {
        std::string dir = make_temp_dir();
        write_file(dir + "/" + name, font);
        write_file(dir + "/" + name + ".backup", font);
        RunOptions options;
        options.cwd = dir;
        std::vector<std::string> args{"--headless", "--log", dir + "/host.log", "--keys", "snap s.bin", "--"};
        args.insert(args.end(), system_args.begin(), system_args.end());
        RunResult r = run_kalmo(args, options);
        *screen = read_file(dir + "/s.bin");
        // The log stands for the start of the run: it must exist after status 0 and be absent
        // after a refusal. The font under the 63-character name must be unchanged in either case.
        EXPECT_EQ(file_exists(dir + "/host.log"), r.status == 0) << "a refused run started";
        EXPECT_EQ(read_file(dir + "/" + name), font);
        return r;
    };
    std::string loaded, blank, screen;
    ASSERT_EQ(run({name}, &loaded).status, 0);
    ASSERT_EQ(run({}, &blank).status, 0);
    ASSERT_NE(loaded, blank);
    // The names have 70 and 64 characters, the second just one over the limit. No file of that
    // second name is written, yet the error is still about its length, so the length is judged
    // before the file is looked for.
    for (const std::string& refused : {name + ".backup", name + "y"}) {
        RunResult r = run({refused}, &screen);
        EXPECT_EQ(r.status, 2) << refused;
        EXPECT_EQ(r.err, "kalmo: the font file name has " + std::to_string(refused.size()) +
                             " characters: at most 63 are allowed\n");
        // Each run overwrites the string with what it read from its own directory, so an empty one
        // means that this run left no snapshot.
        EXPECT_EQ(screen, "") << refused;
    }
    // The first of the two names would be refused on its own. With a second argument beside it the
    // run succeeds and shows the built-in font.
    EXPECT_EQ(run({name + ".backup", name}, &screen).status, 0);
    EXPECT_EQ(screen, blank);
}

TEST(Cli, ScaleIsAcceptedWithTheHeadlessHost) {
    if (!has_window_host()) GTEST_SKIP() << "this build has no window host, and so no --scale";
    // Both ends of the range and a value between them; 0 and 9, just outside it, are among the
    // error cases above.
    for (const char* scale : {"1", "3", "8"}) {
        RunResult r = run_kalmo({"--headless", "--scale", scale, "--no-mouse", "--keys", "esc"});
        EXPECT_EQ(r.status, 0) << scale << ": " << r.err;
    }
}

}  // namespace
