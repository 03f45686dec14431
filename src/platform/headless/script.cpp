// The script language of the headless host. A line is a batch of steps
// separated by blanks; `#` outside quotes starts a comment that runs to the
// end of the line; with the --keys form `;` outside quotes also ends a line.
#include "platform/headless/script.h"

#include "platform/headless/script_suggest.h"
#include "base/shown_text.h"
#include "platform/host_keys.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr char QUOTE = '"';
constexpr char ESCAPE = '\\';
constexpr char COMMENT = '#';
constexpr char KEYS_LINE_END = ';';
constexpr char FIRST_TYPED = HOST_FIRST_PRINTABLE;
constexpr char LAST_TYPED = HOST_LAST_PRINTABLE;
constexpr char CTRL_FIRST = HOST_CTRL_A;  // ctrl+a
constexpr int MAX_MOVE = 100000;   // counts of one move, either way
constexpr int MAX_IDLE = 1000000;  // idle rounds of one step
constexpr const char* SHOWN_CUT = "...";
constexpr size_t SCREEN_HASH_DIGITS = 64;

constexpr uint16_t key_event(int scan, int character) { return host_key_event(scan, character); }

struct Modifier {
    std::string_view prefix;
    uint8_t bit;
};
constexpr Modifier MODIFIERS[] = {{"shift+", SCRIPT_SHIFT}, {"ctrl+", SCRIPT_CTRL}};

struct Token {
    bool quoted = false;
    std::string text;
};

