// Measures, from outside a program, the delay from a pointer entering one of its first two
// tiles to the first loud sample of the cue at the audio server's sink.
//
//   latency_probe [--server=pulseaudio|pipewire] [--quiet-ms=N] EVENTS COMMAND [ARG...]
//
// Starts a private audio server with a null sink (PulseAudio by default, or PipeWire with its
// PulseAudio service) and records its monitor, time-stamping each fragment on arrival: in 2 ms
// fragments on PulseAudio; on PipeWire the recorder gets no less than the graph's default
// 1024-sample quantum, so that it never sets the graph's size for the program; starts COMMAND on
// the current X display (run it on one without a window manager: its first mapped top-level window
// is taken as the program's) with that server; waits for the window and 2 s more; then moves the
// pointer with XTest onto the tile at (25, 25) or (75, 25) of the window, in turn, and times the
// first sample at or above -40 dBFS after each move. EVENTS moves after 1.5 s of silence ("cold";
// --quiet-ms sets another length),
// then EVENTS moves 100 ms after the last cue was heard to its end ("warm"). Prints
// "cold_ms=a,b,... warm_ms=a,b,..."; a cue not heard within 2 s counts as 2000.
#include "pulse_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kThreshold = 328;

std::size_t samplesFor(std::chrono::milliseconds ms) {
    return static_cast<std::size_t>(ms.count()) * sound_test::kRecordRate / 1000;
}

// Waits until the recording has been silent for `quiet` after anything loud (at most 10 s).
void waitQuiet(const sound_test::MonitorRecorder& rec, std::chrono::milliseconds quiet) {
    const std::size_t from = rec.size();
    rec.waitFor(
        [from, quiet](const std::vector<std::int16_t>& s) {
            const auto span = sound_test::loudSpan(s, kThreshold, from);
            return s.size() >= (span.empty() ? from : span.last) + samplesFor(quiet);
        },
        10s);
}

std::string joined(const std::vector<double>& v) {
    std::string out;
    for (double x : v) {
        char b[32];
        std::snprintf(b, sizeof b, "%s%.1f", out.empty() ? "" : ",", x);
        out += b;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    auto kind = sound_test::ServerKind::PulseAudio;
    auto quiet = 1500ms;
    for (; argc > 1 && std::string_view(argv[1]).starts_with("--"); --argc, ++argv) {
        const std::string_view option(argv[1]);
        if (option.starts_with("--server=")) {
            const auto named = sound_test::serverKindNamed(option.substr(9));
            if (!named) {
                std::fprintf(stderr, "unknown server: %s\n", argv[1] + 9);
                return 2;
            }
            kind = *named;
        } else if (option.starts_with("--quiet-ms=") && std::atoi(argv[1] + 11) > 0) {
            quiet = std::chrono::milliseconds(std::atoi(argv[1] + 11));
        } else {
            std::fprintf(stderr, "unknown option: %s\n", argv[1]);
            return 2;
        }
    }
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: latency_probe [--server=pulseaudio|pipewire] [--quiet-ms=N] EVENTS COMMAND "
            "[ARG...]\n");
        return 2;
    }
    const int events = std::atoi(argv[1]);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int ev = 0, er = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &ev, &er, &major, &minor)) {
        std::fprintf(stderr, "no XTest\n");
        return 1;
    }
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    XTestFakeMotionEvent(dpy, screen, 1, 1, CurrentTime); // away from any window
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    sound_test::PulseServer server(kind);
    if (!server.running()) {
        std::fprintf(stderr, "no private %s server: %s\n", sound_test::serverName(kind),
                     server.error().c_str());
        return 1;
    }
    sound_test::MonitorRecorder rec;
    if (!rec.start(2)) {
        std::fprintf(stderr, "parec recorded nothing\n");
        return 1;
    }

    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
            _exit(127);
        }
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    Window target = 0;
    const auto start = Clock::now();
    while (!target && Clock::now() - start < 20s) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect && e.xmap.event == root) {
                target = e.xmap.window;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    if (!target) {
        std::fprintf(stderr, "no window\n");
        kill(pid, SIGKILL);
        return 1;
    }
    std::this_thread::sleep_for(2s); // the program settles; its sound system connects
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, target, root, 0, 0, &x, &y, &child);

    int tile = 0;
    auto measure = [&] {
        const std::size_t from = rec.size();
        const int tx = x + 25 + 50 * tile;
        tile = 1 - tile;
        const auto asked = Clock::now();
        XTestFakeMotionEvent(dpy, screen, tx, y + 25, CurrentTime);
        XFlush(dpy);
        std::optional<Clock::time_point> heard;
        rec.waitFor(
            [&](const std::vector<std::int16_t>&) {
                heard = rec.firstLoudArrival(from, kThreshold);
                return heard.has_value();
            },
            2s);
        return heard ? std::chrono::duration<double, std::milli>(*heard - asked).count() : 2000.0;
    };
    // The first move after start-up is neither: the program's first cue.
    waitQuiet(rec, 500ms);
    measure();
    std::vector<double> cold;
    std::vector<double> warm;
    for (int i = 0; i < events; ++i) {
        waitQuiet(rec, quiet);
        cold.push_back(measure());
    }
    for (int i = 0; i < events; ++i) {
        waitQuiet(rec, 100ms);
        warm.push_back(measure());
    }
    // Printed before the program is ended: one that ignores SIGTERM is killed after 3 s.
    std::printf("cold_ms=%s warm_ms=%s\n", joined(cold).c_str(), joined(warm).c_str());
    std::fflush(stdout);
    kill(pid, SIGTERM);
    for (int i = 0; i < 300 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(dpy);
    return 0;
}
