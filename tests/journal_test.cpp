// Saves into the file itself (a file with a second hard link) go behind a
// journal beside the file, `.NAME.kalmo-journal`: what a read or a save does
// with a journal it finds (a whole one puts the old bytes back, and says so;
// one not whole, or of another file, is removed), a journal a save in
// another process holds, a folder that can not hold one, and kills at random
// moments of such saves. Journals are made here from the layout the README
// gives, on their own; the real programs read them.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fontfile_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontfile_test;

const std::string LAT = real_font("Lat7-VGA8.fnt");
const std::string UNI = real_font("Uni1-VGA8.fnt");
constexpr const char* RESTORED_LINE = "kalmo-convert: FONT.FNT: restored from its journal (a save into it was cut short)\n";

// ---- The journal's layout ----------------------------------------------------------

std::string number(uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

uint64_t fnv1a(const std::string& bytes) {
    uint64_t sum = 0xcbf29ce484222325u;
    for (char c : bytes) sum = (sum ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
    return sum;
}

// The journal of a file (inode `inode`) whose old bytes are `old`.
std::string journal_of(const std::string& old, uint64_t inode) {
    std::string header = "KALMOJNL" + number(old.size()) + number(inode) + number(fnv1a(old));
    return header + number(fnv1a(header)) + old;
}

std::string journal_name(const std::string& name) { return "." + name + ".kalmo-journal"; }

uint64_t inode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// FONT.FNT with a second name, OTHER.FNT, holding `bytes`, and beside it the
// journal `journal` (made for its inode by `make`).
template <typename Make>
void make_font_and_journal(const Session& s, const std::string& bytes, Make make) {
    write_file(s.path("FONT.FNT"), bytes);
    ASSERT_EQ(link(s.path("FONT.FNT").c_str(), s.path("OTHER.FNT").c_str()), 0);
    write_file(s.path(journal_name("FONT.FNT")), make(inode_of(s.path("FONT.FNT"))));
}

// A file that a save cut short left half new (the default font's start),
// half old (LAT's end).
const std::string TORN = default_font().substr(0, 300) + LAT.substr(300);

// ---- A whole journal: the old bytes back ---------------------------------------------

// Every read of the file puts its old bytes back first, and says so in one
// line: kalmo started with it and its Load (in the header band, then the
// old font on screen), kalmo-convert reading it (on standard error); a save
// over it puts them back before it writes. The journal goes, the second name
// stays the same file.
TEST(Journal, AWholeJournalPutsTheOldBytesBackBeforeTheFileIsRead) {
    enum Reader { START, LOAD, INFO, CONVERT_IN, CONVERT_OUT };
    struct Case {
        const char* what;
        Reader reader;
    };
    const Case cases[] = {
        {"kalmo started with the file", START},
        {"Load", LOAD},
        {"kalmo-convert --info", INFO},
        {"kalmo-convert reading it", CONVERT_IN},
        {"kalmo-convert writing over it", CONVERT_OUT},
    };
    const std::string message = "File \"FONT.FNT\":restored from journal.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        make_font_and_journal(s, TORN, [](uint64_t inode) { return journal_of(LAT, inode); });
        const uint64_t inode = inode_of(s.path("FONT.FNT"));
        RunOptions in_dir;
        in_dir.cwd = s.dir;
        std::string want = LAT;
        if (c.reader == START || c.reader == LOAD) {
            if (c.reader == START) {
                s.run(s.shot("message") + "; return; " + s.shot("loaded"), {"FONT.FNT"});
            } else {
                s.run(load_keys("font.fnt") + "; " + s.shot("message") + "; return; " + s.shot("loaded"));
            }
            ASSERT_EQ(s.result.status, 0) << s.result.err;
            EXPECT_TRUE(band_is(s.snap("message"), message_band(c.reader == START ? "" : "Load", message)));
            EXPECT_TRUE(preview_is(s.snap("loaded"), preview(LAT)));
        } else if (c.reader == INFO || c.reader == CONVERT_IN) {
            RunResult r = c.reader == INFO ? run_convert({"--info", "FONT.FNT"}, in_dir)
                                           : run_convert({"FONT.FNT", "out.fnt"}, in_dir);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, RESTORED_LINE);
            if (c.reader == CONVERT_IN) {
                EXPECT_EQ(read_file(s.path("out.fnt")), LAT);
                std::remove(s.path("out.fnt").c_str());
            }
        } else {
            write_file(s.path("uni.fnt"), UNI);
            RunResult r = run_convert({"uni.fnt", "FONT.FNT"}, in_dir);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            std::remove(s.path("uni.fnt").c_str());
            want = UNI;
        }
        EXPECT_EQ(read_file(s.path("FONT.FNT")), want);
        EXPECT_EQ(inode_of(s.path("OTHER.FNT")), inode);
        EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"FONT.FNT", "OTHER.FNT"}));
    }
}

// ---- A journal that is not whole, or not of this file ---------------------------------

