// Shared only between the files of the canvas subsystem.
#pragma once

#include <cstdint>

// Stores (x, y) as the editor cursor; the caller has checked cv_allowed.
void cv_store_cursor(int16_t x, int16_t y);

// The text carried by the history (the current file name), or "" before the
// history was reset.
const char* cv_history_text();
// Forgets the title last sent, so that the next update sends it.
void cv_title_forget();
// The history as at program start: no steps, no saved state, no text.
void cv_history_init();
