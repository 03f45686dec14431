// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/backend.h"
#include "platform/host.h"

// Answers each call with a constant and keeps no state; names, handles and buffers are never
// looked at.
const char* host_shell_name() { return nullptr; }
int16_t host_file_open(const char* name) { return 0; }
// A count of 0 makes next_char in the configuration reader end the file, so it takes nothing from
// buffer.
int32_t host_file_read(int16_t handle, uint8_t* buffer, int32_t size) { return 0; }
void host_file_close(int16_t handle) {}
int16_t host_file_save(const char* name, const uint8_t* data, int32_t size) { return 0; }

bool posix_run_and_wait(const char* name, const char* const argv[]) { return 0; }
