// The window host's input: its events feed the shared key buffer, shift
// state and mouse driver; an idle program sleeps here until the next event;
// a close of the window becomes an escape to the top and a quit request.
#pragma once

#include <cstdint>

// The backend's key sense: shows the planes now and then while the program is busy.
void sdl_input_sense();
// The program is idle and has had every event it was sent: posts the host's
// events since, or shows the planes and waits for the next.
void sdl_input_refill();
// 1 once after the window was asked to close (or Ctrl+C in the terminal) and
// the escape to the top has been delivered.
int16_t sdl_input_take_quit_request();
// Forgets close requests made while a program ran (its Ctrl+C was its own).
void sdl_input_forget_quit();
// From now on Ctrl+C in the terminal (SIGINT) is a close request of the
// window, unless the program was started with it ignored.
void sdl_input_catch_interrupt();
// Releases the mouse (the window is hidden); a button held is up for the program.
void sdl_input_release_mouse();
// Takes only the window's own events (exposures, resizes), leaving input
// events queued: used while the program waits in a delay.
void sdl_input_window_events();
