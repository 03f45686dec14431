// Running a program and waiting for it, and the user's command interpreter.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/posix.h"

extern char** environ;

namespace {

constexpr const char* SHELL_VARIABLE = "SHELL";
constexpr const char* DEFAULT_SHELL = "/bin/sh";
constexpr const char* PATH_VARIABLE = "PATH";
constexpr const char* DEFAULT_PATH = "/usr/bin:/bin";  // when PATH is not set
constexpr char PATH_SEPARATOR = ':';

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program a name stands for: a name with "/" as it is; else the first
// executable file of that name in a directory of PATH. Only absolute entries
// count: an empty one, "." or any other relative one would search from the
// working directory, as execvp does. Empty when none is found.
std::string find_program(const char* name) {
    if (std::strchr(name, '/')) return name;
    const char* path = std::getenv(PATH_VARIABLE);
    if (!path) path = DEFAULT_PATH;
    for (const char* entry = path;; ++entry) {
        const char* end = std::strchr(entry, PATH_SEPARATOR);
        std::string dir = end ? std::string(entry, end) : std::string(entry);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            if (is_executable_file(candidate)) return candidate;
        }
        if (!end) return {};
        entry = end;
    }
}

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

    pid_t pid = 0;
    const std::string program = find_program(name);
    int error = program.empty() ? ENOENT
                                : posix_spawn(&pid, program.c_str(), nullptr, &attr, const_cast<char* const*>(argv),
                                              environ);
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
