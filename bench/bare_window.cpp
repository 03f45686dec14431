// The reference for the window host's start: the least an SDL2 program does
// to show a window of the same size the same way (the window's surface, no
// renderer, the same hints), then it waits for events until it is closed.
//
//   kalmo_bench_bare_window [WIDTH HEIGHT]   (default 640 400, kalmo --scale 1)
#include <SDL.h>

#include <cstdlib>

namespace {

constexpr int DEFAULT_WIDTH = 640;
constexpr int DEFAULT_HEIGHT = 400;
constexpr int STATUS_NO_WINDOW = 2;

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : DEFAULT_WIDTH;
    const int height = argc > 2 ? std::atoi(argv[2]) : DEFAULT_HEIGHT;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return STATUS_NO_WINDOW;
    SDL_Window* window = SDL_CreateWindow("bare SDL2 window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, 0);
    if (!window) return STATUS_NO_WINDOW;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return STATUS_NO_WINDOW;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    for (SDL_Event event; SDL_WaitEvent(&event);)
        if (event.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}
