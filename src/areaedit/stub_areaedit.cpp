// Placeholder: to be replaced by the real implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "areaedit/areaedit.h"

// Actions have no effect and queries answer zero, with no state kept between calls.
void ae_begin() {}
void ae_track() {}
int16_t ae_has_area() { return 0; }
void ae_limit_placement() {}
void ae_fill_area(int16_t value) {}
void ae_transfer_area(int16_t op, int16_t dx, int16_t dy) {}
// CvRect includes both corners, so all zeros still covers one dot, (0, 0).
CvRect ae_rect() { return CvRect{0, 0, 0, 0}; }
int16_t ae_active() { return 0; }
void ae_set_inactive() {}
void edit_menu() {}
int16_t ae_select() { return 0; }
void ae_fill_delete(int16_t op) {}
void ae_transfer(int16_t op) {}
void ae_xor_frame_at(int16_t dx, int16_t dy) {}
void ae_cancel_frame() {}
