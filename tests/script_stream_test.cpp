// Scripts that stream, scripts too large, long idles, the log and the text of
// errors, and the watchdog when the host itself is stuck: each through the
// real program (the watchdog's own limit in-process).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_host.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/options.h"
#include "support/kalmo_run.h"

namespace {

using namespace std::chrono_literals;

constexpr auto SETTLE_LIMIT = 20s;  // the longest a step of these tests may take
constexpr auto POLL = 10ms;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool wait_for_file(const std::string& path) {
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    while (!file_exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(POLL);
    }
    return true;
}

// The real program started with its standard input on a pipe the test writes.
struct Started {
    pid_t pid = 0;
    int input = -1;  // the write end of standard input
    std::string dir = make_temp_dir(), out = dir + "/.stdout", err = dir + "/.stderr";

    explicit Started(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> argv_s{KALMO_BIN};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        pid = fork();
        if (pid == 0) {
            dup2(pipe_fds[0], 0);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(e, 2);
            if (chdir(dir.c_str()) != 0) _exit(126);
            for (const auto& v : env) putenv(const_cast<char*>(v.c_str()));
            std::vector<char*> argv;
            for (auto& a : argv_s) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(KALMO_BIN, argv.data());
            _exit(127);
        }
        close(pipe_fds[0]);
        input = pipe_fds[1];
        signal(SIGPIPE, SIG_IGN);  // a program that ended must not end the test
    }
    ~Started() {
        close_input();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void send(const std::string& text) const {
        for (size_t at = 0; at < text.size();) {
            ssize_t n = write(input, text.data() + at, text.size() - at);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }
    void close_input() {
        if (input >= 0) close(input);
        input = -1;
    }
    // The exit status once it ends by itself within `limit`, -1 if it did not.
    int wait_exit(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(POLL);
        }
        return -1;
    }
};

// ---- Streamed scripts --------------------------------------------------------

// From a pipe on standard input or from a FIFO, each line runs as soon as it
// has come; a bad line ends the run there with status 2, naming it.
TEST(ScriptStream, LinesRunAsTheyComeAndABadLineEndsTheRunThere) {
    struct Case {
        const char* what;
        bool fifo;
    };
    for (const Case c : {Case{"standard input", false}, Case{"a FIFO", true}}) {
        SCOPED_TRACE(c.what);
        std::string fifo_dir = make_temp_dir(), fifo = fifo_dir + "/script";
        if (c.fifo) {
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        }
        std::vector<std::string> args{"--headless", "--log", "host.log", "--script", c.fifo ? fifo : "-"};
        Started kalmo(args);
        int writer = kalmo.input;
        if (c.fifo) {
            writer = open(fifo.c_str(), O_WRONLY);  // waits for the program to open it
            ASSERT_GE(writer, 0);
        }
        auto send = [writer](const std::string& text) { ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size())); };
        send("# a comment\n\"d\"\nsnap first.bin\n");
        ASSERT_TRUE(wait_for_file(kalmo.dir + "/first.bin")) << read_file(kalmo.err);
        send("esc bogus\n\"q\"\n");
        EXPECT_EQ(kalmo.wait_exit(SETTLE_LIMIT), 2);
        const std::string name = c.fifo ? fifo : "stdin";
        EXPECT_EQ(read_file(kalmo.err), "kalmo: " + name + " line 4: unknown step \"bogus\"\n");
        std::vector<std::string> log = lines_of(read_file(kalmo.dir + "/host.log"));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "exit 2");
        if (c.fifo) close(writer);
    }
}

TEST(ScriptStream, AStreamThatEndsEndsTheScript) {
    Started kalmo({"--headless", "--script", "-", "--keys", "snap after.bin"});
    for (int i = 0; i < 2000; ++i) kalmo.send("esc\n");
    kalmo.close_input();
    EXPECT_EQ(kalmo.wait_exit(SETTLE_LIMIT), 0) << read_file(kalmo.err);
    EXPECT_TRUE(file_exists(kalmo.dir + "/after.bin"));
}

// The command interpreter run from a streamed script does not read the
// script's next lines: its standard input is empty.
TEST(ScriptStream, AProgramRunDoesNotTakeTheScriptsLines) {
    std::string bin = make_temp_dir(), shell = bin + "/shell.sh";
    write_file(shell, "#!/bin/sh\ncat > got.txt\n");
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    Started kalmo({"--headless", "--script", "-"}, {"SHELL=" + shell});
    kalmo.send("\"f\"\n\"m\"\n");
    ASSERT_TRUE(wait_for_file(kalmo.dir + "/got.txt")) << read_file(kalmo.err);
    kalmo.send("esc\nsnap after.bin\n");
    kalmo.close_input();
    EXPECT_EQ(kalmo.wait_exit(SETTLE_LIMIT), 0) << read_file(kalmo.err);
    EXPECT_EQ(read_file(kalmo.dir + "/got.txt"), "");
    EXPECT_TRUE(file_exists(kalmo.dir + "/after.bin"));
}

