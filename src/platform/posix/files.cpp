// Files on a POSIX host, found by name as platform/posix/names.h says.
// Reading opens regular files only. Writing a regular file goes through a
// temporary file beside it that is renamed over it only when every byte is
// on the disk, so a failed write never harms the old file; when a rename
// could not keep the file as it was (hard links, an owner we can not give
// the new file) the bytes are written into the file itself, as a database
// writes: the old bytes first go to a journal beside it, on the disk, and
// the journal goes once the new bytes are there. A journal found before a
// file is read or written again means such a save was cut short (killed, a
// crash): its old bytes are put back first. A folder that can not hold the
// journal (one we may not write, a full disk) refuses such a save, the file
// untouched. A target that is no regular file (a device, a FIFO) is written
// directly and never removed or replaced; one that names a descriptor the
// program was given (/dev/stdout, /dev/fd/N) is written through that
// descriptor, as the shell set it up (a pipe, `>`, `>>`). Temporary names are
// random, created only when new. SIGTERM, SIGHUP and SIGINT wait while a
// temporary file or a journal exists; a save sweeps away the temporary files
// that processes killed otherwise left.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/posix/names.h"
#include "platform/posix/posix.h"

namespace {

constexpr char SEPARATOR = '/';
constexpr const char* TEMP_PREFIX = ".kalmo-save-";
constexpr char TEMP_SEPARATOR = '-';  // between the process id and the random number
constexpr int TEMP_ATTEMPTS = 100;    // names tried, each a new random number
constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
constexpr mode_t TEMP_MODE = 0600;      // until the old file's bits are copied
constexpr mode_t PERMISSION_BITS = 07777;
// Names that stand for a descriptor of the process rather than a file.
struct DescriptorName {
    const char* name;
    int fd;  // -1: the name is a prefix, the number follows it
};
constexpr DescriptorName DESCRIPTOR_NAMES[] = {
    {"/dev/stdout", STDOUT_FILENO},
    {"/dev/stderr", STDERR_FILENO},
    {"/dev/fd/", -1},
    {"/proc/self/fd/", -1},
};
// The signals that ask the program to end: held off while a temporary file
// exists, so that none of them leaves one behind.
constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

// ---- Signals ---------------------------------------------------------------------

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : STOP_SIGNALS) sigaddset(&set, s);
    return set;
}

