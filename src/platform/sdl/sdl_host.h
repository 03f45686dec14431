// The desktop host: the system runs in one SDL2 window ("Kalmo") that shows
// the planes, takes the keyboard and the mouse, sounds the buzzer, and hides
// itself while a program runs.
//
// Implemented features:
// - the planes converted into the window's pixels at a whole scale factor
//   (--scale, or the largest that fits), presented only when they changed;
// - keys from key presses and typed text, SHIFT and CTRL live, relative
//   mouse motion with the pointer captured after the first click and
//   released by Ctrl+F10 or a loss of focus, the title's hint saying which;
// - the buzzer as a square tone on the sound device (silent without one);
// - an idle program sleeps until the next event; the window's close and
//   Ctrl+C in the terminal become the system's quit request;
// - the files, programs and standard output of the POSIX hosts; a program
//   runs in the terminal the editor came from, else in a terminal window.
// Not done: no display at all (one line on standard error with the reason, status 2); a
// window system other than X11 or Wayland, unless SDL_VIDEODRIVER names it.
#pragma once

#include "platform/host_main.h"

// Its entry in the program's table of backends ("window", the default): the
// option --scale; its start opens the window, or fails with status 2 (after
// one line on standard error) when there is no display.
extern const HostEntry sdl_host_entry;
