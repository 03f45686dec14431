// The window's mouse capture and the motion fed to the mouse driver.
#include "platform/sdl/sdl_mouse.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/sdl/sdl_present.h"

namespace {

constexpr const char* HINT_RELEASED = " - click to capture the mouse";
constexpr const char* HINT_CAPTURED = " - Ctrl+F10 releases the mouse";
constexpr SDL_Keycode RELEASE_KEY = SDLK_F10;

struct Mouse {
    bool captured = false;
    bool relative = false;           // SDL's relative mode is on (else the fallback grab)
    bool said_no_relative = false;   // the line about the fallback was written
    SDL_Window* window = nullptr;
};
Mouse mouse;

}  // namespace

bool sdl_mouse_captured() { return mouse.captured; }

void sdl_mouse_capture(SDL_Window* window) {
    if (mouse.captured || !window) return;
    mouse.window = window;
    mouse.relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    if (!mouse.relative) {
        // Without relative motion the pointer is still held in the window and
        // hidden; its motion then stops at the window's edges.
        if (!mouse.said_no_relative)
            std::fprintf(stderr, "kalmo: the window system gives no relative mouse motion (%s); "
                                 "the mouse is held in the window instead\n", SDL_GetError());
        mouse.said_no_relative = true;
        SDL_SetWindowGrab(window, SDL_TRUE);
        SDL_ShowCursor(SDL_DISABLE);
    }
    mouse.captured = true;
    sdl_present_set_mouse_hint(HINT_CAPTURED);
}

bool sdl_mouse_release() {
    sdl_present_set_mouse_hint(HINT_RELEASED);
    if (!mouse.captured) return false;
    if (mouse.relative) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    } else {
        SDL_SetWindowGrab(mouse.window, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }
    mouse.captured = false;
    return true;
}

bool sdl_mouse_is_release_key(const SDL_Keysym& key) {
    return key.sym == RELEASE_KEY && (key.mod & KMOD_CTRL);
}
