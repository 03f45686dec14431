// Files on a POSIX host. The system's names are upper case (DOS style), so a
// name is looked up without regard to case one path component at a time,
// an exact match first. Reading opens regular files only; saving writes a
// temporary file beside the target and renames it over the target only when
// every byte is on the disk, so a failed save never harms the old file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/posix/posix.h"

namespace {

constexpr char SEPARATOR = '/';
constexpr const char* TEMP_PREFIX = ".kalmo-save-";
constexpr int TEMP_ATTEMPTS = 100;
constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
constexpr mode_t TEMP_MODE = 0600;      // until the old file's bits are copied
constexpr mode_t PERMISSION_BITS = 07777;
// Test hook: with KALMO_TEST_WRITE_LIMIT=N in the environment, the writes of
// a save fail (as on a full disk) once N bytes of it are written.
constexpr const char* WRITE_LIMIT_VARIABLE = "KALMO_TEST_WRITE_LIMIT";

struct FileState {
    unsigned temp_counter = 0;  // makes the temporary names of one process differ
};
FileState files;

// Where a name leads: the path found on disk, with the components that were
// not found appended as given.
struct Lookup {
    std::string path;
    bool found = false;         // every component exists
    bool parent_found = false;  // every component but the last exists
};

bool same_ignoring_case(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return !a[i] && i == b.size();
}

std::string join(const std::string& dir, const std::string& component) {
    if (dir.empty()) return component;
    if (dir.back() == SEPARATOR) return dir + component;
    return dir + SEPARATOR + component;
}

// The entry of `dir` that equals `component` without regard to case; the
// first in byte order when there are several. Empty when there is none.
std::string find_ignoring_case(const std::string& dir, const std::string& component) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (const dirent* entry = readdir(d)) {
        if (!same_ignoring_case(entry->d_name, component)) continue;
        if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
    }
    closedir(d);
    return best;
}

// The parts of a name between its separators, empty ones included.
std::vector<std::string> components_of(const std::string& name) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(SEPARATOR, start);
        if (end == std::string::npos) end = name.size();
        components.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Follows the name one component at a time: the component as given when it
// exists, else the entry that matches it without regard to case.
Lookup look_up(const std::string& name) {
    const std::vector<std::string> components = components_of(name);
    Lookup result;
    bool absolute = !name.empty() && name[0] == SEPARATOR;
    result.path = absolute ? std::string(1, SEPARATOR) : std::string();
    size_t first = absolute ? 1 : 0;
    for (size_t i = first; i < components.size(); ++i) {
        const std::string& c = components[i];
        std::string exact = join(result.path, c);
        struct stat st {};
        if (c.empty() || c == "." || c == ".." || lstat(exact.c_str(), &st) == 0) {
            result.path = exact;
            continue;
        }
        std::string match = find_ignoring_case(result.path, c);
        if (!match.empty()) {
            result.path = join(result.path, match);
            continue;
        }
        result.parent_found = i + 1 == components.size();
        for (; i < components.size(); ++i) result.path = join(result.path, components[i]);
        return result;
    }
    result.found = result.parent_found = true;
    return result;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind(SEPARATOR);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return std::string(1, SEPARATOR);
    return path.substr(0, slash);
}

// The test hook's byte limit; -1 when there is none.
long write_limit() {
    const char* text = std::getenv(WRITE_LIMIT_VARIABLE);
    if (!text || !*text) return -1;
    char* end = nullptr;
    long limit = std::strtol(text, &end, 10);
    return (*end == '\0' && limit >= 0) ? limit : -1;
}

