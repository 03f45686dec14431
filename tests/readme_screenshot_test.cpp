// The README's screenshot is what the current program shows for its script.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/kalmo_run.h"

namespace {

// Runs the documentation's screenshot script headless and compares the picture it writes with the
// stored one.
const std::string DOCS = std::string(KALMO_TEST_DATA) + "/../../docs";

TEST(ReadmeScreenshot, MatchesTheProgram) {
    std::string dir = make_temp_dir();
    // The script runs from a copy in a temporary directory, so its output lands there and does not
    // replace the reference it is compared with.
    std::filesystem::copy_file(DOCS + "/screenshot.kalmo", dir + "/screenshot.kalmo");
    RunOptions options;
    options.cwd = dir;
    RunResult r = run_kalmo({"--headless", "--script", "screenshot.kalmo"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string first;
    int differences = count_differences(read_png(dir + "/screenshot.png"), read_png(DOCS + "/screenshot.png"), &first);
    EXPECT_EQ(differences, 0) << "first difference at " << first
                              << "; regenerate with docs/make_screenshot.sh";
}

}  // namespace
