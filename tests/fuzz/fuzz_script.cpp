// The script language's parser on arbitrary text, in both forms.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptLine> lines;
    std::string error;
    script_parse("fuzz", text, false, &lines, &error);
    lines.clear();
    script_parse("--keys", text, true, &lines, &error);
    return 0;
}