bool write_all(int fd, const uint8_t* data, int32_t size) {
    const long limit = write_limit();
    long written = 0;
    while (written < size) {
        long chunk = size - written;
        if (limit >= 0) {
            if (written >= limit) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min(chunk, limit - written);
        }
        ssize_t n = write(fd, data + written, static_cast<size_t>(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += n;
    }
    return true;
}

// Creates a new temporary file in `dir`; -1 when none can be created.
int create_temp(const std::string& dir, mode_t mode, std::string* temp_path) {
    for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
        *temp_path = join(dir, TEMP_PREFIX + std::to_string(getpid()) + "-" + std::to_string(files.temp_counter++));
        int fd = open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // best effort: the rename is already done
    close(fd);
}

// The file a save replaces or creates.
struct SaveTarget {
    std::string path;     // where the new file is renamed to: a link's own target
    bool exists = false;  // an existing regular file is replaced
    struct stat old {};   // its owner and permission bits, when it exists
};

// Where a save of `where` goes; false when what the name leads to must not
// be replaced: a directory, device or FIFO, a read-only file, a broken link.
bool save_target(const Lookup& where, SaveTarget* target) {
    target->path = where.path;
    if (!where.found) return true;  // a new file, under the name as given
    if (stat(where.path.c_str(), &target->old) != 0 || !S_ISREG(target->old.st_mode) ||
        access(where.path.c_str(), W_OK) != 0)
        return false;
    target->exists = true;
    struct stat link {};
    if (lstat(where.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A link stays a link: the file it leads to is replaced.
        char* real = realpath(where.path.c_str(), nullptr);
        if (!real) return false;
        target->path = real;
        std::free(real);
    }
    return true;
}

// The new file gets the old one's owner where we may give it, and its
// permission bits. When it can not be given away it stays ours, and then
// without set-user-ID and set-group-ID: those bits were the old owner's.
void take_over_owner_and_mode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & PERMISSION_BITS;
    if (fchown(fd, old.st_uid, old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    fchmod(fd, mode);
}

}  // namespace

int16_t posix_file_open(const char* name) {
    if (!name) return HOST_NO_FILE;
    Lookup where = look_up(name);
    if (!where.found) return HOST_NO_FILE;
    // O_NONBLOCK so that a FIFO or device can not make the open wait; only a
    // regular file is kept, and then it reads normally.
    int fd = open(where.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return HOST_NO_FILE;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fd > INT16_MAX) {
        close(fd);
        return HOST_NO_FILE;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        return HOST_NO_FILE;
    }
    return static_cast<int16_t>(fd);
}

int16_t posix_file_exists(const char* name) {
    if (!name) return 0;
    Lookup where = look_up(name);
    struct stat st {};
    return where.found && stat(where.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int32_t posix_file_read(int16_t handle, uint8_t* buffer, int32_t size) {
    if (handle < 0) return -1;
    int32_t total = 0;
    while (total < size) {
        ssize_t n = read(handle, buffer + total, static_cast<size_t>(size - total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return total > 0 ? total : -1;
        if (n == 0) break;
        total += static_cast<int32_t>(n);
    }
    return total;
}

void posix_file_close(int16_t handle) {
    if (handle >= 0) close(handle);
}

int16_t posix_file_save(const char* name, const uint8_t* data, int32_t size) {
    if (!name || !*name || size < 0) return HOST_SAVE_OPEN_ERROR;
    Lookup where = look_up(name);
    if (!where.parent_found) return HOST_SAVE_OPEN_ERROR;
    SaveTarget target;
    if (!save_target(where, &target)) return HOST_SAVE_OPEN_ERROR;

    std::string temp;
    int fd = create_temp(directory_of(target.path), target.exists ? TEMP_MODE : NEW_FILE_MODE, &temp);
    if (fd < 0) return HOST_SAVE_OPEN_ERROR;
    if (target.exists) take_over_owner_and_mode(fd, target.old);
    bool ok = write_all(fd, data, size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return HOST_SAVE_WRITE_ERROR;
    }
    sync_directory(directory_of(target.path));
    return HOST_SAVE_OK;
}

const HostFileServices posix_files = {posix_file_open, posix_file_read, posix_file_close, posix_file_exists,
                                      posix_file_save};
