// The recorder: every batch the program is sent, written as a line of the
// headless host's script language, and the screen's digest before each batch
// that follows a change of it, so that a replay can tell where it differs.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <iterator>
#include <string_view>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/host_keys.h"
#include "platform/sha256.h"
#include "base/shown_text.h"

namespace {

constexpr const char* CONFIG_FILE = "KALMO.CFG";
constexpr int READ_CHUNK = 4096;
constexpr char QUOTE = '"';
constexpr char ESCAPE = '\\';
constexpr uint8_t CTRL_LAST = HOST_CTRL_A + 25;  // ctrl+z
constexpr const char* MODIFIER_NAMES[] = {"shift+", "ctrl+"};
constexpr uint8_t MODIFIER_BITS[] = {HOST_SHIFT_BIT, HOST_CTRL_BIT};

struct Session {
    std::string version = "kalmo", host, options, font;
    bool has_font = false;
};
Session session;

struct Recorder {
    std::FILE* file = nullptr;
    std::string path;
    std::string last_hash;  // the digest last written
    uint8_t shift = 0;      // the shift bits and buttons the recording holds down
    uint8_t buttons = 0;
    uintmax_t whole = 0;    // the bytes of the whole lines written
};
Recorder recorder;
bool record_failed = false;  // a write of the latest recording failed

// A line of the recording. The first write that fails is said in one line;
// the recording ends there, cut back to the whole lines before it, so that
// it replays as far as it goes and no further.
void write_line(const std::string& line) {
    if (!recorder.file) return;
    bool ok = std::fprintf(recorder.file, "%s\n", line.c_str()) >= 0;
    ok = std::fflush(recorder.file) == 0 && ok;
    if (ok) {
        recorder.whole += line.size() + 1;
        return;
    }
    std::fprintf(stderr, "kalmo: --record %s: can not write: %s\n", recorder.path.c_str(), std::strerror(errno));
    record_failed = true;
    std::fclose(recorder.file);
    // Only a regular file named as such is cut back; a name that leads
    // elsewhere (/dev/stdout, a link) is left as it is.
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(recorder.path, error)))
        std::filesystem::resize_file(recorder.path, recorder.whole, error);
    recorder = Recorder{};
}

void add_word(std::string* line, std::string_view word) {
    if (!line->empty()) *line += ' ';
    *line += word;
}

// A key event as the script writes it; typed characters join `typed`.
void add_key(std::string* line, std::string* typed, const HostEvent& e) {
    const uint8_t c = static_cast<uint8_t>(e.key & 0xFF);
    const bool plain = (e.key >> 8) == 0;
    if (plain && !e.modifiers && c >= HOST_FIRST_PRINTABLE && c <= HOST_LAST_PRINTABLE) {
        if (c == QUOTE || c == ESCAPE) *typed += ESCAPE;
        *typed += static_cast<char>(c);
        return;
    }
    if (!typed->empty()) {
        add_word(line, QUOTE + *typed + QUOTE);
        typed->clear();
    }
    std::string prefix;
    for (size_t i = 0; i < std::size(MODIFIER_BITS); ++i)
        if (e.modifiers & MODIFIER_BITS[i]) prefix = MODIFIER_NAMES[i];
    if (const HostKeyName* named = host_key_of_event(e.key)) {
        add_word(line, prefix + std::string(named->script));
    } else if (plain && c >= HOST_CTRL_A && c <= CTRL_LAST) {
        add_word(line, std::string("ctrl+") + static_cast<char>('a' + (c - HOST_CTRL_A)));
    } else if (plain && !prefix.empty() && c >= 'A' && c <= 'Z') {
        add_word(line, prefix + static_cast<char>(c - 'A' + 'a'));
    }
}

// `hold` or `release` of every name whose bits are in `shift` or `buttons`.
void add_holds(std::string* line, const char* step, uint8_t shift, uint8_t buttons) {
    if (!shift && !buttons) return;
    add_word(line, step);
    for (const HostHoldName& h : HOST_HOLD_NAMES)
        if ((h.shift_bits & shift) || (h.buttons & buttons)) add_word(line, h.script);
}

std::string file_text(const char* name, bool* found) {
    std::string text;
    const int16_t handle = host_file_open(name);
    *found = handle != HOST_NO_FILE;
    if (!*found) return text;
    uint8_t chunk[READ_CHUNK];
    for (int32_t n; (n = host_file_read(handle, chunk, READ_CHUNK)) > 0;)
        text.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(n));
    host_file_close(handle);
    return text;
}

