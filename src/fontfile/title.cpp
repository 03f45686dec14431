// The window title: the program's name, the current file name as the header
// band shows it (upper case), and "*" while the canvas is modified. The host
// is told only when the text changed.
#include <cstring>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "platform/host.h"

namespace {

constexpr char PROGRAM_NAME[] = "Kalmo";
constexpr char NAME_SEPARATOR[] = " - ";
constexpr char MODIFIED_MARK[] = "*";
// The program's name, the separator, the longest name, the mark and the NUL.
constexpr int TITLE_BYTES = static_cast<int>(sizeof PROGRAM_NAME + sizeof NAME_SEPARATOR + sizeof MODIFIED_MARK) - 3 +
                            FF_NAME_MAX + 1;

struct TitleState {
    char sent[TITLE_BYTES] = {};  // the text the host has; empty: none yet
};
TitleState title;

void append(char* text, const char* part) {
    const size_t used = std::strlen(text);
    std::strncpy(text + used, part, TITLE_BYTES - 1 - used);
    text[TITLE_BYTES - 1] = '\0';
}

void append_upper(char* text, const char* name) {
    size_t used = std::strlen(text);
    for (; *name && used < TITLE_BYTES - 1; ++name, ++used)
        text[used] = (*name >= 'a' && *name <= 'z') ? static_cast<char>(*name - 'a' + 'A') : *name;
    text[used] = '\0';
}

}  // namespace

void ff_title_update() {
    char text[TITLE_BYTES] = {};
    append(text, PROGRAM_NAME);
    const char* name = ff_file_name();
    if (name[0] != '\0') {
        append(text, NAME_SEPARATOR);
        append_upper(text, name);
    }
    if (cv_modified()) append(text, MODIFIED_MARK);
    if (std::strcmp(text, title.sent) == 0) return;
    std::memcpy(title.sent, text, TITLE_BYTES);
    host_set_title(text);
}

void ff_title_forget() { title.sent[0] = '\0'; }
