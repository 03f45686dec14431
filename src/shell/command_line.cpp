// The system's part of the program's command line: what its arguments are,
// its keys in --help, and the arguments it refuses before any host starts.
#include <cstdio>
#include <cstring>
#include <string>

#include "areaedit/areaedit.h"
#include "fontfile/fontfile.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr int ONE_ARGUMENT = 2;  // the program name and a font file name
constexpr size_t REFUSAL_BYTES = 128;

constexpr const char* USAGE =
    "usage: kalmo [OPTIONS] [--] [FONTFILE]\n"
    "\n"
    "Edits an 8x8-dot character font: a 752-byte font file, or every glyph of a\n"
    "console (PSF), BDF, PCF, PNG sheet, hex, hexdraw or raw ROM font (see kalmo(1)\n"
    "and kalmo-convert --formats). A single FONTFILE is loaded at start; any other\n"
    "number of arguments is ignored.\n"
    "\n"
    "Options:\n";
// The keys of every mode; those shared by the main menu, Dot and the Edit
// bar follow, from the lines their F1 pages end with.
constexpr const char* KEYS_HELP =
    "Keys in the editor (see kalmo(1) for each mode's own):\n"
    "  arrows, mouse         move the editor cursor\n"
    "  Return, left button   open the mode's menu, or confirm\n"
    "  Esc, right button     leave the mode, dialog or menu\n";
constexpr const char* TRANSFORMS_HELP =
    "Transforms at the Edit bar, as kalmo-convert --transform names them, of the\n"
    "rectangle chosen next (each glyph in its own cell when it lies on cell edges):\n";
constexpr size_t KEY_COLUMNS = 22;  // the descriptions start this many characters in
constexpr size_t KEY_GAP = 2;       // blanks at least after longer keys

char refusal[REFUSAL_BYTES] = {};

// --help's lines of the bars' commands, from their rows: a heading for each
// bar, then a line a command (or group of commands).
constexpr const char* COMMANDS_NOTE = " (its letter, or Return and the pull-down)";
struct NamedBar {
    const char* place;
    const UiBar& (*bar)();
};
constexpr NamedBar BARS[] = {
    {"the main menu", shell_main_bar},
    {"the File menu", ff_file_bar},
    {"the Edit bar", ae_edit_bar},
    {"the Option menu", shell_option_bar},
};

}  // namespace

const char* kalmo_usage() { return USAGE; }

const char* kalmo_keys_help() {
    static const std::string text = [] {
        std::string t = KEYS_HELP;
        auto line = [&t](const std::string& keys, const std::string& what) {
            t += "  " + keys + std::string(keys.size() + KEY_GAP < KEY_COLUMNS ? KEY_COLUMNS - keys.size() : KEY_GAP, ' ') + what + "\n";
        };
        for (const UiHelpLine& help : ui_shared_keys_help()) line(help.keys, help.what);
        t += TRANSFORMS_HELP;
        for (const AeTransformKey& key : AE_TRANSFORM_KEYS) line(key.keys, tf_name(key.transform));
        line(AE_ALL_KEYS, AE_ALL_WHAT);
        for (const NamedBar& named : BARS) {
            t += std::string("Commands at ") + named.place + (&named == BARS ? COMMANDS_NOTE : "") + ":\n";
            for (const UiHelpLine& help : ui_bar_help(named.bar())) line(help.keys, help.what);
        }
        return t;
    }();
    return text.c_str();
}

const char* kalmo_refuse_args(int argc, const char* const argv[]) {
    // The current file name would cut a longer name and load some other file.
    if (argc != ONE_ARGUMENT) return nullptr;
    const size_t length = std::strlen(argv[1]);
    if (length <= static_cast<size_t>(FF_NAME_MAX)) return nullptr;
    std::snprintf(refusal, sizeof refusal, "kalmo: the font file name has %zu characters: at most %d are allowed",
                  length, static_cast<int>(FF_NAME_MAX));
    return refusal;
}
