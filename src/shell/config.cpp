// The configuration file KALMO.CFG: one keyword a line, read once at start-up.
// It is read as a DOS text file on every host: carriage returns are dropped
// and a Ctrl-Z ends the file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "input/input.h"
#include "platform/host.h"
#include "base/shown_text.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr int CHUNK_BYTES = 512;
// The file being read, a chunk at a time.
struct ConfigReader {
    int16_t handle = HOST_NO_FILE;
    uint8_t chunk[CHUNK_BYTES] = {};
    int32_t pos = 0, len = 0;
    bool ended = false;
};
ConfigReader reader;

constexpr const char* FILE_NAME = "KALMO.CFG";
constexpr char UNKNOWN_KEYWORD[] = "Unknown keyword : %s\n";
constexpr const char* KEYWORDS[] = {"MOUSE", "NOBEEP", "RB_DOT_OFF", "INFO"};
constexpr int16_t KEYWORD_COUNT = sizeof KEYWORDS / sizeof KEYWORDS[0];
constexpr int16_t KW_MOUSE = 0;
constexpr int16_t KW_NOBEEP = 1;
constexpr int16_t KW_RB_DOT_OFF = 2;
constexpr int16_t KW_INFO = 3;

constexpr char CARRIAGE_RETURN = '\r';
constexpr char END_OF_FILE = 0x1A;  // Ctrl-Z
constexpr char COMMENT = ';';
constexpr int READ_LIMIT = CFG_LINE_BYTES - 1;
constexpr long VALUE_CEILING = 1000000;  // far beyond any step; keeps the sum from overflowing

// The next character of the file as text, or -1 at its end.
int next_char() {
    for (;;) {
        if (reader.ended) return -1;
        if (reader.pos == reader.len) {
            reader.len = host_file_read(reader.handle, reader.chunk, CHUNK_BYTES);
            reader.pos = 0;
            if (reader.len <= 0) {
                reader.ended = true;
                continue;
            }
        }
        char c = static_cast<char>(reader.chunk[reader.pos++]);
        if (c == CARRIAGE_RETURN) continue;
        if (c == END_OF_FILE) {
            reader.ended = true;
            continue;
        }
        return static_cast<unsigned char>(c);
    }
}

// Reads at most READ_LIMIT characters, up to and including a line feed;
// false at the end of the file.
bool read_line(char* line) {
    int n = 0;
    while (n < READ_LIMIT) {
        int c = next_char();
        if (c < 0) break;
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = '\0';
    return n > 0;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal number: leading blanks, an optional sign, digits up to the first
// non-digit; no digits give 0. Held within the 16-bit range.
int16_t decimal_value(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = std::min(value * 10 + (*text - '0'), VALUE_CEILING);
    if (negative) value = -value;
    return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

// Carries out one cleaned line; false for an unknown keyword (already reported).
bool apply_line(const char* line) {
    char keyword[CFG_WORD_BYTES] = {};
    const char* rest = cfg_next_word(line, keyword);
    if (!rest) return true;
    switch (find_keyword(keyword, KEYWORDS, KEYWORD_COUNT)) {
        case KW_MOUSE: {
            char value[CFG_WORD_BYTES] = {};
            if (cfg_next_word(rest, value)) in_set_mouse_step(decimal_value(value));
            return true;
        }
        case KW_NOBEEP: ui_set_no_beep(1); return true;
        case KW_RB_DOT_OFF: dot_set_right_erase(1); return true;
        case KW_INFO: cv_set_info(1); return true;
        default: {
            // The word as read, its control bytes as \xHH: the terminal is not the file's to drive.
            std::string shown = base_shown(std::string_view(keyword, std::strlen(keyword)));
            std::vector<char> text(sizeof UNKNOWN_KEYWORD + shown.size());
            std::snprintf(text.data(), text.size(), UNKNOWN_KEYWORD, shown.c_str());
            host_print(text.data());
            return false;
        }
    }
}

}  // namespace

void cfg_init() {
    if (reader.handle != HOST_NO_FILE) host_file_close(reader.handle);
    reader = ConfigReader{};
}

int16_t cfg_read() {
    reader = ConfigReader{};
    reader.handle = host_file_open(FILE_NAME);
    if (reader.handle == HOST_NO_FILE) return 1;
    char line[CFG_LINE_BYTES] = {};
    int16_t result = 1;
    while (read_line(line)) {
        cfg_clean_line(line);
        if (!apply_line(line)) {
            result = 0;
            break;
        }
    }
    host_file_close(reader.handle);
    reader.handle = HOST_NO_FILE;
    return result;
}

void cfg_clean_line(char* line) {
    for (char* p = line; *p; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        if (*p == '\t') *p = ' ';
        if (*p == '\n' || *p == COMMENT) {
            *p = '\0';
            return;
        }
    }
}

const char* cfg_next_word(const char* text, char* word) {
    while (*text == ' ') ++text;
    if (*text == '\0') {
        word[0] = '\0';
        return nullptr;
    }
    int n = 0;
    while (*text && *text != ' ' && n < CFG_WORD_BYTES - 1) word[n++] = *text++;
    word[n] = '\0';
    return text;
}

int16_t find_keyword(const char* word, const char* const table[], int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (std::strcmp(word, table[i]) == 0) return i;
    return -1;
}
