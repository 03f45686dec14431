// Replays a script on the headless host in-process and times every line: from
// the moment the host is asked for the line to the one it is asked for the
// next (the program is idle: platform/backend.h); the count of lines timed
// is checked against the script.
//
//   kalmo_bench_replay SCRIPT [SLOWEST_SHOWN]
//
// Prints "key value" lines: lines, seconds, lines_per_second, median_us,
// p99_us, slowest_us, then the slowest lines with their text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "platform/host.h"
#include "platform/options.h"
#include "shell/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEFAULT_SHOWN = 5;       // slowest lines listed
constexpr int STATUS_USAGE = 2;
constexpr double PERCENTILE_99 = 0.99;

struct Replay {
    HostBackend timed{};
    void (*inner_refill)() = nullptr;
    std::vector<Clock::time_point> taken;  // when each line was taken, then the end
    std::vector<ScriptLine> lines;
    std::vector<std::string> text;         // the script file's lines
    int shown = DEFAULT_SHOWN;
};
Replay replay;

void timed_refill() {
    replay.taken.push_back(Clock::now());  // the host takes the next line (or ends) now
    replay.inner_refill();
}

// The system as the program runs it, on a copy of the headless backend whose
// refill is timed.
void timed_start(int argc, const char* const argv[]) {
    replay.timed = *host_backend();
    replay.inner_refill = replay.timed.refill;
    replay.timed.refill = timed_refill;
    host_use(&replay.timed);
    kalmo_start(argc, argv);
}

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void report(int status) {
    const size_t n = replay.lines.size();
    if (status != 0 || replay.taken.size() != n + 1) {
        std::fprintf(stderr, "replay: %zu lines timed of %zu (status %d): the idle rule is not the host's\n",
                     replay.taken.size() ? replay.taken.size() - 1 : 0, n, status);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::vector<double> line_us(n);
    for (size_t i = 0; i < n; ++i) line_us[i] = us(replay.taken[i + 1] - replay.taken[i]);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return line_us[a] > line_us[b]; });
    std::vector<double> sorted = line_us;
    std::sort(sorted.begin(), sorted.end());
    const double seconds = us(replay.taken[n] - replay.taken[0]) / 1e6;

    std::printf("lines %zu\n", n);
    std::printf("seconds %.6f\n", seconds);
    std::printf("lines_per_second %.0f\n", static_cast<double>(n) / seconds);
    std::printf("median_us %.2f\n", sorted[n / 2]);
    std::printf("p99_us %.2f\n", sorted[static_cast<size_t>(PERCENTILE_99 * static_cast<double>(n - 1))]);
    std::printf("slowest_us %.2f\n", sorted[n - 1]);
    for (int k = 0; k < replay.shown && k < static_cast<int>(n); ++k) {
        const ScriptLine& line = replay.lines[order[k]];
        const int number = line.number;
        const std::string& text = number - 1 < static_cast<int>(replay.text.size()) ? replay.text[number - 1] : "";
        std::printf("slow %.2f %d %s\n", line_us[order[k]], number, text.c_str());
    }
    std::fflush(nullptr);
    std::_Exit(0);  // the system's modes are still waiting on the loop
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kalmo_bench_replay SCRIPT [SLOWEST_SHOWN]\n");
        return STATUS_USAGE;
    }
    if (argc > 2) replay.shown = std::atoi(argv[2]);
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "replay: can not read %s\n", argv[1]);
        return STATUS_USAGE;
    }
    std::string error;
    if (!script_parse(argv[1], buffer.str(), false, &replay.lines, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return STATUS_USAGE;
    }
    std::istringstream lines(buffer.str());
    for (std::string line; std::getline(lines, line);) replay.text.push_back(line);
    headless_set_end_hook(report);
    const char* const run_argv[] = {"kalmo", "--headless", "--script", argv[1]};
    int status = host_run(HEADLESS_HOSTS, 4, run_argv, {.start = timed_start, .run = kalmo_run});
    report(status);
}
