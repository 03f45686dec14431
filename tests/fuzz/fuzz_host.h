// A host for the fuzz targets: planes in memory, input made from the fuzz
// data, and an end of the run that unwinds back to the target instead of
// ending the process.
#pragma once

#include <cstddef>
#include <cstdint>

// Thrown by the host when the fuzz data is used up; the target catches it.
struct FuzzEnd {};

// Called between batches of input, once the program is idle.
using FuzzCheck = void (*)();

// Installs the host for one input: the data feeds batches of key events,
// shift state, buttons and mouse motion. `with_mouse` decides whether a mouse
// is present; `check` runs before every batch. Clears the planes and the
// shared host state, and puts the system's modules back to their start
// (kalmo_init), so that no input sees what an earlier one left.
void fuzz_host_begin(const uint8_t* data, size_t size, bool with_mouse, FuzzCheck check);
// One input of the whole program: data[0] bit 0 says whether a mouse is
// present, the rest feeds fuzz_host_begin; kalmo_main runs in the fuzz
// working directory (emptied first) until the data is used up or it ends.
void fuzz_run_program(const uint8_t* data, size_t size, FuzzCheck check);
// The input events (keys, shift states, buttons, motions, quit requests)
// given to the program so far, over every input of the process.
uint64_t fuzz_events();
// The window title the program set last ("" before it set one).
const char* fuzz_title();
// Installs a host that answers every wait with Enter (for dialogs) and ends
// the run after `max_senses` idle senses.
void fuzz_host_answer_enter(int max_senses);
// Runs the target in a fresh, empty working directory of its own (created
// once), emptied before each input, so that saved files stay there.
void fuzz_enter_work_dir();
void fuzz_clear_work_dir();
// Writes the fuzz data as the file `name` in the working directory; false
// when it can not be written.
bool fuzz_write_file(const char* name, const uint8_t* data, size_t size);
