// Running other programs from a test: kalmo-convert and the real tools the
// font formats are checked against (found through PATH), with run_command of
// support/kalmo_run.h.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/kalmo_run.h"

// Runs `kalmo-convert ARGS...`.
RunResult run_convert(const std::vector<std::string>& args, const RunOptions& options = {});
// True when `name` is a program on PATH.
bool have_program(const std::string& name);

// True under ./dev test (KALMO_REQUIRE_TOOLS=1), which installs every tool the
// tests are checked against: there a missing tool is a fault of the machine.
bool tools_required();

// Ends a test whose tool (one ./dev installs) is missing: it fails under
// ./dev test and is skipped elsewhere, saying why either way. `why` is what
// follows `<<`, as in SKIP_WITHOUT_TOOL(name << " is not installed").
#define SKIP_WITHOUT_TOOL(why)                                                                          \
    return ::testing::internal::AssertHelper(                                                           \
               tools_required() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip, \
               __FILE__, __LINE__, tools_required() ? "a tool that ./dev test installs is missing" : "Skipped") = \
               ::testing::Message() << why
