// The services that every POSIX host shares (the headless and the window
// host link them; a backend fills its table from them).
//
// Implemented:
// - files: names looked up without regard to case one component at a time,
//   an exact match first; regular files only; a save written to a temporary
//   file and renamed over the old one only once it is on the disk;
// - running a program through PATH and waiting for it, with SIGINT and
//   SIGQUIT left to it while it runs; $SHELL (else /bin/sh) as the user's
//   command interpreter;
// - standard output, flushed after every text.
// Not done here: the screen, input, sound and time (each backend's own).
#pragma once

#include <cstdint>

#include "platform/backend.h"

// The file services of host.h over the POSIX file system.
extern const HostFileServices posix_files;
int16_t posix_file_open(const char* name);
int32_t posix_file_read(int16_t handle, uint8_t* buffer, int32_t size);
void posix_file_close(int16_t handle);
int16_t posix_file_exists(const char* name);
int16_t posix_file_save(const char* name, const uint8_t* data, int32_t size);

// Starts `name` through PATH with `argv` and waits; false when it could not start.
bool posix_run_and_wait(const char* name, const char* const argv[]);
// $SHELL, else /bin/sh.
const char* posix_shell_name();
// Writes `text` to standard output and flushes it.
void posix_print(const char* text);