// A journal cut short while it was written (the file not touched yet), or
// one that no longer fits the file under its name, is removed and the file
// read as it is, without a word; so is a whole one whose old bytes the file
// holds already (cut short before the file changed). A journal of another
// user than the file's owner is not used at all.
TEST(Journal, AJournalNotWholeOrOfAnotherFileIsRemovedAndTheFileKept) {
    struct Case {
        const char* what;
        std::string (*make)(uint64_t inode);
        bool kept = false;  // the journal is left where it is
    };
    const Case cases[] = {
        {"empty", [](uint64_t) { return std::string(); }},
        {"cut in its header", [](uint64_t inode) { return journal_of(UNI, inode).substr(0, 20); }},
        {"cut after its header", [](uint64_t inode) { return journal_of(UNI, inode).substr(0, 40); }},
        {"cut in the old bytes", [](uint64_t inode) { return journal_of(UNI, inode).substr(0, 400); }},
        {"an old byte changed",
         [](uint64_t inode) {
             std::string j = journal_of(UNI, inode);
             j[500] = static_cast<char>(j[500] ^ 1);
             return j;
         }},
        {"another magic",
         [](uint64_t inode) {
             std::string j = journal_of(UNI, inode);
             j[0] = 'X';
             return j;
         }},
        {"a size that its header's checksum does not match",
         [](uint64_t inode) {
             std::string j = journal_of(UNI, inode);
             j[8] = static_cast<char>(j[8] + 1);
             return j;
         }},
        {"of another file (another inode)", [](uint64_t inode) { return journal_of(UNI, inode + 1); }},
        {"of the bytes the file holds", [](uint64_t inode) { return journal_of(LAT, inode); }},
        {"of another user", [](uint64_t inode) { return journal_of(UNI, inode); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        make_font_and_journal(s, LAT, c.make);
        const std::string journal = s.path(journal_name("FONT.FNT"));
        if (c.kept) {
            if (geteuid() != 0) continue;  // making a file of another user needs root
            ASSERT_EQ(chown(journal.c_str(), NOBODY_ID, NOBODY_ID), 0);
        }
        RunOptions in_dir;
        in_dir.cwd = s.dir;
        RunResult r = run_convert({"--info", "FONT.FNT"}, in_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(s.path("FONT.FNT")), LAT);
        EXPECT_EQ(file_exists(journal), c.kept);
    }
    // The editor's Load: no message, the font as the file holds it.
    Session s;
    make_font_and_journal(s, LAT, [](uint64_t inode) { return journal_of(UNI, inode).substr(0, 400); });
    s.run(load_keys("font.fnt") + "; " + s.shot("loaded"));
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("loaded"), file_band()));
    EXPECT_TRUE(preview_is(s.snap("loaded"), preview(LAT)));
    EXPECT_EQ(entries(s.dir), (std::vector<std::string>{"FONT.FNT", "OTHER.FNT"}));
}

// A journal that a save under way in another process holds (locked) is
// neither used nor removed: the file is not read half written, nor saved
// over. Once that save has ended (its lock gone), the next read puts the
// old bytes back.
TEST(Journal, AJournalASaveHoldsIsLeftToIt) {
    Session s;
    make_font_and_journal(s, TORN, [](uint64_t inode) { return journal_of(LAT, inode); });
    const std::string journal = s.path(journal_name("FONT.FNT"));
    int held = open(journal.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RunOptions in_dir;
    in_dir.cwd = s.dir;
    RunResult info = run_convert({"--info", "FONT.FNT"}, in_dir);
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.err.rfind("kalmo-convert: FONT.FNT: a save into it is unfinished, and its journal can not be "
                             "put back: ", 0), 0u) << info.err;
    write_file(s.path("uni.fnt"), UNI);
    RunResult over = run_convert({"uni.fnt", "FONT.FNT"}, in_dir);
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err.rfind("kalmo-convert: FONT.FNT: can not be written: ", 0), 0u) << over.err;
    s.run(load_keys("font.fnt") + "; " + s.shot("message"));
    EXPECT_TRUE(band_is(s.snap("message"), message_band("Load", "Can not open File \"FONT.FNT\".")));
    EXPECT_EQ(read_file(s.path("FONT.FNT")), TORN);
    EXPECT_TRUE(file_exists(journal));
    close(held);
    info = run_convert({"--info", "FONT.FNT"}, in_dir);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, RESTORED_LINE);
    EXPECT_EQ(read_file(s.path("FONT.FNT")), LAT);
    EXPECT_FALSE(file_exists(journal));
}

// ---- A folder that can not hold a journal ----------------------------------------------

