// The least SDL2 program that does what the game's window does while a level stands still: a
// 320 x 240 RGB565 picture scaled three times into a window, ten frames a second, waiting for
// events in between. The desktop game's processor use is measured against it.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
    int scale = argc > 1 ? std::atoi(argv[1]) : 3;
    if (scale < 1 || scale > 10) scale = 3;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Window* window = SDL_CreateWindow("minimal-window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          320 * scale, 240 * scale, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 320, 240) : nullptr;
    if (texture == nullptr) return 1;
    static uint16_t picture[320 * 240];
    for (int i = 0; i < 320 * 240; ++i) picture[i] = 0xFFE0;  // yellow, easy to tell apart
    Uint32 next = SDL_GetTicks();
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return 0;
        }
        Uint32 now = SDL_GetTicks();
        if (static_cast<int32_t>(now - next) >= 0) {
            next = now + 100;
            SDL_UpdateTexture(texture, nullptr, picture, 320 * 2);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        int wait = static_cast<int>(static_cast<int32_t>(next - SDL_GetTicks()));
        SDL_WaitEventTimeout(nullptr, wait > 0 ? wait : 0);
    }
}
