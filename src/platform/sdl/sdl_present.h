// The window and what it shows: the planes converted straight into the
// window's own pixels, scaled by a whole factor with square pixels and
// centred on black, presented only when they changed.
#pragma once

#include <SDL.h>

// Creates the hidden window. `scale` 0 picks the largest factor up to 3 whose
// window fits the desktop, else 1; a larger `scale` than fits is lowered to the
// largest that does (said on standard error). False when there is no display.
bool sdl_present_open(int scale);
// Destroys the window, for a process that opens more than one (the
// benchmarks). The program itself keeps its window to the end: see sdl_host.
void sdl_present_close();
// The window (null before sdl_present_open), for a benchmark to size it.
SDL_Window* sdl_present_window();

// The window's title as the system names it.
void sdl_present_set_title(const char* text);
// What the window's title shows after it: the mouse capture's hint.
void sdl_present_set_mouse_hint(const char* hint);

// Graphics on: the window is shown with the planes and takes the keyboard.
void sdl_present_show();
// Graphics off: the window is hidden.
void sdl_present_hide();
bool sdl_present_shown();
void sdl_present_toggle_fullscreen();
// Resizes and exposures of the window.
void sdl_present_window_event(const SDL_WindowEvent& event);

// Presents what changed in the planes, at most once a refresh interval.
void sdl_present_tick();
// Presents what changed in the planes at once; then the window shows them.
void sdl_present_now();
