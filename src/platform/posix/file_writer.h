// The POSIX hosts' file writer on its own, for programs that write files the
// way the editor saves without being a host (kalmo-convert): no backend table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host.h"

// What every POSIX host (and kalmo-convert) does first: a write past the
// file size limit fails and is reported as such (Save's write error, a png
// or snap step's error) instead of ending the program.
void posix_start();

// Writes a file of the host's own (a screen file) at `path`, taken as it
// stands, the way a save writes: a regular or new file all or nothing, a
// device or FIFO directly, a name of an open descriptor (/dev/stdout,
// /dev/fd/N) through that descriptor. False with errno set when it could not
// be written. `wait_for_new` false: a file that does not exist yet is still
// written whole under a temporary name and renamed, but without waiting for
// the disk (a file replaced always waits for it).
bool posix_write_file(const char* path, const uint8_t* data, size_t size, bool wait_for_new = true);

// Before the file at `path` (taken as it stands) is read: the journal of a
// save into it that was cut short puts its old bytes back, as
// host_file_recover does. HOST_FILE_CUT with errno set when they can not be.
int16_t posix_recover_file(const char* path);
