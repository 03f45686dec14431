// The window tests' harness: Xvfb, the program's window on it, its pixels and
// xdotool's input.
#include "support/window_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/run_tool.h"

namespace {

constexpr auto XVFB_POLL = std::chrono::milliseconds(10);
constexpr auto STOP_GRACE = std::chrono::seconds(2);
constexpr int FIRST_DISPLAY = 100;  // virtual displays are :100 and up
constexpr int DISPLAY_SPAN = 400;
constexpr int DISPLAY_TRIES = 20;

}  // namespace

std::string join_script(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : "; ") + l;
    return s;
}

std::vector<char*> c_args(std::vector<std::string>& args) {
    std::vector<char*> v;
    for (auto& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    return v;
}

// Runs a tool to its end with output to `log`; its exit status, or -1.
int run_logged(std::vector<std::string> args, const std::string& log) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execvp(args[0].c_str(), c_args(args).data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Xwd::load(const std::string& path) {
    d = read_file(path);
    constexpr size_t HEADER_WORDS = 25, COLOR_BYTES = 12;
    if (d.size() < HEADER_WORDS * 4) return false;
    header = word(0), width = word(4), height = word(5), byte_order = word(7);
    bpp = word(11), bytes_per_line = word(12);
    masks[0] = word(16), masks[1] = word(15), masks[2] = word(14);
    pixels = header + word(19) * COLOR_BYTES;
    return bpp == 32 && d.size() >= pixels + size_t{bytes_per_line} * height;
}

uint32_t Xwd::word(size_t i) const {
    const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + 4 * i;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

int Xwd::colour(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + pixels +
                    size_t{bytes_per_line} * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
    uint32_t v = byte_order == 0 ? uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]
                                 : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    int c = 0;
    for (int k = 0; k < 3; ++k)
        if ((v & masks[k]) > masks[k] / 2) c |= 1 << k;
    return c;
}

// Colour numbers of the picture (640 x 400 dots of `at.scale` pixels each,
// from `at`) on Xvfb's screen. Each dot is read at its centre pixel.
bool read_xwd(const std::string& path, Screen* screen, const Placement& at) {
    Xwd xwd;
    const int right = at.x + SCREEN_W * at.scale, bottom = at.y + SCREEN_H * at.scale;
    if (!xwd.load(path) || at.x < 0 || at.y < 0 || static_cast<int>(xwd.width) < right ||
        static_cast<int>(xwd.height) < bottom)
        return false;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            screen->set(x, y, xwd.colour(at.x + x * at.scale + at.scale / 2, at.y + y * at.scale + at.scale / 2));
    return true;
}

// Pixels of the whole screen that are not black outside the picture at `at`;
// -1 when the file can not be read.
int lit_outside(const std::string& path, const Placement& at) {
    Xwd xwd;
    if (!xwd.load(path)) return -1;
    const int right = at.x + SCREEN_W * at.scale, bottom = at.y + SCREEN_H * at.scale;
    int lit = 0;
    for (int y = 0; y < static_cast<int>(xwd.height); ++y)
        for (int x = 0; x < static_cast<int>(xwd.width); ++x)
            if ((x < at.x || x >= right || y < at.y || y >= bottom) && xwd.colour(x, y) != 0) ++lit;
    return lit;
}

void WindowTest::SetUp() {
    if (!have_program("Xvfb")) SKIP_WITHOUT_TOOL("Xvfb is not installed, so the real window can not be shown");
    if (!have_program("xdotool")) SKIP_WITHOUT_TOOL("xdotool is not installed, so the window can not be driven");
    dir_ = make_temp_dir();
    log_ = dir_ + "/x.log";
    tools_log_ = dir_ + "/tools.log";
    kalmo_log_ = dir_ + "/kalmo.log";
    // Display numbers are taken through Xvfb's lock files, starting at a
    // place of this test program's own, so tests running at once do not meet.
    const int first = FIRST_DISPLAY + static_cast<int>(getpid()) % DISPLAY_SPAN;
    for (int n = first; n < first + DISPLAY_TRIES; ++n)
        if (!file_exists("/tmp/.X" + std::to_string(n) + "-lock") && start_xvfb(n)) return;
    GTEST_SKIP() << "Xvfb can not run here: " << read_file(log_);
}

// Starts Xvfb on display n; true once a client can connect to it, false
// when it ended first (the number was taken, or Xvfb can not run).
bool WindowTest::start_xvfb(int n) {
    display_ = ":" + std::to_string(n);
    xvfb_ = fork();
    if (xvfb_ == 0) {
        int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(out, 1);
        dup2(out, 2);
        // On the small screen the window at scale 1 covers it at (0, 0).
        // No reset when the last client leaves: a client that connects
        // meanwhile would be turned away.
        std::vector<std::string> args{"Xvfb", display_, "-screen", "0", screen_, "-fbdir", dir_,
                                      "-nolisten", "tcp", "-noreset"};
        execvp("Xvfb", c_args(args).data());
        _exit(127);
    }
    setenv("DISPLAY", display_.c_str(), 1);
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(xvfb_, nullptr, WNOHANG) == xvfb_) {
            xvfb_ = 0;
            return false;
        }
        if (run_logged({"xdotool", "getdisplaygeometry"}, tools_log_) == 0) return true;
        std::this_thread::sleep_for(XVFB_POLL);
    }
    stop(&xvfb_, SIGKILL);
    return false;
}

