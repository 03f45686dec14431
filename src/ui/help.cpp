// The help page: the keys and mouse actions of the place where F1 was
// pressed, then the keys shared by the main menu, Dot and the Edit bar,
// drawn over the canvas area until any key or click; and the same texts of
// every place as one plain text for the browser page.
#include "ui/ui.h"

#include <array>
#include <string>
#include <string_view>

#include <vector>

#include "areaedit/areaedit.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "shell/shell.h"

namespace {

struct HelpLine {
    const char* keys;
    const char* what;
};

// A page as shown: its title, then its lines; a bar's lines come from its
// commands (ui_bar_help).
struct ShownPage {
    const char* title;
    std::vector<UiHelpLine> lines;
};

// After the main bar's commands.
constexpr HelpLine MAIN_LINES[] = {
    {"Return, left click", "open the menu (arrows move, Return chooses)"},
    {"Arrow keys, mouse", "move the editor cursor by one dot"},
    {"Esc, right click", "nothing here: File, Quit ends the editor"},
};
constexpr HelpLine DOT_LINES[] = {
    {"Z, Return, left click", "set the dot under the cursor"},
    {"X, Shift+Return", "clear the dot under the cursor"},
    {"Drag with the left button", "set each dot the cursor rests on"},
    {"Shift+drag, left button", "clear each dot the cursor rests on"},
    {"Drag with the right button", "clear dots, with RB_DOT_OFF in KALMO.CFG"},
    {"Arrow keys, mouse", "move the editor cursor by one dot"},
    {"Esc, right click", "back to the main menu"},
};
// Then the transforms, each glyph chosen in its own cell, else the
// rectangle as one picture.
constexpr HelpLine EDIT_OTHER_LINES[] = {
    {AE_ALL_KEYS, AE_ALL_WHAT},
    {"Return, left click", "open the menu (arrows move, Return chooses)"},
    {"Arrow keys, mouse", "move the cursor to the first corner"},
    {"Esc, right click", "back to the main menu"},
};
constexpr HelpLine CHOOSE_LINES[] = {
    {"Arrow keys, mouse", "move the opposite corner; the frame follows"},
    {"Return, E, left click", "take the rectangle"},
    {"Esc, right click", "cancel: the font stays as it was"},
};
constexpr HelpLine PLACE_LINES[] = {
    {"Arrow keys, mouse", "move the frame to where it goes"},
    {"Return, P, left click", "copy or move the rectangle there"},
    {"PgDn, PgUp, Shift: one row", "other rows of the font: the frame goes along"},
    {"Home", "back to the rows 20 to 7F, the same"},
    {"Ctrl+G", "Go to a glyph: the frame's corner goes there"},
    {"Tab, Shift+Tab", "the next, previous glyph with dots, the same"},
    {"Esc, right click", "cancel: the font stays as it was"},
};
constexpr HelpLine SHARED_LINES[] = {
    {"Ctrl+Z", "undo the latest step"},
    {"Ctrl+Y, Ctrl+Shift+Z", "redo what the latest undo took back"},
    {"PgDn, PgUp", "the next or previous page of glyphs"},
    {"Shift+PgDn, Shift+PgUp", "one row on or back"},
    {"Home", "back to the rows 20 to 7F"},
    {"Ctrl+G", "Go to: B3 a number, U+2502 or A a character"},
    {"B3, 0xB3 at Go to", "a number: a glyph's place (PSF) or code (BDF)"},
    {"U+2502, A at Go to", "a character: by the font's table, else code"},
    {"Tab, Shift+Tab", "the next or previous glyph with dots"},
    {"Ctrl+U", "the glyph's Unicode codes: edit, Return stores"},
    {"F1", "help: the keys of the place it is pressed in"},
    {"F2", "the info line of the glyph under the cursor"},
    {"Shift+Esc, Shift+right click", "back to the main menu from anywhere"},
};

constexpr const char* TITLE_PREFIX = "Help: ";
constexpr const char* CLOSING = "Any key or click closes the help.";

// The page covers the canvas area, framed like a pull-down.
constexpr int16_t PAGE_TOP = UI_MENU_Y;
constexpr int16_t TEXT_X = 16;
constexpr int16_t TITLE_Y = 28;
constexpr int16_t LINE_HEIGHT = 10;
constexpr int16_t CLOSING_Y = 384;
constexpr int KEY_COLUMNS = 30;  // the descriptions start this many characters in
constexpr int KEY_GAP = 2;       // blanks at least after the keys: the page tells them apart so
constexpr int16_t WHAT_X = TEXT_X + KEY_COLUMNS * UI_CHAR_WIDTH;
constexpr int TEXT_COLUMNS = (GR_MAX_X - 2 * TEXT_X + 1) / UI_CHAR_WIDTH;  // 76
constexpr int16_t HEADING_COLOUR = GR_YELLOW;
constexpr int16_t KEY_COLOUR = GR_CYAN;
constexpr int16_t TEXT_COLOUR = GR_WHITE;

ShownPage shown(const char* title, std::vector<UiHelpLine> lines, std::span<const HelpLine> more) {
    for (const HelpLine& l : more) lines.push_back({l.keys, l.what});
    return {title, std::move(lines)};
}

// The places' pages, made once, in the order of the places of ui.h: the main
// menu's and the Edit bar's begin with their bars' commands.
const std::vector<ShownPage>& pages() {
    static const std::vector<ShownPage> made = [] {
        std::vector<UiHelpLine> edit = ui_bar_help(ae_edit_bar());
        for (const AeTransformKey& key : AE_TRANSFORM_KEYS) edit.push_back({key.keys, key.what});
        return std::vector<ShownPage>{
            shown("Main menu", ui_bar_help(shell_main_bar()), MAIN_LINES),
            shown("Dot", {}, DOT_LINES),
            shown("Edit", edit, EDIT_OTHER_LINES),
            shown("Edit: choosing the rectangle", {}, CHOOSE_LINES),
            shown("Edit: placing Copy or Move", {}, PLACE_LINES),
        };
    }();
    return made;
}

const ShownPage& shared() {
    static const ShownPage page = shown("At the main menu, in Dot and at the Edit bar", {}, SHARED_LINES);
    return page;
}

// Every text fits its column, and the page the height above the closing line.
bool fits(const ShownPage& p, size_t rows) {
    if (std::string_view(p.title).size() + std::string_view(TITLE_PREFIX).size() > TEXT_COLUMNS) return false;
    for (const UiHelpLine& line : p.lines)
        if (line.keys.size() > static_cast<size_t>(KEY_COLUMNS - KEY_GAP) ||
            std::string_view(line.what).size() > static_cast<size_t>(TEXT_COLUMNS - KEY_COLUMNS))
            return false;
    return p.lines.size() <= rows;
}

constexpr int IMAGE_BYTES = GR_IMAGE_HEADER + GR_PLANES * GR_ROW_BYTES * (GR_MAX_Y - PAGE_TOP + 1);

struct HelpState {
    uint8_t image[IMAGE_BYTES] = {};  // the canvas area while the page covers it
};
HelpState help;

void draw_text(int16_t x, int16_t y, const char* text, int16_t colour) {
    gr_set_color(colour);
    gr_text(x, y, text, 0);
}

// The lines of a page from row y on; the row after them.
int16_t draw_lines(const ShownPage& p, int16_t y) {
    for (const UiHelpLine& line : p.lines) {
        draw_text(TEXT_X, y, line.keys.c_str(), KEY_COLOUR);
        draw_text(WHAT_X, y, line.what, TEXT_COLOUR);
        y = static_cast<int16_t>(y + LINE_HEIGHT);
    }
    return y;
}

void draw_page(const ShownPage& p) {
    gr_fill_box(0, PAGE_TOP, GR_MAX_X, GR_MAX_Y, GR_BLACK, 0);
    ui_menu_frame(0, PAGE_TOP, GR_MAX_X, GR_MAX_Y);
    const std::string title = std::string(TITLE_PREFIX) + p.title;
    draw_text(TEXT_X, TITLE_Y, title.c_str(), HEADING_COLOUR);
    int16_t y = draw_lines(p, static_cast<int16_t>(TITLE_Y + 2 * LINE_HEIGHT));
    y = static_cast<int16_t>(y + LINE_HEIGHT);
    draw_text(TEXT_X, y, shared().title, HEADING_COLOUR);
    draw_lines(shared(), static_cast<int16_t>(y + LINE_HEIGHT));
    draw_text(TEXT_X, CLOSING_Y, CLOSING, TEXT_COLOUR);
}

// Waits for a key (any key, arrows too) or a click; mouse motion alone does
// not close the page. The key that closes it is used up: what is left of the
// Esc codes that Shift+Esc and Shift+right click queue (their first closes
// the page) is dropped, so that they close nothing below it.
InTask<> wait_for_key_or_click() {
    for (;;) {
        const uint16_t c = co_await in_key();
        if (in_key_read() || (c != IN_NONE && !in_is_motion(c))) break;
    }
    in_flush();
}

void append_lines(std::string* text, const ShownPage& p) {
    *text += p.title;
    *text += '\n';
    for (const UiHelpLine& line : p.lines)
        *text += "  " + line.keys + std::string(KEY_COLUMNS - line.keys.size(), ' ') + line.what + '\n';
}

}  // namespace

