// Key translation for the window host: the keys of the one key table
// (platform/host_keys.h) by SDL's names of them. Printable characters come
// from the host's text input, so they arrive as the keyboard layout types them.
#include "platform/sdl/sdl_keys.h"

#include "platform/host_keys.h"

bool sdl_key_event(const SDL_Keysym& key, uint16_t* event) {
    for (const HostKeyName& k : HOST_KEYS)
        if (k.window && SDL_GetKeyFromName(k.window) == key.sym) {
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
