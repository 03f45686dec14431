// The application shell: start-up, the main menu loop, the Option menu,
// shutdown, and the configuration file.
#pragma once

#include <cstdint>

#include "input/input.h"

// ---- Start-up, main menu loop and shutdown ------------------------------------------
// The system's run: argv[0] is the program name, argv[1..argc-1] the
// system's arguments (exactly one is a font file name); its result is the
// exit status. kalmo_start puts it on the one input loop, which kalmo_run
// runs until it waits for the host or ends; kalmo_main runs it to its end
// in place (fuzz targets, benchmarks).
InTask<int> kalmo_session(int argc, const char* const argv[]);
void kalmo_start(int argc, const char* const argv[]);
HostLoopTurn kalmo_run();
int kalmo_main(int argc, const char* const argv[]);
// Puts every module of the system back to its state at program start.
// kalmo_session calls it first; so does every run of the system in-process
// (each fuzz input, the tests), so that no run sees what an earlier one left.
void kalmo_init();
// The system's lines of the program's --help: what comes before the host's
// options (the usage and the arguments), and the keys after them.
const char* kalmo_usage();
const char* kalmo_keys_help();
// The one line that refuses the system's arguments before the host starts
// (a font file name longer than the current file name holds); null when
// they are taken.
const char* kalmo_refuse_args(int argc, const char* const argv[]);
// Runs the top level until a confirmed Quit (from the File menu, or after the
// host asked to close the window).
InTask<> main_menu_loop();
// Runs the Option menu until Esc; returns 1.
InTask<int16_t> option_menu();
// The command bars of the main menu and of the Option menu (their rows make
// the band, the pull-down, the F1 page and --help).
struct UiBar;
const UiBar& shell_main_bar();
const UiBar& shell_option_bar();

// ---- Configuration file -------------------------------------------------------
constexpr int CFG_LINE_BYTES = 128;
constexpr int CFG_WORD_BYTES = 128;

// The reader as at program start, closing a file a run cut short left open.
void cfg_init();
// 1 when start-up may go on, 0 after an unknown keyword was reported.
int16_t cfg_read();
void cfg_clean_line(char* line);
// The position just after the word copied into word, or null when none is left.
const char* cfg_next_word(const char* text, char* word);
int16_t find_keyword(const char* word, const char* const table[], int16_t count);
