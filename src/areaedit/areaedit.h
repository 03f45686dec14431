// Area editing: the area state with the fill and transfer steps, and the
// Edit menu that chooses, places and applies them.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

// ---- Area state and steps -------------------------------------------------------
// Puts the area state back to its state at program start: no area, inactive.
void ae_init();
constexpr int16_t AE_COPY = 0;
constexpr int16_t AE_MOVE = 1;
constexpr int16_t AE_H_MIRROR = 2;
constexpr int16_t AE_V_MIRROR = 3;
constexpr int16_t AE_DELETE = 0;  // fill values
constexpr int16_t AE_FILL = 1;

void ae_begin();
void ae_track();
int16_t ae_has_area();
void ae_limit_placement();
void ae_fill_area(int16_t value);
void ae_transfer_area(int16_t op, int16_t dx, int16_t dy);
// The area rectangle and the area-active flag.
CvRect ae_rect();
int16_t ae_active();
void ae_set_inactive();

// ---- Edit menu ------------------------------------------------------------------
void edit_menu();
int16_t ae_select();
void ae_fill_delete(int16_t op);
void ae_transfer(int16_t op);
void ae_xor_frame_at(int16_t dx, int16_t dy);
void ae_cancel_frame();
