// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/backend.h"
#include "platform/host.h"

uint8_t* host_plane(int k) { return nullptr; }
void host_graphics_on() {}
void host_graphics_off() {}
int16_t host_key_sense() { return 0; }
uint16_t host_key_read() { return 0; }
uint8_t host_shift_state() { return 0; }
int16_t host_mouse_reset() { return 0; }
void host_mouse_hide_cursor() {}
void host_mouse_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y) {}
void host_mouse_set_position(int16_t x, int16_t y) {}
void host_mouse_set_ratio(int16_t h, int16_t v) {}
void host_mouse_set_range(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {}
void host_buzzer_on() {}
void host_buzzer_off() {}
void host_delay(int16_t delay_ms) {}
const char* host_shell_name() { return nullptr; }
void host_run_program(const char* name, const char* const argv[]) {}
int16_t host_take_quit_request() { return 0; }
int16_t host_file_open(const char* name) { return 0; }
int32_t host_file_read(int16_t handle, uint8_t* buffer, int32_t size) { return 0; }
void host_file_close(int16_t handle) {}
int16_t host_file_save(const char* name, const uint8_t* data, int32_t size) { return 0; }

void host_use(const HostBackend* backend) {}
const HostBackend* host_backend() { return nullptr; }
bool host_push_key(uint16_t key_event) { return 0; }
int host_keys_waiting() { return 0; }
void host_clear_keys() {}
void host_set_shift_state(uint8_t state) {}
void host_set_buttons(int16_t left, int16_t right) {}
void host_add_mouse_motion(int counts_x, int counts_y) {}
void host_mouse_position(int16_t* x, int16_t* y) {}
void host_reset_state() {}
bool posix_run_and_wait(const char* name, const char* const argv[]) { return 0; }
