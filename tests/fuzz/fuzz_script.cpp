// The script language's parser on arbitrary text, in both forms; and the
// parse of a script file a line at a time (as a streamed or stored script is
// run) must give the same lines and the same first error as the parse whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script.h"

namespace {

bool same_step(const ScriptStep& a, const ScriptStep& b) {
    return a.kind == b.kind && a.key_event == b.key_event && a.modifiers == b.modifiers && a.buttons == b.buttons &&
           a.dx == b.dx && a.dy == b.dy && a.count == b.count && a.file == b.file;
}

bool same_line(const ScriptLine& a, const ScriptLine& b) {
    if (a.source != b.source || a.number != b.number || a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (!same_step(a.steps[i], b.steps[i])) return false;
    return true;
}

// The file form a line at a time: the lines with steps, or false with the error.
bool parse_by_line(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
    std::string_view rest(text);
    for (int number = 1; !rest.empty(); ++number) {
        size_t end = rest.find('\n');
        std::string_view line_text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ScriptLine line;
        if (!script_parse_line("fuzz", number, line_text, &line, error)) return false;
        if (!line.steps.empty()) lines->push_back(std::move(line));
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptLine> lines, by_line;
    std::string error, by_line_error;
    bool ok = script_parse("fuzz", text, false, &lines, &error);
    bool by_line_ok = parse_by_line(text, &by_line, &by_line_error);
    if (ok != by_line_ok || error != by_line_error) std::abort();
    if (ok && lines.size() != by_line.size()) std::abort();
    for (size_t i = 0; ok && i < lines.size(); ++i)
        if (!same_line(lines[i], by_line[i])) std::abort();
    lines.clear();
    script_parse("--keys", text, true, &lines, &error);
    return 0;
}