// Holds the stop signals off in this thread from its making to its end; a
// signal that came meanwhile acts at the end, when the file is complete.
struct HeldSignals {
    sigset_t old;
    HeldSignals() {
        sigset_t set = stop_signals();
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

// ---- Writing -----------------------------------------------------------------------

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A name in the folder `dir` (never empty: see directory_of).
std::string join(const std::string& dir, const std::string& name) {
    return dir.back() == SEPARATOR ? dir + name : dir + SEPARATOR + name;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind(SEPARATOR);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return std::string(1, SEPARATOR);
    return path.substr(0, slash);
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor given to us non-blocking: wait until it takes more.
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            return false;
        }
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// The process id in a temporary file's name, or 0 when it is no name of ours.
pid_t temp_owner(const char* name) {
    size_t prefix = std::strlen(TEMP_PREFIX);
    if (std::strncmp(name, TEMP_PREFIX, prefix) != 0) return 0;
    const char* p = name + prefix;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(p, &end, 10);
    if (errno != 0 || end == p || *end != TEMP_SEPARATOR || pid <= 0 || pid > INT_MAX) return 0;
    const char* counter = end + 1;
    if (!*counter || std::strspn(counter, "0123456789") != std::strlen(counter)) return 0;
    return static_cast<pid_t>(pid);
}

// Removes from `dir` the temporary files that a process of this program
// left when it was killed: ours (same user), of a process that no longer
// exists, and not locked (a live writer in another process namespace holds
// a lock on its file).
void sweep_stale_temps(const std::string& dir) {
    int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    DIR* d = fdopendir(dir_fd);
    if (!d) {
        close(dir_fd);
        return;
    }
    while (const dirent* entry = readdir(d)) {
        pid_t pid = temp_owner(entry->d_name);
        if (pid == 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {}, now {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir_fd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            unlinkat(dir_fd, entry->d_name, 0);
        close(fd);
    }
    closedir(d);
}

// 64 bits from the kernel's random source: a temporary name no other user
// can guess, so none can plant names in the way of our saves. Without the
// source (a very old kernel, no /dev/urandom), the time and the address of a
// local mixed; the name is still created only if it is new.
uint64_t random_number() {
    uint64_t n = 0;
    if (getentropy(&n, sizeof n) == 0) return n;
    if (int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC); fd >= 0) {
        bool ok = read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n);
        close(fd);
        if (ok) return n;
    }
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<uint64_t>(now.tv_sec) * 1000000007u + static_cast<uint64_t>(now.tv_nsec)) ^
           reinterpret_cast<uintptr_t>(&n);
}

// Creates a new temporary file in `dir` under a random name (the process id,
// which the sweep reads, and a random number), locked while we write it;
// a name that exists is never opened, another is tried. -1 when none can be
// created.
int create_temp(const std::string& dir, mode_t mode, std::string* temp_path) {
    for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
        *temp_path = join(dir, TEMP_PREFIX + std::to_string(getpid()) + TEMP_SEPARATOR +
                                   std::to_string(random_number()));
        int fd = open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The folder's entries on the disk. True too where the file system can not
// sync a folder (it says EINVAL): there is nothing more to wait for.
bool sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    int error = errno;
    close(fd);
    errno = error;
    return ok;
}

// What a write of a file goes to.
struct Target {
    std::string path;      // the file itself: a link's own target
    bool exists = false;   // it exists (what it is: `old`)
    struct stat old {};
};

// The descriptor that `path` names (/dev/stdout, /dev/fd/N ...), or -1 when
// it names none.
int named_descriptor(const std::string& path) {
    for (const DescriptorName& d : DESCRIPTOR_NAMES) {
        if (d.fd >= 0) {
            if (path == d.name) return d.fd;
            continue;
        }
        size_t prefix = std::strlen(d.name);
        if (path.compare(0, prefix, d.name) != 0) continue;
        const char* digits = path.c_str() + prefix;
        if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits)) continue;
        errno = 0;
        long fd = std::strtol(digits, nullptr, 10);
        if (errno == 0 && fd <= INT_MAX) return static_cast<int>(fd);
    }
    return -1;
}

// Where a write of `path` goes; false (errno set) when it leads nowhere a
// file can be: a link that leads to nothing.
bool find_target(const std::string& path, bool found, Target* target) {
    target->path = path;
    if (!found) return true;
    if (stat(path.c_str(), &target->old) != 0) return false;
    target->exists = true;
    struct stat link {};
    // A link that leads to no regular file (a pipe, a terminal) is opened as
    // given: such a link's text is often no name at all ("pipe:[N]").
    if (S_ISREG(target->old.st_mode) && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A link stays a link: the file it leads to is written.
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return false;
        target->path = real;
        std::free(real);
    }
    return true;
}

// A target that is no regular file (a device, a FIFO, a terminal) is only
// ever written into: it is neither emptied first nor removed on a failure.
int16_t write_directly(const Target& target, const uint8_t* data, size_t size) {
    int fd = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return HOST_SAVE_OPEN_ERROR;
    bool ok = write_all(fd, data, size);
    ok = close(fd) == 0 && ok;
    return ok ? HOST_SAVE_OK : HOST_SAVE_WRITE_ERROR;
}

