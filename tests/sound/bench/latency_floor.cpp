// The floor of the latency benchmark: a window with two 50-pixel squares where the game has its
// first two tiles, and a plain libpulse client with a 10 ms stream that starts a loud burst as
// soon as the pointer enters either square. Runs until it is killed.
#include "entry_squares.h"
#include "floor_client.h"

#include <X11/Xlib.h>

#include <cstdio>

int main() {
    sound_test::FloorClient client;
    if (!client.ready()) {
        std::fprintf(stderr, "latency_floor: no audio server\n");
        return 1;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "latency_floor: no display\n");
        return 1;
    }
    sound_bench::openEntrySquares(dpy);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == EnterNotify) {
            client.trigger();
        }
    }
}