struct RawLine {
    int number = 0;
    std::vector<Token> tokens;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string describe_char(char c) {
    char text[sizeof "0xFF"];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

}  // namespace

std::string script_shown(std::string_view text) {
    std::string shown = base_shown(text.substr(0, SCRIPT_SHOWN_MAX));
    if (text.size() > SCRIPT_SHOWN_MAX) shown += SHOWN_CUT;
    return shown;
}

namespace {

std::string line_error(const std::string& source, int number, const std::string& message) {
    return "kalmo: " + source + " line " + std::to_string(number) + ": " + message;
}

// Reads the quoted token that starts at text[*i], moving *i past its closing
// quote; false with `message` set when it is not closed on its line or holds
// what can not be typed.
bool read_quoted(std::string_view text, size_t* i, Token* token, std::string* message) {
    const size_t n = text.size();
    token->quoted = true;
    for (size_t at = *i + 1; at < n && text[at] != '\n'; ++at) {
        char q = text[at];
        if (q == QUOTE) {
            *i = at + 1;
            return true;
        }
        if (q == ESCAPE) {
            char next = at + 1 < n ? text[at + 1] : '\n';
            if (next == QUOTE || next == ESCAPE) {
                token->text += next;
                ++at;
                continue;
            }
            *message = next == '\n' ? std::string("unterminated quote")
                                     : std::string("unknown escape \"\\") + next +
                                           "\" in quotes (only \\\" and \\\\)";
            return false;
        }
        if (q < FIRST_TYPED || q > LAST_TYPED) {
            *message = "character " + describe_char(q) + " in quotes can not be typed (only 0x20..0x7E)";
            return false;
        }
        token->text += q;
    }
    *message = "unterminated quote";
    return false;
}

// Splits the text into lines of tokens, dropping comments and blank lines.
bool tokenize(const std::string& source, std::string_view text, bool keys, int first_number,
              std::vector<RawLine>* lines, std::string* error) {
    RawLine line;
    size_t i = 0;
    const size_t n = text.size();
    auto end_line = [&] {
        if (!line.tokens.empty()) lines->push_back(std::move(line));
        line = RawLine{};
    };
    auto ends_line = [keys](char c) { return c == '\n' || (keys && c == KEYS_LINE_END); };
    int number = first_number;
    line.number = number;
    while (i < n) {
        char c = text[i];
        if (ends_line(c)) {
            end_line();
            line.number = ++number;
            ++i;
        } else if (is_blank(c)) {
            ++i;
        } else if (c == COMMENT) {
            while (i < n && !ends_line(text[i])) ++i;
        } else if (c == QUOTE) {
            Token token;
            std::string message;
            if (!read_quoted(text, &i, &token, &message)) {
                *error = line_error(source, number, message);
                return false;
            }
            line.tokens.push_back(std::move(token));
        } else {
            Token token;
            while (i < n && !is_blank(text[i]) && !ends_line(text[i]) && text[i] != QUOTE && text[i] != COMMENT) {
                token.text += text[i];
                ++i;
            }
            line.tokens.push_back(std::move(token));
        }
    }
    end_line();
    return true;
}

const HostKeyName* find_named_key(std::string_view name) { return host_key_named(name); }

const HostHoldName* find_hold_name(std::string_view name) {
    for (const HostHoldName& h : HOST_HOLD_NAMES)
        if (h.script == name) return &h;
    return nullptr;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The modifier whose prefix `word` starts with (shift+, ctrl+), if any.
const Modifier* find_modifier(const std::string& word) {
    for (const Modifier& m : MODIFIERS)
        if (word.compare(0, m.prefix.size(), m.prefix) == 0) return &m;
    return nullptr;
}

// shift+KEY or ctrl+KEY: the key, with its modifier down until idle.
void parse_modified_key(const Modifier& m, const std::string& word, ScriptStep* step, std::string* message) {
    std::string_view key = std::string_view(word).substr(m.prefix.size());
    step->kind = StepKind::key;
    step->modifiers = m.bit;
    if (const HostKeyName* named = find_named_key(key)) {
        step->key_event = named->event;
    } else if (key.size() == 1 && is_letter(key[0])) {
        char letter = upper(key[0]);
        int character = m.bit == SCRIPT_CTRL ? letter - 'A' + CTRL_FIRST : letter;
        step->key_event = key_event(0, character);
    } else {
        *message = std::string(m.prefix) + " takes a named key or one letter, not \"" + script_shown(key) + "\"";
    }
}

bool parse_int(const std::string& text, int limit, bool allow_sign, int* value) {
    size_t i = 0;
    bool negative = false;
    if (allow_sign && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > limit) return false;
    }
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

// The tokens of one line and the next one to be read.
struct Cursor {
    const std::vector<Token>& tokens;
    size_t next = 0;

    bool more() const { return next < tokens.size(); }
    // The next token when it is not quoted (a word), moving past it.
    bool take_word(std::string* word) {
        if (!more() || tokens[next].quoted) return false;
        *word = tokens[next++].text;
        return true;
    }
};

// One key event for each character typed between the quotes.
void add_typed(const Token& token, ScriptLine* line) {
    for (char c : token.text) {
        ScriptStep step;
        step.key_event = key_event(0, static_cast<unsigned char>(c));
        line->steps.push_back(step);
    }
}

// hold or release: every name that follows goes down or up.
void parse_hold(const std::string& word, Cursor& in, ScriptStep* step, std::string* message) {
    step->kind = word == "hold" ? StepKind::hold : StepKind::release;
    while (in.more() && !in.tokens[in.next].quoted) {
        const HostHoldName* h = find_hold_name(in.tokens[in.next].text);
        if (!h) break;
        ++in.next;
        step->modifiers |= h->shift_bits;
        step->buttons |= h->buttons;
    }
    if (!step->modifiers && !step->buttons) *message = word + " needs shift, ctrl, left or right";
}

void parse_move(Cursor& in, ScriptStep* step, std::string* message) {
    step->kind = StepKind::move;
    std::string x, y;
    if (!in.take_word(&x) || !in.take_word(&y)) {
        *message = "move needs two numbers DX DY";
    } else if (!parse_int(x, MAX_MOVE, true, &step->dx) || !parse_int(y, MAX_MOVE, true, &step->dy)) {
        *message = "move " + script_shown(x) + " " + script_shown(y) + ": DX and DY must be whole numbers from -" + std::to_string(MAX_MOVE) +
                   " to " + std::to_string(MAX_MOVE);
    }
}

void parse_idle(Cursor& in, ScriptStep* step, std::string* message) {
    step->kind = StepKind::idle;
    std::string n;
    if (!in.take_word(&n)) {
        *message = "idle needs a number";
    } else if (!parse_int(n, MAX_IDLE, false, &step->count)) {
        *message = "idle " + script_shown(n) + ": not a whole number from 0 to " + std::to_string(MAX_IDLE);
    }
}

// snap or png with its file name, which may be quoted.
void parse_screen_file(const std::string& word, Cursor& in, ScriptStep* step, std::string* message) {
    step->kind = word == "snap" ? StepKind::snap : StepKind::png;
    if (in.more() && !in.tokens[in.next].text.empty())
        step->file = in.tokens[in.next++].text;
    else
        *message = word + " needs a file name";
}

// expect with the screen's SHA-256: 64 hex digits, either case.
void parse_expect(Cursor& in, ScriptStep* step, std::string* message) {
    step->kind = StepKind::expect;
    std::string hash;
    const bool given = in.take_word(&hash);
    bool hex = given && hash.size() == SCREEN_HASH_DIGITS;
    for (char& c : hash) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) hex = false;
    }
    if (!given)
        *message = "expect needs the screen's SHA-256 (64 hex digits)";
    else if (!hex)
        *message = "expect " + script_shown(hash) + ": not a SHA-256 of 64 hex digits";
    else
        step->hash = hash;
}

// Every word that is a step by itself or starts one, for suggestions.
std::vector<std::string_view> step_names() {
    std::vector<std::string_view> names;
    for (const HostKeyName& key : HOST_KEYS)
        if (std::find(names.begin(), names.end(), key.script) == names.end()) names.push_back(key.script);
    for (std::string_view word : {"hold", "release", "move", "idle", "snap", "png", "expect"}) names.push_back(word);
    return names;
}

// Turns one line of tokens into steps; sets `message` on an error.
void parse_line(const RawLine& raw, ScriptLine* line, std::string* message) {
    Cursor in{raw.tokens};
    while (in.more() && message->empty()) {
        const Token& token = in.tokens[in.next++];
        if (token.quoted) {
            add_typed(token, line);
            continue;
        }
        const std::string& word = token.text;
        ScriptStep step;
        if (const HostKeyName* named = find_named_key(word)) {
            step.key_event = named->event;
        } else if (const Modifier* modifier = find_modifier(word)) {
            parse_modified_key(*modifier, word, &step, message);
        } else if (word == "hold" || word == "release") {
            parse_hold(word, in, &step, message);
        } else if (word == "move") {
            parse_move(in, &step, message);
        } else if (word == "idle") {
            parse_idle(in, &step, message);
        } else if (word == "snap" || word == "png") {
            parse_screen_file(word, in, &step, message);
        } else if (word == "expect") {
            parse_expect(in, &step, message);
        } else if (word == std::string(1, KEYS_LINE_END)) {
            // Only a --keys text is split at it, before its steps are read.
            *message = "unknown step \"" + word + "\": \"" + word +
                       "\" separates lines only in --keys, not in a script file";
        } else {
            *message = "unknown step \"" + script_shown(word) + "\"";
            const std::string hint = script_suggestion(word, step_names());
            if (!hint.empty()) *message += ": " + hint;
        }
        if (message->empty()) line->steps.push_back(step);
    }
}

// Turns raw lines into script lines; false with `error` at the first bad one.
bool parse_lines(const std::string& source, const std::vector<RawLine>& raw, std::vector<ScriptLine>* lines,
                 std::string* error) {
    for (const RawLine& r : raw) {
        ScriptLine line;
        line.source = source;
        line.number = r.number;
        std::string message;
        parse_line(r, &line, &message);
        if (!message.empty()) {
            *error = line_error(source, r.number, message);
            return false;
        }
        if (!line.steps.empty()) lines->push_back(std::move(line));
    }
    return true;
}

}  // namespace

