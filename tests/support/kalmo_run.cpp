/*
 * Runs the program under test as a child process and turns what it leaves behind into values a
 * test can compare. A screen test goes through run_and_snap, which ends the key script with a
 * snap, then run_kalmo, which puts the binary in front, then run_command, which forks, redirects
 * the streams to files and waits; read_snap decodes the picture. Every temporary folder comes from
 * make_temp_dir and is recorded in one shared list, emptied from disk when the test program ends.
 * The helpers around the user nobody matter only when the tests run as root.
 */
#include "kalmo_run.h"
#include "test_host.h"

#include <fcntl.h>
#include <png.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Host services called in-process (the file services) go to the test host,
// and so to the POSIX files, until a test installs another backend.
[[maybe_unused]] const bool test_host_installed = [] {
    use_test_host();
    return true;
}();

// Temporary directories made by this test program, removed at its end.
struct TempDirs {
    std::vector<std::string> dirs;
    ~TempDirs() {
        for (const auto& d : dirs) {
            std::error_code ec;
            // A test may have taken the owner's rights from the folder, and then its entries could
            // not be removed. The error_code forms keep this destructor from throwing.
            fs::permissions(d, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(d, ec);
        }
    }
};
TempDirs temp_dirs;

}  // namespace

std::string make_temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "kalmo-test-XXXXXX").string();
    // mkdtemp writes the real name over the six X in place, so pattern is the finished path from
    // here on.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    temp_dirs.dirs.push_back(pattern);
    return pattern;
}

// A file that can not be opened gives an empty string, not an error; read_snap catches that case
// by its size check.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

namespace {

constexpr const char* FAULT_DIR_VARIABLE = "KALMO_FAULT_WRITE_DIR";
constexpr const char* FAULT_LIMIT_VARIABLE = "KALMO_FAULT_WRITE_LIMIT";

}  // namespace

void give_to_nobody(const std::string& path) {
    // Only root may give files away; for other users the files stay as they are.
    if (geteuid() != 0) return;
    std::error_code ec;
    if (lchown(path.c_str(), NOBODY_ID, NOBODY_ID) != 0) return;
    if (!fs::is_directory(fs::symlink_status(path, ec))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        if (lchown(entry.path().c_str(), NOBODY_ID, NOBODY_ID) != 0) return;
}

// An empty answer means that nothing stands in the way. Otherwise the text names the first folder,
// going up from the temporary one, that lacks the search bit for others.
std::string why_nobody_can_not_run() {
    if (geteuid() != 0) return "";
    std::error_code ec;
    for (fs::path dir = fs::temp_directory_path(ec); !dir.empty(); dir = dir.parent_path()) {
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return "the user nobody can not enter " + dir.string() + ", above the temporary folders";
        // The parent of "/" is "/" again, so without this the loop would not end.
        if (dir == dir.root_path()) break;
    }
    return "";
}

namespace {

// A copy of the program `path` that the user nobody can run: the build may
// lie in a folder that only its owner may enter (a clone in root's home, in
// a `mktemp -d`). One copy for each program, in a folder everyone may enter.
std::string copy_for_nobody(const std::string& path) {
    static std::map<std::string, std::string> copies;
    std::string& copy = copies[path];
    if (!copy.empty()) return copy;
    const std::string dir = make_temp_dir();
    constexpr fs::perms ENTER_AND_RUN = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec;
    // mkdtemp makes a folder only its owner may enter, so it has to be opened up before nobody can
    // reach the copy.
    fs::permissions(dir, ENTER_AND_RUN);
    copy = dir + "/" + fs::path(path).filename().string();
    fs::copy_file(path, copy);
    fs::permissions(copy, ENTER_AND_RUN);
    return copy;
}

}  // namespace

// Entries for RunOptions::env: the dynamic loader reads LD_PRELOAD at exec, so setting them in the
// child is soon enough.
std::vector<std::string> write_fault_env(const std::string& dir, long limit_bytes) {
    return {std::string("LD_PRELOAD=") + KALMO_WRITE_FAULTS, std::string(FAULT_DIR_VARIABLE) + "=" + dir,
            std::string(FAULT_LIMIT_VARIABLE) + "=" + std::to_string(limit_bytes)};
}

bool set_write_faults(const std::string& dir, long limit_bytes) {
    const char* preload = std::getenv("LD_PRELOAD");
    // The library can not be preloaded into a running process, so false tells the caller that this
    // test program was started without it. A negative limit takes both variables away again.
    if (!preload || std::string(preload).find(KALMO_WRITE_FAULTS) == std::string::npos) return false;
    if (limit_bytes < 0) {
        unsetenv(FAULT_LIMIT_VARIABLE);
        unsetenv(FAULT_DIR_VARIABLE);
        return true;
    }
    setenv(FAULT_DIR_VARIABLE, dir.c_str(), 1);
    setenv(FAULT_LIMIT_VARIABLE, std::to_string(limit_bytes).c_str(), 1);
    return true;
}

std::string test_data(const std::string& name) { return std::string(KALMO_TEST_DATA) + "/" + name; }

RunResult run_kalmo(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> command{KALMO_BIN};
    command.insert(command.end(), args.begin(), args.end());
    return run_command(command, options);
}

RunResult run_command(const std::vector<std::string>& command, const RunOptions& options) {
    std::string dir = make_temp_dir();
    // The stream files get a folder apart from the working folder, so they do not turn up among
    // the program's own files.
    std::string in_path = dir + "/.stdin", out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    write_file(in_path, options.stdin_text);
    std::string cwd = options.cwd.empty() ? make_temp_dir() : options.cwd;

    std::vector<std::string> argv_s = command;
    // A bare name without a slash is left for execvp to find in PATH. The replacement must come
    // before the pointers into argv_s are collected.
    if (options.as_nobody && geteuid() == 0 && !argv_s.empty() && argv_s[0].find('/') != std::string::npos)
        argv_s[0] = copy_for_nobody(argv_s[0]);
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Opened while the child still has its first user and folder: nobody could not enter this
        // private directory, but descriptors already open stay usable.
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        for (const auto& e : options.env) putenv(const_cast<char*>(e.c_str()));
        // Limits survive exec and so bind the program itself; a negative value sets none.
        if (options.memory_limit >= 0) {
            rlimit limit{static_cast<rlim_t>(options.memory_limit), static_cast<rlim_t>(options.memory_limit)};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        if (options.file_size_limit >= 0) {
            rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change its groups.
        if (options.as_nobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NOBODY_ID) != 0 || setuid(NOBODY_ID) != 0))
            _exit(126);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the static destructors, which would
        // otherwise delete the parent's temporary folders from the child.
        _exit(127);
    }
    int wstatus = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, where getrusage would mix in earlier ones.
    wait4(pid, &wstatus, 0, &usage);
    RunResult r;
    r.peak_rss_kib = usage.ru_maxrss;
    // A program killed by a signal has status -1 and the signal's number; one that exits has
    // signal 0.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

void Screen::fill(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) set(x, y, colour);
}

