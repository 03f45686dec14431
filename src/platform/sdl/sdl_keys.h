// Turning the host's key presses and typed text into the key events of the
// system's keyboard (scan code << 8 | character code), and its modifiers
// into the live shift state.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/host.h"

// The key event for a key press that types no text (cursor keys, function
// keys, Return, BS, Esc, Tab, Del, CTRL with a letter); false for every other
// key, including the printable ones, which arrive as text.
bool sdl_key_event(const SDL_Keysym& key, uint16_t* event);
// The key event for one byte of typed text; false when it is no printable
// ASCII character (other characters are not delivered).
bool sdl_text_event(char c, uint16_t* event);
// The shift state (SHIFT bit 0, CTRL bit 4) for the host's modifier state.
uint8_t sdl_shift_state(Uint16 mod);
