// The command bar every mode offers: its header band, and its commands taken
// as single keys or chosen from its pull-down under the band. Both, and the
// help made of them, come from the bar's table of commands.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "input/input.h"
#include "ui/ui.h"

namespace {

// A bar's table drives everything here: the prompt text, the key lookup, the help lines and the
// pull-down. ui_bar_poll turns a menu choice into the command's own key, so callers handle both
// alike through ui_bar_command. The pull-down uses one shared buffer, which ui_alloc_save_under
// must have provided before a menu opens.
struct BarState {
    uint8_t* save_under = nullptr;  // the screen behind the open pull-down; never freed
};
BarState bar_state;

constexpr const char* PROMPT_GAP = "  ";
constexpr char LABEL_BLANK = ' ';
constexpr char PROMPT_BLANK = '_';
constexpr const char* KEYS_GAP = ", ";

}  // namespace

// An existing buffer is zeroed and kept, so a repeated start needs no new allocation.
void ui_init_bar() {
    if (bar_state.save_under) std::memset(bar_state.save_under, 0, UI_SAVE_UNDER_BYTES);
}

int16_t ui_alloc_save_under() {
    if (!bar_state.save_under) bar_state.save_under = new (std::nothrow) uint8_t[UI_SAVE_UNDER_BYTES];
    return bar_state.save_under ? 1 : 0;
}

uint8_t* ui_save_under() { return bar_state.save_under; }

std::string ui_bar_prompt(const UiBar& bar) {
    std::string prompt;
    for (const UiCommand& c : bar.commands) {
        if (!prompt.empty()) prompt += PROMPT_GAP;
        // Blanks inside a label become underscores so that it reads as one item: "Mouse speed"
        // shows as "Mouse_speed".
        for (const char* p = c.label; *p; ++p) prompt += *p == LABEL_BLANK ? PROMPT_BLANK : *p;
    }
    return prompt;
}

const UiCommand* ui_bar_command(const UiBar& bar, uint16_t key) {
    for (const UiCommand& c : bar.commands)
        if (c.key == key) return &c;
    return nullptr;
}

std::vector<UiHelpLine> ui_bar_help(const UiBar& bar) {
    std::vector<UiHelpLine> lines;
    const char* last = nullptr;
    for (const UiCommand& c : bar.commands) {
        if (!c.help) continue;
        const std::string key(1, static_cast<char>(c.key));
        // Only neighbouring commands with equal help text share a line, as in "A, B"; a command
        // without help between them does not break the run.
        if (last && std::strcmp(last, c.help) == 0)
            lines.back().keys += KEYS_GAP + key;
        else
            lines.push_back({key, c.help});
        last = c.help;
    }
    return lines;
}

InTask<uint16_t> ui_bar_menu(const UiBar& bar) {
    std::vector<const char*> items;
    std::string hot_keys;
    for (const UiCommand& c : bar.commands) {
        items.push_back(c.label);
        hot_keys += static_cast<char>(c.key);
    }
    const auto count = static_cast<int16_t>(items.size());
    int16_t r = co_await ui_menu(count, items.data(), count, 0, UI_MENU_Y, bar_state.save_under, hot_keys.c_str());
    // hot_keys was filled in the order of the items, so the chosen index finds its key. A negative
    // result means no choice.
    co_return r < 0 ? IN_NONE : static_cast<uint8_t>(hot_keys[static_cast<size_t>(r)]);
}

void ui_bar_draw(const UiBar& bar) { ui_header(bar.title, ui_bar_prompt(bar).c_str(), bar.title_colour); }

InTask<uint16_t> ui_bar_poll(const UiBar& bar) {
    uint16_t c = co_await in_key();
    // Motion and function codes leave before in_upper, which is meant for typed keys.
    if (in_is_motion(c) || in_is_function_key(c)) co_return c;
    if (c == IN_ENTER) c = co_await ui_bar_menu(bar);
    co_return in_upper(c);
}