Screen read_snap(const std::string& path) {
    std::string bytes = read_file(path);
    Screen s;
    if (bytes.size() != 96000) throw std::runtime_error("snap " + path + " is not 96000 bytes");
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            // Three planes of 80 x 400 = 32000 bytes follow each other, leftmost pixel in the high
            // bit. Pixel (10, 2) is bit 0x20 of byte 161 in each plane; set in planes 0 and 2 it
            // gives colour 1 + 4 = 5.
            int offset = y * 80 + x / 8, bit = 0x80 >> (x % 8), colour = 0;
            for (int k = 0; k < 3; ++k)
                if (static_cast<uint8_t>(bytes[static_cast<size_t>(k * 32000 + offset)]) & bit) colour |= 1 << k;
            s.set(x, y, colour);
        }
    return s;
}

Screen read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("can not read PNG " + path);
    // The format must be chosen before PNG_IMAGE_SIZE, which computes the buffer from it: three
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (image.width != 640 || image.height != 400 ||
        !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        throw std::runtime_error("PNG " + path + " is not a 640x400 image");
    Screen s;
    for (size_t i = 0; i < s.pixels.size(); ++i) {
        // Colour bits: blue 1, green 2, red 4.
        int b = rgb[i * 3 + 2] > 127, g = rgb[i * 3 + 1] > 127, r = rgb[i * 3] > 127;
        // Full red and green without blue, for example, give 4 + 2 = 6.
        s.pixels[i] = static_cast<uint8_t>(b | g << 1 | r << 2);
    }
    return s;
}

Screen run_and_snap(const std::string& script, const std::vector<std::string>& args,
                    const RunOptions& options, RunResult* result) {
    std::string snap = make_temp_dir() + "/screen.bin";
    // The snap comes last, so a script that ends the program earlier leaves no file and the call
    // throws below.
    std::string keys = script.empty() ? "snap " + snap : script + "; snap " + snap;
    std::vector<std::string> all{"--headless"};
    all.insert(all.end(), options.host_args.begin(), options.host_args.end());
    all.push_back("--keys");
    all.push_back(keys);
    // A list holding one empty string is not empty, so the program then does receive an empty
    // argument.
    if (!args.empty()) {
        all.push_back("--");
        all.insert(all.end(), args.begin(), args.end());
    }
    RunResult r = run_kalmo(all, options);
    // Filled in before the check, so the caller has the status and output even when the missing
    // snap throws.
    if (result) *result = r;
    if (!file_exists(snap)) throw std::runtime_error("no snap written; status " + std::to_string(r.status) + ": " + r.err);
    return read_snap(snap);
}

int count_differences(const Screen& got, const Screen& want, std::string* first) {
    int n = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (got.pixels[i] != want.pixels[i]) {
            // Index 1283 is reported as "3,2", since 1283 = 2 * 640 + 3. With equal screens *first
            // is left untouched.
            if (n == 0 && first)
                *first = std::to_string(i % 640) + "," + std::to_string(i / 640) + ": got " +
                         std::to_string(got.pixels[i]) + " want " + std::to_string(want.pixels[i]);
            ++n;
        }
    return n;
}
