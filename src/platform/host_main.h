// The program's start: reads the host's own options, installs the backend
// they choose (the SDL window, or the headless host with --headless), runs
// the system's entry with the remaining arguments and ends with its status.
#pragma once

using SystemEntry = int (*)(int argc, const char* const argv[]);

int host_main(int argc, char** argv, SystemEntry entry);