// Reads the whole of what `fd` holds (`size` bytes) from its start.
bool read_all(int fd, std::vector<uint8_t>* bytes, size_t size) {
    bytes->resize(size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, bytes->data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Room on the disk for a file of `size` bytes that now holds `old_size`,
// taken before its first byte changes: a full disk or a file size limit
// fails here, with the file as it was.
bool reserve(int fd, size_t old_size, size_t size) {
    if (size <= old_size) return true;
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    int error = posix_fallocate(fd, static_cast<off_t>(old_size), static_cast<off_t>(size - old_size));
    if (error == 0) return true;
    // A reservation that failed part way may have grown the file.
    while (ftruncate(fd, static_cast<off_t>(old_size)) != 0 && errno == EINTR) {
    }
    errno = error;
    return false;
}

// `data` over what the file holds from its start, cut (or grown) to its
// length and on the disk. Each step is tried even when one before it failed,
// so that a file put back is never left at another length; false (errno of
// the first failure) when any failed.
bool put_bytes(int fd, const uint8_t* data, size_t size) {
    bool ok = lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, data, size);
    int error = errno;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (fsync(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

// ---- The journal of a save into the file itself ----------------------------------
// Before such a save changes a byte of the file, the old bytes are on the disk
// in a journal beside it, `.NAME.kalmo-journal`, created new and locked while
// the save runs; it is removed once the new bytes are on the disk. Its
// layout, every number 64-bit little-endian: the magic, the size of the old
// bytes, the file's inode number, a checksum of the old bytes, a checksum of
// these first 32 bytes; then the old bytes. A journal that is not whole (cut
// short while it was written, when the file was not touched yet) is removed.

constexpr const char* JOURNAL_PREFIX = ".";
constexpr const char* JOURNAL_SUFFIX = ".kalmo-journal";
constexpr uint8_t JOURNAL_MAGIC[] = {'K', 'A', 'L', 'M', 'O', 'J', 'N', 'L'};
enum JournalField { JOURNAL_MAGIC_FIELD, JOURNAL_SIZE, JOURNAL_INODE, JOURNAL_SUM, JOURNAL_HEADER_SUM, JOURNAL_FIELDS };
constexpr size_t JOURNAL_FIELD_BYTES = 8;
constexpr size_t JOURNAL_HEADER_BYTES = JOURNAL_FIELDS * JOURNAL_FIELD_BYTES;  // 40
static_assert(sizeof JOURNAL_MAGIC == JOURNAL_FIELD_BYTES);
constexpr mode_t JOURNAL_MODE = 0600;  // then the file's own read and write bits as well
constexpr mode_t READ_WRITE_BITS = 0666;
constexpr int BYTE_BITS = 8;
// 64-bit FNV-1a.
constexpr uint64_t CHECKSUM_START = 0xcbf29ce484222325u;
constexpr uint64_t CHECKSUM_PRIME = 0x100000001b3u;

uint64_t checksum(const uint8_t* data, size_t size) {
    uint64_t sum = CHECKSUM_START;
    for (size_t i = 0; i < size; ++i) sum = (sum ^ data[i]) * CHECKSUM_PRIME;
    return sum;
}

void put_field(uint8_t* header, JournalField which, uint64_t value) {
    for (size_t i = 0; i < JOURNAL_FIELD_BYTES; ++i)
        header[which * JOURNAL_FIELD_BYTES + i] = static_cast<uint8_t>(value >> (BYTE_BITS * i));
}

uint64_t field(const uint8_t* header, JournalField which) {
    uint64_t value = 0;
    for (size_t i = 0; i < JOURNAL_FIELD_BYTES; ++i)
        value |= static_cast<uint64_t>(header[which * JOURNAL_FIELD_BYTES + i]) << (BYTE_BITS * i);
    return value;
}

// The journal of the file at `path` (a file's own path, not a link's).
std::string journal_path(const std::string& path) {
    size_t slash = path.rfind(SEPARATOR);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return join(directory_of(path), JOURNAL_PREFIX + name + JOURNAL_SUFFIX);
}

// The name still leads to the file open as `fd` (no other process has
// removed it or put another in its place).
bool still_named(int fd, const std::string& path) {
    struct stat open_file {}, named {};
    return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 && open_file.st_ino == named.st_ino &&
           open_file.st_dev == named.st_dev;
}

// Locks an open journal for this process (waiting for another's lock, or
// not); false only when another process holds it. A file system without
// locks locks nothing and is no reason to refuse a save or a read.
bool lock_journal(int fd, bool wait) {
    int result = 0;
    while ((result = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    return result == 0 || errno != EWOULDBLOCK;
}

// A journal open and locked.
struct Journal {
    int fd = -1;
    std::string path;
};

// Removes the journal (when its name is still ours), its fd kept; true when
// it is gone from the folder, which is then synced as far as it can be.
bool remove_journal(const Journal& journal) {
    if (!still_named(journal.fd, journal.path) || unlink(journal.path.c_str()) != 0) return false;
    int error = errno;
    sync_directory(directory_of(journal.path));  // at worst the journal comes back and is found whole
    errno = error;
    return true;
}

// The old bytes of the file at `path` (as `file` says it is) on the disk in
// its new journal, before anything of the file changes. False (errno set,
// no journal left) when the folder can not hold it: we may not write there,
// the disk is full, a journal is there already.
bool write_journal(const std::string& path, const struct stat& file, const std::vector<uint8_t>& old,
                   Journal* journal) {
    journal->path = journal_path(path);
    journal->fd = open(journal->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, JOURNAL_MODE);
    if (journal->fd < 0) return false;
    uint8_t header[JOURNAL_HEADER_BYTES] = {};
    std::memcpy(header, JOURNAL_MAGIC, sizeof JOURNAL_MAGIC);
    put_field(header, JOURNAL_SIZE, old.size());
    put_field(header, JOURNAL_INODE, static_cast<uint64_t>(file.st_ino));
    put_field(header, JOURNAL_SUM, checksum(old.data(), old.size()));
    put_field(header, JOURNAL_HEADER_SUM, checksum(header, JOURNAL_HEADER_SUM * JOURNAL_FIELD_BYTES));
    // Locked, and still the journal we made (no recovery of another process
    // took it for one cut short between the open and the lock).
    bool ours = lock_journal(journal->fd, true) && still_named(journal->fd, journal->path);
    if (!ours) errno = EEXIST;
    bool ok = ours && fchmod(journal->fd, JOURNAL_MODE | (file.st_mode & READ_WRITE_BITS)) == 0 &&
              write_all(journal->fd, header, sizeof header) && write_all(journal->fd, old.data(), old.size()) &&
              fsync(journal->fd) == 0 && sync_directory(directory_of(journal->path));
    if (!ok) {
        int error = errno;
        if (ours) remove_journal(*journal);
        close(journal->fd);
        journal->fd = -1;
        errno = error;
    }
    return ok;
}

// The same bytes as `data` are in the open file, from its start.
bool holds(int fd, const uint8_t* data, size_t size) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != size) return false;
    std::vector<uint8_t> now;
    return read_all(fd, &now, size) && (size == 0 || std::memcmp(now.data(), data, size) == 0);
}

// The journal of the file at `path` (a regular file, its own path), open
// and locked as `journal`, put to use: a journal not whole, or of a file no
// longer under this name, is removed; one whose old bytes the file does not
// hold puts them back.
int16_t replay(const Journal& journal, const std::string& path) {
    struct stat st {}, file {};
    std::vector<uint8_t> bytes;
    if (fstat(journal.fd, &st) != 0 || !read_all(journal.fd, &bytes, static_cast<size_t>(st.st_size)))
        return HOST_FILE_CUT;
    if (bytes.size() < JOURNAL_HEADER_BYTES) bytes.resize(JOURNAL_HEADER_BYTES);  // zeros: no magic
    const uint8_t* header = bytes.data();
    const uint8_t* old = header + JOURNAL_HEADER_BYTES;
    const size_t old_size = bytes.size() - JOURNAL_HEADER_BYTES;
    const bool whole = std::memcmp(header, JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) == 0 &&
                       field(header, JOURNAL_HEADER_SUM) == checksum(header, JOURNAL_HEADER_SUM * JOURNAL_FIELD_BYTES) &&
                       field(header, JOURNAL_SIZE) == old_size && field(header, JOURNAL_SUM) == checksum(old, old_size);
    if (!whole || stat(path.c_str(), &file) != 0 || field(header, JOURNAL_INODE) != static_cast<uint64_t>(file.st_ino)) {
        remove_journal(journal);  // the file was not touched, or is another file now
        return HOST_FILE_WHOLE;
    }
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool writable = fd >= 0;
    if (!writable) fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return HOST_FILE_CUT;
    struct stat opened {};
    int16_t result = HOST_FILE_CUT;
    if (fstat(fd, &opened) == 0 && opened.st_ino == file.st_ino && opened.st_dev == file.st_dev) {
        if (holds(fd, old, old_size))
            result = HOST_FILE_WHOLE;  // cut short before the file changed, or after it was put back
        else if (writable && put_bytes(fd, old, old_size))
            result = HOST_FILE_RESTORED;
    }
    int error = errno;
    close(fd);
    if (result != HOST_FILE_CUT) remove_journal(journal);  // left, it is found whole and matching next time
    errno = error;
    return result;
}

// Puts back what a save into the file at `path` (a regular file, its own
// path) that was cut short left, before it is read or written again:
// HOST_FILE_WHOLE, HOST_FILE_RESTORED, or HOST_FILE_CUT (errno set) when
// its old bytes can not be put back or a save of it is under way.
int16_t recover(const std::string& path) {
    HeldSignals held;
    Journal journal;
    journal.path = journal_path(path);
    // A journal we can not open (none, no name of ours, a link) is none.
    journal.fd = open(journal.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (journal.fd < 0) return HOST_FILE_WHOLE;
    struct stat st {}, file {};
    int16_t result = HOST_FILE_WHOLE;
    // Only a journal that whoever could write the file made is used: ours,
    // the file owner's, or the superuser's.
    if (fstat(journal.fd, &st) == 0 && S_ISREG(st.st_mode) && stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
        (st.st_uid == geteuid() || st.st_uid == file.st_uid || st.st_uid == 0)) {
        if (!lock_journal(journal.fd, false))
            result = HOST_FILE_CUT;  // a save of the file is under way in another process
        else if (still_named(journal.fd, journal.path))
            result = replay(journal, path);
    }
    int error = errno;
    close(journal.fd);
    errno = error;
    return result;
}

// The file itself of `path` (a link's target) when it is a regular file.
bool own_path(const std::string& path, std::string* file) {
    Target target;
    if (!find_target(path, exists(path), &target) || !target.exists || !S_ISREG(target.old.st_mode)) return false;
    *file = target.path;
    return true;
}

// ---- Writing into the file itself -------------------------------------------------

// The bytes into the existing file itself, which keeps its links, its owner
// and its folder as they are. Nothing of it changes until its old bytes are
// in its journal on the disk (a folder that can not hold the journal refuses
// the save) and its new size is reserved; a write that fails after that (a
// disk that takes the reservation back, an I/O error) puts the old bytes
// back, and if that fails too, the journal stays for the next read or save
// to put them back.
int16_t write_in_place(const Target& target, const uint8_t* data, size_t size) {
    int fd = open(target.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return HOST_SAVE_OPEN_ERROR;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != target.old.st_ino ||
        st.st_dev != target.old.st_dev) {
        close(fd);
        return HOST_SAVE_OPEN_ERROR;
    }
    HeldSignals held;
    std::vector<uint8_t> old;
    const size_t old_size = static_cast<size_t>(st.st_size);
    Journal journal;
    if (!read_all(fd, &old, old_size) || !write_journal(target.path, st, old, &journal)) {
        int error = errno;
        close(fd);
        errno = error;
        return HOST_SAVE_WRITE_ERROR;
    }
    bool ok = reserve(fd, old_size, size) && put_bytes(fd, data, size) && remove_journal(journal);
    if (!ok) {
        int error = errno;
        if (put_bytes(fd, old.data(), old.size())) remove_journal(journal);
        errno = error;
    }
    close(journal.fd);
    ok = close(fd) == 0 && ok;
    return ok ? HOST_SAVE_OK : HOST_SAVE_WRITE_ERROR;
}

// A rename can not keep the file as it was: it is in a folder we may not
// write, or it has other names (hard links) that would keep the old bytes.
bool rename_would_change(const Target& target) {
    return faccessat(AT_FDCWD, directory_of(target.path).c_str(), W_OK | X_OK, AT_EACCESS) != 0 ||
           target.old.st_nlink > 1;
}

// Writes a regular file (or a new one) all or nothing. `wait_for_disk` false
// lets a new file go without the sweep and without waiting for the disk: it
// replaces nothing, so a crash can cost nothing that was there before.
int16_t write_regular(const Target& target, const uint8_t* data, size_t size, bool wait_for_disk) {
    const std::string dir = directory_of(target.path);
    const bool durable = wait_for_disk || target.exists;
    if (durable) sweep_stale_temps(dir);
    // A save cut short is put right first: its journal must not outlive this
    // save, nor be made again from a file that is neither old nor new.
    if (target.exists && recover(target.path) == HOST_FILE_CUT) return HOST_SAVE_WRITE_ERROR;
    if (target.exists && rename_would_change(target)) return write_in_place(target, data, size);
    std::string temp;
    int16_t result = HOST_SAVE_OK;
    {
        HeldSignals held;
        int fd = create_temp(dir, target.exists ? TEMP_MODE : NEW_FILE_MODE, &temp);
        if (fd < 0) return HOST_SAVE_OPEN_ERROR;
        if (target.exists && fchown(fd, target.old.st_uid, target.old.st_gid) != 0) {
            // The new file could not be given the old one's owner and group.
            close(fd);
            unlink(temp.c_str());
            return write_in_place(target, data, size);
        }
        if (target.exists) fchmod(fd, target.old.st_mode & PERMISSION_BITS);
        bool ok = write_all(fd, data, size) && (!durable || fsync(fd) == 0);
        ok = close(fd) == 0 && ok;
        ok = ok && rename(temp.c_str(), target.path.c_str()) == 0;
        if (!ok) {
            int error = errno;
            unlink(temp.c_str());
            errno = error;
            result = HOST_SAVE_WRITE_ERROR;
        }
    }
    if (result == HOST_SAVE_OK && durable) sync_directory(dir);
    return result;
}

int16_t write_target(const Target& target, const uint8_t* data, size_t size, bool wait_for_disk = true) {
    if (target.exists && !S_ISREG(target.old.st_mode)) return write_directly(target, data, size);
    return write_regular(target, data, size, wait_for_disk);
}

}  // namespace

void posix_block_stop_signals(bool blocked) {
    sigset_t set = stop_signals();
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

bool posix_write_file(const char* path, const uint8_t* data, size_t size, bool wait_for_new) {
    Target target;
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    // A descriptor we were given is written as it stands: into a pipe or a
    // terminal, or a file at its offset (or its end, opened to append).
    if (int fd = named_descriptor(path); fd >= 0) {
        if (fcntl(fd, F_GETFD) < 0) return false;
        return write_all(fd, data, size);
    }
    if (!find_target(path, exists(path), &target)) return false;
    if (target.exists && S_ISREG(target.old.st_mode) && access(target.path.c_str(), W_OK) != 0) return false;
    return write_target(target, data, size, wait_for_new) == HOST_SAVE_OK;
}

int16_t posix_recover_file(const char* path) {
    std::string file;
    if (!path || !*path || named_descriptor(path) >= 0 || !own_path(path, &file)) return HOST_FILE_WHOLE;
    return recover(file);
}

int16_t posix_file_recover(const char* name) {
    if (!name) return HOST_FILE_WHOLE;
    PosixLookup where = posix_look_up(name);
    std::string file;
    if (!where.found || !own_path(where.path, &file)) return HOST_FILE_WHOLE;
    return recover(file);
}

int16_t posix_file_locate(const char* name, char* found, int16_t size) {
    if (!name || !found || size <= 0) return 0;
    PosixLookup where = posix_look_up(name);
    if (!where.parent_found || where.path.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(found, where.path.c_str(), where.path.size() + 1);
    return 1;
}

int16_t posix_file_open(const char* name) {
    if (!name) return HOST_NO_FILE;
    PosixLookup where = posix_look_up(name);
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
    PosixLookup where = posix_look_up(name);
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
    PosixLookup where = posix_look_up(name);
    if (!where.parent_found) return HOST_SAVE_OPEN_ERROR;
    Target target;
    if (!find_target(where.path, where.found, &target)) return HOST_SAVE_OPEN_ERROR;
    // Only a regular file we may write is replaced: never a directory,
    // device or FIFO, nor a read-only file.
    if (target.exists && (!S_ISREG(target.old.st_mode) || access(target.path.c_str(), W_OK) != 0))
        return HOST_SAVE_OPEN_ERROR;
    return write_target(target, data, static_cast<size_t>(size));
}

const HostFileServices posix_files = {
    .open = posix_file_open,
    .read = posix_file_read,
    .close = posix_file_close,
    .exists = posix_file_exists,
    .save = posix_file_save,
    .locate = posix_file_locate,
    .recover = posix_file_recover,
};
