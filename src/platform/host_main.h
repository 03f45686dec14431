// The program's start: reads the host's own options, installs the backend
// they choose (the SDL window, or the headless host with --headless), runs
// the system's entry with the remaining arguments and ends with its status.
#pragma once

using SystemEntry = int (*)(int argc, const char* const argv[]);

// The one line on standard error when there is no display to open a window
// on (exit status 2); a backend may add the reason it was given.
constexpr const char* HOST_NO_DISPLAY_TEXT = "kalmo: no display: run with --headless (see kalmo --help)";
constexpr int HOST_STATUS_USAGE = 2;

int host_main(int argc, char** argv, SystemEntry entry);
