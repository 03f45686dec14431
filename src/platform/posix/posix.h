// The services that every POSIX host shares: the headless and the window
// host link them, the browser host its files (emscripten's file system is a
// POSIX one) and kalmo-convert its file writer; a backend fills its table
// from them.
//
// Implemented:
// - files: a name looked up as given, then upper-cased, then without regard
//   to case one component at a time; regular files only; a save written to a
//   temporary file and renamed over the old one only once it is on the disk
//   (into the file itself where a rename could not keep it as it was), with
//   SIGTERM, SIGHUP and SIGINT held off meanwhile; the same for the host's
//   own files (screen files), a device or FIFO written directly;
// - running a program through PATH and waiting for it, with SIGINT and
//   SIGQUIT left to it while it runs; $SHELL (else /bin/sh) as the user's
//   command interpreter;
// - standard output, flushed after every text;
// - past a file size limit a write fails and is reported instead of ending
//   the program (SIGXFSZ ignored from the start).
// Not done here: the screen, input, sound and time (each backend's own).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

// What every POSIX host (and kalmo-convert) does first: a write past the
// file size limit fails and is reported as such (Save's write error, a png
// or snap step's error) instead of ending the program.
void posix_start();

// The file services of host.h over the POSIX file system.
extern const HostFileServices posix_files;
int16_t posix_file_open(const char* name);
int32_t posix_file_read(int16_t handle, uint8_t* buffer, int32_t size);
void posix_file_close(int16_t handle);
int16_t posix_file_exists(const char* name);
int16_t posix_file_save(const char* name, const uint8_t* data, int32_t size);
int16_t posix_file_locate(const char* name, char* found, int16_t size);
// Writes a file of the host's own (a screen file) at `path`, taken as it
// stands, the way a save writes: a regular or new file all or nothing, a
// device or FIFO directly, a name of an open descriptor (/dev/stdout,
// /dev/fd/N) through that descriptor. False with errno set when it could not
// be written. `wait_for_new` false: a file that does not exist yet is still
// written whole under a temporary name and renamed, but without waiting for
// the disk (a file replaced always waits for it).
bool posix_write_file(const char* path, const uint8_t* data, size_t size, bool wait_for_new = true);
// Blocks (or unblocks) SIGTERM, SIGHUP and SIGINT in the calling thread. A
// thread other than the main one starts with them blocked, so that they
// reach only the main thread, which holds them off while it writes a file.
void posix_block_stop_signals(bool blocked);

// Starts `name` through PATH with `argv` and waits; false when it could not start.
bool posix_run_and_wait(const char* name, const char* const argv[]);
// $SHELL, else /bin/sh.
const char* posix_shell_name();
// Writes `text` to standard output and flushes it.
void posix_print(const char* text);
