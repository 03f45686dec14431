// The README's and the man pages' tables of formats and keys say what the
// program says of itself: each format with its extensions and whether it is
// read and written as `kalmo-convert --formats` lists them, and the keys as
// `kalmo --help` lists them. The version the man pages and the scripting
// guide name is the build's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

const std::string SOURCE = std::string(KALMO_TEST_DATA) + "/../..";

struct Format {
    std::vector<std::string> extensions;
    bool read = false, write = false;
    bool operator==(const Format&) const = default;
};
using Formats = std::map<std::string, Format>;

std::string show(const Formats& formats) {
    std::string text;
    for (const auto& [name, f] : formats) {
        text += name + ":";
        for (const std::string& e : f.extensions) text += " " + e;
        text += std::string(f.read ? " read" : "") + (f.write ? " write" : "") + "\n";
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every match of group 1 of `pattern` in `text`, in order.
std::vector<std::string> all_of(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), re); m != std::sregex_iterator(); ++m)
        found.push_back((*m)[1]);
    return found;
}

// `kalmo-convert --formats`: a line a format (name, extensions, "read",
// "write", what it is), up to the first blank line.
Formats program_formats() {
    RunResult r = run_convert({"--formats"});
    EXPECT_EQ(r.status, 0) << r.err;
    Formats formats;
    for (const std::string& line : lines_of(r.out)) {
        if (line.empty()) break;
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        Format f;
        while (words >> word && word[0] == '.') f.extensions.push_back(word);
        if (word == "read") {
            f.read = true;
            words >> word;
        }
        f.write = word == "write";
        formats[name] = f;
    }
    return formats;
}

// The README's table under "Other font formats": | `name` | `.ext`, ... | numbered by | read | write |.
Formats readme_formats() {
    Formats formats;
    for (const std::string& line : lines_of(read_file(SOURCE + "/README.md"))) {
        std::smatch m;
        if (!std::regex_match(line, m, std::regex(R"(\| `(\w+)` \|([^|]*)\|[^|]*\|([^|]*)\|([^|]*)\|)"))) continue;
        Format f;
        f.extensions = all_of(m[2], R"(`(\.[^`]+)`)");
        f.read = m[3].str().find_first_not_of(' ') != std::string::npos;
        f.write = m[4].str().find_first_not_of(' ') != std::string::npos && m[4].str().find("read only") == std::string::npos;
        formats[m[1]] = f;
    }
    return formats;
}

// A man page's FORMATS: ".B name" then "(\fB.ext\fR, ...; read only)".
Formats man_formats(const std::string& page) {
    const std::string text = read_file(SOURCE + "/docs/" + page);
    const size_t start = text.find("\n.SH FORMATS\n");
    EXPECT_NE(start, std::string::npos) << page << " has no FORMATS";
    const std::string section = text.substr(start, text.find("\n.SH ", start + 1) - start);
    Formats formats;
    const std::regex entry(R"(\n\.TP[^\n]*\n\.B (\w+)\n\(([^)]*)\))");
    for (auto m = std::sregex_iterator(section.begin(), section.end(), entry); m != std::sregex_iterator(); ++m) {
        const std::string in_brackets = (*m)[2];
        Format f;
        f.extensions = all_of(in_brackets, R"(\\fB(\.[^\\]+)\\fR)");
        f.read = in_brackets.find("written only") == std::string::npos;
        f.write = in_brackets.find("read only") == std::string::npos;
        formats[(*m)[1]] = f;
    }
    return formats;
}

TEST(DocsTables, TheFormatsAreThoseTheProgramLists) {
    const Formats program = program_formats();
    ASSERT_GE(program.size(), 9u) << show(program);
    EXPECT_EQ(show(readme_formats()), show(program)) << "README.md, Other font formats";
    EXPECT_EQ(show(man_formats("kalmo.1")), show(program)) << "kalmo(1), FORMATS";
    EXPECT_EQ(show(man_formats("kalmo-convert.1")), show(program)) << "kalmo-convert(1), FORMATS";
}

