// The host services that every backend shares: the plane memory, the key
// buffer, the live shift state, the mouse driver (position, range, ratio,
// buttons), and the dispatch of everything else to the installed backend.
#include "platform/backend.h"
#include "platform/host.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t MOUSE_RATIO_UNIT = 8;  // mickeys per 8 units gives one unit a count

struct MouseDriver {
    int16_t x = 0, y = 0;
    int16_t x_min = 0, y_min = 0, x_max = HOST_SCREEN_WIDTH - 1, y_max = HOST_SCREEN_HEIGHT - 1;
    int16_t ratio_h = MOUSE_RATIO_UNIT, ratio_v = MOUSE_RATIO_UNIT;
    int rest_x = 0, rest_y = 0;  // motion below one unit, in eighths of a mickey
    int unread_x = 0, unread_y = 0;  // units moved since the program last read the position
    int16_t left = 0, right = 0;
};

struct HostState {
    const HostBackend* backend = nullptr;
    uint16_t keys[HOST_KEY_BUFFER] = {};
    int key_head = 0, key_count = 0;
    uint8_t shift = 0;
    MouseDriver mouse;
};
HostState host;

// The planes are three separate arrays, so that a write past the end of one
// is caught by the address sanitizer instead of landing in the next.
uint8_t plane_blue[HOST_PLANE_BYTES] = {};
uint8_t plane_green[HOST_PLANE_BYTES] = {};
uint8_t plane_red[HOST_PLANE_BYTES] = {};
uint8_t* const planes[HOST_PLANES] = {plane_blue, plane_green, plane_red};

// Adds counts to one axis: units = counts * 8 / ratio, the rest kept, the
// result held within [lo, hi]. Computed in int: counts may be large.
int16_t move_axis(int16_t pos, int counts, int16_t ratio, int* rest, int16_t lo, int16_t hi) {
    if (ratio <= 0) ratio = MOUSE_RATIO_UNIT;
    int total = *rest + counts * MOUSE_RATIO_UNIT;
    int units = total / ratio;
    *rest = total - units * ratio;
    int p = std::clamp(static_cast<int>(pos) + units, static_cast<int>(lo), static_cast<int>(hi));
    if (p == lo || p == hi) *rest = 0;  // motion past a limit is lost
    return static_cast<int16_t>(p);
}

// Puts the position at (x, y) held within the range, with no motion unread.
void place(int x, int y) {
    MouseDriver& m = host.mouse;
    m.x = static_cast<int16_t>(std::clamp(x, static_cast<int>(m.x_min), static_cast<int>(m.x_max)));
    m.y = static_cast<int16_t>(std::clamp(y, static_cast<int>(m.y_min), static_cast<int>(m.y_max)));
    m.rest_x = m.rest_y = 0;
    m.unread_x = m.unread_y = 0;
}

}  // namespace

void host_use(const HostBackend* backend) { host.backend = backend; }
const HostBackend* host_backend() { return host.backend; }

uint8_t* host_plane(int k) { return planes[k]; }

void host_graphics_on() {
    if (host.backend) host.backend->graphics_on();
}
void host_graphics_off() {
    if (host.backend) host.backend->graphics_off();
}

// ---- What a backend shows --------------------------------------------------------

namespace {

bool row_changed(const HostShadow& shadow, int y) {
    for (int k = 0; k < HOST_PLANES; ++k)
        if (std::memcmp(shadow[k] + y * HOST_ROW_BYTES, planes[k] + y * HOST_ROW_BYTES, HOST_ROW_BYTES) != 0)
            return true;
    return false;
}

}  // namespace

bool host_changed_rows(const HostShadow& shadow, int* first, int* last) {
    // The whole planes first: an unchanged screen, the common case, costs
    // three comparisons instead of one a row.
    bool same = true;
    for (int k = 0; k < HOST_PLANES && same; ++k) same = std::memcmp(shadow[k], planes[k], HOST_PLANE_BYTES) == 0;
    if (same) return false;
    int y0 = 0, y1 = HOST_SCREEN_HEIGHT - 1;
    while (!row_changed(shadow, y0)) ++y0;
    while (!row_changed(shadow, y1)) --y1;
    *first = y0;
    *last = y1;
    return true;
}

void host_copy_rows(HostShadow& shadow, int first, int last) {
    for (int k = 0; k < HOST_PLANES; ++k)
        std::memcpy(shadow[k] + first * HOST_ROW_BYTES, planes[k] + first * HOST_ROW_BYTES,
                    static_cast<size_t>(last - first + 1) * HOST_ROW_BYTES);
}

void host_set_title(const char* text) {
    if (host.backend && host.backend->set_title) host.backend->set_title(text);
}

// ---- Keyboard -----------------------------------------------------------------

bool host_push_key(uint16_t key_event) {
    if (host.key_count == HOST_KEY_BUFFER) return false;
    host.keys[(host.key_head + host.key_count) % HOST_KEY_BUFFER] = key_event;
    ++host.key_count;
    return true;
}
int host_keys_waiting() { return host.key_count; }
void host_clear_keys() { host.key_head = host.key_count = 0; }

