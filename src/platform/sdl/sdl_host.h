// The desktop host: the system runs in one SDL2 window ("Kalmo") that shows
// the planes, takes the keyboard and the mouse, sounds the buzzer, and hides
// itself while a program runs.
#pragma once

#include "platform/host_main.h"
#include "platform/options.h"

// Installs the window backend, runs `entry` with the system's arguments and
// returns its status; 2 (after one line on standard error) with no display.
int sdl_host_run(const HostOptions& options, SystemEntry entry);
