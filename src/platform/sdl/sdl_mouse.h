// The window's mouse capture, as PC emulators do it: a click into the window
// captures the mouse (relative motion, the pointer confined to the window and
// hidden); Ctrl+F10, losing the focus or hiding the window releases it, and
// the desktop's own arrow is back. Only a captured mouse reaches the program.
// The window title's hint says which it is.
#pragma once

#include <SDL.h>

// True while the mouse is captured.
bool sdl_mouse_captured();
// Captures the mouse in `window` (the click that does it is not the program's).
void sdl_mouse_capture(SDL_Window* window);
// Releases it; false when it was not captured.
bool sdl_mouse_release();
// True for the key press that releases the mouse (Ctrl+F10).
bool sdl_mouse_is_release_key(const SDL_Keysym& key);
