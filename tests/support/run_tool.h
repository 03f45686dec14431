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

// The Python that has Debian's python3-pil, and the status its scripts end
// with when Pillow is missing.
constexpr const char* PILLOW_PYTHON = "/usr/bin/python3";
constexpr int PILLOW_MISSING = 77;
// What Pillow makes of the PNG file `png`: its output is the image's mode,
// its size and whether its pixels are `pixels` byte for byte, as
// "RGB (128, 48) True"; the status is PILLOW_MISSING without Pillow.
RunResult pillow_read_png(const std::vector<uint8_t>& png, const std::vector<uint8_t>& pixels);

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