// A folder we may not write can not hold the journal: a save into a file
// there is refused with the write error before anything of the file
// changes, by kalmo-convert as by kalmo's Save (fontfile_save_test). Run as
// the user nobody, since permissions do not stop root.
TEST(Journal, AFolderThatCanNotHoldTheJournalRefusesTheSave) {
    if (const std::string why = why_nobody_can_not_run(); !why.empty()) GTEST_SKIP() << why;
    Session s;
    const std::string locked = s.path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    write_file(locked + "/FONT.FNT", LAT);
    ASSERT_EQ(link((locked + "/FONT.FNT").c_str(), (locked + "/OTHER.FNT").c_str()), 0);
    write_file(s.path("uni.fnt"), UNI);
    give_to_nobody(s.dir);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    RunOptions options;
    options.cwd = s.dir;
    options.as_nobody = true;
    RunResult r = run_convert({"uni.fnt", "locked/FONT.FNT"}, options);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalmo-convert: locked/FONT.FNT: can not be written: Permission denied\n");
    EXPECT_EQ(read_file(locked + "/FONT.FNT"), LAT);
    EXPECT_EQ(inode_of(locked + "/FONT.FNT"), inode_of(locked + "/OTHER.FNT"));
    EXPECT_EQ(entries(locked), (std::vector<std::string>{"FONT.FNT", "OTHER.FNT"}));
}

// ---- Kills ----------------------------------------------------------------------------

// True while process `pid` has `path` open for writing.
bool open_for_writing(pid_t pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(fds.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = readdir(d)) {
        char target[4096] = {};
        const std::string fd = e->d_name;
        ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
        if (n <= 0 || path != target) continue;
        const std::string info = read_file("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
        size_t at = info.find("flags:");
        if (at == std::string::npos) continue;
        const long flags = std::strtol(info.c_str() + at + 6, nullptr, 8);
        if ((flags & O_ACCMODE) != O_RDONLY) found = true;
    }
    closedir(d);
    return found;
}

pid_t start_convert(const std::string& in, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(KALMO_CONVERT_BIN, KALMO_CONVERT_BIN, in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits until the writer opens `path` for writing; false when it ended first.
bool wait_for_open(pid_t pid, const std::string& path) {
    for (;;) {
        if (open_for_writing(pid, path)) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
    }
}

// A hex font of `glyphs` glyphs from 0x20 on, its rows from `seed`.
std::string hex_font(int glyphs, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    char line[32];
    for (int i = 0; i < glyphs; ++i) {
        const unsigned long long rows = (static_cast<unsigned long long>(random()) << 32 | random()) | 0x0101010101010101u;
        std::snprintf(line, sizeof line, "%04X:%016llX\n", 0x20 + i, rows);
        text += line;
    }
    return text;
}

// kalmo-convert writing a font into a file with a second name, killed at a
// random moment while it holds the file open for writing: after a read (which
// puts back what a journal holds), the file is the old font or the new one,
// never anything else, and still one file under both names.
TEST(Journal, KilledDuringASaveIntoTheFileItselfTheFileIsOldOrNewAfterARead) {
    constexpr int KILLS = 20;
    constexpr int CALIBRATION_RUNS = 10;
    struct Case {
        const char* what;
        int old_glyphs, new_glyphs;
    };
    const Case cases[] = {{"grow", 2000, 40000}, {"shrink", 40000, 90}};
    std::mt19937 random(25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        const std::string target = s.path("font.hex"), source = s.path("new.hex");
        write_file(s.path("old.hex"), hex_font(c.old_glyphs, 1));
        write_file(source, hex_font(c.new_glyphs, 2));
        ASSERT_EQ(run_convert({s.path("old.hex"), target}).status, 0);
        const std::string old = read_file(target);
        ASSERT_EQ(run_convert({source, s.path("want.hex")}).status, 0);
        const std::string want = read_file(s.path("want.hex"));
        ASSERT_EQ(link(target.c_str(), s.path("other.hex").c_str()), 0);
        const uint64_t inode = inode_of(target);
        // How long the file stays open for writing, from a run not killed. On a
        // busy machine a run may end before it is seen open: it is run again.
        std::chrono::steady_clock::duration window{};
        bool seen = false;
        for (int run = 0; !seen && run < CALIBRATION_RUNS; ++run) {
            const pid_t pid = start_convert(source, target);
            seen = wait_for_open(pid, target);
            if (!seen) continue;  // wait_for_open has reaped it
            const auto opened = std::chrono::steady_clock::now();
            while (open_for_writing(pid, target)) {
            }
            window = std::chrono::steady_clock::now() - opened;
            waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(seen) << "kalmo-convert was never seen with the file open";
        ASSERT_EQ(read_file(target), want);
        int kills = 0, tries = 0;
        while (kills < KILLS && tries++ < 10 * KILLS) {
            write_file(target, old);
            const pid_t pid = start_convert(source, target);
            if (!wait_for_open(pid, target)) continue;
            std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(window).count());
            const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(delay(random));
            while (std::chrono::steady_clock::now() < at) {
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ++kills;
            RunResult read = run_convert({"--info", target});
            EXPECT_EQ(read.status, 0) << read.err;
            const std::string after = read_file(target);
            EXPECT_TRUE(after == old || after == want) << "kill " << kills << ": neither old nor new, " << after.size()
                                                       << " bytes";
            EXPECT_FALSE(file_exists(s.path(journal_name("font.hex")))) << "kill " << kills;
            EXPECT_EQ(inode_of(s.path("other.hex")), inode);
        }
        EXPECT_EQ(kills, KILLS);
    }
}

}  // namespace
