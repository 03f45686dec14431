// The file services of the POSIX host, in-process: case-insensitive lookup,
// regular files only, and the save that never harms the old file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "support/kalmo_run.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SKIP = "SKIP ";
constexpr uid_t NOBODY = 65534;

// The whole contents of an open handle, or "<no file>" when it did not open.
std::string read_through_host(const std::string& name) {
    int16_t h = host_file_open(name.c_str());
    if (h == HOST_NO_FILE) return "<no file>";
    std::string text;
    uint8_t chunk[64];
    int32_t n = 0;
    while ((n = host_file_read(h, chunk, sizeof chunk)) > 0) text.append(reinterpret_cast<char*>(chunk), static_cast<size_t>(n));
    host_file_close(h);
    return text;
}

int16_t save_text(const std::string& name, const std::string& text) {
    return host_file_save(name.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int32_t>(text.size()));
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::string font_bytes(char fill) { return std::string(752, fill); }

// Each test runs in a fresh directory that is also the current directory,
// so relative names behave as the system's names do.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd = fs::current_path();
        dir = make_temp_dir();
        fs::current_path(dir);
    }
    void TearDown() override {
        set_write_faults(dir, -1);
        fs::current_path(old_cwd);
    }
    fs::path old_cwd;
    std::string dir;
};

