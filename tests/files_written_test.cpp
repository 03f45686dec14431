// What the program writes when the system gets in its way: a file size
// limit, a full disk under a file saved into itself, signals during a save,
// temporary names planted in the way, screen files (png, snap) over targets
// of every kind. Through the real programs, checked on disk and on the screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "fontfile_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;

const std::string LAT = real_font("Lat7-VGA8.fnt");
constexpr size_t SNAP_BYTES = 96000;

// A FIFO whose reader, a thread of its own, takes what one writer writes up
// to its close. A file size limit does not apply to a FIFO, so the screen
// can be snapped through one when no regular file can be written.
struct FifoSnap {
    std::string path;
    std::string bytes;
    std::atomic<bool> done{false};
    std::thread reader;

    explicit FifoSnap(const std::string& dir) : path(dir + "/screen.fifo") {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        reader = std::thread([this] {
            int fd = open(path.c_str(), O_RDONLY);
            if (fd >= 0) {
                char chunk[4096];
                ssize_t n = 0;
                while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
                close(fd);
            }
            done = true;
        });
    }
    // What was written; a reader still waiting for a writer is let go (once
    // it waits: a writer's open fails until the reader's has begun).
    const std::string& take() {
        while (!done) {
            int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (reader.joinable()) reader.join();
        return bytes;
    }
    Screen screen() {
        take();
        if (bytes.size() != SNAP_BYTES) {
            ADD_FAILURE() << "the snap through the FIFO has " << bytes.size() << " bytes";
            return Screen{};
        }
        std::string file = make_temp_dir() + "/snap.bin";
        write_file(file, bytes);
        return read_snap(file);
    }
};

// With a file size limit (ulimit -f) below what is written, the write fails
// and is reported as any failed write; nothing ends the program.
TEST(FilesWritten, AFileSizeLimitIsAWriteErrorNotTheEnd) {
    struct Case {
        const char* what;
        bool existing;
    };
    for (const Case& c : {Case{"a new file", false}, Case{"over an old file", true}}) {
        SCOPED_TRACE(c.what);
        Session s;
        if (c.existing) write_file(s.path("OLD.FNT"), LAT);
        s.file_size_limit = FONT_BYTES - 1;
        FifoSnap snap(s.snaps);
        s.run(save_keys("old.fnt") + (c.existing ? "; \"y\"; " : "; ") + "snap " + snap.path + "; return");
        EXPECT_EQ(s.result.signal, 0);
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(snap.screen(), message_band(c.existing ? "File \"OLD.FNT\" exists : Overwrite OK?" : "Save",
                                                        "File \"OLD.FNT\":write error.")));
        EXPECT_EQ(entries(s.dir), c.existing ? std::vector<std::string>{"OLD.FNT"} : std::vector<std::string>{});
        if (c.existing) {
            EXPECT_EQ(read_file(s.path("OLD.FNT")), LAT);
        }
    }
    // A screen file: the step's error, status 2.
    for (const char* step : {"png", "snap"}) {
        SCOPED_TRACE(step);
        Session s;
        s.file_size_limit = FONT_BYTES;
        s.run(std::string("esc; ") + step + " " + s.path("screen"));
        EXPECT_EQ(s.result.signal, 0);
        EXPECT_EQ(s.result.status, 2);
        const std::string error = std::string("kalmo: --keys line 2: can not write ") + step + " " + s.path("screen");
        EXPECT_EQ(s.result.err.rfind(error, 0), 0u) << s.result.err;
        EXPECT_EQ(entries(s.dir), std::vector<std::string>{});
    }
    // The log: not one line of it can be written, the run goes on to its end.
    Session s;
    s.file_size_limit = 0;
    s.run("esc; esc");
    EXPECT_EQ(s.result.signal, 0);
    EXPECT_EQ(s.result.status, 0);
}

// ---- Saves into the file itself -------------------------------------------------

// A file with another name (a hard link) is saved into itself, which keeps
// both names one file. When that write can not be done whole (a full disk,
// a file size limit, a write that fails part way: in the journal of the old
// bytes, or in the file once the journal is whole), both names keep the old
// bytes, byte for byte, and no journal is left: kalmo's Save and
// kalmo-convert alike.
const std::string OLD_TEXT = "old\n";

