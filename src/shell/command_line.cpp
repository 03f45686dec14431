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
constexpr const char* KEYS_HELP =
    "Keys in the editor (see kalmo(1) for each mode's own):\n"
    "  arrows, mouse         move the editor cursor\n"
    "  Return, left button   open the mode's menu, or confirm\n"
    "  Esc, right button     leave the mode, dialog or menu (Shift: up to the main menu)\n"
    "  Ctrl+Z                undo (main menu, Dot mode, the Edit menu's bar)\n"
    "  Ctrl+Y, Ctrl+Shift+Z  redo\n"
    "  PgDn, PgUp            the next or previous six rows of the font (Shift: one row)\n"
    "  Home                  back to the rows 0x20 to 0x7F\n"
    "  Ctrl+G                go to a glyph's number (B3) or a character (U+2502, A)\n"
    "  Tab, Shift+Tab        the next or previous glyph that holds dots\n"
    "  Ctrl+U                show and edit the Unicode codes of the glyph under the cursor\n"
    "  F1                    help: the keys of the place it is pressed in\n"
    "  F2                    the info line (the glyph under the cursor) on and off\n"
    "Transforms at the Edit bar, as kalmo-convert --transform names them, of the\n"
    "rectangle chosen next (each glyph in its own cell when it lies on cell edges):\n";
constexpr size_t KEY_COLUMNS = 22;  // the descriptions start this many characters in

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
            t += "  " + keys + std::string(keys.size() < KEY_COLUMNS ? KEY_COLUMNS - keys.size() : 1, ' ') + what + "\n";
        };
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