TEST_F(HostFiles, NamesAreFoundWithoutRegardToCase) {
    fs::create_directory("Fonts");
    write_file("font.dat", "plain");
    write_file("Fonts/My.Fnt", "nested");
    struct Case {
        std::string name, want;
    };
    const Case cases[] = {
        {"font.dat", "plain"},        {"FONT.DAT", "plain"},
        {"Font.Dat", "plain"},        {"FONTS/MY.FNT", "nested"},
        {"fonts/my.fnt", "nested"},   {"./FONTS/../FONT.DAT", "plain"},
        {upper(dir) + "/FONT.DAT", "plain"},  // every component of an absolute path
        {"FONT.DA", "<no file>"},     {"NOPE/FONT.DAT", "<no file>"},
        {"", "<no file>"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_through_host(c.name), c.want) << c.name;
}

TEST_F(HostFiles, AnExactMatchWinsOverOtherCases) {
    write_file("a.dat", "lower");
    write_file("A.DAT", "upper");
    write_file("A.dat", "mixed");
    EXPECT_EQ(read_through_host("a.dat"), "lower");
    EXPECT_EQ(read_through_host("A.DAT"), "upper");
    EXPECT_EQ(read_through_host("A.dat"), "mixed");
    // No exact match: the first name in byte order.
    EXPECT_EQ(read_through_host("a.DAT"), "upper");
}

// The name as given, then upper-cased, then a match without regard to case
// per component, every matching folder tried in byte order; a new file keeps
// its last component as given, in the folder found so.
TEST_F(HostFiles, TheNameAsGivenIsTriedFirstThenEveryFolderThatMatches) {
    write_file("dup.fnt", "lower");
    write_file("DUP.fnt", "mixed");
    fs::create_directory("Sub");
    fs::create_directory("sub");
    write_file("sub/a.fnt", "in sub");
    write_file("Sub/b.fnt", "in Sub");
    write_file("sub/c.fnt", "c in sub");
    write_file("Sub/c.fnt", "c in Sub");
    struct Case {
        std::string name, located, read;
    };
    const Case cases[] = {
        {"dup.fnt", "dup.fnt", "lower"},
        {"DUP.fnt", "DUP.fnt", "mixed"},
        {"DUP.FNT", "DUP.fnt", "mixed"},  // no exact match: the first in byte order
        {"sub/a.fnt", "sub/a.fnt", "in sub"},
        {"SUB/A.FNT", "sub/a.fnt", "in sub"},  // Sub/ has no A.FNT: sub/ is tried next
        {"sub/b.fnt", "Sub/b.fnt", "in Sub"},
        {"sub/c.fnt", "sub/c.fnt", "c in sub"},
        {"SUB/C.FNT", "Sub/c.fnt", "c in Sub"},
        {"sub/new.fnt", "sub/new.fnt", "<no file>"},
        {"Sub/New.Fnt", "Sub/New.Fnt", "<no file>"},
        {"SUB/new.fnt", "Sub/new.fnt", "<no file>"},
        {"myedit.fnt", "myedit.fnt", "<no file>"},
    };
    for (const Case& c : cases) {
        char found[64] = {};
        ASSERT_EQ(host_file_locate(c.name.c_str(), found, sizeof found), 1) << c.name;
        EXPECT_EQ(std::string(found), c.located) << c.name;
        EXPECT_EQ(read_through_host(c.name), c.read) << c.name;
        EXPECT_EQ(read_through_host(found), c.read) << c.name;
    }
    char found[64] = {};
    EXPECT_EQ(host_file_locate("none/x.fnt", found, sizeof found), 0);
    // Saved under the located name, a new file is made as typed.
    ASSERT_EQ(save_text("sub/new.fnt", "new"), HOST_SAVE_OK);
    EXPECT_EQ(names_in("sub"), (std::vector<std::string>{"a.fnt", "c.fnt", "new.fnt"}));
}

// A tree built so that a search through every spelling would never end: the
// search gives up after a bounded number of folders (one through all 2^30
// ways would outlast the test's time limit by far).
TEST_F(HostFiles, TheSearchWithoutRegardToCaseIsBounded) {
    // Every folder holds d and D (a link to d): 2^30 ways down 30 levels.
    std::string path;
    for (int depth = 0; depth < 30; ++depth) {
        fs::create_directory(path + "d");
        fs::create_directory_symlink("d", path + "D");
        path += "d/";
    }
    EXPECT_EQ(read_through_host(path + "none.fnt"), "<no file>");
}

TEST_F(HostFiles, OnlyRegularFilesOpen) {
    fs::create_directory("dir.dat");
    ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
    ASSERT_EQ(symlink("dir.dat", "link.dat"), 0);
    // A FIFO with no writer would block an ordinary open for ever: it must fail.
    for (const char* name : {"DIR.DAT", "PIPE.DAT", "LINK.DAT", "/dev/null", "/dev/zero", "."})
        EXPECT_EQ(host_file_open(name), HOST_NO_FILE) << name;
}

TEST_F(HostFiles, ReadGivesTheCountThenZeroAtTheEnd) {
    write_file("short.dat", "0123456789");
    int16_t h = host_file_open("SHORT.DAT");
    ASSERT_NE(h, HOST_NO_FILE);
    uint8_t buffer[752] = {};
    EXPECT_EQ(host_file_read(h, buffer, 4), 4);
    EXPECT_EQ(host_file_read(h, buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "456789");
    EXPECT_EQ(host_file_read(h, buffer, sizeof buffer), 0);
    host_file_close(h);
    EXPECT_EQ(host_file_read(HOST_NO_FILE, buffer, 1), -1);
}

TEST_F(HostFiles, ANewFileIsCreatedUnderTheNameAsGiven) {
    mode_t mask = umask(022);
    ASSERT_EQ(save_text("NEW.DAT", font_bytes('n')), HOST_SAVE_OK);
    umask(mask);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"NEW.DAT"});
    EXPECT_EQ(read_file("NEW.DAT"), font_bytes('n'));
    EXPECT_EQ(mode_of("NEW.DAT"), 0644u);
}

TEST_F(HostFiles, SavingReplacesTheFileFoundWithoutRegardToCase) {
    write_file("font.dat", "old");
    ASSERT_EQ(save_text("FONT.DAT", font_bytes('x')), HOST_SAVE_OK);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"font.dat"});  // no second file, no temporary left
    EXPECT_EQ(read_file("font.dat"), font_bytes('x'));
}

