// The floor of the sound tests' latency figures: a plain libpulse client that holds a 10 ms
// playback stream open, writing silence whenever the server asks, and plays a loud burst as
// soon as it is told to. Whatever a program's own sound path costs beyond this client's delay is
// that program's.
#pragma once

#include <chrono>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace sound_test {

class FloorClient {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to the server that PULSE_SERVER names (or the default one) and opens the stream;
    // ready() says whether it runs.
    FloorClient();
    ~FloorClient();
    FloorClient(const FloorClient&) = delete;
    FloorClient& operator=(const FloorClient&) = delete;

    bool ready() const { return ready_; }
    // Any thread: the next write the server asks for starts a 100 ms burst at half full scale.
    // Returns when it was asked.
    Clock::time_point trigger();

private:
    static void onWrite(pa_stream* s, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
    std::size_t burstLeft_ = 0; // frames of burst still to write; under the loop's lock
    std::size_t phase_ = 0;
};

} // namespace sound_test
