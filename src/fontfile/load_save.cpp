// Load and Save: the current file name, the name prompt in the header band,
// and the moves of a font between a file and the font canvas, in the format
// that formats.h chooses. The name is shown upper-cased; the host is given
// the name as typed, and the file it found or created under it is remembered
// behind the name shown, so that a Save of the name offered unchanged
// rewrites that same file. A failed Load leaves the editor's font and the
// name that goes with it as they were; a failed Save leaves the old file as
// it was (the host writes all or nothing).
#include <cstdio>
#include <cstring>
#include <vector>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontfile/formats.h"
#include "fontformats/fontformats.h"
#include "gfx/gfx.h"
#include "platform/host.h"
#include "ui/ui.h"

namespace {

// The name last used, NUL-terminated; empty at start.
char current_file_name[FF_NAME_MAX + 1] = {};
// The host's name of the file behind it (found, or where a new one goes);
// used only while it still spells the name shown (an undo may put back
// another name). Never longer than the name it was found for.
char file_path[FF_NAME_MAX + 1] = {};
// The name that goes with the font on screen: of the last Load or Save that
// succeeded, Initialize, or the step that undo or redo put back.
char font_name[FF_NAME_MAX + 1] = {};

constexpr const char* LOAD_TITLE = "Load";
constexpr const char* SAVE_TITLE = "Save";
constexpr const char* NAME_PROMPT = "filename? ";
constexpr int16_t NAME_FIELD_X = 80;  // just after the prompt

constexpr const char* LOAD_OPEN_ERROR = "Can not open File \"%s\".";
constexpr const char* LOAD_READ_ERROR = "File \"%s\":read error.";
constexpr const char* LOAD_NOT_8X8 = "File \"%s\":not an 8x8 font.";
constexpr const char* LOAD_TOO_LARGE = "File \"%s\":larger than %zu MiB.";
constexpr const char* LOAD_RESTORED = "File \"%s\":restored from journal.";
constexpr const char* SAVE_EXISTS = "File \"%s\" exists : Overwrite OK?";
constexpr const char* SAVE_OPEN_ERROR = "File \"%s\" open error.";
constexpr const char* SAVE_WRITE_ERROR = "File \"%s\":write error.";
constexpr const char* SAVE_NOT_SAVED = "File \"%s\":%d glyphs not saved.";
constexpr const char* SAVE_READ_ONLY = "File \"%s\":Save writes %s.";
constexpr const char* SAVE_OTHER_CELL = "File \"%s\":glyphs are 8x%d, not 8x%d.";

// Room for the longest text with a 63-character name and a count of glyphs
// or the list of the formats Save writes.
constexpr int MESSAGE_BYTES = 128;

// The title and prompt in the header band, then the name edited in place
// behind the prompt: 0 accepted, -1 cancelled (the name as it was).
InTask<int16_t> ask_file_name(const char* title) {
    ui_header(title, NAME_PROMPT, GR_WHITE);
    gr_full_view();
    int16_t answer = co_await ui_input_line(NAME_FIELD_X, UI_PROMPT_Y, FF_NAME_MAX, current_file_name);
    gr_restore_view();
    co_return answer;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void upper_case_name() {
    for (char* p = current_file_name; *p; ++p) *p = upper(*p);
}

// The remembered file still belongs to the name shown.
bool path_spells_name() {
    if (!file_path[0]) return false;
    size_t i = 0;
    for (; file_path[i] && current_file_name[i]; ++i)
        if (upper(file_path[i]) != current_file_name[i]) return false;
    return !file_path[i] && !current_file_name[i];
}

// Remembers the file that `name` (as typed) leads to; `name` itself when
// the host finds no folder for it.
void remember_file(const char* name) {
    char typed[FF_NAME_MAX + 1];
    std::strncpy(typed, name, FF_NAME_MAX);
    typed[FF_NAME_MAX] = '\0';
    if (!host_file_locate(typed, file_path, static_cast<int16_t>(sizeof file_path)))
        std::memcpy(file_path, typed, sizeof typed);
}

// Put before the end of a name shortened to fit a message (the interface
// font is ASCII only).
constexpr char SHORTENED_MARK = '~';

// The characters of a question's line, the screen's whole width.
constexpr int QUESTION_CHARS = (GR_MAX_X + 1) / UI_CHAR_WIDTH;

// A text with the current file name in place of %s (and `count` in place of
// what follows it: a %d, a %zu, a %s). When it is longer than `room` characters (a message shows
// UI_MESSAGE_CHARS whole), the name is shortened from its front, so that the
// reason (and "Hit [Enter].") stay in the band.
template <typename... Count>
void format_with_name(char* message, int room, const char* format, Count... count) {
    const int length = std::snprintf(message, MESSAGE_BYTES, format, current_file_name, count...);
    if (length <= room) return;
    const size_t cut = static_cast<size_t>(length - room) + 1;  // and a mark in front
    if (cut >= std::strlen(current_file_name)) return;
    char shortened[FF_NAME_MAX + 1];
    shortened[0] = SHORTENED_MARK;
    std::strcpy(shortened + 1, current_file_name + cut);
    std::snprintf(message, MESSAGE_BYTES, format, shortened, count...);
}

InTask<> show_message(const char* format) {
    char message[MESSAGE_BYTES];
    format_with_name(message, UI_MESSAGE_CHARS, format);
    co_await ui_message(message);
}

constexpr int32_t READ_CHUNK = 65536;

enum Whole : int16_t { WHOLE_READ, WHOLE_READ_ERROR, WHOLE_TOO_LARGE };

// Reads an open file to its end: a file past the font formats' ceiling is
// refused whole (one byte past it is read to know), never read in part.
Whole read_whole(int16_t handle, std::vector<uint8_t>* data) {
    data->clear();
    while (data->size() <= FM_MAX_FILE_BYTES) {
        size_t at = data->size();
        data->resize(at + READ_CHUNK);
        int32_t n = host_file_read(handle, data->data() + at, READ_CHUNK);
        data->resize(at + static_cast<size_t>(n > 0 ? n : 0));
        if (n < 0) return WHOLE_READ_ERROR;
        if (n == 0) return WHOLE_READ;
    }
    data->clear();
    return WHOLE_TOO_LARGE;
}

// The bytes of the file `name`, when it can be opened and read.
bool read_existing(const char* name, std::vector<uint8_t>* data) {
    int16_t handle = host_file_open(name);
    if (handle == HOST_NO_FILE) return false;
    Whole whole = read_whole(handle, data);
    host_file_close(handle);
    return whole == WHOLE_READ;
}

void copy_name(char* to, const char* from) {
    const size_t length = strnlen(from, FF_NAME_MAX);
    std::memmove(to, from, length);
    to[length] = '\0';
}

// Undo and redo of a Load or an Initialize give back its name; the file
// remembered stays for as long as it spells the name.
void put_name(const char* name) {
    copy_name(current_file_name, name);
    copy_name(font_name, name);
}

}  // namespace

void ff_init() {
    current_file_name[0] = '\0';
    file_path[0] = '\0';
    font_name[0] = '\0';
    ff_title_forget();
    ff_forget_loaded_font();
}

char* ff_file_name() { return current_file_name; }

void ff_set_file_name(const char* name) {
    copy_name(current_file_name, name ? name : "");
    file_path[0] = '\0';
}

void ff_name_goes_with_font() { copy_name(font_name, current_file_name); }

void ff_history_start() {
    ff_name_goes_with_font();
    cv_history_reset(CvHistoryHooks{put_name, ff_title_update, ff_loaded_font, ff_put_loaded_font,
                                    [] { return static_cast<const char*>(current_file_name); },
                                    ff_loaded_font_bytes});
    ff_title_update();
}

namespace {

// A Load that failed: its message names the file, then the font on screen
// stays, and so do its name and the file behind it, so that a Save can not
// write the font over the file that failed. The texts take the file's name
// and then the ceiling of a font file's size (the one that names it).
InTask<int16_t> load_failed(const char* format, const char* font_path) {
    char message[MESSAGE_BYTES];
    format_with_name(message, UI_MESSAGE_CHARS, format, FM_MAX_FILE_MIB);
    co_await ui_message(message);
    copy_name(current_file_name, font_name);
    copy_name(file_path, font_path);
    co_return 0;
}

}  // namespace

InTask<int16_t> ff_load() {
    if (current_file_name[0] == '\0') {
        const int16_t answer = co_await ask_file_name(LOAD_TITLE);
        if (answer < 0) co_return 0;
    }
    char font_path[FF_NAME_MAX + 1];
    copy_name(font_path, file_path);
    remember_file(current_file_name);
    upper_case_name();

    // A save into the file that was cut short is undone first; a file that
    // can not be put back is not read half old, half new.
    const int16_t recovered = host_file_recover(file_path);
    if (recovered == HOST_FILE_RESTORED) co_await show_message(LOAD_RESTORED);
    int16_t handle = recovered == HOST_FILE_CUT ? HOST_NO_FILE : host_file_open(file_path);
    if (handle == HOST_NO_FILE) co_return co_await load_failed(LOAD_OPEN_ERROR, font_path);
    // The whole file is read first, so that a short, unreadable or unusable
    // file costs the user nothing.
    std::vector<uint8_t> data;
    Whole whole = read_whole(handle, &data);
    host_file_close(handle);
    if (whole == WHOLE_TOO_LARGE) co_return co_await load_failed(LOAD_TOO_LARGE, font_path);
    FfReadResult read =
        whole == WHOLE_READ ? ff_read_font_bytes(data.data(), data.size(), current_file_name) : FF_READ_SHORT;
    if (read == FF_READ_UNUSABLE) co_return co_await load_failed(LOAD_NOT_8X8, font_path);
    if (read != FF_READ_OK) co_return co_await load_failed(LOAD_READ_ERROR, font_path);
    ff_name_goes_with_font();
    co_return 1;
}

InTask<int16_t> ff_load_at_start(const char* name) {
    ff_set_file_name(name);
    const int16_t loaded = co_await ff_load();
    if (loaded) co_return 1;
    if (!host_file_exists(name)) {
        ff_set_file_name(name);
        remember_file(current_file_name);
        upper_case_name();
    }
    co_return 0;
}

InTask<int16_t> ff_save() {
    char offered[FF_NAME_MAX + 1];
    std::memcpy(offered, current_file_name, sizeof offered);
    const bool had_file = path_spells_name();
    const int16_t answer = co_await ask_file_name(SAVE_TITLE);
    if (answer < 0) co_return 0;
    // The name offered, taken unchanged, is the file it was found as. An
    // edited name is the host's to find as typed, where the part kept of the
    // name offered (the field is edited at its end) is spelt as that file is.
    if (!had_file || std::strcmp(offered, current_file_name) != 0) {
        char typed[FF_NAME_MAX + 1];
        std::memcpy(typed, current_file_name, sizeof typed);
        for (size_t i = 0; had_file && typed[i] && typed[i] == offered[i]; ++i) typed[i] = file_path[i];
        remember_file(typed);
    }
    upper_case_name();

    // A format that is only read is refused before anything is asked or written.
    if (!ff_can_save_as(current_file_name)) {
        char message[MESSAGE_BYTES];
        format_with_name(message, UI_MESSAGE_CHARS, SAVE_READ_ONLY, ff_formats_saved());
        co_await ui_message(message);
        co_return 0;
    }
    // A file of a smaller cell than the font's (the 752-byte file's 8x8) is refused, and nothing written.
    if (const int16_t holds = ff_cell_height_held(current_file_name)) {
        char message[MESSAGE_BYTES];
        format_with_name(message, UI_MESSAGE_CHARS, SAVE_OTHER_CELL, static_cast<int>(cv_font_cell_height()),
                         static_cast<int>(holds));
        co_await ui_message(message);
        co_return 0;
    }
    // Asked for every existing file, also one we may write but not read.
    if (host_file_exists(file_path)) {
        char question[MESSAGE_BYTES];
        format_with_name(question, QUESTION_CHARS, SAVE_EXISTS);
        const int16_t yes = co_await ui_confirm(question);
        if (!yes) co_return 0;
    }
    // A richer file keeps what it holds beyond the editor's glyphs, as it was
    // before any save of it that was cut short.
    if (host_file_recover(file_path) == HOST_FILE_CUT) {
        co_await show_message(SAVE_WRITE_ERROR);
        co_return 0;
    }
    std::vector<uint8_t> existing, bytes;
    bool exists = read_existing(file_path, &existing);
    int not_saved = 0;
    if (!ff_save_bytes(current_file_name, exists ? existing.data() : nullptr, existing.size(), &bytes, &not_saved)) {
        co_await show_message(SAVE_WRITE_ERROR);
        co_return 0;
    }
    switch (host_file_save(file_path, bytes.data(), static_cast<int32_t>(bytes.size()))) {
        case HOST_SAVE_OK:
            ff_name_goes_with_font();
            if (not_saved > 0) {
                char message[MESSAGE_BYTES];
                format_with_name(message, UI_MESSAGE_CHARS, SAVE_NOT_SAVED, not_saved);
                co_await ui_message(message);
            }
            co_return 1;
        case HOST_SAVE_OPEN_ERROR:
            co_await show_message(SAVE_OPEN_ERROR);
            co_return 0;
        default:
            co_await show_message(SAVE_WRITE_ERROR);
            co_return 0;
    }
}
