// The one input loop: what it hands back to the host (time to wait, input
// it has not got, the end with the system's result), the tasks it runs
// through without the stack growing, and the rule every mode's source keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <string>

#include "input/input.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "support/kalmo_run.h"
#include "support/test_host.h"

namespace {

constexpr int16_t WAIT_MS = 250;

// Sleeps, then takes two keys and gives their sum.
InTask<int> sleeper() {
    co_await in_delay(WAIT_MS);
    uint16_t sum = 0;
    for (int keys = 0; keys < 2;) {
        const uint16_t c = co_await in_key();
        if (c == IN_NONE) continue;
        sum = static_cast<uint16_t>(sum + c);
        ++keys;
    }
    co_return sum;
}

TEST(InputLoop, HandsBackTimeAndInputItWaitsForThenTheResult) {
    use_test_host(false);
    in_loop_start(sleeper());
    HostLoopTurn turn = in_loop_run();
    EXPECT_EQ(turn.what, HostLoopTurn::What::time);
    EXPECT_EQ(turn.value, WAIT_MS);
    // Nothing is posted when the program is idle: the loop hands back for
    // input, and runs on with what the host posts meanwhile.
    turn = in_loop_run();
    EXPECT_EQ(turn.what, HostLoopTurn::What::input);
    const HostEvent keys[] = {{.kind = HostEventKind::key, .key = 'a'}, {.kind = HostEventKind::key, .key = 'b'}};
    host_post(keys);
    turn = in_loop_run();
    EXPECT_EQ(turn.what, HostLoopTurn::What::end);
    EXPECT_EQ(turn.value, 'a' + 'b');
    EXPECT_EQ(in_loop_run().what, HostLoopTurn::What::end);  // nothing runs after the end
}

InTask<int> one() { co_return 1; }
InTask<int> thrower() {
    throw std::bad_alloc();
    co_return 0;
}

// A hundred thousand tasks that end at once, each awaited in turn, and an
// exception out of one: the stack stays that of one task (a sanitizer build
// would overflow it otherwise), and the exception reaches its awaiter.
InTask<int> many() {
    int n = 0;
    for (int i = 0; i < 100000; ++i) n += co_await one();
    bool caught = false;
    try {
        co_await thrower();
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    co_return caught ? n : -1;
}

TEST(InputLoop, TasksThatEndAtOnceRunInTurnAndPassOnWhatTheyThrow) {
    use_test_host(false);
    EXPECT_EQ(in_run(many()), 100000);
}

// GCC 12 leaves a task undone when it is awaited inside the condition of an
// if (or the like): every result a mode awaits is taken into a variable
// first. The whole source keeps that rule.
bool awaits_in_condition(const std::string& code) {
    static const std::regex keyword(R"(\b(if|while|switch)\s*\()");
    for (std::sregex_iterator m(code.begin(), code.end(), keyword), end; m != end; ++m) {
        size_t at = static_cast<size_t>(m->position() + m->length());
        for (int depth = 1; at < code.size() && depth > 0; ++at) {
            if (code[at] == '(') ++depth;
            if (code[at] == ')') --depth;
        }
        const size_t open = static_cast<size_t>(m->position() + m->length());
        if (code.substr(open, at - open).find("co_await") != std::string::npos) return true;
    }
    static const std::regex in_expression(R"((\?|\|\||&&|!)\s*co_await)");
    return std::regex_search(code, in_expression);
}

TEST(InputLoop, NoSourceAwaitsInsideACondition) {
    EXPECT_TRUE(awaits_in_condition("    if (co_await ui_confirm(question)) co_return;"));
    EXPECT_TRUE(awaits_in_condition("    while (c == IN_NONE || co_await f(c)) c = 1;"));
    EXPECT_TRUE(awaits_in_condition("    const uint16_t c = placed ? co_await in_key() : KEY;"));
    EXPECT_FALSE(awaits_in_condition("        if (placed) c = co_await in_key();"));
    const std::filesystem::path src =
        std::filesystem::path(test_data("")).parent_path().parent_path().parent_path() / "src";
    ASSERT_TRUE(std::filesystem::is_directory(src / "input")) << src;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const size_t comment = line.find("//");
            const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
            EXPECT_FALSE(awaits_in_condition(code)) << entry.path() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
