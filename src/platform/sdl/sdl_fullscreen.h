// F11's full screen. Under a window manager (or on Wayland) it is the window
// manager's own full-screen state. Without one, nobody would resize the
// window for that state, so the window itself is moved and resized to cover
// its display, and put back where and as large as it was.
#pragma once

#include <SDL.h>

// Switches `window` between full screen and the window it was.
void sdl_fullscreen_toggle(SDL_Window* window);