InTask<> ui_help(int16_t place) {
    if (place < 0 || place >= UI_HELP_PLACES) co_return;
    const int16_t colour = gr_text_colour();
    ptr_hide();
    gr_full_view();
    gr_get_image(0, PAGE_TOP, GR_MAX_X, GR_MAX_Y, help.image);
    draw_page(pages()[static_cast<size_t>(place)]);
    gr_set_color(colour);
    co_await wait_for_key_or_click();
    gr_put_image(0, PAGE_TOP, help.image);
    gr_restore_view();
    ptr_show();
}

InTask<bool> ui_help_key(uint16_t code, int16_t place) {
    if (code != IN_F1) co_return false;
    co_await ui_help(place);
    co_return true;
}

const char* ui_help_text() {
    static const std::string text = [] {
        std::string t;
        for (const ShownPage& p : pages()) {
            append_lines(&t, p);
            t += '\n';
        }
        append_lines(&t, shared());
        return t;
    }();
    return text.c_str();
}

const std::vector<UiHelpLine>& ui_shared_keys_help() { return shared().lines; }

bool ui_help_fits() {
    // Title, blank, the place's lines, blank, the shared heading and lines, blank.
    const size_t rows = static_cast<size_t>((CLOSING_Y - TITLE_Y) / LINE_HEIGHT - 4) - shared().lines.size();
    if (pages().size() != static_cast<size_t>(UI_HELP_PLACES)) return false;
    for (const ShownPage& p : pages())
        if (!fits(p, rows)) return false;
    return fits(shared(), shared().lines.size());
}
