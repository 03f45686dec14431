// The script sources of a headless run: whole texts checked at the start and
// streams read a line at a time.
#include "platform/headless/script_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* STDIN_PATH = "-";
constexpr char LINE_END = '\n';
constexpr size_t READ_CHUNK = 65536;

enum class Kind { keys, text, stream };

struct Source {
    Kind kind = Kind::keys;
    const std::string* name = nullptr;
    std::vector<ScriptLine> lines;  // keys: parsed whole
    std::string text;               // text: the file's bytes
    size_t at = 0;                  // keys: next line; text: next byte
    int number = 0;                 // text, stream: the last line number taken
    std::FILE* stream = nullptr;    // stream
    bool own_stream = false;        // the stream is closed at the end (not standard input)
};

struct Sources {
    std::vector<Source> list;
    size_t current = 0;
};
Sources sources;

std::string source_error(const std::string& path, const std::string& what) {
    return "kalmo: --script " + path + ": " + what;
}

std::string too_large(const std::string& path) {
    return source_error(path, "larger than " + std::to_string(SCRIPT_FILE_MAX >> 20) + " MiB");
}

// Reads the whole of a regular file; false when it can not be read or is
// larger than SCRIPT_FILE_MAX.
bool read_whole(int fd, const std::string& path, std::string* text, std::string* error) {
    char chunk[READ_CHUNK];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = source_error(path, std::strerror(errno));
            return false;
        }
        if (n == 0) return true;
        if (text->size() + static_cast<size_t>(n) > SCRIPT_FILE_MAX) {
            *error = too_large(path);
            return false;
        }
        text->append(chunk, static_cast<size_t>(n));
    }
}

// The line of `text` that starts at *at, moving *at past its end.
std::string_view take_text_line(const std::string& text, size_t* at) {
    size_t end = text.find(LINE_END, *at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + *at, end - *at);
    *at = end < text.size() ? end + 1 : end;
    return line;
}

// Checks every line of a whole text.
bool check_text(const Source& s, std::string* error) {
    ScriptLine line;
    size_t at = 0;
    for (int number = 1; at < s.text.size(); ++number)
        if (!script_parse_line(*s.name, number, take_text_line(s.text, &at), &line, error)) return false;
    return true;
}

// A --script source: read whole when it is a regular file, else kept open
// as a stream.
bool open_file(const ScriptSource& option, Source* s, std::string* error) {
    const std::string& path = option.path;
    const bool is_stdin = path == STDIN_PATH;
    int fd = is_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = source_error(path, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        s->kind = Kind::text;
        bool ok = static_cast<unsigned long long>(st.st_size) <= SCRIPT_FILE_MAX;
        if (!ok) *error = too_large(path);
        ok = ok && read_whole(fd, path, &s->text, error) && check_text(*s, error);
        if (!is_stdin) close(fd);
        return ok;
    }
    s->kind = Kind::stream;
    s->stream = is_stdin ? stdin : fdopen(fd, "rb");
    s->own_stream = !is_stdin;
    if (!s->stream) {
        *error = source_error(path, std::strerror(errno));
        close(fd);
        return false;
    }
    return true;
}

// Reads one line of a stream, at most SCRIPT_LINE_MAX + 1 bytes of it (the
// rest of a longer line is left unread: it is an error anyway). False at the
// end of the stream with nothing read.
bool read_stream_line(std::FILE* in, std::string* line) {
    line->clear();
    int c = 0;
    while ((c = std::getc(in)) != EOF) {
        if (c == LINE_END) return true;
        line->push_back(static_cast<char>(c));
        if (line->size() > SCRIPT_LINE_MAX) return true;
    }
    return !line->empty();
}

ScriptNext next_stream_line(Source& s, ScriptLine* line, std::string* error) {
    std::string text;
    while (read_stream_line(s.stream, &text)) {
        if (!script_parse_line(*s.name, ++s.number, text, line, error)) return ScriptNext::error;
        if (!line->steps.empty()) return ScriptNext::line;
    }
    if (std::ferror(s.stream)) {
        *error = "kalmo: " + *s.name + " line " + std::to_string(s.number + 1) + ": read error";
        return ScriptNext::error;
    }
    return ScriptNext::end;
}

}  // namespace

bool scripts_open(const std::vector<ScriptSource>& options, std::string* error) {
    scripts_close();
    for (const ScriptSource& option : options) {
        Source s;
        s.name = &option.name;
        bool ok = option.keys ? script_parse(option.name, option.text, true, &s.lines, error)
                              : open_file(option, &s, error);
        sources.list.push_back(std::move(s));
        if (!ok) {
            scripts_close();
            return false;
        }
    }
    return true;
}

ScriptNext scripts_next(ScriptLine* line, std::string* error) {
    for (; sources.current < sources.list.size(); ++sources.current) {
        Source& s = sources.list[sources.current];
        switch (s.kind) {
            case Kind::keys:
                if (s.at < s.lines.size()) {
                    *line = s.lines[s.at++];
                    return ScriptNext::line;
                }
                break;
            case Kind::text:
                while (s.at < s.text.size()) {
                    // Checked at the start: this parse can not fail.
                    if (!script_parse_line(*s.name, ++s.number, take_text_line(s.text, &s.at), line, error))
                        return ScriptNext::error;
                    if (!line->steps.empty()) return ScriptNext::line;
                }
                break;
            case Kind::stream: {
                ScriptNext next = next_stream_line(s, line, error);
                if (next != ScriptNext::end) return next;
                break;
            }
        }
    }
    return ScriptNext::end;
}

bool scripts_stream_stdin() {
    for (const Source& s : sources.list)
        if (s.kind == Kind::stream && s.stream == stdin) return true;
    return false;
}

void scripts_close() {
    for (Source& s : sources.list)
        if (s.own_stream && s.stream) std::fclose(s.stream);
    sources = Sources{};
}
