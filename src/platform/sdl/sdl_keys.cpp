// Key translation for the window host: which host keys the system's keyboard
// has, and the scan and character codes they give. Printable characters come
// from the host's text input, so they arrive as the keyboard layout types them.
#include "platform/sdl/sdl_keys.h"

namespace {

struct NamedKey {
    SDL_Keycode key;
    uint8_t scan;
    uint8_t character;
};

// Keys that type no text. The scan codes are the system keyboard's own; the
// poll looks at them only where the character code is 0.
constexpr NamedKey NAMED_KEYS[] = {
    {SDLK_UP, 0x3A, 0x00},     {SDLK_LEFT, 0x3B, 0x00},   {SDLK_RIGHT, 0x3C, 0x00},
    {SDLK_DOWN, 0x3D, 0x00},   {SDLK_RETURN, 0x1C, 0x0D}, {SDLK_KP_ENTER, 0x1C, 0x0D},
    {SDLK_BACKSPACE, 0x0E, 0x08}, {SDLK_ESCAPE, 0x00, 0x1B}, {SDLK_TAB, 0x0F, 0x09},
    {SDLK_DELETE, 0x39, 0x7F}, {SDLK_F1, 0x62, 0x00},     {SDLK_F2, 0x63, 0x00},
    {SDLK_F3, 0x64, 0x00},     {SDLK_F4, 0x65, 0x00},     {SDLK_F5, 0x66, 0x00},
    {SDLK_F6, 0x67, 0x00},     {SDLK_F7, 0x68, 0x00},     {SDLK_F8, 0x69, 0x00},
    {SDLK_F9, 0x6A, 0x00},     {SDLK_F10, 0x6B, 0x00},
};

constexpr uint8_t CTRL_A = 0x01;        // CTRL with a letter: 01h for A .. 1Ah for Z
constexpr char FIRST_PRINTABLE = 0x20;
constexpr char LAST_PRINTABLE = 0x7E;

uint16_t key_event(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

}  // namespace

bool sdl_key_event(const SDL_Keysym& key, uint16_t* event) {
    for (const NamedKey& k : NAMED_KEYS)
        if (k.key == key.sym) {
            *event = key_event(k.scan, k.character);
            return true;
        }
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        *event = key_event(0, static_cast<uint8_t>(CTRL_A + (key.sym - SDLK_a)));
        return true;
    }
    return false;
}

bool sdl_text_event(char c, uint16_t* event) {
    if (c < FIRST_PRINTABLE || c > LAST_PRINTABLE) return false;
    *event = key_event(0, static_cast<uint8_t>(c));
    return true;
}

uint8_t sdl_shift_state(Uint16 mod) {
    uint8_t state = 0;
    if (mod & KMOD_SHIFT) state |= SDL_KEYS_SHIFT_BIT;
    if (mod & KMOD_CTRL) state |= SDL_KEYS_CTRL_BIT;
    return state;
}
