// Suggestions for an unknown script step.
#include "platform/headless/script_suggest.h"

#include <algorithm>
#include <cctype>

namespace {

// Words that other tools and keyboards use, and the steps that mean them.
struct Alias {
    std::string_view word;
    std::string_view step;
};
constexpr Alias ALIASES[] = {
    {"enter", "return"},    {"ret", "return"},    {"cr", "return"},      {"escape", "esc"},
    {"space", "\" \""},     {"spc", "\" \""},     {"backspace", "bs"},   {"back", "bs"},
    {"delete", "del"},      {"tabulator", "tab"}, {"shift", "hold shift"}, {"ctrl", "hold ctrl"},
    {"control", "hold ctrl"}, {"click", "hold left"}, {"mouse", "move"},  {"wait", "idle"},
    {"sleep", "idle"},      {"screenshot", "png"},  {"pageup", "pgup"},    {"pagedown", "pgdn"},
    {"pgdown", "pgdn"},     {"prior", "pgup"},    {"next", "pgdn"},
};

constexpr size_t SHORT_WORD = 6;      // up to this length one slip is likely, beyond it two
constexpr size_t MOST_SHOWN = 3;      // suggestions named at most
constexpr size_t LONGEST_COMPARED = 32;  // longer words are no typing slip of a step name

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Edits (insert, delete, replace, swap of two neighbours) from a to b.
size_t distance(std::string_view a, std::string_view b) {
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

std::string did_you_mean(const std::vector<std::string>& steps) {
    if (steps.empty()) return {};
    std::string s = "did you mean ";
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) s += i + 1 == steps.size() ? " or " : ", ";
        s += steps[i];
    }
    return s + "?";
}

}  // namespace

std::string script_suggestion(std::string_view word, const std::vector<std::string_view>& names) {
    const std::string w = lower(word);
    for (std::string_view name : names)
        if (w == name) return did_you_mean({std::string(name)});  // only the letter case differs
    for (const Alias& alias : ALIASES)
        if (w == alias.word) return did_you_mean({std::string(alias.step)});
    if (word.size() == 1 && std::isprint(static_cast<unsigned char>(word[0])))
        return did_you_mean({"\"" + std::string(word) + "\""});  // a typed character is quoted
    if (w.size() > LONGEST_COMPARED) return {};

    const size_t limit = w.size() <= SHORT_WORD ? 1 : 2;
    size_t best = limit + 1;
    std::vector<std::string> nearest;
    for (std::string_view name : names) {
        const size_t d = distance(w, name);
        if (d > limit || d >= name.size() || d > best) continue;  // all-new letters are no slip
        if (d < best) nearest.clear();
        best = d;
        if (nearest.size() < MOST_SHOWN) nearest.emplace_back(name);
    }
    return did_you_mean(nearest);
}