TEST_F(HostFiles, AnExistingFileKeepsItsPermissionBits) {
    for (mode_t mode : {0600u, 0640u, 0664u, 0755u}) {
        write_file("keep.dat", "old");
        ASSERT_EQ(chmod("keep.dat", mode), 0);
        ASSERT_EQ(save_text("KEEP.DAT", font_bytes('k')), HOST_SAVE_OK);
        EXPECT_EQ(mode_of("keep.dat"), mode) << std::oct << mode;
        EXPECT_EQ(read_file("keep.dat"), font_bytes('k'));
    }
}

TEST_F(HostFiles, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    fs::create_directory("real");
    write_file("real/target.dat", "old");
    ASSERT_EQ(chmod("real/target.dat", 0640), 0);
    ASSERT_EQ(symlink("real/target.dat", "link.dat"), 0);
    ASSERT_EQ(save_text("LINK.DAT", font_bytes('l')), HOST_SAVE_OK);
    EXPECT_TRUE(fs::is_symlink("link.dat"));
    EXPECT_EQ(fs::read_symlink("link.dat"), "real/target.dat");
    EXPECT_EQ(read_file("real/target.dat"), font_bytes('l'));
    EXPECT_EQ(mode_of("real/target.dat"), 0640u);
    EXPECT_EQ(names_in(dir + "/real"), std::vector<std::string>{"target.dat"});
}

TEST_F(HostFiles, ATargetThatIsNoRegularFileIsNeverReplaced) {
    fs::create_directory("dir.dat");
    ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
    ASSERT_EQ(symlink("dir.dat", "dirlink.dat"), 0);
    for (const char* name : {"DIR.DAT", "PIPE.DAT", "DIRLINK.DAT", "/dev/null"})
        EXPECT_EQ(save_text(name, font_bytes('d')), HOST_SAVE_OPEN_ERROR) << name;
    EXPECT_TRUE(fs::is_directory("dir.dat"));
    EXPECT_TRUE(fs::is_empty("dir.dat"));
    EXPECT_TRUE(fs::is_fifo("pipe.dat"));
    EXPECT_TRUE(fs::is_symlink("dirlink.dat"));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"dir.dat", "dirlink.dat", "pipe.dat"}));
}

TEST_F(HostFiles, ADirectoryThatDoesNotExistIsAnOpenError) {
    EXPECT_EQ(save_text("NOPE/FONT.DAT", font_bytes('x')), HOST_SAVE_OPEN_ERROR);
    EXPECT_TRUE(names_in(dir).empty());
}

TEST_F(HostFiles, AFailedWriteLeavesTheOldFileByteForByte) {
    std::string old = read_file(test_data("fonts/Lat7-VGA8.fnt"));
    ASSERT_FALSE(old.empty());
    write_file("font.dat", old);
    ASSERT_EQ(chmod("font.dat", 0640), 0);
    for (long limit : {0, 1, 512, 751}) {
        ASSERT_TRUE(set_write_faults(dir, limit)) << "the write faults are not preloaded (tests/CMakeLists.txt)";
        EXPECT_EQ(save_text("FONT.DAT", font_bytes('w')), HOST_SAVE_WRITE_ERROR) << limit;
        EXPECT_EQ(read_file("font.dat"), old) << limit;
        EXPECT_EQ(mode_of("font.dat"), 0640u);
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"font.dat"}) << "a temporary file was left";
        // A new file is not created either.
        EXPECT_EQ(save_text("NEW.DAT", font_bytes('w')), HOST_SAVE_WRITE_ERROR) << limit;
        EXPECT_FALSE(file_exists("NEW.DAT"));
    }
    set_write_faults(dir, 752);  // the limit is reached only after the last byte
    EXPECT_EQ(save_text("FONT.DAT", font_bytes('w')), HOST_SAVE_OK);
    EXPECT_EQ(read_file("font.dat"), font_bytes('w'));
}

