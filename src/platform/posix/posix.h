// The services that every POSIX host shares: the headless and the window
// host link them, the browser host its files (emscripten's file system is a
// POSIX one) and kalmo-convert its file writer; a backend fills its table
// from them.
//
// Implemented:
// - files: a name looked up as given, then upper-cased, then without regard
//   to case one component at a time; regular files only; a save written to a
//   temporary file and renamed over the old one only once it is on the disk
//   (into the file itself where a rename could not keep it as it was, its
//   old bytes first in a journal beside it on the disk, put back on a
//   failure and by the next read or save after a kill), with SIGTERM, SIGHUP
//   and SIGINT held off meanwhile; the same for the host's own files (screen
//   files), a device or FIFO written directly;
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
#include "platform/posix/file_writer.h"

// The file services of host.h over the POSIX file system.
extern const HostFileServices posix_files;
int16_t posix_file_open(const char* name);
int32_t posix_file_read(int16_t handle, uint8_t* buffer, int32_t size);
void posix_file_close(int16_t handle);
int16_t posix_file_exists(const char* name);
int16_t posix_file_save(const char* name, const uint8_t* data, int32_t size);
int16_t posix_file_locate(const char* name, char* found, int16_t size);
int16_t posix_file_recover(const char* name);
// posix_write_file: a file of the host's own, written the way a save writes.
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
