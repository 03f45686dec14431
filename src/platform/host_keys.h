// The keys every host delivers, named once: the script language's name of
// each, its key event, and what the window (SDL's key name) and the page
// (KeyboardEvent.key) call it. The script parser, the recorder, the window
// and the page all read this one table. Printable characters and CTRL with a
// letter are no rows: they are the event of their character (see host.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.h"

// The mouse buttons of a hold or release.
constexpr uint8_t HOST_BUTTON_LEFT = 0x01;
constexpr uint8_t HOST_BUTTON_RIGHT = 0x02;

struct HostKeyName {
    std::string_view script;       // "return": the step that types it
    uint16_t event;                // its key event
    const char* window = nullptr;  // SDL's name of the key ("Return"); null: the window has none
    const char* page = nullptr;    // KeyboardEvent.key ("Enter"); null: the page has none
    bool page_used = false;        // the editor uses it: the browser does nothing else with it
};

// The first row of a name or an event is the one that names it.
inline constexpr HostKeyName HOST_KEYS[] = {
    {"return", HOST_KEY_RETURN, "Return", "Enter", true},
    {"esc", HOST_KEY_ESC, "Escape", "Escape", true},
    {"bs", HOST_KEY_BS, "Backspace", "Backspace", true},
    {"tab", HOST_KEY_TAB, "Tab", "Tab", true},
    {"del", HOST_KEY_DEL, "Delete", "Delete", false},
    {"up", HOST_KEY_UP, "Up", "ArrowUp", true},
    {"left", HOST_KEY_LEFT, "Left", "ArrowLeft", true},
    {"right", HOST_KEY_RIGHT, "Right", "ArrowRight", true},
    {"down", HOST_KEY_DOWN, "Down", "ArrowDown", true},
    {"home", HOST_KEY_HOME, "Home", "Home", true},
    {"pgup", HOST_KEY_PGUP, "PageUp", "PageUp", true},
    {"pgdn", HOST_KEY_PGDN, "PageDown", "PageDown", true},
    {"f1", host_function_key(1), "F1", "F1", true},
    {"f2", host_function_key(2), "F2", "F2", false},
    {"f3", host_function_key(3), "F3", "F3", false},
    {"f4", host_function_key(4), "F4", "F4", false},
    {"f5", host_function_key(5), "F5", "F5", false},
    {"f6", host_function_key(6), "F6", "F6", false},
    {"f7", host_function_key(7), "F7", "F7", false},
    {"f8", host_function_key(8), "F8", "F8", false},
    {"f9", host_function_key(9), "F9", "F9", false},
    {"f10", host_function_key(10), "F10", "F10", false},
    // The window's second Return.
    {"return", HOST_KEY_RETURN, "Keypad Enter"},
};

constexpr const HostKeyName* host_key_named(std::string_view script) {
    for (const HostKeyName& key : HOST_KEYS)
        if (key.script == script) return &key;
    return nullptr;
}

constexpr const HostKeyName* host_key_of_event(uint16_t event) {
    for (const HostKeyName& key : HOST_KEYS)
        if (key.event == event) return &key;
    return nullptr;
}

// What `hold` and `release` name: a shift bit or a mouse button.
struct HostHoldName {
    std::string_view script;
    uint8_t shift_bits;
    uint8_t buttons;
};
inline constexpr HostHoldName HOST_HOLD_NAMES[] = {
    {"shift", HOST_SHIFT_BIT, 0},
    {"ctrl", HOST_CTRL_BIT, 0},
    {"left", 0, HOST_BUTTON_LEFT},
    {"right", 0, HOST_BUTTON_RIGHT},
};