std::string header_text();

}  // namespace

void host_record_reset() { host_record_stop(); }

namespace {
std::string record_target;
}  // namespace

void host_record_target(const std::string& path) { record_target = path; }
const std::string& host_record_target() { return record_target; }

bool host_same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

void host_record_session(const char* version, const char* host, const std::string& options, const char* font) {
    session = Session{version ? version : "kalmo", host ? host : "", options, font ? font : "", font != nullptr};
}

bool host_record_start(const std::string& path, std::string* error) {
    host_record_stop();
    record_failed = false;
    const std::string header = header_text();
    recorder.file = std::fopen(path.c_str(), "we");
    if (!recorder.file) {
        *error = "kalmo: --record " + path + ": " + std::strerror(errno);
        return false;
    }
    recorder.path = path;
    write_line(header.substr(0, header.size() - 1));
    return true;
}

void host_record_stop(const char* note) {
    if (!recorder.file) return;
    if (note) write_line(std::string("# ") + note);
    std::fclose(recorder.file);
    recorder = Recorder{};
}

bool host_recording() { return recorder.file != nullptr; }
bool host_record_failed() { return record_failed; }

std::string host_screen_hash() {
    Sha256 digest;
    for (int k = 0; k < HOST_PLANES; ++k) digest.add(host_plane(k), HOST_PLANE_BYTES);
    return digest.hex();
}

void host_record_idle() {
    if (!recorder.file) return;
    std::string hash = host_screen_hash();
    if (hash == recorder.last_hash) return;
    write_line("expect " + hash);
    recorder.last_hash = std::move(hash);
}

// Keys first: they are read after the batch's holds and releases whatever
// their order on the line, and a key name after `hold` would be taken as
// one of its names. Then what goes up, what goes down, the motion, the idles.
void host_record_batch(std::span<const HostEvent> events) {
    if (!recorder.file) return;
    std::string line, typed;
    uint8_t shift = recorder.shift, buttons = recorder.buttons;
    for (const HostEvent& e : events) {
        if (e.kind == HostEventKind::key) add_key(&line, &typed, e);
        if (e.kind == HostEventKind::hold) {
            shift |= e.modifiers;
            buttons |= e.buttons;
        }
        if (e.kind == HostEventKind::release) {
            shift &= static_cast<uint8_t>(~e.modifiers);
            buttons &= static_cast<uint8_t>(~e.buttons);
        }
    }
    if (!typed.empty()) add_word(&line, QUOTE + typed + QUOTE);
    add_holds(&line, "release", recorder.shift & static_cast<uint8_t>(~shift),
              recorder.buttons & static_cast<uint8_t>(~buttons));
    add_holds(&line, "hold", shift & static_cast<uint8_t>(~recorder.shift),
              buttons & static_cast<uint8_t>(~recorder.buttons));
    recorder.shift = shift;
    recorder.buttons = buttons;
    for (const HostEvent& e : events) {
        if (e.kind == HostEventKind::move)
            add_word(&line, "move " + std::to_string(e.dx) + " " + std::to_string(e.dy));
        if (e.kind == HostEventKind::idle) add_word(&line, "idle " + std::to_string(e.count));
    }
    if (!line.empty()) write_line(line);
}

namespace {

// The header: the version, the font given at start with its SHA-256,
// KALMO.CFG's text, the host and its options; one comment line each.
std::string header_text() {
    const char* font = session.has_font ? session.font.c_str() : nullptr;
    std::string header = "# " + session.version + ": a recording; replay it with kalmo --headless --script FILE";
    header += font ? " " + base_shown(font) + "\n" : "\n";
    if (!font) {
        header += "# font: none given (the built-in font)\n";
    } else {
        bool found = false;
        const std::string text = file_text(font, &found);
        Sha256 digest;
        digest.add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        header += "# font: " + base_shown(font) + (found ? " sha256 " + digest.hex() : " (can not be read)") + "\n";
    }
    bool found = false;
    const std::string config = file_text(CONFIG_FILE, &found);
    if (!found) {
        header += "# KALMO.CFG: none\n";
    } else {
        header += "# KALMO.CFG:\n";
        size_t start = 0;
        while (start < config.size()) {
            size_t end = config.find('\n', start);
            if (end == std::string::npos) end = config.size();
            header += "#   " + base_shown(std::string_view(config).substr(start, end - start)) + "\n";
            start = end + 1;
        }
    }
    header += "# host: " + session.host + (session.options.empty() ? "" : " " + base_shown(session.options)) + "\n";
    return header;
}

}  // namespace
