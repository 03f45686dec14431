// Running other programs from a test: kalmo-convert and the real tools the
// font formats are checked against (found through PATH).
#pragma once

#include <string>
#include <vector>

#include "support/kalmo_run.h"

// Runs argv[0] (through PATH unless it holds a "/") with its arguments in
// options.cwd (a fresh directory when empty), stdin from options.stdin_text.
RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options = {});
// Runs `kalmo-convert ARGS...`.
RunResult run_convert(const std::vector<std::string>& args, const RunOptions& options = {});
// True when `name` is a program on PATH.
bool have_program(const std::string& name);
