// The harness of the window tests: a virtual X server (Xvfb) of the test's
// own, the real program's window on it, its pixels read straight from
// Xvfb's screen file (XWD) and input sent through xdotool. Where Xvfb or
// xdotool can not run (or kalmo was built without the window host) the tests
// are skipped.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/kalmo_run.h"

inline constexpr int SCREEN_W = 640;
inline constexpr int SCREEN_H = 400;
inline constexpr auto SETTLE_LIMIT = std::chrono::seconds(10);  // only reached when a test fails
inline constexpr auto SETTLE_POLL = std::chrono::milliseconds(20);
inline constexpr const char* WINDOW_NAME = "^Kalmo( |$)";  // the title, with whatever follows it

// One step of a session: the headless script step and the same input for the
// window (an empty script step: input the program does not see).
struct Step {
    const char* script;
    std::vector<std::string> xdotool;
};
// Script lines as one --keys text.
std::string join_script(const std::vector<std::string>& lines);

// The arguments as argv for exec (pointing into `args`).
std::vector<char*> c_args(std::vector<std::string>& args);
// Runs a tool to its end with output to `log`; its exit status, or -1.
int run_logged(std::vector<std::string> args, const std::string& log);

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

    bool load(const std::string& path);
    uint32_t word(size_t i) const;
    int colour(int x, int y) const;
};

// Colour numbers of the picture (640 x 400 dots of `at.scale` pixels each,
// from `at`) on Xvfb's screen. Each dot is read at its centre pixel.
bool read_xwd(const std::string& path, Screen* screen, const Placement& at = {});
// Pixels of the whole screen that are not black outside the picture at `at`;
// -1 when the file can not be read.
int lit_outside(const std::string& path, const Placement& at);

// A test with Xvfb of its own (SetUp) on which start_kalmo opens the window.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts Xvfb on display n; true once a client can connect to it, false
    // when it ended first (the number was taken, or Xvfb can not run).
    bool start_xvfb(int n);
    // Ends a child with `sig`, and with SIGKILL when it has not gone within a
    // moment (an X server can miss a SIGTERM that comes while it starts up).
    static void stop(pid_t* pid, int sig);

    // Starts the window program in a fresh directory, silent, at scale 1
    // unless `options` say otherwise, and waits until its window is on the
    // screen. Skips when this kalmo has no window host (built without SDL).
    void start_kalmo(const std::vector<std::string>& env = {},
                     const std::vector<std::string>& options = {"--scale", "1"});

    // What xdotool writes to standard output for `xdotool_args`.
    std::string tool_output(const std::vector<std::string>& xdotool_args);
    // One value of xdotool's --shell output (NAME=VALUE lines), -1 when absent.
    static int shell_value(const std::string& text, const std::string& name);

    struct Rect {
        int x = -1, y = -1, w = -1, h = -1;
    };
    Rect window_rect();
    std::string window_title();
    // Waits until the window's title is `want`.
    void expect_title(const std::string& want);
    // The host pointer's place on the screen.
    void pointer(int* x, int* y);

    void send(const std::vector<std::string>& xdotool_args);

    // Waits until the window shows `want`; on a timeout reports the differences.
    void expect_screen(const Screen& want, const std::string& what);
    // Sends a session step by step, waiting after each until the window shows
    // what the headless host shows after the same steps (run with `args`,
    // the font file the window was started with).
    void play(const std::vector<Step>& steps, std::vector<std::string>* script,
              const std::vector<std::string>& args = {});
    // The exit status once the program ends by itself, -1 on a timeout.
    int wait_exit();

    std::string dir_, log_, tools_log_, kalmo_log_, display_;  // logs: Xvfb, xdotool, kalmo
    std::string screen_ = "640x400x24";  // Xvfb's screen, WIDTHxHEIGHTxDEPTH: exactly the window at scale 1
    Placement placement_;                // where expect_screen reads the picture
    pid_t xvfb_ = 0, kalmo_ = 0;
};
