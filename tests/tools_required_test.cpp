// A test whose tool is missing is skipped with the reason in a developer's
// own run, and fails under ./dev test (KALMO_REQUIRE_TOOLS=1), which
// installs every tool: this test program runs its own subject both ways.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

constexpr const char* SUBJECT = "KALMO_TOOLS_SUBJECT";  // set only for the runs below

// The subject: a tool that is never installed. Outside those runs it does nothing.
TEST(ToolsRequired, Subject) {
    if (!std::getenv(SUBJECT)) return;
    if (!have_program("kalmo-no-such-tool")) SKIP_WITHOUT_TOOL("kalmo-no-such-tool is not installed");
}

RunResult run_subject(const std::string& required) {
    RunOptions options;
    options.env = {std::string(SUBJECT) + "=1", "KALMO_REQUIRE_TOOLS=" + required};
    return run_command({"/proc/self/exe", "--gtest_filter=ToolsRequired.Subject"}, options);
}

TEST(ToolsRequired, AMissingToolSkipsOutsideDevTestAndFailsUnderIt) {
    RunResult outside = run_subject("");
    EXPECT_EQ(outside.status, 0) << outside.out;
    EXPECT_NE(outside.out.find("[  SKIPPED ] ToolsRequired.Subject"), std::string::npos) << outside.out;
    EXPECT_NE(outside.out.find("kalmo-no-such-tool is not installed"), std::string::npos) << outside.out;

    RunResult under = run_subject("1");
    EXPECT_NE(under.status, 0) << under.out;
    EXPECT_NE(under.out.find("[  FAILED  ] ToolsRequired.Subject"), std::string::npos) << under.out;
    EXPECT_NE(under.out.find("a tool that ./dev test installs is missing"), std::string::npos) << under.out;
    EXPECT_NE(under.out.find("kalmo-no-such-tool is not installed"), std::string::npos) << under.out;
}

}  // namespace
