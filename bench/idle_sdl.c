/* The reference for the idle benchmark: what a plain SDL program does while
 * it waits for the player. It waits up to 30 ms for each event and redraws
 * the whole 640 x 480 picture every 500 ms. */
#include <SDL2/SDL.h>
#include <string.h>

int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("idle_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   640, 480, 0);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  if (!w || !r || !t) return 1;
  static unsigned char picture[640 * 480 * 3];
  Uint32 last = 0;
  unsigned char shade = 0;
  for (;;) {
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, 30) && ev.type == SDL_QUIT) break;
    Uint32 now = SDL_GetTicks();
    if (now - last >= 500) {
      last = now;
      memset(picture, shade++, sizeof picture);
      SDL_UpdateTexture(t, NULL, picture, 640 * 3);
      SDL_RenderClear(r);
      SDL_RenderCopy(r, t, NULL, NULL);
      SDL_RenderPresent(r);
    }
  }
  SDL_Quit();
  return 0;
}
