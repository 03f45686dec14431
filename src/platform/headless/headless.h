// The headless host: plane memory only, input from scripts, events to a log.
//
// Implemented features:
// - all --script and --keys texts parsed before the system starts;
// - each script line is one batch of host events (platform/backend.h): the
//   next is taken once the program is idle, by the rule every host shares;
//   its snap, png and expect steps are carried out as it is taken;
// - snap and png files of the planes; `delay` returns at once;
// - a log line for each host event (beep, display on/off, run, exit);
// - a watchdog: a program that has not sensed the keyboard for 10 s (time in
//   a program it runs excluded) is stopped with status 3;
// - the files, programs and standard output of the POSIX hosts.
// Not done: nothing is shown and no time passes (`delay` returns at once);
// the buzzer only logs; there is no window, so no close request and the
// title is only logged; it runs only when asked for by name (--host
// headless, or --headless).
#pragma once

#include "platform/host_main.h"

// Its entry in the program's table of backends ("headless", by name only):
// the options --headless, --script, --keys, --no-mouse and --log; its start
// reads the scripts, opens the log and starts the watchdog (status 2 for a
// script or log error before anything ran). A script that runs to its end
// finishes the run through headless_end_run.
extern const HostEntry headless_host_entry;
// The headless host as the one backend of a table, for running the system
// in-process through host_run (tests, fuzz targets, benchmarks).
inline constexpr const HostEntry* HEADLESS_HOSTS[] = {&headless_host_entry};

// The one way a run ends from inside the host (script done, a step that
// failed): the host's turn ends the system's loop, and host_run finishes
// the run (the log's `exit STATUS`) and returns the status; with an end
// hook, the run is finished and the hook called first. Only the first end
// counts.
void headless_end_run(int status);

// Sets an end hook (for running the system in-process, e.g. under a fuzzer
// or a benchmark that reports at the end). The hook need not return; when
// it does, the run ends as without one. nullptr: none.
using HeadlessEndHook = void (*)(int status);
void headless_set_end_hook(HeadlessEndHook hook);

// The watchdog's limit in milliseconds (10000 unless a test shortens it).
void headless_set_watchdog_ms(int limit_ms);