enum class Fault { FULL_DISK, SIZE_LIMIT, FAILING_WRITE, FAILING_OVERWRITE };
// Past the journal of OLD_TEXT, short of the new font.
constexpr long OVERWRITE_FAULT_BYTES = 1000;

// What a writer left in its folder.
struct Left {
    int status = -1;
    std::string err, old_bytes, link_bytes;
    std::vector<std::string> names;
};

// old.bdf and its second name l.bdf, in `dir`.
void make_linked(const std::string& dir) {
    write_file(dir + "/old.bdf", OLD_TEXT);
    ASSERT_EQ(link((dir + "/old.bdf").c_str(), (dir + "/l.bdf").c_str()), 0);
}

// kalmo's Save (the screen snapped into `snap`) or kalmo-convert writing a
// BDF font (some 10 KB) over old.bdf in `dir`.
Left write_linked(bool convert, const std::string& dir, RunOptions options, const std::string& snap) {
    options.cwd = dir;
    RunResult r = convert ? run_convert({test_data("fonts/Lat7-VGA8.fnt"), "old.bdf"}, options)
                          : run_kalmo({"--headless", "--keys", save_keys("old.bdf") + "; \"y\"; snap " + snap}, options);
    return {r.status, r.err, read_file(dir + "/old.bdf"), read_file(dir + "/l.bdf"), entries(dir)};
}

// Writes into the file until the disk takes no more.
void fill_disk(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
}