void WindowTest::TearDown() {
    stop(&kalmo_, SIGKILL);
    stop(&xvfb_, SIGTERM);
    unsetenv("DISPLAY");
}

// Ends a child with `sig`, and with SIGKILL when it has not gone within a
// moment (an X server can miss a SIGTERM that comes while it starts up).
void WindowTest::stop(pid_t* pid, int sig) {
    if (*pid <= 0) return;
    kill(*pid, sig);
    auto end = std::chrono::steady_clock::now() + STOP_GRACE;
    while (waitpid(*pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(XVFB_POLL);
    }
    *pid = 0;
}

// Starts the window program in a fresh directory, silent, at scale 1
// unless `options` say otherwise, and waits until its window is on the
// screen. Skips when this kalmo has no window host (built without SDL).
void WindowTest::start_kalmo(const std::vector<std::string>& env, const std::vector<std::string>& options) {
    std::string cwd = make_temp_dir();
    kalmo_ = fork();
    if (kalmo_ == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(kalmo_log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        signal(SIGINT, SIG_DFL);  // as started from a terminal, whatever started the test
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<std::string> args{KALMO_BIN};
        args.insert(args.end(), options.begin(), options.end());
        execv(KALMO_BIN, c_args(args).data());
        _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    while (run_logged({"xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME}, tools_log_) != 0) {
        int status = 0;
        if (waitpid(kalmo_, &status, WNOHANG) == kalmo_) {
            kalmo_ = 0;
            std::string log = read_file(kalmo_log_);
            // Without the window host kalmo has no --scale, or says "no display"
            // giving no reason of the window system's.
            const bool no_window_host = log.find("unknown option --scale") != std::string::npos ||
                                        (log.find("no display") != std::string::npos &&
                                         log.find("window system said") == std::string::npos);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 2 && no_window_host)
                GTEST_SKIP() << "this kalmo was built without the window host: " << log;
            FAIL() << "kalmo ended before its window appeared: " << log;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "no window appeared: " << read_file(kalmo_log_);
        std::this_thread::sleep_for(SETTLE_POLL);
    }
}

// What xdotool writes to standard output for `xdotool_args`.
std::string WindowTest::tool_output(const std::vector<std::string>& xdotool_args) {
    std::string out = dir_ + "/tool.out";
    std::remove(out.c_str());
    std::vector<std::string> args{"sh", "-c", "exec \"$@\" > '" + out + "'", "sh", "xdotool"};
    args.insert(args.end(), xdotool_args.begin(), xdotool_args.end());
    run_logged(args, tools_log_);
    return read_file(out);
}

// One value of xdotool's --shell output (NAME=VALUE lines), -1 when absent.
int WindowTest::shell_value(const std::string& text, const std::string& name) {
    size_t at = text.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 1);
}

WindowTest::Rect WindowTest::window_rect() {
    std::string g = tool_output({"search", "--onlyvisible", "--name", WINDOW_NAME, "getwindowgeometry", "--shell"});
    return {shell_value(g, "X"), shell_value(g, "Y"), shell_value(g, "WIDTH"), shell_value(g, "HEIGHT")};
}
std::string WindowTest::window_title() {
    std::string t = tool_output({"search", "--onlyvisible", "--name", WINDOW_NAME, "getwindowname"});
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}
// Waits until the window's title is `want`.
void WindowTest::expect_title(const std::string& want) {
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    std::string got;
    while ((got = window_title()) != want && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(SETTLE_POLL);
    EXPECT_EQ(got, want);
}
// The host pointer's place on the screen.
void WindowTest::pointer(int* x, int* y) {
    std::string m = tool_output({"getmouselocation", "--shell"});
    *x = shell_value(m, "X");
    *y = shell_value(m, "Y");
}

void WindowTest::send(const std::vector<std::string>& xdotool_args) {
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), xdotool_args.begin(), xdotool_args.end());
    ASSERT_EQ(run_logged(args, tools_log_), 0) << read_file(tools_log_);
}

// Waits until the window shows `want`; on a timeout reports the differences.
void WindowTest::expect_screen(const Screen& want, const std::string& what) {
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    Screen got;
    int diffs = -1;
    std::string first;
    while (std::chrono::steady_clock::now() < end) {
        if (read_xwd(dir_ + "/Xvfb_screen0", &got, placement_)) {
            diffs = count_differences(got, want, &first);
            if (diffs == 0) return;
        }
        std::this_thread::sleep_for(SETTLE_POLL);
    }
    ADD_FAILURE() << what << ": the window differs from the headless screen in " << diffs
                  << " pixels, first " << first;
}

// Sends a session step by step, waiting after each until the window shows
// what the headless host shows after the same steps.
void WindowTest::play(const std::vector<Step>& steps, std::vector<std::string>* script,
                      const std::vector<std::string>& args) {
    for (const Step& s : steps) {
        send(s.xdotool);
        if (*s.script) script->push_back(s.script);
        expect_screen(run_and_snap(join_script(*script), args), std::string("after ") + s.script);
        if (HasFailure()) return;
    }
}

// The exit status once the program ends by itself, -1 on a timeout.
int WindowTest::wait_exit() {
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(kalmo_, &status, WNOHANG) == kalmo_) {
            kalmo_ = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(SETTLE_POLL);
    }
    return -1;
}

