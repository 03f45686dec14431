// The scripting guide's examples, taken from docs/scripting.md as a reader
// would copy them, do what the guide says: the dots drawn are in a stored
// cell, and the saved font holds them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/kalmo_run.h"

namespace {

const std::string GUIDE = std::string(KALMO_TEST_DATA) + "/../../docs/scripting.md";
constexpr const char* INDENT = "    ";
constexpr size_t FONT_BYTES = 752;

std::vector<std::string> guide_lines() {
    std::istringstream in(read_file(GUIDE));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The indented block that starts with `first`, without its indent.
std::string block_starting(const std::string& first) {
    std::vector<std::string> lines = guide_lines();
    std::string block;
    bool in = false;
    for (const std::string& line : lines) {
        if (!in && line == INDENT + first) in = true;
        if (!in) continue;
        if (line.rfind(INDENT, 0) != 0) break;
        block += line.substr(std::string(INDENT).size()) + "\n";
    }
    return block;
}

// The text between the quotes of the guide's `kalmo --headless --keys '...'` line.
std::string keys_example() {
    const std::string start = std::string(INDENT) + "kalmo --headless --keys '";
    for (const std::string& line : guide_lines())
        if (line.rfind(start, 0) == 0) return line.substr(start.size(), line.rfind('\'') - start.size());
    return "";
}

TEST(DocsExamples, TheGuidesScriptSavesItsDots) {
    std::string script = block_starting("# two dots at the top left of \"!\", the first stored cell, saved as dots.fnt");
    ASSERT_NE(script, "") << "the example is no longer in " << GUIDE;
    std::string dir = make_temp_dir();
    write_file(dir + "/dots.kms", script);
    RunOptions options;
    options.cwd = dir;
    for (int run = 0; run < 2; ++run) {  // the second run replaces the first one's file
        RunResult r = run_kalmo({"--headless", "--log", "run.log", "--script", "dots.kms"}, options);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string font = read_file(dir + "/dots.fnt");
        ASSERT_EQ(font.size(), FONT_BYTES);
        EXPECT_EQ(static_cast<unsigned char>(font[0]), 0xC0) << "the top row of \"!\" holds the two dots";
        EXPECT_TRUE(file_exists(dir + "/dots.png"));
    }
}

// The one-line example draws in a stored cell: saved afterwards, the font
// holds its dots.
TEST(DocsExamples, TheGuidesKeysDrawInAStoredCell) {
    std::string keys = keys_example();
    ASSERT_NE(keys, "") << "the example is no longer in " << GUIDE;
    std::string dir = make_temp_dir();
    RunOptions options;
    options.cwd = dir;
    RunResult r = run_kalmo({"--headless", "--keys", keys + "; \"f\"; \"s\"; \"k.fnt\"; return"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir + "/s.bin"));
    std::string font = read_file(dir + "/k.fnt");
    ASSERT_EQ(font.size(), FONT_BYTES);
    EXPECT_EQ(static_cast<unsigned char>(font[0]), 0xC0) << "the top row of \"!\" holds the two dots";
}

// The default scale reads the same in --help, the README, the guide and the
// manual: the largest factor up to 3 that fits.
TEST(DocsExamples, TheDefaultScaleIsDescribedAlikeEverywhere) {
    const std::string docs = std::string(KALMO_TEST_DATA) + "/../../";
    struct Place {
        std::string name, text;
    };
    RunResult help = run_kalmo({"--help"});
    if (help.out.find("--scale") == std::string::npos) GTEST_SKIP() << "this kalmo has no window host";
    const Place places[] = {
        {"--help", help.out},
        {"README.md", read_file(docs + "README.md")},
        {"docs/scripting.md", read_file(docs + "docs/scripting.md")},
        {"docs/kalmo.1", read_file(docs + "docs/kalmo.1")},
    };
    for (const Place& p : places) {
        std::string flat;  // the words with their line breaks and roff's gaps as single blanks
        for (char c : p.text) {
            if (c == '\n' || c == ' ') {
                if (!flat.empty() && flat.back() != ' ') flat += ' ';
            } else {
                flat += c;
            }
        }
        EXPECT_NE(flat.find("the largest up to 3 that fits"), std::string::npos) << p.name;
    }
}

}  // namespace
