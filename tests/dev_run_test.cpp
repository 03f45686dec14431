// ./dev run builds in the clone but runs the program in the caller's folder:
// a relative font name, the png and snap outputs and KALMO.CFG are the
// caller's, and the program's exit status is ./dev's.
//
// The test runs the real ./dev in a stand-in clone whose built tree is already
// configured and whose program is the kalmo under test; cmake and dpkg-query
// are stand-ins on PATH that have nothing to do, so no real build is touched.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/kalmo_run.h"

namespace fs = std::filesystem;

namespace {

const std::string DEV = std::string(KALMO_TEST_DATA) + "/../../dev";
constexpr const char* BENCH_ON = "-DKALMO_BENCH=ON";  // what ./dev configures its tree with

void write_script(const std::string& path, const std::string& text) {
    write_file(path, "#!/bin/sh\n" + text);
    chmod(path.c_str(), 0700);
}

struct DevClone {
    std::string clone, tools, caller;
};

DevClone make_clone() {
    DevClone d{make_temp_dir(), make_temp_dir(), make_temp_dir()};
    fs::copy_file(DEV, d.clone + "/dev");
    fs::create_directory(d.clone + "/build");
    write_file(d.clone + "/build/CMakeCache.txt", "");
    write_file(d.clone + "/build/dev-configure-args", BENCH_ON);
    fs::create_symlink(KALMO_BIN, d.clone + "/build/kalmo");
    write_script(d.tools + "/cmake", "exit 0\n");
    write_script(d.tools + "/dpkg-query", "printf 'install ok installed'\n");
    return d;
}

RunResult dev_run(const DevClone& d, const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = d.caller;
    options.env = {"PATH=" + d.tools + ":" + std::getenv("PATH"), "KALMO_BUILD_DIR=build"};
    std::vector<std::string> command{d.clone + "/dev", "run"};
    command.insert(command.end(), args.begin(), args.end());
    return run_command(command, options);
}

TEST(DevRun, RunsInTheCallersFolder) {
    DevClone d = make_clone();
    std::string font(752, '\0');
    font[0] = static_cast<char>(0xFF);  // "!" has a full top row
    write_file(d.caller + "/my.fnt", font);
    RunResult r = dev_run(d, {"--headless", "--keys", "snap a.bin; png a.png", "my.fnt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(d.caller + "/a.png")) << r.err;
    EXPECT_FALSE(file_exists(d.clone + "/a.png"));
    EXPECT_EQ(r.err.find("Can not open"), std::string::npos) << r.err;
    // The font was loaded from the caller's folder: its full top row of "!"
    // is the same screen as that of the program run there directly.
    RunOptions direct;
    direct.cwd = d.caller;
    Screen want = run_and_snap("", {"my.fnt"}, direct);
    std::string first;
    EXPECT_EQ(count_differences(read_snap(d.caller + "/a.bin"), want, &first), 0) << first;
}

TEST(DevRun, ReadsTheCallersConfigurationFile) {
    DevClone d = make_clone();
    write_file(d.caller + "/KALMO.CFG", "BOGUS\n");  // an unknown keyword ends the program
    write_file(d.clone + "/KALMO.CFG", "NOBEEP\n");
    RunResult r = dev_run(d, {"--headless", "--keys", ""});
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.out.find("Unknown keyword : BOGUS"), std::string::npos) << r.out;
}

// The first run of a new clone builds the program and what it links, not the
// tests and benchmarks that ./dev test builds.
TEST(DevRun, BuildsOnlyTheProgram) {
    DevClone d = make_clone();
    const std::string log = d.tools + "/cmake.log";
    write_script(d.tools + "/cmake", "echo \"$*\" >> '" + log + "'\n");
    RunResult r = dev_run(d, {"--headless", "--keys", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string calls = read_file(log);
    EXPECT_NE(calls.find("--build build --parallel"), std::string::npos) << calls;
    EXPECT_NE(calls.find(" --target kalmo\n"), std::string::npos) << calls;
}

TEST(DevRun, PassesTheExitStatusThrough) {
    DevClone d = make_clone();
    RunResult direct = run_kalmo({"--headless", "--keys", "no-such-step"});
    ASSERT_NE(direct.status, 0);
    RunResult r = dev_run(d, {"--headless", "--keys", "no-such-step"});
    EXPECT_EQ(r.status, direct.status) << r.err;
}

}  // namespace
