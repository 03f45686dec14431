// Where a name of the system's leads on a POSIX host (platform/posix only).
#pragma once

#include <string>

struct PosixLookup {
    std::string path;           // as found on disk; for a new file, the folder found and the last component as given
    bool found = false;         // the whole name exists
    bool parent_found = false;  // the folder it is in exists
};

// The entry `name` leads to: the name as given, then upper-cased, then
// searched one component at a time without regard to case (the component as
// given first, then upper-cased, then the other spellings in byte order),
// every folder that matches tried in turn. A name with no such entry is a new
// file: its folder found so, its last component as given. The path is never
// longer than the name.
PosixLookup posix_look_up(const std::string& name);
