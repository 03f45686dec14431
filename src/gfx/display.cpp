// Display mode and plane memory: the plane table, clearing, and switching
// between the text screen and the graphics screen.
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"
#include "platform/host.h"

#include <cstring>

namespace {

constexpr int16_t OPEN_STATE = 18;  // any non-zero state means graphics in use
constexpr int16_t TEXT_STATE = 0;
constexpr int CLEAR_ORDER[GR_PLANES] = {0, 2, 1};  // blue, red, green

struct DisplayState {
    int16_t state = TEXT_STATE;  // the value last given to gr_set_display
    int16_t saved = TEXT_STATE;  // the state gr_open found, for gr_close
    uint8_t* planes[GR_PLANES] = {nullptr, nullptr, nullptr};
};
DisplayState display;

}  // namespace

static_assert(GR_PLANES == HOST_PLANES && GR_PLANE_BYTES == HOST_PLANE_BYTES);
static_assert(GR_PLANE_BYTES == GR_ROW_BYTES * (GR_MAX_Y + 1));

uint8_t* const* gr_planes() {
    if (display.planes[0] == nullptr)
        for (int k = 0; k < GR_PLANES; ++k) display.planes[k] = host_plane(k);
    return display.planes;
}

uint8_t* gr_plane(int k) { return (k >= 0 && k < GR_PLANES) ? gr_planes()[k] : nullptr; }

void gr_clear_rows(int first_row) {
    if (first_row < 0) first_row = 0;
    if (first_row > GR_MAX_Y) return;
    int offset = first_row * GR_ROW_BYTES;
    uint8_t* const* planes = gr_planes();
    for (int k : CLEAR_ORDER) std::memset(planes[k] + offset, 0, static_cast<size_t>(GR_PLANE_BYTES - offset));
}

void gr_clear() { gr_clear_rows(0); }

void gr_set_display(int16_t state) {
    gr_clear();
    display.state = state;
    if (state != TEXT_STATE)
        host_graphics_on();
    else
        host_graphics_off();
}

int16_t gr_get_display() { return display.state; }

void gr_init() {
    display.state = TEXT_STATE;
    display.saved = TEXT_STATE;
    gr_init_draw();
    gr_init_pattern();
}

void gr_open() {
    display.saved = display.state;
    gr_set_display(OPEN_STATE);
}

void gr_close() {
    gr_clear();
    gr_set_display(display.saved);
}
