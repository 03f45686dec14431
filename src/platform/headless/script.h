// The headless host's script language: text in, lines of steps out. A pure
// function of its input (no files, no host state), so it can be tested and
// fuzzed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"

// Bits of the live shift state.
constexpr uint8_t SCRIPT_SHIFT = HOST_SHIFT_BIT;
constexpr uint8_t SCRIPT_CTRL = HOST_CTRL_BIT;
// Mouse buttons of hold and release.
constexpr uint8_t SCRIPT_LEFT = HOST_BUTTON_LEFT;
constexpr uint8_t SCRIPT_RIGHT = HOST_BUTTON_RIGHT;

enum class StepKind {
    key,      // one key event; `modifiers` are down from the batch start until idle
    hold,     // shift bits and buttons go down
    release,  // shift bits and buttons go up
    move,     // mouse motion in counts
    idle,     // `count` more idle rounds after this batch
    snap,     // the three planes to `file`
    png,      // the screen as a PNG to `file`
    expect,   // the screen's SHA-256 must be `hash` (a recording's check)
};

struct ScriptStep {
    StepKind kind = StepKind::key;
    uint16_t key_event = 0;  // scan code high byte, character code low byte
    uint8_t modifiers = 0;   // key: SCRIPT_SHIFT / SCRIPT_CTRL; hold/release: shift bits
    uint8_t buttons = 0;     // hold/release: SCRIPT_LEFT / SCRIPT_RIGHT
    int dx = 0, dy = 0;      // move
    int count = 0;           // idle
    std::string file;        // snap, png
    std::string hash;        // expect: 64 lower-case hex digits

    // The host event of a key, hold, release, move or idle step.
    HostEvent event() const {
        switch (kind) {
            case StepKind::hold: return {.kind = HostEventKind::hold, .modifiers = modifiers, .buttons = buttons};
            case StepKind::release:
                return {.kind = HostEventKind::release, .modifiers = modifiers, .buttons = buttons};
            case StepKind::move: return {.kind = HostEventKind::move, .dx = dx, .dy = dy};
            case StepKind::idle: return {.kind = HostEventKind::idle, .count = count};
            default: return {.kind = HostEventKind::key, .key = key_event, .modifiers = modifiers};
        }
    }
    bool is_event() const { return kind != StepKind::snap && kind != StepKind::png && kind != StepKind::expect; }
};

// One batch: the steps of one script line that is not empty.
struct ScriptLine {
    std::string source;  // "--keys", "stdin" or the script file's name
    int number = 0;      // 1-based line number within its source
    std::vector<ScriptStep> steps;
};

// The longest line a script may have, in bytes.
constexpr size_t SCRIPT_LINE_MAX = size_t{1} << 20;
// At most this many characters of a word are shown in an error message.
constexpr size_t SCRIPT_SHOWN_MAX = 60;

// Parses `text` from `source`. With `keys`, ";" outside quotes also ends a
// line (the --keys form). Lines with no steps (blank or only a comment) are
// left out. On an error returns false and sets `error` to one line naming the
// source and the first bad line, e.g. `kalmo: --keys line 3: unknown step "foo"`.
bool script_parse(const std::string& source, const std::string& text, bool keys,
                  std::vector<ScriptLine>* lines, std::string* error);

// Parses one line of a script file (`text` holds no line end) numbered
// `number`: the same steps and errors as that line in script_parse; a line
// longer than SCRIPT_LINE_MAX is an error. A line without steps gives none.
bool script_parse_line(const std::string& source, int number, std::string_view text, ScriptLine* line,
                       std::string* error);

// A word of a script as error messages show it: at most SCRIPT_SHOWN_MAX
// characters ("..." after a longer one), every byte that is not printable
// ASCII written as \xHH.
std::string script_shown(std::string_view text);
