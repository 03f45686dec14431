// Shared only between the files of the canvas subsystem.
#pragma once

#include <cstdint>

// Stores (x, y) as the editor cursor; the caller has checked cv_allowed.
void cv_store_cursor(int16_t x, int16_t y);
