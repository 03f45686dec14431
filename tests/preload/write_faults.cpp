// Built for the tests only and preloaded (LD_PRELOAD) into the program or a
// test: writes to regular files in one directory fail as on a full disk once
// the file would grow past a number of bytes. The program itself has no such
// switch. With the shim loaded:
//   KALMO_FAULT_WRITE_DIR    the directory whose files are limited
//   KALMO_FAULT_WRITE_LIMIT  the bytes such a file may hold; a write that
//                            starts at or past it fails with ENOSPC, one that
//                            reaches past it is cut short there
// Without both variables every write goes through unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* DIR_VARIABLE = "KALMO_FAULT_WRITE_DIR";
constexpr const char* LIMIT_VARIABLE = "KALMO_FAULT_WRITE_LIMIT";
constexpr const char* FD_LINKS = "/proc/self/fd/";

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);

// The byte limit that applies to writes on fd; -1 when none does.
long long limit_for(int fd) {
    const char* dir = std::getenv(DIR_VARIABLE);
    const char* limit_text = std::getenv(LIMIT_VARIABLE);
    if (!dir || !*dir || !limit_text || !*limit_text) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    char target[PATH_MAX] = {};
    std::string link = FD_LINKS + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return -1;
    char* slash = std::strrchr(target, '/');
    if (!slash) return -1;
    *slash = '\0';
    char real_dir[PATH_MAX] = {};
    if (!realpath(dir, real_dir) || std::strcmp(real_dir, target) != 0) return -1;
    char* end = nullptr;
    long long limit = std::strtoll(limit_text, &end, 10);
    return *end == '\0' && limit >= 0 ? limit : -1;
}

// How much of a write of `size` bytes at `offset` may go through; -1 (with
// errno set) when none may.
ssize_t allowed(int fd, off_t offset, size_t size) {
    long long limit = limit_for(fd);
    if (limit < 0 || offset < 0) return static_cast<ssize_t>(size);
    if (offset >= limit) {
        errno = ENOSPC;
        return -1;
    }
    long long room = limit - offset;
    return static_cast<ssize_t>(static_cast<long long>(size) < room ? static_cast<long long>(size) : room);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    static const WriteFn real_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    int saved = errno;
    off_t offset = lseek(fd, 0, SEEK_CUR);
    errno = saved;
    ssize_t n = offset < 0 ? static_cast<ssize_t>(size) : allowed(fd, offset, size);
    if (n < 0) return -1;
    return real_write(fd, buffer, static_cast<size_t>(n));
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static const PwriteFn real_pwrite = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite"));
    ssize_t n = allowed(fd, offset, size);
    if (n < 0) return -1;
    return real_pwrite(fd, buffer, static_cast<size_t>(n), offset);
}
