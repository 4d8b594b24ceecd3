// The latency benchmark's other candidate: the floor's window, with its burst played through
// SDL2's audio device (512-frame buffer, 44100 Hz mono) instead of a plain libpulse stream, so
// that SDL2's delay can be set beside the floor's. Runs until it is killed.
#include "entry_squares.h"
#include <SDL.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>

namespace {

int burstLeft = 0; // under SDL's audio lock
unsigned phase = 0;

void fill(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) {
        out[i] = 0;
        if (burstLeft > 0) {
            --burstLeft;
            out[i] = (phase++ / 22) % 2 ? 16000 : -16000;
        }
    }
}

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "latency_floor_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        std::fprintf(stderr, "latency_floor_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(dev, 0);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        return 1;
    }
    sound_bench::openEntrySquares(dpy);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == EnterNotify) {
            SDL_LockAudioDevice(dev);
            burstLeft = 4410;
            SDL_UnlockAudioDevice(dev);
        }
    }
}
