// Key translation for the window host: which host keys the system's keyboard
// has, and the scan and character codes they give. Printable characters come
// from the host's text input, so they arrive as the keyboard layout types them.
#include "platform/sdl/sdl_keys.h"

namespace {

struct NamedKey {
    SDL_Keycode key;
    uint16_t event;
};

// Keys that type no text.
constexpr NamedKey NAMED_KEYS[] = {
    {SDLK_UP, HOST_KEY_UP},         {SDLK_LEFT, HOST_KEY_LEFT},       {SDLK_RIGHT, HOST_KEY_RIGHT},
    {SDLK_DOWN, HOST_KEY_DOWN},     {SDLK_RETURN, HOST_KEY_RETURN},   {SDLK_KP_ENTER, HOST_KEY_RETURN},
    {SDLK_BACKSPACE, HOST_KEY_BS},  {SDLK_ESCAPE, HOST_KEY_ESC},      {SDLK_TAB, HOST_KEY_TAB},
    {SDLK_DELETE, HOST_KEY_DEL},    {SDLK_HOME, HOST_KEY_HOME},       {SDLK_PAGEUP, HOST_KEY_PGUP},
    {SDLK_PAGEDOWN, HOST_KEY_PGDN},    {SDLK_F1, host_function_key(1)},  {SDLK_F2, host_function_key(2)},
    {SDLK_F3, host_function_key(3)}, {SDLK_F4, host_function_key(4)}, {SDLK_F5, host_function_key(5)},
    {SDLK_F6, host_function_key(6)}, {SDLK_F7, host_function_key(7)}, {SDLK_F8, host_function_key(8)},
    {SDLK_F9, host_function_key(9)}, {SDLK_F10, host_function_key(10)},
};

}  // namespace

bool sdl_key_event(const SDL_Keysym& key, uint16_t* event) {
    for (const NamedKey& k : NAMED_KEYS)
        if (k.key == key.sym) {
            *event = k.event;
            return true;
        }
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        *event = host_key_event(0, HOST_CTRL_A + (key.sym - SDLK_a));
        return true;
    }
    return false;
}

bool sdl_text_event(char c, uint16_t* event) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < HOST_FIRST_PRINTABLE || byte > HOST_LAST_PRINTABLE) return false;
    *event = host_key_event(0, byte);
    return true;
}

uint8_t sdl_shift_state(Uint16 mod) {
    uint8_t state = 0;
    if (mod & KMOD_SHIFT) state |= HOST_SHIFT_BIT;
    if (mod & KMOD_CTRL) state |= HOST_CTRL_BIT;
    return state;
}
