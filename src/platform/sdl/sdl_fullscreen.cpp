// F11's full screen, with or without a window manager.
#include "platform/sdl/sdl_fullscreen.h"

#include <SDL_syswm.h>

namespace {

struct Fullscreen {
    bool covering = false;  // covers its display by itself (no window manager)
    SDL_Rect windowed{};    // where the window was, and how large, before
};
Fullscreen fullscreen;

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KALMO_HAVE_X11)
// A window manager of today announces itself on the root window
// (_NET_SUPPORTING_WM_CHECK, from the desktop's window-manager conventions).
bool x11_window_manager(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                    &type, &format, &items, &left, &data) == Success &&
                 items > 0;
    if (data) XFree(data);
    return found;
}
#endif

// True when something other than the program puts its window into full
// screen: a window manager under X11, the compositor elsewhere.
bool window_manager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(KALMO_HAVE_X11)
    if (info.subsystem == SDL_SYSWM_X11) return x11_window_manager(info.info.x11.display);
#endif
    return true;
}

void cover_display(SDL_Window* window) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    SDL_GetWindowPosition(window, &fullscreen.windowed.x, &fullscreen.windowed.y);
    SDL_GetWindowSize(window, &fullscreen.windowed.w, &fullscreen.windowed.h);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    fullscreen.covering = true;
}

void uncover_display(SDL_Window* window) {
    SDL_SetWindowSize(window, fullscreen.windowed.w, fullscreen.windowed.h);
    SDL_SetWindowPosition(window, fullscreen.windowed.x, fullscreen.windowed.y);
    SDL_SetWindowBordered(window, SDL_TRUE);
    fullscreen.covering = false;
}

}  // namespace

void sdl_fullscreen_toggle(SDL_Window* window) {
    if (!window) return;
    if (fullscreen.covering) {
        uncover_display(window);
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowFullscreen(window, 0);  // the window manager gives the window back as it was
    } else if (window_manager(window)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        cover_display(window);
    }
}