// kalmo(1)'s Save writes the formats the name's extension names: every
// extension of a format it writes, but the editor's own file's.
TEST(DocsTables, SaveNamesEveryExtensionItWrites) {
    std::vector<std::string> want;
    for (const auto& [name, f] : program_formats())
        if (f.write && name != "fnt") want.insert(want.end(), f.extensions.begin(), f.extensions.end());
    const std::string text = read_file(SOURCE + "/docs/kalmo.1");
    const size_t save = text.find("\n.B Save\n");
    ASSERT_NE(save, std::string::npos);
    // The list in brackets after "the format the name's extension names".
    const size_t list = text.find("\n.RB ( ", save);
    ASSERT_NE(list, std::string::npos);
    const std::string entry = text.substr(list, text.find(')', list) - list);
    std::vector<std::string> named = all_of(entry, R"(\n\.R?BR? (?:\( )?(\.[a-z.]+))");
    std::sort(want.begin(), want.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, want);
}

// `kalmo --help`'s keys: "  KEYS  what they do" under "Keys in the editor".
std::vector<std::pair<std::string, std::string>> program_keys() {
    RunResult r = run_kalmo({"--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<std::string, std::string>> keys;
    bool in = false;
    for (const std::string& line : lines_of(r.out)) {
        if (line.rfind("Keys in the editor", 0) == 0) {
            in = true;
            continue;
        }
        if (!in) continue;
        std::smatch m;
        if (!std::regex_match(line, m, std::regex(R"(  (\S.*?)  +(\S.*))"))) break;
        keys.emplace_back(m[1], m[2]);
    }
    return keys;
}

std::string show(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text;
    for (const auto& [k, what] : keys) text += k + " | " + what + "\n";
    return text;
}

TEST(DocsTables, TheKeysAreThoseOfHelp) {
    const auto program = program_keys();
    ASSERT_GE(program.size(), 8u) << show(program);

    // The README's table after "The keys that `kalmo --help` lists".
    std::vector<std::pair<std::string, std::string>> readme;
    bool in = false;
    for (const std::string& line : lines_of(read_file(SOURCE + "/README.md"))) {
        if (line.find("The keys that `kalmo --help` lists") != std::string::npos) in = true;
        if (!in || line.rfind("| Keys |", 0) == 0 || line.rfind("|---", 0) == 0) continue;
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(\| (.*?) \| (.*?) \|)"))) readme.emplace_back(m[1], m[2]);
        else if (!readme.empty()) break;
    }
    EXPECT_EQ(show(readme), show(program)) << "README.md, Using the editor";

    // kalmo(1)'s first list of KEYS: ".TP", ".B \"KEYS\"", what they do.
    const std::string text = read_file(SOURCE + "/docs/kalmo.1");
    const size_t start = text.find("\n.SH KEYS\n");
    ASSERT_NE(start, std::string::npos);
    const std::string list = text.substr(start, text.find("\n.PP\n", start) - start);
    std::vector<std::pair<std::string, std::string>> man;
    const std::regex entry(R"re(\n\.TP[^\n]*\n\.B "([^"]*)"\n([^\n]*))re");
    for (auto m = std::sregex_iterator(list.begin(), list.end(), entry); m != std::sregex_iterator(); ++m)
        man.emplace_back((*m)[1], (*m)[2]);
    EXPECT_EQ(show(man), show(program)) << "kalmo(1), KEYS";
}

TEST(DocsTables, TheVersionIsTheBuilds) {
    for (const char* page : {"kalmo.1", "kalmo-convert.1"})
        EXPECT_EQ(all_of(read_file(SOURCE + "/docs/" + page), R"re(\.TH [^\n]*"Kalmo ([^"]*)")re"),
                  std::vector<std::string>{KALMO_VERSION})
            << page;
    EXPECT_EQ(all_of(read_file(SOURCE + "/docs/scripting.md"), R"(\(`kalmo ([0-9.]+)`\))"),
              std::vector<std::string>{KALMO_VERSION});
}

}  // namespace