// The fields of a Left, as the child of on_full_disk sends them back.
constexpr char FIELD_END = '\0';
std::string pack(const Left& left) {
    std::string text = std::to_string(left.status) + FIELD_END + left.err + FIELD_END + left.old_bytes + FIELD_END +
                       left.link_bytes + FIELD_END;
    for (const std::string& name : left.names) text += name + FIELD_END;
    return text;
}
Left unpack(const std::string& text) {
    std::vector<std::string> fields;
    for (size_t start = 0, end; (end = text.find(FIELD_END, start)) != std::string::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    Left left;
    if (fields.size() < 4) return left;
    left.status = std::stoi(fields[0]);
    left.err = fields[1];
    left.old_bytes = fields[2];
    left.link_bytes = fields[3];
    left.names.assign(fields.begin() + 4, fields.end());
    return left;
}

// The writer on a full disk: a tmpfs of 64 KiB mounted on `dir` in a child
// process's own mount namespace, filled up once the old file is there. An
// empty reason when it ran; else why it could not.
std::string on_full_disk(bool convert, const std::string& dir, const std::string& snap, Left* left) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        std::string text = "-";
        int flags = CLONE_NEWNS | (geteuid() == 0 ? 0 : CLONE_NEWUSER);
        if (unshare(flags) != 0) {
            text += "no mount namespace of its own: " + std::string(std::strerror(errno));
        } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            text += "can not mount a tmpfs: " + std::string(std::strerror(errno));
        } else {
            make_linked(dir);
            fill_disk(dir + "/fill");
            text = pack(write_linked(convert, dir, {}, snap));
        }
        ssize_t ignored = write(report[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(report[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    waitpid(pid, nullptr, 0);
    if (text.empty()) return "the child reported nothing";
    if (text[0] == '-') return text.substr(1);
    *left = unpack(text);
    return "";
}

TEST(FilesWritten, ASaveIntoTheFileItselfThatFailsKeepsTheOldBytes) {
    struct Case {
        const char* what;
        bool convert;
        Fault fault;
    };
    const Case cases[] = {
        {"kalmo, a full disk", false, Fault::FULL_DISK},
        {"kalmo, a file size limit", false, Fault::SIZE_LIMIT},
        {"kalmo, a write failing part way", false, Fault::FAILING_WRITE},
        {"kalmo, a write failing once the journal is whole", false, Fault::FAILING_OVERWRITE},
        {"kalmo-convert, a full disk", true, Fault::FULL_DISK},
        {"kalmo-convert, a file size limit", true, Fault::SIZE_LIMIT},
        // (kalmo-convert may be linked statically, out of the preloaded write
        // faults' reach; its writer is kalmo's.)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        FifoSnap snap(s.snaps);
        Left left;
        if (c.fault == Fault::FULL_DISK) {
            const std::string why = on_full_disk(c.convert, s.dir, snap.path, &left);
            if (!why.empty()) {
                snap.take();
                GTEST_SKIP() << "a full disk needs a tmpfs of the test's own: " << why;
            }
        } else {
            make_linked(s.dir);
            RunOptions options;
            if (c.fault == Fault::SIZE_LIMIT) options.file_size_limit = 2048;
            if (c.fault == Fault::FAILING_WRITE) options.env = write_fault_env(s.dir, static_cast<long>(OLD_TEXT.size()) + 1);
            if (c.fault == Fault::FAILING_OVERWRITE) options.env = write_fault_env(s.dir, OVERWRITE_FAULT_BYTES);
            left = write_linked(c.convert, s.dir, options, snap.path);
        }
        EXPECT_EQ(left.old_bytes, OLD_TEXT);
        EXPECT_EQ(left.link_bytes, OLD_TEXT);
        std::vector<std::string> names{"l.bdf", "old.bdf"};
        if (c.fault == Fault::FULL_DISK) names.insert(names.begin(), "fill");
        EXPECT_EQ(left.names, names);
        if (c.convert) {
            EXPECT_EQ(left.status, 1);
            EXPECT_EQ(left.err.rfind("kalmo-convert: old.bdf: can not be written: ", 0), 0u) << left.err;
            EXPECT_EQ(snap.take(), "");
            continue;
        }
        EXPECT_EQ(left.status, 0) << left.err;
        EXPECT_TRUE(band_is(snap.screen(), message_band("File \"OLD.BDF\" exists : Overwrite OK?",
                                                        "File \"OLD.BDF\":write error.")));
    }
}

// ---- Signals during a save ------------------------------------------------------

// The program saving FONT.FNT over and over in `dir`, started in the background.
pid_t start_saving(const std::string& dir) {
    std::string keys = "\"f\"; \"s\"; \"FONT.FNT\"; return; \"y\"";
    for (int i = 0; i < 3000; ++i) keys += "; \"s\"; return; \"y\"";
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(KALMO_BIN, KALMO_BIN, "--headless", "--keys", keys.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::vector<std::string> temporaries_in(const std::string& dir) {
    std::vector<std::string> found;
    for (const std::string& name : entries(dir))
        if (name.rfind(".kalmo-save-", 0) == 0) found.push_back(name);
    return found;
}

// SIGTERM, SIGHUP and SIGINT are held off while a temporary file exists:
// however they come, none is left, and the font is whole (old or new).
// SIGKILL can not be held off: what it leaves, the next save sweeps away.
TEST(FilesWritten, KilledDuringSavesNoTemporaryFileStays) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> delay_ms(5, 60);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        Session s;
        write_file(s.path("FONT.FNT"), LAT);
        int left = 0;
        for (int round = 0; round < 15; ++round) {
            pid_t pid = start_saving(s.dir);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
            kill(pid, sig);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "round " << round;
            const std::string font = read_file(s.path("FONT.FNT"));
            EXPECT_TRUE(font == LAT || font == default_font()) << "round " << round;
            if (sig != SIGKILL) {
                EXPECT_EQ(temporaries_in(s.dir), std::vector<std::string>{}) << "round " << round;
            } else {
                left += static_cast<int>(temporaries_in(s.dir).size());
            }
        }
        if (sig == SIGKILL) {
            s.run("\"f\"; \"s\"; \"FONT.FNT\"; return; \"y\"");
            EXPECT_EQ(s.result.status, 0) << s.result.err;
            EXPECT_EQ(entries(s.dir), std::vector<std::string>{"FONT.FNT"}) << left << " were left by the kills";
        }
    }
}

// What a save sweeps from the folder it writes in: only temporary files of
// this program whose process no longer exists.
TEST(FilesWritten, ASaveSweepsOnlyTemporaryFilesOfEndedProcesses) {
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string dead = std::to_string(ended), alive = std::to_string(getpid());
    struct Case {
        std::string name;
        bool swept;
    };
    const Case cases[] = {
        {".kalmo-save-" + dead + "-0", true},
        {".kalmo-save-" + dead + "-17", true},
        {".kalmo-save-" + alive + "-0", false},  // a save in progress
        {".kalmo-save-" + dead, false},          // not a name of the program's
        {".kalmo-save-" + dead + "-x", false},
        {".kalmo-save-notes", false},
        {"kalmo-save-" + dead + "-0", false},
    };
    Session s;
    for (const Case& c : cases) write_file(s.path(c.name), "left");
    write_file(s.path("FONT.FNT"), LAT);
    s.run("\"f\"; \"s\"; \"FONT.FNT\"; return; \"y\"");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(read_file(s.path("FONT.FNT")), default_font());
    for (const Case& c : cases) EXPECT_EQ(file_exists(s.path(c.name)), !c.swept) << c.name;
}

// Temporary names can not be guessed: names planted for the process that
// saves, as another user could plant them (links to a file of someone
// else's, links to nothing, files), are neither followed nor removed, and
// are not in the way of its save.
TEST(FilesWritten, PlantedTemporaryNamesAreNotInTheWay) {
    enum Kind { LINK_TO_A_FILE, LINK_TO_NOTHING, FILE, KINDS };
    constexpr int PLANTED = 300;  // every name the process could have used, and more
    Session s;
    const std::string victim = make_temp_dir() + "/victim";
    write_file(victim, "someone else's");
    write_file(s.path("FONT.FNT"), LAT);
    const std::string planted_prefix = s.path(".kalmo-save-");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The names of this process, which keeps its id through exec.
        const std::string prefix = planted_prefix + std::to_string(getpid()) + "-";
        for (int i = 0; i < PLANTED; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (i % KINDS == LINK_TO_A_FILE && symlink(victim.c_str(), name.c_str()) != 0) _exit(125);
            if (i % KINDS == LINK_TO_NOTHING && symlink((victim + ".none").c_str(), name.c_str()) != 0) _exit(125);
            if (i % KINDS == FILE) write_file(name, "planted");
        }
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        if (chdir(s.dir.c_str()) != 0) _exit(126);
        const std::string keys = save_keys("FONT.FNT") + "; \"y\"; " + s.shot("after");
        execl(KALMO_BIN, KALMO_BIN, "--headless", "--keys", keys.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(band_is(s.snap("after"), file_band()));
    EXPECT_TRUE(read_file(s.path("FONT.FNT")) == default_font()) << "FONT.FNT was not saved";
    EXPECT_EQ(read_file(victim), "someone else's");
    const std::string prefix = planted_prefix + std::to_string(pid) + "-";
    for (int i = 0; i < PLANTED; ++i) {
        const std::string name = prefix + std::to_string(i);
        struct stat st {};
        ASSERT_EQ(lstat(name.c_str(), &st), 0) << name << " was removed";
        EXPECT_EQ(S_ISLNK(st.st_mode), i % KINDS != FILE) << name;
        if (i % KINDS == FILE) {
            EXPECT_EQ(read_file(name), "planted") << name;
        }
    }
    EXPECT_EQ(entries(s.dir).size(), PLANTED + 1u);
}

// ---- png and snap ------------------------------------------------------------------

std::string screen_bytes(const std::string& step, const std::string& dir) {
    Session s;
    s.run("esc; " + step + " " + dir + "/reference");
    return read_file(dir + "/reference");
}

// A screen file goes where a save would: a regular file (new, old, or behind
// a link) through a temporary file renamed over it, so a failure leaves the
// old one as it was; a target that is no regular file is written directly
// and is never removed or replaced.
TEST(FilesWritten, ScreenFilesOverEveryKindOfTarget) {
    const std::string old_bytes = "an old file that is no screen";
    for (const std::string step : {"png", "snap"}) {
        SCOPED_TRACE(step);
        const std::string want = screen_bytes(step, make_temp_dir());
        ASSERT_FALSE(want.empty());
        struct Case {
            const char* what;
            const char* target;
            bool fails;  // the run ends with status 2 at the step
        };
        const Case cases[] = {
            {"a new file", "new", false},
            {"an old file, its mode kept", "old", false},
            {"a link to an old file", "link", false},
            {"an old file, the write failing", "old", true},
            {"a new file, the write failing", "new", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Session s;
            write_file(s.path("old"), old_bytes);
            ASSERT_EQ(chmod(s.path("old").c_str(), 0640), 0);
            ASSERT_EQ(symlink("old", s.path("link").c_str()), 0);
            s.run("esc; " + step + " " + s.path(c.target), {},
                  c.fails ? write_fault_env(s.dir, 100) : std::vector<std::string>{});
            if (c.fails) {
                EXPECT_EQ(s.result.status, 2);
                EXPECT_EQ(s.result.err.rfind("kalmo: --keys line 2: can not write " + step + " " + s.path(c.target), 0),
                          0u)
                    << s.result.err;
                EXPECT_EQ(read_file(s.path("old")), old_bytes);
                EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"link", "old"}));
                continue;
            }
            EXPECT_EQ(s.result.status, 0) << s.result.err;
            EXPECT_EQ(read_file(s.path(c.target)), want);
            if (c.target != std::string("new")) {
                EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"link", "old"}));
                struct stat st {};
                EXPECT_EQ(stat(s.path("old").c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
                EXPECT_TRUE(std::filesystem::is_symlink(s.path("link")));
            } else {
                EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"link", "new", "old"}));
            }
        }
        // A FIFO: written into, and a FIFO still.
        {
            Session s;
            FifoSnap fifo(s.dir);
            s.run("esc; " + step + " " + fifo.path);
            EXPECT_EQ(s.result.status, 0) << s.result.err;
            if (step == "snap") {
                fifo.screen();
            } else {
                int fd = open(fifo.path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) close(fd);
                fifo.reader.join();
                EXPECT_EQ(fifo.bytes, want);
            }
            EXPECT_TRUE(is_fifo(fifo.path));
        }
        // A descriptor the program was given, named as such: written through
        // as the shell set it up, so a pipe gets the bytes, `>` and `>>` keep
        // their file (the same one, its earlier content kept by `>>`).
        struct Given {
            const char* what;
            const char* target;
            const char* shell;  // runs the program (`run`) with its output going to ./out
            bool keeps_before;  // what ./out held before is still at its start
        };
        const Given given[] = {
            {"/dev/stdout into a pipe", "/dev/stdout", "{ run; echo $? > status; } | cat > out", false},
            {"/dev/stdout to > a file", "/dev/stdout", "run > out; echo $? > status", false},
            {"/dev/stdout to >> a file", "/dev/stdout", "run >> out; echo $? > status", true},
            {"/dev/stderr into a pipe", "/dev/stderr", "{ run 2>&1 > /dev/null; echo $? > status; } | cat > out", false},
            {"/dev/fd/3 to >> a file", "/dev/fd/3", "run 3>> out; echo $? > status", true},
            {"/proc/self/fd/3 into a pipe", "/proc/self/fd/3",
             "{ run 3>&1 > /dev/null; echo $? > status; } | cat > out", false},
        };
        for (const Given& g : given) {
            SCOPED_TRACE(g.what);
            Session s;
            write_file(s.path("out"), old_bytes);
            struct stat before {}, after {};
            ASSERT_EQ(stat(s.path("out").c_str(), &before), 0);
            RunOptions options;
            options.cwd = s.dir;
            options.env = {std::string("KALMO=") + KALMO_BIN, "KEYS=esc; " + step + " " + g.target};
            RunResult r =
                run_command({"/bin/sh", "-c", std::string("run() { \"$KALMO\" --headless --keys \"$KEYS\"; }; ") + g.shell},
                            options);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file(s.path("status")), "0\n") << r.err;
            const std::string out = read_file(s.path("out")), expected = (g.keeps_before ? old_bytes : "") + want;
            EXPECT_TRUE(out == expected) << "out has " << out.size() << " bytes, not the " << expected.size() << " expected";
            ASSERT_EQ(stat(s.path("out").c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
            EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"out", "status"}));
        }
    }
}

// A device that fails every write (as /dev/full does): the step's error,
// and the device is still there. Made in a folder of the test's own, so a
// fault can not take the system's /dev/full.
TEST(FilesWritten, AFailingDeviceIsNeverRemoved) {
    Session s;
    const std::string full = s.path("full");
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "can not make a device node here (needs root): " << std::strerror(errno);
    for (const char* step : {"png", "snap"}) {
        SCOPED_TRACE(step);
        s.run(std::string("esc; ") + step + " " + full);
        EXPECT_EQ(s.result.status, 2);
        EXPECT_EQ(s.result.err.rfind(std::string("kalmo: --keys line 2: can not write ") + step + " " + full, 0), 0u)
            << s.result.err;
        struct stat st {};
        ASSERT_EQ(lstat(full.c_str(), &st), 0) << "the device was removed";
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, makedev(1, 7));
        EXPECT_EQ(entries(s.dir), std::vector<std::string>{"full"});
    }
}

}  // namespace
