// The latency benchmark's target window: two 50-pixel squares where the game has its first two
// tiles, each reporting the pointer's entry. Shared by the floor clients.
#pragma once

#include <X11/Xlib.h>

namespace sound_bench {

// Opens and maps the window on the display; EnterNotify events then arrive for either square.
inline void openEntrySquares(Display* dpy) {
    const int screen = DefaultScreen(dpy);
    const Window top = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 200, 200, 500, 500, 0,
                                           BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    for (int i = 0; i < 2; ++i) {
        const Window square = XCreateSimpleWindow(dpy, top, 50 * i, 0, 50, 50, 0,
                                                  BlackPixel(dpy, screen), BlackPixel(dpy, screen));
        XSelectInput(dpy, square, EnterWindowMask);
    }
    XMapSubwindows(dpy, top);
    XMapWindow(dpy, top);
    XFlush(dpy);
}

} // namespace sound_bench
