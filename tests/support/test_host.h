// An in-process host for tests of low-level routines: planes in memory, a key
// buffer and mouse that the test fills directly, nothing shown.
#pragma once

#include <cstdint>

// Installs the test host (with or without a mouse), puts the shared host
// state (keys, shift, mouse, planes) back to its start and every module of
// the system too (kalmo_init, as each fuzz input does).
void use_test_host(bool mouse = true);
// Events the test host has seen since use_test_host.
int test_host_beeps();
int test_host_graphics_on_count();
int test_host_graphics_off_count();

// Where the shared mouse driver has the pointer now (host_mouse_position).
struct MousePosition {
    int16_t x = 0, y = 0;
};
MousePosition mouse_driver_position();

// A stand-in for the system, for tests of the host: a plain function that
// runs in place on the host (it is called once, from the loop's first run,
// with the system's arguments) and takes the host's turn in its own senses
// (test_sense). Its result is the run's exit status; a run the host ends
// while it senses ends with the host's status.
using TestSystem = int (*)(int argc, const char* const argv[]);
struct SystemProgram;
SystemProgram test_program(TestSystem system);
// A key sense followed by the host's turn, as the system's loop takes it
// after each poll.
int16_t test_sense();
