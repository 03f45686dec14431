// Running a program and waiting for it, and the user's command interpreter.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/posix.h"

extern char** environ;

namespace {

constexpr const char* SHELL_VARIABLE = "SHELL";
constexpr const char* DEFAULT_SHELL = "/bin/sh";

}  // namespace

const char* posix_shell_name() {
    const char* shell = std::getenv(SHELL_VARIABLE);
    return (shell && *shell) ? shell : DEFAULT_SHELL;
}

bool posix_run_and_wait(const char* name, const char* const argv[]) {
    if (!name || !*name) return false;
    const char* const name_only[] = {name, nullptr};
    if (!argv) argv = name_only;
    // While the program runs it owns the terminal: an interrupt from the
    // keyboard is its own, not the editor's (as the C library's system() does).
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    // posix_spawnp searches PATH like execvp; a name with "/" is used as is.
    pid_t pid = 0;
    int error = posix_spawnp(&pid, name, nullptr, &attr, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    if (error == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return error == 0;
}
