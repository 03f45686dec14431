// Starts a program and waits for its first window to be mapped on the X
// display, watching the root window's children (there is no window manager
// on the benchmark's display). Prints "PID MILLISECONDS WINDOW" and leaves the
// program running.
//
//   kalmo_bench_first_map TIMEOUT_MS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int STATUS_USAGE = 2;
constexpr int STATUS_TIMEOUT = 1;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kalmo_bench_first_map TIMEOUT_MS PROGRAM [ARGS...]\n");
        return STATUS_USAGE;
    }
    const long timeout_ms = std::atol(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_map: no X display\n");
        return STATUS_USAGE;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        dup2(STDERR_FILENO, STDOUT_FILENO);  // our standard output carries only the result
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("%d %.1f 0x%lx\n", static_cast<int>(pid), ms, event.xmap.window);
            return 0;
        }
        const long left_ms =
            timeout_ms - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (left_ms <= 0) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{left_ms / 1000, (left_ms % 1000) * 1000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    std::fprintf(stderr, "first_map: no window within %ld ms\n", timeout_ms);
    std::printf("%d -1 0\n", static_cast<int>(pid));
    return STATUS_TIMEOUT;
}
