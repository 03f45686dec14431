// Names on a POSIX host: what the file a name of the system's leads to is
// called on disk. The system shows its names upper-cased but gives them as
// typed; a name is tried as given, then upper-cased, then one component at a
// time without regard to case, every folder that matches tried in turn.
#include "platform/posix/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char SEPARATOR = '/';
// Folders the case-insensitive search may look into for one name: enough
// for any real tree, and a bound on a tree built to make it search forever.
constexpr int SEARCH_BUDGET = 1000;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(std::string text) {
    for (char& c : text) c = upper(c);
    return text;
}

bool same_ignoring_case(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return !a[i] && i == b.size();
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string& dir, const std::string& component) {
    if (dir.empty()) return component;
    if (dir.back() == SEPARATOR) return dir + component;
    return dir + SEPARATOR + component;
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

// The entries of `dir` that `component` may mean: itself, then its upper
// case, then every other spelling of it without regard to case in byte
// order (so the choice is stable).
std::vector<std::string> candidates(const std::string& dir, const std::string& component) {
    std::vector<std::string> found;
    if (component.empty() || component == "." || component == "..") {
        found.push_back(component);
        return found;
    }
    const std::string upper_component = upper_case(component);
    for (const std::string& spelling : {component, upper_component})
        if (std::find(found.begin(), found.end(), spelling) == found.end() && exists(join(dir, spelling)))
            found.push_back(spelling);
    std::vector<std::string> others;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (const dirent* entry = readdir(d))
            if (same_ignoring_case(entry->d_name, component) &&
                std::find(found.begin(), found.end(), entry->d_name) == found.end())
                others.push_back(entry->d_name);
        closedir(d);
    }
    std::sort(others.begin(), others.end());
    found.insert(found.end(), others.begin(), others.end());
    return found;
}

// Components `next` on of `components`, below the folder `dir`: every
// candidate folder in turn until the whole rest is found. The last component
// must be a folder too when `want_folder`.
bool search(const std::vector<std::string>& components, size_t next, const std::string& dir, bool want_folder,
            int* budget, std::string* path) {
    if (next == components.size()) {
        *path = dir;
        return !want_folder || is_directory(dir.empty() ? "." : dir);
    }
    for (const std::string& c : candidates(dir, components[next])) {
        if (--*budget < 0) return false;
        std::string below = join(dir, c);
        bool last = next + 1 == components.size();
        if (!last && !is_directory(below)) continue;
        if (search(components, next + 1, below, want_folder, budget, path)) return true;
    }
    return false;
}

// An existing entry (a folder when `want_folder`) that `name` leads to: the
// name as given, then upper-cased, then searched without regard to case.
bool find_existing(const std::string& name, bool want_folder, std::string* path) {
    for (const std::string& spelling : {name, upper_case(name)})
        if (exists(spelling) && (!want_folder || is_directory(spelling))) {
            *path = spelling;
            return true;
        }
    std::vector<std::string> components = components_of(name);
    bool absolute = !name.empty() && name[0] == SEPARATOR;
    int budget = SEARCH_BUDGET;
    return search(components, absolute ? 1 : 0, absolute ? std::string(1, SEPARATOR) : std::string(), want_folder,
                  &budget, path);
}

}  // namespace

PosixLookup posix_look_up(const std::string& name) {
    PosixLookup result;
    if (name.empty()) return result;
    if (find_existing(name, false, &result.path)) {
        result.found = result.parent_found = true;
        return result;
    }
    // A new file: the last component as given, in the folder found.
    size_t slash = name.rfind(SEPARATOR);
    if (slash == std::string::npos) {
        result.path = name;
        result.parent_found = true;
        return result;
    }
    std::string folder = slash == 0 ? std::string(1, SEPARATOR) : name.substr(0, slash);
    if (!find_existing(folder, true, &folder)) return result;
    result.path = join(folder, name.substr(slash + 1));
    result.parent_found = true;
    return result;
}