// Runs `body` in a child process. It returns "" when all went well, a text
// starting with SKIP when the check can not be made here, or what failed.
void check_in_child(const std::function<std::string()>& body) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(report[0]);
        std::string text = body();
        ssize_t ignored = write(report[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(report[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not finish: " << text;
    if (text.rfind(SKIP, 0) == 0) GTEST_SKIP() << text.substr(std::strlen(SKIP));
    EXPECT_EQ(text, "");
}

std::string because(const std::string& what) { return what + ": " + std::strerror(errno); }

ino_t inode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

// Where a rename could not keep the file as it was, the bytes go into the
// file itself, behind a journal beside it: a file with a second hard link (a
// file of another owner: below). The file stays the same file (same inode,
// links). In a folder we may not write (though the file we may) no journal
// can be made: the save is a write error and the file is untouched. Run as
// the user nobody when the tests run as root, since permissions do not stop
// root.
TEST_F(HostFiles, WhenARenameCanNotKeepTheFileItIsWrittenInPlace) {
    char pattern[] = "/tmp/kalmo-in-place-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string own = pattern;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(own.c_str(), NOBODY, NOBODY), 0);
    }
    check_in_child([own, root]() -> std::string {
        if (root && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            return SKIP + because("can not become the user nobody");
        std::string failures;
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok) failures += what + "; ";
        };
        // A folder we may not write, with a file in it that we may.
        mkdir((own + "/locked").c_str(), 0755);
        write_file(own + "/locked/font.dat", "old");
        ino_t locked = inode_of(own + "/locked/font.dat");
        chmod((own + "/locked").c_str(), 0555);
        expect(save_text(own + "/LOCKED/FONT.DAT", font_bytes('x')) == HOST_SAVE_WRITE_ERROR,
               "locked folder: saved without a journal");
        expect(read_file(own + "/locked/font.dat") == "old", "locked folder: the file changed");
        expect(inode_of(own + "/locked/font.dat") == locked, "locked folder: another file");
        expect(save_text(own + "/LOCKED/NEW.DAT", font_bytes('x')) == HOST_SAVE_OPEN_ERROR, "locked folder: new file");
        chmod((own + "/locked").c_str(), 0755);
        expect(names_in(own + "/locked") == std::vector<std::string>{"font.dat"}, "locked folder: a file was left");
        // Two hard links: both names still name one file, with the new bytes.
        write_file(own + "/one.dat", std::string(1000, 'o'));
        link((own + "/one.dat").c_str(), (own + "/two.dat").c_str());
        expect(save_text(own + "/ONE.DAT", font_bytes('y')) == HOST_SAVE_OK, "hard link: not saved");
        expect(read_file(own + "/two.dat") == font_bytes('y'), "hard link: the other name kept the old bytes");
        expect(inode_of(own + "/one.dat") == inode_of(own + "/two.dat"), "hard link: split");
        expect(names_in(own) == std::vector<std::string>{"locked", "one.dat", "two.dat"}, "hard link: a journal was left");
        // A read-only file is still not written.
        write_file(own + "/readonly.dat", "old");
        chmod((own + "/readonly.dat").c_str(), 0444);
        expect(save_text(own + "/READONLY.DAT", font_bytes('x')) == HOST_SAVE_OPEN_ERROR, "read-only file");
        expect(read_file(own + "/readonly.dat") == "old", "the read-only file changed");
        return failures;
    });
    std::error_code ec;
    fs::remove_all(own, ec);
}

// A real full disk: a small tmpfs, mounted in a private mount namespace of a
// child process. Skipped where the system does not allow that.
TEST_F(HostFiles, AFullDiskLeavesTheOldFileByteForByte) {
    std::string mnt = dir + "/mnt";
    check_in_child([&]() -> std::string {
        int flags = CLONE_NEWNS | (geteuid() == 0 ? 0 : CLONE_NEWUSER);
        if (unshare(flags) != 0) return SKIP + because("no mount namespace");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return SKIP + because("can not make the mounts private");
        mkdir(mnt.c_str(), 0755);
        if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) return SKIP + because("can not mount a tmpfs");
        std::string target = mnt + "/FONT.DAT", old = font_bytes('o');
        write_file(target, old);
        // Fill the rest of the disk.
        int fill = open((mnt + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
        char block[4096] = {};
        while (write(fill, block, sizeof block) > 0) {
        }
        close(fill);
        int16_t result = save_text(target, font_bytes('n'));
        if (result != HOST_SAVE_WRITE_ERROR) return "save gave " + std::to_string(result);
        if (read_file(target) != old) return "the old file changed";
        if (names_in(mnt) != std::vector<std::string>{"FONT.DAT", "fill"}) return "a temporary file was left";
        return "";
    });
}

}  // namespace

// A file we may write but not read still exists: Save asks before replacing it.
TEST_F(HostFiles, AWriteOnlyFileExists) {
    check_in_child([]() -> std::string {
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            return SKIP + because("can not become the user nobody");
        char pattern[] = "/tmp/kalmo-write-only-XXXXXX";
        if (!mkdtemp(pattern)) return SKIP + because("no directory of our own");
        std::string own = pattern;
        write_file(own + "/font.dat", "old");
        chmod((own + "/font.dat").c_str(), 0200);
        std::string failures;
        if (host_file_open((own + "/FONT.DAT").c_str()) != HOST_NO_FILE) failures += "it could be read; ";
        if (host_file_exists((own + "/FONT.DAT").c_str()) != 1) failures += "it was not found; ";
        if (host_file_exists((own + "/OTHER.DAT").c_str()) != 0) failures += "a missing file was found; ";
        if (host_file_exists(own.c_str()) != 0) failures += "a directory counted as a file; ";
        std::error_code ec;
        fs::remove_all(own, ec);
        return failures;
    });
}

// Files of another owner (root) that the user nobody may write, in a folder
// of nobody's: a rename would give them to nobody, so they are written in
// place and keep their owner and group. A set-user-ID one loses its set-ID
// bits, as the system drops them on any write by another user.
TEST_F(HostFiles, AFileOfAnotherOwnerKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another owner";
    char pattern[] = "/tmp/kalmo-owner-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    std::string own = pattern;
    ASSERT_EQ(chown(own.c_str(), NOBODY, NOBODY), 0);
    struct Case {
        const char* name;
        gid_t group;
        mode_t mode, mode_after;
    };
    const Case cases[] = {
        {"shared.dat", NOBODY, 0664, 0664},  // group-writable, the group nobody's
        {"tool.dat", 0, 06777, 0777},        // set-ID, anyone may write it
    };
    for (const Case& c : cases) {
        write_file(own + "/" + c.name, "old");
        ASSERT_EQ(chown((own + "/" + c.name).c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod((own + "/" + c.name).c_str(), c.mode), 0);
    }
    check_in_child([own, cases]() -> std::string {
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
            return SKIP + because("can not become the user nobody");
        std::string failures;
        for (const Case& c : cases) {
            const std::string path = own + "/" + c.name, what = std::string(c.name) + ": ";
            if (save_text(upper(path), font_bytes('x')) != HOST_SAVE_OK) failures += what + "not saved; ";
            struct stat st {};
            stat(path.c_str(), &st);
            if (st.st_uid != 0 || st.st_gid != c.group) failures += what + "the owner changed; ";
            if ((st.st_mode & 07777) != c.mode_after)
                failures += what + "mode " + std::to_string(st.st_mode & 07777) + "; ";
            if (read_file(path) != font_bytes('x')) failures += what + "not written; ";
        }
        return failures;
    });
    std::error_code ec;
    fs::remove_all(own, ec);
}