bool script_parse(const std::string& source, const std::string& text, bool keys, std::vector<ScriptLine>* lines,
                  std::string* error) {
    // The first bad line is the one reported, whichever kind its error is:
    // the lines before a line that does not split into words are parsed first.
    std::vector<RawLine> raw;
    std::string split_error;
    const bool split = tokenize(source, text, keys, 1, &raw, &split_error);
    if (!parse_lines(source, raw, lines, error)) return false;
    if (!split) *error = split_error;
    return split;
}

bool script_parse_line(const std::string& source, int number, std::string_view text, ScriptLine* line,
                       std::string* error) {
    // The line's own storage is used again: a script checked or run line by
    // line allocates no copy of its source's name for each line.
    line->source.assign(source);
    line->number = number;
    line->steps.clear();
    if (text.size() > SCRIPT_LINE_MAX) {
        *error = line_error(source, number, "longer than " + std::to_string(SCRIPT_LINE_MAX) + " bytes");
        return false;
    }
    std::vector<RawLine> raw;
    if (!tokenize(source, text, false, number, &raw, error)) return false;
    for (const RawLine& r : raw) {
        std::string message;
        parse_line(r, line, &message);
        if (!message.empty()) {
            *error = line_error(source, number, message);
            return false;
        }
    }
    return true;
}
