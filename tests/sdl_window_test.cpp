// The real window under a virtual X server: a session typed and clicked into
// the window must leave it showing, pixel for pixel, what the headless host
// shows after the same input; closing asks before anything is lost; the shell
// runs with the window out of the way; without a display the program says so
// and stops. The virtual X server, the window's pixels and the input are
// support/window_harness.h.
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
#include "support/window_harness.h"

namespace {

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

// A Copy placed a page and a row on, a rectangle inverted, every glyph
// shifted left after the question, and the shift undone.
const std::vector<Step> TRANSFORM_SESSION = {
    {"\"e\"", {"key", "e"}},
    {"\"c\"", {"key", "c"}},
    {"right", {"key", "Right"}},
    {"down", {"key", "Down"}},
    {"return", {"key", "Return"}},
    {"pgdn", {"key", "Next"}},
    {"shift+pgdn", {"key", "shift+Next"}},
    {"return", {"key", "Return"}},
    {"\"i\"", {"key", "i"}},
    {"right", {"key", "Right"}},
    {"right", {"key", "Right"}},
    {"down", {"key", "Down"}},
    {"return", {"key", "Return"}},
    {"\"a\"", {"key", "a"}},
    {"\"w\"", {"key", "w"}},
    {"left", {"key", "Left"}},
    {"\"y\"", {"key", "y"}},
    {"ctrl+z", {"key", "ctrl+z"}},
};

class SdlWindow : public WindowTest {};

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

// The view's keys on a console font of 8x16: three rows of cells.
TEST_F(SdlWindow, AnEightBySixteenFontShowsTheHeadlessScreenPixelForPixel) {
    const std::string font = dir_ + "/t16.psf.gz";
    write_file(font, read_file(test_data("consolefonts/Lat2-Terminus16.psf.gz")));
    start_kalmo({}, {"--scale", "1", font});
    if (IsSkipped() || HasFailure()) return;
    expect_screen(run_and_snap("", {font}), "at start");
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> script;
    play(PAGE_SESSION, &script, {font});
}

TEST_F(SdlWindow, CopyAcrossPagesAndTransformsShowTheHeadlessScreenPixelForPixel) {
    start_kalmo();
    if (IsSkipped() || HasFailure()) return;
    std::vector<std::string> script;
    play(TRANSFORM_SESSION, &script);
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
// ---- --record in the window -------------------------------------------------------

// A session recorded in the window replays on the headless host with every
// expect passing. The window's own input (the click that captures the mouse,
// Ctrl+F10 that releases it) is not in the recording.
TEST_F(SdlMouse, ASessionRecordedInTheWindowReplaysHeadless) {
    const std::string recording = make_temp_dir() + "/window.kms";
    send({"mousemove", "0", "0"});
    start_kalmo({}, {"--scale", "1", "--record", recording});
    if (IsSkipped() || HasFailure()) return;
    window_ = window_rect();
    placement_ = {window_.x, window_.y, 1};
    expect_title(TITLE_RELEASED);
    capture_at(100, 100);
    send({"key", "ctrl+F10"});
    expect_title(TITLE_RELEASED);
    capture_at(100, 100);
    std::vector<Step> session;
    for (const Step& step : SESSION)
        if (*step.script) session.push_back(step);  // the mouse is captured already
    session.push_back({"\"f\"", {"key", "f"}});
    session.push_back({"\"q\"", {"key", "q"}});
    std::vector<std::string> script;
    play(session, &script);
    ASSERT_FALSE(HasFailure());
    send({"key", "y"});
    EXPECT_EQ(wait_exit(), 0) << read_file(kalmo_log_);
    const std::string text = read_file(recording);
    EXPECT_NE(text.find("# host: window --scale 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nf10"), std::string::npos) << text;
    EXPECT_EQ(text.find("+f10"), std::string::npos) << text;
    EXPECT_NE(text.find("\nmove 16 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nexpect "), std::string::npos) << text;
    RunResult replay = run_kalmo({"--headless", "--script", recording});
    EXPECT_EQ(replay.status, 0) << replay.err << text;
    EXPECT_EQ(replay.err, "");
}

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
        while (run_logged({"xdotool", "search", "--class", "openbox"}, tools_log_) != 0) {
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
    if (!have_program("openbox")) SKIP_WITHOUT_TOOL("openbox is not installed, so there is no window manager to try");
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
            // Ended by the signal, sent well inside the wait, before the wait's end.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << read_file(err);
            EXPECT_EQ(read_file(err).find("has not answered"), std::string::npos) << read_file(err);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
            EXPECT_EQ(read_file(err),
                      "kalmo: no display: run with --headless (see kalmo --help); the display has not answered within "
                      "10 s\n");
            EXPECT_GE(took, std::chrono::seconds(10));
        }
    }
}

}  // namespace
