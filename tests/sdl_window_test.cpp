// The real window under a virtual X server: a session typed and clicked into
// the window must leave it showing, pixel for pixel, what the headless host
// shows after the same input; closing asks before anything is lost; the shell
// runs with the window out of the way; without a display the program says so
// and stops.
//
// Xvfb keeps its screen in a file (-fbdir), in the XWD format, so the test
// reads the window's pixels straight from there. Input goes in through
// xdotool. Where Xvfb or xdotool can not run (or kalmo was built without the
// window host) the window tests are skipped.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 400;
constexpr auto SETTLE_LIMIT = std::chrono::seconds(10);  // only reached when the test fails
constexpr auto SETTLE_POLL = std::chrono::milliseconds(20);
constexpr auto XVFB_POLL = std::chrono::milliseconds(10);
constexpr auto STOP_GRACE = std::chrono::seconds(2);
constexpr int FIRST_DISPLAY = 100;  // virtual displays are :100 and up
constexpr int DISPLAY_SPAN = 400;
constexpr int DISPLAY_TRIES = 20;
constexpr const char* SMALL_SCREEN = "640x400x24";  // exactly the window at scale 1
constexpr const char* WINDOW_NAME = "^Kalmo( |$)";   // the title, with whatever follows it

// One step of a session: the headless script step and the same input for the
// window (an empty script step: input the program does not see).
struct Step {
    const char* script;
    std::vector<std::string> xdotool;
};

// Dots set by keys, by typed text and by a click; an Edit operation (Fill over
// a 3 x 2 rectangle); the main pull-down menu opened, moved in and closed.
const std::vector<Step> SESSION = {
    {"\"d\"", {"key", "d"}},
    {"\"z\"", {"key", "z"}},
    {"right", {"key", "Right"}},
    {"\"Z\"", {"type", "Z"}},
    {"down", {"key", "Down"}},
    {"", {"click", "1"}},  // captures the mouse, and is no click of the program's
    {"move 16 0", {"mousemove_relative", "--", "16", "0"}},
    {"hold left", {"mousedown", "1"}},
    {"release left", {"mouseup", "1"}},
    {"esc", {"key", "Escape"}},
    {"\"e\"", {"key", "e"}},
    {"\"f\"", {"key", "f"}},
    {"right", {"key", "Right"}},
    {"right", {"key", "Right"}},
    {"down", {"key", "Down"}},
    {"return", {"key", "Return"}},
    {"esc", {"key", "Escape"}},
    {"return", {"key", "Return"}},
    {"down", {"key", "Down"}},
    {"esc", {"key", "Escape"}},
};

