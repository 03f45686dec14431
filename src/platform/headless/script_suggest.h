// What a script's unknown step may have meant: the words of other tools for
// the same key (enter for return), the same word in other letter case, the
// step names a typing slip away, or a single character as typed text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The hint for the unknown step `word` among the language's `names`:
// `did you mean return?`, `did you mean up or down?`; empty when nothing is
// near enough to be likely.
std::string script_suggestion(std::string_view word, const std::vector<std::string_view>& names);