// An endless stream without a line end is refused at 1 MiB, not held.
TEST(ScriptStream, AnEndlessLineIsAnErrorNamingIt) {
    Started kalmo({"--headless", "--script", "/dev/zero"});
    EXPECT_EQ(kalmo.wait_exit(SETTLE_LIMIT), 2);
    EXPECT_EQ(read_file(kalmo.err), "kalmo: /dev/zero line 1: longer than 1048576 bytes\n");
}

// ---- Whole scripts ---------------------------------------------------------------

TEST(ScriptWhole, AFileIsCheckedWholeAndItsLimitsHold) {
    struct Case {
        const char* what;
        std::string text;   // empty: a sparse file one byte over the limit
        std::string error;  // after "kalmo: FILE"
    };
    const Case cases[] = {
        {"a bad last line", "snap early.bin\nesc\nbogus\n", " line 3: unknown step \"bogus\""},
        {"a line over 1 MiB", "snap early.bin\n" + std::string((1 << 20) + 1, ' ') + "\n",
         " line 2: longer than 1048576 bytes"},
        {"a file over 256 MiB", "", ": larger than 256 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = make_temp_dir(), script = dir + "/s.kms";
        write_file(script, c.text);
        if (c.text.empty()) std::filesystem::resize_file(script, (std::uintmax_t{256} << 20) + 1);
        RunOptions options;
        options.cwd = dir;
        RunResult r = run_kalmo({"--headless", "--script", script}, options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kalmo: " + (c.text.empty() ? "--script " + script : script) + c.error + "\n");
        EXPECT_FALSE(file_exists(dir + "/early.bin")) << "a line ran before the check";
    }
    // Standard input from a regular file is a file: checked whole too.
    RunOptions options;
    options.cwd = make_temp_dir();
    options.stdin_text = "snap early.bin\nbogus\n";
    RunResult r = run_kalmo({"--headless", "--script", "-"}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(file_exists(options.cwd + "/early.bin"));
}

// A script of many lines from a file with a long path is held as its text:
// 100,000 lines checked (the last one bad) take little memory beyond the
// program's own, whatever the path's length.
TEST(ScriptWhole, ManyLinesOfALongPathAreHeldCompactly) {
    std::string dir = make_temp_dir();
    while (dir.size() < 3700) {
        dir += "/" + std::string(200, 'd');
        std::filesystem::create_directory(dir);
    }
    std::string script = dir + "/s.kms", text;
    for (int i = 0; i < 100000; ++i) text += "esc\n";
    write_file(script, text + "bogus\n");
    const RunResult many_run = run_kalmo({"--headless", "--script", script});
    write_file(script, "bogus\n");
    const RunResult one_run = run_kalmo({"--headless", "--script", script});
    const long many = many_run.peak_rss_kib, one = one_run.peak_rss_kib;
    EXPECT_EQ(many_run.status, 2);
    EXPECT_EQ(one_run.status, 2);
    std::printf("peak: %ld KiB for 100,000 lines, %ld KiB for one\n", many, one);
    // Held line by line with the path's name, they took over 370 MB.
    EXPECT_LT(many - one, 64 * 1024) << "KiB more for 100,000 lines than for one";
}

// 2148 idles of a million rounds on one line overflow an int: they wait as
// long as an int can count instead of not at all.
TEST(ScriptWhole, ManyLongIdlesOnOneLineSaturate) {
    std::string line;
    for (int i = 0; i < 2148; ++i) line += "idle 1000000 ";
    Started kalmo({"--headless", "--keys", line + "; snap late.bin"});
    EXPECT_EQ(kalmo.wait_exit(1500ms), -1) << "the run ended: " << read_file(kalmo.err);
    EXPECT_FALSE(file_exists(kalmo.dir + "/late.bin"));
}

// ---- Text of errors ------------------------------------------------------------

TEST(ScriptErrorText, AWordIsShownEscapedAndCut) {
    const std::string long_word(1000000, 'x');
    struct Case {
        std::string line, shown;
    };
    const Case cases[] = {
        {std::string("bo\0gus", 6), "unknown step \"bo\\x00gus\""},
        {"a\x1b[2Jb", "unknown step \"a\\x1B[2Jb\""},
        {"\x7f\xc3\xa9", "unknown step \"\\x7F\\xC3\\xA9\""},
        {long_word, "unknown step \"" + long_word.substr(0, 60) + "...\""},
        {"idle 1" + long_word, "idle " + ("1" + long_word).substr(0, 60) + "...: not a whole number from 0 to 1000000"},
        {"shift+\x01", "shift+ takes a named key or one letter, not \"\\x01\""},
    };
    for (const Case& c : cases) {
        std::string dir = make_temp_dir(), script = dir + "/s.kms";
        write_file(script, "esc\n" + c.line + "\n");
        RunResult r = run_kalmo({"--headless", "--script", script});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kalmo: " + script + " line 2: " + c.shown + "\n") << c.shown;
    }
}

// ---- The log -------------------------------------------------------------------

TEST(ScriptLog, ALogThatCanNotBeOpenedOrWritten) {
    struct Case {
        const char* log;
        int status;
        std::string err;
        bool ran;
    };
    const Case cases[] = {
        {"/nonexistent-dir/host.log", 2, "kalmo: --log /nonexistent-dir/host.log: No such file or directory\n", false},
        {"/dev/full", 0, "kalmo: --log /dev/full: can not write: No space left on device\n", true},
    };
    for (const Case& c : cases) {
        if (!file_exists(c.log) && c.status == 0) continue;
        RunOptions options;
        options.cwd = make_temp_dir();
        RunResult r = run_kalmo({"--headless", "--log", c.log, "--keys", "\"f\"; \"l\"; \"NOPE\"; return; snap s.bin"},
                                options);
        EXPECT_EQ(r.status, c.status) << c.log;
        EXPECT_EQ(r.err, c.err) << c.log;
        EXPECT_EQ(file_exists(options.cwd + "/s.bin"), c.ran) << c.log;
    }
}

// The log is made new, so it is refused before anything runs where it would
// be written over the font given at start (also where the name finds it
// only in upper case), the recording or a script the run reads.
TEST(ScriptLog, ALogIsNeverWrittenOverTheFontTheRecordingOrAScript) {
    const std::string font(752, '\x5A');
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--log", "f.fnt", "--keys", "esc", "f.fnt"}, "kalmo: --log f.fnt: is the font file given at start\n"},
        {{"--log", "UP.FNT", "--keys", "esc", "up.fnt"}, "kalmo: --log UP.FNT: is the font file given at start\n"},
        {{"--log", "r.kms", "--record", "./r.kms", "--keys", "esc"}, "kalmo: --log r.kms: is the file of --record\n"},
        {{"--log", "./s.kms", "--script", "s.kms"}, "kalmo: --log ./s.kms: is the script s.kms\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        RunOptions options;
        options.cwd = make_temp_dir();
        write_file(options.cwd + "/f.fnt", font);
        write_file(options.cwd + "/UP.FNT", font);
        write_file(options.cwd + "/s.kms", "esc\n");
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = run_kalmo(args, options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(options.cwd + "/f.fnt"), font);
        EXPECT_EQ(read_file(options.cwd + "/UP.FNT"), font);
        EXPECT_EQ(read_file(options.cwd + "/s.kms"), "esc\n");
        EXPECT_FALSE(file_exists(options.cwd + "/r.kms"));
    }
}

// The command interpreter does not inherit the log.
TEST(ScriptLog, TheLogIsNotInheritedByTheShell) {
    std::string dir = make_temp_dir(), shell = dir + "/shell.sh";
    write_file(shell, "#!/bin/sh\nls -l /proc/$$/fd > fds.txt\n");
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    RunOptions options;
    options.cwd = dir;
    options.env = {"SHELL=" + shell};
    RunResult r = run_kalmo({"--headless", "--log", dir + "/host.log", "--keys", "\"f\"; \"m\"; esc"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string fds = read_file(dir + "/fds.txt");
    ASSERT_NE(fds, "") << "the shell did not run";
    EXPECT_EQ(fds.find("host.log"), std::string::npos) << fds;
}

// ---- The watchdog when the host itself is stuck ----------------------------

constexpr const char* FIFO_VARIABLE = "KALMO_TEST_STUCK_FIFO";

int sensing_system(int, const char* const*) {
    for (;;)
        if (test_sense()) host_key_read();
}

void run_stuck(const std::string& dir, const std::string& log) {
    headless_set_watchdog_ms(300);
    const char* argv[] = {"kalmo", "--headless", "--log", log.c_str(), "--keys", "esc; snap screen"};
    if (chdir(dir.c_str()) != 0) _exit(99);
    host_run(HEADLESS_HOSTS, 6, argv, test_program(sensing_system));
}

// A snap to a FIFO whose reader never reads blocks the host inside the step:
// the watchdog names the step and ends the run with status 3 all the same.
TEST(ScriptWatchdogDeathTest, AHostStuckInAStepIsStoppedNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child of a threadsafe death test runs the test anew: it finds the
    // FIFO's name in the environment.
    const char* inherited = getenv(FIFO_VARIABLE);
    std::string dir = inherited ? inherited : make_temp_dir();
    setenv(FIFO_VARIABLE, dir.c_str(), 1);
    std::string fifo = dir + "/screen", log = dir + "/host.log";
    if (!inherited) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // holds it open, never reads
    ASSERT_GE(reader, 0);
    EXPECT_EXIT(run_stuck(dir, log), ::testing::ExitedWithCode(3), "kalmo: --keys line 2: snap screen has not finished in 300 ms: stopped");
    close(reader);
    EXPECT_EQ(lines_of(read_file(log)).back(), "exit 3");
}

}  // namespace