// The view's keys: a page down, a row down with Shift, a page up, Home, Go to
// and an undo that brings back the rows it changes.
const std::vector<Step> PAGE_SESSION = {
    {"pgdn", {"key", "Next"}},
    {"shift+pgdn", {"key", "shift+Next"}},
    {"pgup", {"key", "Prior"}},
    {"home", {"key", "Home"}},
    {"ctrl+g", {"key", "ctrl+g"}},
    {"\"B3\"", {"type", "B3"}},
    {"return", {"key", "Return"}},
    {"\"d\"", {"key", "d"}},
    {"\"z\"", {"key", "z"}},
    {"esc", {"key", "Escape"}},
    {"home", {"key", "Home"}},
    {"ctrl+z", {"key", "ctrl+z"}},
};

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
int run_tool(std::vector<std::string> args, const std::string& log) {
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

// The picture's place on the X screen: its top left pixel and its scale.
struct Placement {
    int x = 0, y = 0, scale = 1;
};

// Xvfb's screen file (XWD: a big-endian header, a colour map, then the
// pixels), read as colour numbers.
struct Xwd {
    std::string d;
    uint32_t header = 0, width = 0, height = 0, byte_order = 0, bpp = 0, bytes_per_line = 0;
    uint32_t masks[3] = {};  // blue, green, red: colour bits 1, 2, 4
    size_t pixels = 0;

    bool load(const std::string& path) {
        d = read_file(path);
        constexpr size_t HEADER_WORDS = 25, COLOR_BYTES = 12;
        if (d.size() < HEADER_WORDS * 4) return false;
        header = word(0), width = word(4), height = word(5), byte_order = word(7);
        bpp = word(11), bytes_per_line = word(12);
        masks[0] = word(16), masks[1] = word(15), masks[2] = word(14);
        pixels = header + word(19) * COLOR_BYTES;
        return bpp == 32 && d.size() >= pixels + size_t{bytes_per_line} * height;
    }
    uint32_t word(size_t i) const {
        const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + 4 * i;
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    int colour(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + pixels +
                        size_t{bytes_per_line} * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
        uint32_t v = byte_order == 0 ? uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]
                                     : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
        int c = 0;
        for (int k = 0; k < 3; ++k)
            if ((v & masks[k]) > masks[k] / 2) c |= 1 << k;
        return c;
    }
};

// Colour numbers of the picture (640 x 400 dots of `at.scale` pixels each,
// from `at`) on Xvfb's screen. Each dot is read at its centre pixel.
bool read_xwd(const std::string& path, Screen* screen, const Placement& at = {}) {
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

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed, so the real window can not be shown";
        if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed, so the window can not be driven";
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
    bool start_xvfb(int n) {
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
            if (run_tool({"xdotool", "getdisplaygeometry"}, tools_log_) == 0) return true;
            std::this_thread::sleep_for(XVFB_POLL);
        }
        stop(&xvfb_, SIGKILL);
        return false;
    }

    void TearDown() override {
        stop(&kalmo_, SIGKILL);
        stop(&xvfb_, SIGTERM);
        unsetenv("DISPLAY");
    }

    // Ends a child with `sig`, and with SIGKILL when it has not gone within a
    // moment (an X server can miss a SIGTERM that comes while it starts up).
    static void stop(pid_t* pid, int sig) {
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
    void start_kalmo(const std::vector<std::string>& env = {},
                     const std::vector<std::string>& options = {"--scale", "1"}) {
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
        while (run_tool({"xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME}, tools_log_) != 0) {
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
    std::string tool_output(const std::vector<std::string>& xdotool_args) {
        std::string out = dir_ + "/tool.out";
        std::remove(out.c_str());
        std::vector<std::string> args{"sh", "-c", "exec \"$@\" > '" + out + "'", "sh", "xdotool"};
        args.insert(args.end(), xdotool_args.begin(), xdotool_args.end());
        run_tool(args, tools_log_);
        return read_file(out);
    }

    // One value of xdotool's --shell output (NAME=VALUE lines), -1 when absent.
    static int shell_value(const std::string& text, const std::string& name) {
        size_t at = text.find(name + "=");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 1);
    }

    struct Rect {
        int x = -1, y = -1, w = -1, h = -1;
    };
    Rect window_rect() {
        std::string g = tool_output({"search", "--onlyvisible", "--name", WINDOW_NAME, "getwindowgeometry", "--shell"});
        return {shell_value(g, "X"), shell_value(g, "Y"), shell_value(g, "WIDTH"), shell_value(g, "HEIGHT")};
    }
    std::string window_title() {
        std::string t = tool_output({"search", "--onlyvisible", "--name", WINDOW_NAME, "getwindowname"});
        while (!t.empty() && t.back() == '\n') t.pop_back();
        return t;
    }
    // Waits until the window's title is `want`.
    void expect_title(const std::string& want) {
        auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
        std::string got;
        while ((got = window_title()) != want && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(SETTLE_POLL);
        EXPECT_EQ(got, want);
    }
    // The host pointer's place on the screen.
    void pointer(int* x, int* y) {
        std::string m = tool_output({"getmouselocation", "--shell"});
        *x = shell_value(m, "X");
        *y = shell_value(m, "Y");
    }

    void send(const std::vector<std::string>& xdotool_args) {
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), xdotool_args.begin(), xdotool_args.end());
        ASSERT_EQ(run_tool(args, tools_log_), 0) << read_file(tools_log_);
    }

    // Waits until the window shows `want`; on a timeout reports the differences.
    void expect_screen(const Screen& want, const std::string& what) {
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
    void play(const std::vector<Step>& steps, std::vector<std::string>* script) {
        for (const Step& s : steps) {
            send(s.xdotool);
            if (*s.script) script->push_back(s.script);
            expect_screen(run_and_snap(join_script(*script)), std::string("after ") + s.script);
            if (HasFailure()) return;
        }
    }

    // The exit status once the program ends by itself, -1 on a timeout.
    int wait_exit() {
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

    std::string dir_, log_, tools_log_, kalmo_log_, display_;  // logs: Xvfb, xdotool, kalmo
    std::string screen_ = SMALL_SCREEN;  // Xvfb's screen, WIDTHxHEIGHTxDEPTH
    Placement placement_;                // where expect_screen reads the picture
    pid_t xvfb_ = 0, kalmo_ = 0;
};

TEST_F(SdlWindow, SessionShowsTheHeadlessScreenPixelForPixel) {
    start_kalmo();
    if (IsSkipped() || HasFailure()) return;
    expect_screen(run_and_snap(""), "at start");
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> script;
    play(SESSION, &script);
}

TEST_F(SdlWindow, PageKeysShowTheHeadlessScreenPixelForPixel) {
    start_kalmo();
    if (IsSkipped() || HasFailure()) return;
    std::vector<std::string> script;
    play(PAGE_SESSION, &script);
}

// Ctrl+C (as closing the window) closes the open mode and asks "Quit OK?";
// No returns to the main menu loop, Yes ends the program.
TEST_F(SdlWindow, CloseRequestEscapesToTheTopAndAsksToQuit) {
    start_kalmo();
    if (IsSkipped() || HasFailure()) return;
    expect_screen(run_and_snap(""), "at start");
    std::vector<std::string> script;
    play({{"\"d\"", {"key", "d"}}, {"\"z\"", {"key", "z"}}}, &script);
    ASSERT_FALSE(HasFailure());

    kill(kalmo_, SIGINT);
    expect_screen(run_and_snap(join_script(script) + "; shift+esc; \"f\"; \"q\""), "asking to quit");
    send({"key", "n"});
    expect_screen(run_and_snap(join_script(script) + "; shift+esc"), "after No");

    kill(kalmo_, SIGINT);
    expect_screen(run_and_snap(join_script(script) + "; shift+esc; \"f\"; \"q\""), "asking again");
    send({"key", "y"});
    RunResult quit = run_kalmo({"--headless", "--keys", join_script(script) + "; \"f\"; \"q\"; \"y\""});
    EXPECT_EQ(wait_exit(), quit.status) << read_file(kalmo_log_);
}

// Started without a terminal (as from a desktop launcher), the shell runs in
// the desktop's terminal program while the window is hidden; then the window
// comes back as the headless host shows it.
TEST_F(SdlWindow, ShellRunsInATerminalWindowWhileTheWindowIsHidden) {
    std::string bin = make_temp_dir(), record = dir_ + "/terminal.txt";
    std::string terminal = bin + "/x-terminal-emulator";
    write_file(terminal, "#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > '" + record + "'\n"
                         "if xdotool search --onlyvisible --name '" + std::string(WINDOW_NAME) + "' >/dev/null; then state=shown; else state=hidden; fi\n"
                         "echo \"window $state\" >> '" + record + "'\n");
    chmod(terminal.c_str(), 0700);
    std::string path = "PATH=" + bin + ":" + std::getenv("PATH");
    start_kalmo({path, "SHELL=/bin/sh"});
    if (IsSkipped() || HasFailure()) return;
    expect_screen(run_and_snap(""), "at start");
    std::vector<std::string> script;
    play({{"\"f\"", {"key", "f"}}}, &script);
    send({"key", "m"});
    auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    while (read_file(record).find("window") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(SETTLE_POLL);
    EXPECT_EQ(read_file(record), "-e\n/bin/sh\nwindow hidden\n");
    expect_screen(run_and_snap("\"f\"; \"m\""), "back from the shell");
    send({"key", "Escape"});
    expect_screen(run_and_snap("\"f\"; \"m\"; esc"), "the keyboard back in the window");
}

// ---- The mouse captured by a click and released by Ctrl+F10 -----------------------

constexpr const char* TITLE_RELEASED = "Kalmo - click to capture the mouse";
constexpr const char* TITLE_CAPTURED = "Kalmo - Ctrl+F10 releases the mouse";
constexpr int MOVES = 130;      // relative moves of one mouse step (8 pixels) each
constexpr int STEP_PIXELS = 8;
constexpr const char* MOVE_GAP_S = "0.003";
constexpr int LAST_DOT_X = 127, LAST_DOT_Y = 47;

// A screen larger than the window, so that the pointer could leave it.
class SdlMouse : public SdlWindow {
protected:
    SdlMouse() { screen_ = "1280x800x24"; }

    // Starts the program in dot edit mode and finds its window.
    void start_in_dot_edit() {
        send({"mousemove", "0", "0"});  // the desktop's arrow away from where the window comes
        start_kalmo();
        if (IsSkipped() || HasFailure()) return;
        window_ = window_rect();
        ASSERT_EQ(window_.w, SCREEN_W);
        ASSERT_EQ(window_.h, SCREEN_H);
        placement_ = {window_.x, window_.y, 1};
        expect_title(TITLE_RELEASED);
        send({"key", "d"});
        expect_screen(run_and_snap("\"d\""), "dot edit mode");
    }

    // A click at (x, y) of the window: it captures the mouse.
    void capture_at(int x, int y) {
        send({"mousemove", std::to_string(window_.x + x), std::to_string(window_.y + y)});
        send({"click", "1"});
        expect_title(TITLE_CAPTURED);
    }

    // MOVES relative moves of (dx, dy) pixels. SDL drops raw motion of the
    // same size at the same server time (in milliseconds) as a copy, so each
    // move is made sure of with a round trip to the server (a query of the
    // pointer) and the next one sent a few milliseconds later.
    void move_many(int dx, int dy) {
        std::vector<std::string> args;
        for (int i = 0; i < MOVES; ++i)
            args.insert(args.end(), {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy),
                                     "getmouselocation", "sleep", MOVE_GAP_S});
        send(args);
    }

    // Waits until the window shows something other than `headless`: the
    // desktop's arrow over it.
    void expect_arrow_over(const Screen& headless) {
        auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
        Screen got;
        while (std::chrono::steady_clock::now() < end) {
            if (read_xwd(dir_ + "/Xvfb_screen0", &got, placement_) && count_differences(got, headless) > 0) return;
            std::this_thread::sleep_for(SETTLE_POLL);
        }
        ADD_FAILURE() << "no arrow over the window";
    }

    bool pointer_inside() {
        int x = -1, y = -1;
        pointer(&x, &y);
        return x >= window_.x && x < window_.x + window_.w && y >= window_.y && y < window_.y + window_.h;
    }

    Rect window_;
};

std::string repeated(const std::string& step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "; " + step;
    return s;
}

// From any place of the first click, the mouse alone takes the crosshair to
// the last column and the last row; the click only captures.
TEST_F(SdlMouse, OneClickCapturesAndTheMouseReachesEveryDot) {
    struct Start {
        int x, y;  // the click, in the window
    };
    const Start starts[] = {{2, 2}, {320, 200}, {637, 397}};
    for (const Start& start : starts) {
        SCOPED_TRACE("first click at " + std::to_string(start.x) + "," + std::to_string(start.y));
        start_in_dot_edit();
        if (IsSkipped() || HasFailure()) return;
        capture_at(start.x, start.y);
        expect_screen(run_and_snap("\"d\""), "after the first click");

        const std::string right = "\"d\"" + repeated("right", LAST_DOT_X);
        move_many(STEP_PIXELS, 0);
        expect_screen(run_and_snap(right), "after the moves to the right");
        EXPECT_TRUE(pointer_inside());
        move_many(0, STEP_PIXELS);
        expect_screen(run_and_snap(right + repeated("down", LAST_DOT_Y)), "after the moves down");
        EXPECT_TRUE(pointer_inside());
        if (HasFailure()) return;
        stop(&kalmo_, SIGKILL);
    }
}

// Ctrl+F10 releases the mouse: the pointer leaves the window, the desktop's
// arrow shows over it, and motion over the window does nothing until a click
// captures it again. (Xvfb draws its arrow into the screen file.)
TEST_F(SdlMouse, CtrlF10ReleasesTheMouse) {
    start_in_dot_edit();
    if (IsSkipped() || HasFailure()) return;
    capture_at(100, 100);
    send({"mousemove_relative", "--", "16", "8"});
    const std::string moved = "\"d\"; move 16 8";
    expect_screen(run_and_snap(moved), "captured");

    send({"key", "ctrl+F10"});
    expect_title(TITLE_RELEASED);
    send({"mousemove_relative", "--", "700", "0"});
    EXPECT_FALSE(pointer_inside()) << "the pointer is free to leave the window";
    expect_screen(run_and_snap(moved), "released, the pointer outside the window");
    send({"mousemove", std::to_string(window_.x + 300), std::to_string(window_.y + 300)});
    send({"mousemove_relative", "--", "40", "40"});
    expect_arrow_over(run_and_snap(moved));

    // Any button captures; this right click is no Esc, which would leave dot edit mode.
    send({"click", "3"});
    expect_title(TITLE_CAPTURED);
    expect_screen(run_and_snap(moved), "captured again: the motion while released did nothing");
    send({"mousemove_relative", "--", "8", "0"});
    expect_screen(run_and_snap(moved + "; move 8 0"), "captured again by a click that the program did not see");
}

// One motion larger than the mouse driver's range holds from its centre is fed
// over successive polls, none of it lost: 600 counts right are 75 dots, as two
// moves of 300 are on the headless host.
TEST_F(SdlMouse, AMotionLargerThanTheDriverHoldsArrivesWhole) {
    start_in_dot_edit();
    if (IsSkipped() || HasFailure()) return;
    capture_at(100, 100);
    send({"mousemove_relative", "--", "600", "0"});
    expect_screen(run_and_snap("\"d\"; move 300 0; move 300 0"), "after one motion of 600 counts");
}

// The last title line of a headless run of `keys` with `args`: the title the
// system gives its window, without the window's hint.
std::string headless_title(const std::string& keys, const std::vector<std::string>& args) {
    std::string log = make_temp_dir() + "/run.log";
    std::vector<std::string> all{"--headless", "--log", log, "--keys", keys};
    all.insert(all.end(), args.begin(), args.end());
    run_kalmo(all);
    std::string text = read_file(log), title;
    for (size_t at = 0; (at = text.find("title ", at)) != std::string::npos; at += 6)
        if (at == 0 || text[at - 1] == '\n') title = text.substr(at + 6, text.find('\n', at) - at - 6);
    return title;
}

// The hint follows whatever the system names its window: the file name, and
// the * once the font is modified.
TEST_F(SdlMouse, TheHintFollowsTheSystemsTitle) {
    std::string font = dir_ + "/my.fnt";
    write_file(font, std::string(752, '\0'));
    send({"mousemove", "0", "0"});
    start_kalmo({}, {"--scale", "1", font});
    if (IsSkipped() || HasFailure()) return;
    window_ = window_rect();
    const std::string named = headless_title("", {font});
    ASSERT_NE(named, "");
    expect_title(named + " - click to capture the mouse");
    send({"mousemove", std::to_string(window_.x + 100), std::to_string(window_.y + 100)});
    send({"click", "1"});
    expect_title(named + " - Ctrl+F10 releases the mouse");
    const std::string keys = "\"d\"; right right right right right right right right; \"z\"";
    send({"type", "d"});
    send({"key", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right"});
    send({"type", "z"});
    const std::string modified = headless_title(keys, {font});
    EXPECT_NE(modified, named) << "the system's title says the font is modified";
    expect_title(modified + " - Ctrl+F10 releases the mouse");
}

// The keyboard focus going elsewhere (here: to the root window, as a window
// manager would give it to another window) releases the mouse too.
TEST_F(SdlMouse, LosingTheFocusReleasesTheMouse) {
    std::string root = tool_output({"getmouselocation", "--shell"});
    start_in_dot_edit();
    if (IsSkipped() || HasFailure()) return;
    capture_at(100, 100);
    send({"windowfocus", std::to_string(shell_value(root, "WINDOW"))});
    expect_title(TITLE_RELEASED);
    send({"mousemove_relative", "--", "700", "0"});
    EXPECT_FALSE(pointer_inside());
    expect_screen(run_and_snap("\"d\""), "released: the motion did nothing");
}

// ---- The window fits the screen, and F11 ----------------------------------------

// A screen with no window manager on which a window at scale 3 fits, with
// room for a title bar, and one at scale 4 does not.
class SdlScreen : public SdlWindow {
protected:
    SdlScreen() { screen_ = "2000x1300x24"; }
    static constexpr int SCREEN_PIXELS_W = 2000, SCREEN_PIXELS_H = 1300;

    // Waits until the window is `w` x `h` pixels at (x, y); false on a timeout.
    bool wait_window(int x, int y, int w, int h) {
        auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
        for (;;) {
            Rect r = window_rect();
            if (r.x == x && r.y == y && r.w == w && r.h == h) return true;
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "window at " << r.x << "," << r.y << " size " << r.w << "x" << r.h << ", want "
                              << x << "," << y << " size " << w << "x" << h;
                return false;
            }
            std::this_thread::sleep_for(SETTLE_POLL);
        }
    }

    // The window centred on the screen at `scale`.
    bool wait_centred_window(int scale) {
        const int w = SCREEN_W * scale, h = SCREEN_H * scale;
        return wait_window((SCREEN_PIXELS_W - w) / 2, (SCREEN_PIXELS_H - h) / 2, w, h);
    }

    // Starts Openbox on the display and waits until it runs.
    void start_window_manager() {
        window_manager_ = fork();
        if (window_manager_ == 0) {
            int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<std::string> args{"openbox", "--sm-disable"};
            execvp("openbox", c_args(args).data());
            _exit(127);
        }
        auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
        while (run_tool({"xdotool", "search", "--class", "openbox"}, tools_log_) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "Openbox did not start: " << read_file(log_);
            std::this_thread::sleep_for(SETTLE_POLL);
        }
    }

    void TearDown() override {
        stop(&kalmo_, SIGKILL);
        stop(&window_manager_, SIGTERM);
        SdlWindow::TearDown();
    }

    void check_f11();

    // Waits until the window at `near` shows `want` at scale 1. Under a
    // window manager xdotool places a framed window too far right and down by
    // the frame's width and title bar, so the picture is looked for up to
    // FRAME_SLACK pixels above and to the left of that place.
    void expect_screen_near(const Screen& want, const Rect& near, const std::string& what) {
        constexpr int FRAME_SLACK = 64, SAMPLES = 997;  // a prime stride over the picture's pixels
        auto end = std::chrono::steady_clock::now() + SETTLE_LIMIT;
        while (std::chrono::steady_clock::now() < end) {
            Xwd xwd;
            if (xwd.load(dir_ + "/Xvfb_screen0")) {
                for (int dy = -FRAME_SLACK; dy <= 0; ++dy)
                    for (int dx = -FRAME_SLACK; dx <= 0; ++dx) {
                        const int x0 = near.x + dx, y0 = near.y + dy;
                        if (x0 < 0 || y0 < 0 || x0 + SCREEN_W > static_cast<int>(xwd.width) ||
                            y0 + SCREEN_H > static_cast<int>(xwd.height))
                            continue;
                        bool same = true;
                        for (int i = 0; same && i < SCREEN_W * SCREEN_H; i += SAMPLES)
                            same = xwd.colour(x0 + i % SCREEN_W, y0 + i / SCREEN_W) == want.at(i % SCREEN_W, i / SCREEN_W);
                        Screen got;
                        if (same && read_xwd(dir_ + "/Xvfb_screen0", &got, {x0, y0, 1}) && count_differences(got, want) == 0)
                            return;
                    }
            }
            std::this_thread::sleep_for(SETTLE_POLL);
        }
        ADD_FAILURE() << what << ": the window does not show the headless screen near " << near.x << "," << near.y;
    }

    pid_t window_manager_ = 0;
};

// Neither the default nor an explicit --scale opens a window larger than the
// screen: a scale that does not fit is lowered to the largest that does, and
// says so in one line.
TEST_F(SdlScreen, TheWindowFitsTheScreen) {
    struct Case {
        std::vector<std::string> options;
        int scale;
        bool said;
    };
    const Case cases[] = {
        {{}, 3, false},
        {{"--scale", "1"}, 1, false},
        {{"--scale", "3"}, 3, false},
        {{"--scale", "4"}, 3, true},
        {{"--scale", "8"}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default scale" : "--scale " + c.options[1]);
        std::remove(kalmo_log_.c_str());
        start_kalmo({}, c.options);
        if (IsSkipped() || HasFailure()) return;
        if (!wait_centred_window(c.scale)) return;
        std::string log = read_file(kalmo_log_);
        if (c.said)
            EXPECT_EQ(log, "kalmo: --scale " + c.options[1] +
                               " does not fit the screen (2000x1300 usable): the window opens at scale 3\n");
        else
            EXPECT_EQ(log, "");
        stop(&kalmo_, SIGKILL);
    }
}

// F11 shows the picture at the largest whole scale that fits the screen,
// centred on black, and F11 again gives the window back where and as large as
// it was.
void SdlScreen::check_f11() {
    start_kalmo();  // at scale 1
    if (IsSkipped() || HasFailure()) return;
    const Rect windowed = window_rect();
    ASSERT_EQ(windowed.w, SCREEN_W);
    ASSERT_EQ(windowed.h, SCREEN_H);
    // A captured mouse hides the desktop's arrow, which would be in the picture.
    send({"mousemove", std::to_string(windowed.x + SCREEN_W / 2), std::to_string(windowed.y + SCREEN_H / 2)});
    send({"click", "1"});
    const Screen start = run_and_snap("");
    expect_screen_near(start, windowed, "in the window");

    send({"key", "F11"});
    ASSERT_TRUE(wait_window(0, 0, SCREEN_PIXELS_W, SCREEN_PIXELS_H));
    placement_ = {(SCREEN_PIXELS_W - 3 * SCREEN_W) / 2, (SCREEN_PIXELS_H - 3 * SCREEN_H) / 2, 3};
    expect_screen(start, "full screen");
    EXPECT_EQ(lit_outside(dir_ + "/Xvfb_screen0", placement_), 0) << "black around the picture";
    send({"key", "d"});
    expect_screen(run_and_snap("\"d\""), "full screen, keys still reach the program");

    send({"key", "F11"});
    ASSERT_TRUE(wait_window(windowed.x, windowed.y, windowed.w, windowed.h));
    expect_screen_near(run_and_snap("\"d\""), windowed, "the window back");
}

// Without a window manager nobody resizes the window for the full-screen
// state: the host covers the screen with it itself.
TEST_F(SdlScreen, F11WithoutAWindowManager) { check_f11(); }

// Under a window manager (Openbox here) the full screen is its own.
TEST_F(SdlScreen, F11UnderAWindowManager) {
    if (!have_program("openbox")) GTEST_SKIP() << "openbox is not installed, so there is no window manager to try";
    start_window_manager();
    if (HasFailure()) return;
    check_f11();
}

TEST(SdlHost, WithoutADisplaySaysSoAndStops) {
    if (run_kalmo({"--help"}).out.find("--scale N") == std::string::npos)
        GTEST_SKIP() << "this kalmo was built without the window host";
    RunOptions options;
    options.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    RunResult r = run_kalmo({}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no display: run with --headless"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

// An X display that accepts the connection and never answers: an abstract
// socket under the display's name (the one the X library tries first),
// listening and never accepting. Its number is the test's own.
struct SilentDisplay {
    int fd = -1;
    std::string name;
    SilentDisplay() {
        for (int n = 900 + static_cast<int>(getpid()) % 90; n < 1000 && fd < 0; ++n) {
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(addr.sun_path + 1, path.data(), path.size());  // sun_path[0] 0: abstract
            socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(s, reinterpret_cast<sockaddr*>(&addr), size) == 0 && listen(s, 8) == 0) {
                fd = s;
                name = ":" + std::to_string(n);
            } else {
                close(s);
            }
        }
    }
    ~SilentDisplay() {
        if (fd >= 0) close(fd);
    }
};

// Without an answer from the display, start-up gives up after 10 s with one
// line and status 2; before that, SIGTERM and SIGINT end it at once.
TEST(SdlHost, ADisplayThatNeverAnswersIsGivenUpAndSignalsEndTheWait) {
    SilentDisplay display;
    ASSERT_GE(display.fd, 0) << "no abstract socket could be made";
    struct Case {
        const char* what;
        int signal;  // 0: none, wait for the limit
    };
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"no signal", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err = make_temp_dir() + "/err";
        pid_t pid = fork();
        if (pid == 0) {
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(e, 2);
            signal(SIGINT, SIG_DFL);  // as started from a terminal, whatever started the test
            setenv("DISPLAY", display.name.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(KALMO_BIN, KALMO_BIN, static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto start = std::chrono::steady_clock::now();
        if (c.signal) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // well inside the wait
            kill(pid, c.signal);
        }
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(SETTLE_POLL);
        const auto took = std::chrono::steady_clock::now() - start;
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "still waiting after 30 s: " << read_file(err);
        }
        if (c.signal) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 2 && read_file(err).find("window system said") == std::string::npos)
                GTEST_SKIP() << "this kalmo was built without the window host: " << read_file(err);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << read_file(err);
            EXPECT_LT(took, std::chrono::seconds(3));
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
            EXPECT_EQ(read_file(err),
                      "kalmo: no display: run with --headless (see kalmo --help); the display has not answered within "
                      "10 s\n");
            EXPECT_GE(took, std::chrono::seconds(10));
            EXPECT_LT(took, std::chrono::seconds(15));
        }
    }
}

}  // namespace
