// Running other programs from a test: kalmo-convert and the real tools the
// font formats are checked against (found through PATH), with run_command of
// support/kalmo_run.h.
#pragma once

#include <string>
#include <vector>

#include "support/kalmo_run.h"

// Runs `kalmo-convert ARGS...`.
RunResult run_convert(const std::vector<std::string>& args, const RunOptions& options = {});
// True when `name` is a program on PATH.
bool have_program(const std::string& name);