uint16_t host_key_read() {
    if (host.key_count == 0) return 0;
    uint16_t k = host.keys[host.key_head];
    host.key_head = (host.key_head + 1) % HOST_KEY_BUFFER;
    --host.key_count;
    return k;
}

void host_set_shift_state(uint8_t state) { host.shift = state; }
uint8_t host_shift_state() { return host.shift; }

// ---- Mouse driver -----------------------------------------------------------------

int16_t host_mouse_reset() {
    host.mouse = MouseDriver{};
    return (host.backend && host.backend->mouse_present()) ? 1 : 0;
}
void host_mouse_hide_cursor() {}  // the backends never show a cursor of their own over the screen

void host_mouse_read(int16_t* left, int16_t* right, int16_t* x, int16_t* y) {
    *left = host.mouse.left;
    *right = host.mouse.right;
    *x = host.mouse.x;
    *y = host.mouse.y;
    host.mouse.unread_x = host.mouse.unread_y = 0;
}

// The program parks the position from what it read; motion that came after
// that read (the host feeds it while the program polls) is kept on top.
void host_mouse_set_position(int16_t x, int16_t y) {
    MouseDriver& m = host.mouse;
    place(static_cast<int>(x) + m.unread_x, static_cast<int>(y) + m.unread_y);
}

void host_mouse_set_ratio(int16_t h, int16_t v) {
    host.mouse.ratio_h = h;
    host.mouse.ratio_v = v;
}

void host_mouse_set_range(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {
    MouseDriver& m = host.mouse;
    m.x_min = std::min(x_min, x_max);
    m.x_max = std::max(x_min, x_max);
    m.y_min = std::min(y_min, y_max);
    m.y_max = std::max(y_min, y_max);
    place(m.x, m.y);
}

void host_set_buttons(int16_t left, int16_t right) {
    host.mouse.left = left ? 1 : 0;
    host.mouse.right = right ? 1 : 0;
}

void host_add_mouse_motion(int counts_x, int counts_y) {
    MouseDriver& m = host.mouse;
    const int16_t x = m.x, y = m.y;
    m.x = move_axis(m.x, counts_x, m.ratio_h, &m.rest_x, m.x_min, m.x_max);
    m.y = move_axis(m.y, counts_y, m.ratio_v, &m.rest_y, m.y_min, m.y_max);
    m.unread_x += m.x - x;
    m.unread_y += m.y - y;
}

void host_mouse_position(int16_t* x, int16_t* y) {
    *x = host.mouse.x;
    *y = host.mouse.y;
}

void host_reset_input();     // host_input.cpp
void host_record_reset();    // recorder.cpp

void host_reset_state() {
    host_reset_input();
    host_record_reset();
    host_clear_keys();
    host.shift = 0;
    host.mouse = MouseDriver{};
}

// ---- Buzzer, time, programs, window ---------------------------------------------

void host_buzzer_on() {
    if (host.backend) host.backend->buzzer_on();
}
void host_buzzer_off() {
    if (host.backend) host.backend->buzzer_off();
}
void host_delay(int16_t delay_ms) {
    if (host.backend && host.backend->delay) host.backend->delay(delay_ms);
}
void host_run_program(const char* name, const char* const argv[]) {
    if (host.backend) host.backend->run_program(name, argv);
}
int16_t host_take_quit_request() { return host.backend ? host.backend->take_quit_request() : 0; }

const char* host_shell_name() {
    const char* name = host.backend && host.backend->shell_name ? host.backend->shell_name() : nullptr;
    return name ? name : "";
}

void host_print(const char* text) {
    if (host.backend && host.backend->print) host.backend->print(text);
}

void host_show_message(const char* text) {
    if (host.backend && host.backend->show_message) host.backend->show_message(text);
}

// ---- Files ----------------------------------------------------------------------

namespace {

const HostFileServices* files() { return host.backend ? host.backend->files : nullptr; }

}  // namespace

int16_t host_file_open(const char* name) { return files() ? files()->open(name) : HOST_NO_FILE; }
int32_t host_file_read(int16_t handle, uint8_t* buffer, int32_t size) {
    return files() ? files()->read(handle, buffer, size) : -1;
}
void host_file_close(int16_t handle) {
    if (files()) files()->close(handle);
}
int16_t host_file_exists(const char* name) { return files() ? files()->exists(name) : 0; }
int16_t host_file_save(const char* name, const uint8_t* data, int32_t size) {
    return files() ? files()->save(name, data, size) : HOST_SAVE_OPEN_ERROR;
}
int16_t host_file_recover(const char* name) {
    return files() && files()->recover ? files()->recover(name) : HOST_FILE_WHOLE;
}
int16_t host_file_locate(const char* name, char* found, int16_t size) {
    return files() && files()->locate ? files()->locate(name, found, size) : 0;
}
