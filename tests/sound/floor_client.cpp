// The floor client: libpulse's threaded main loop, one 10 ms stream fed on the server's requests.
#include "floor_client.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstdint>
#include <vector>

namespace sound_test {

namespace {

constexpr int kRate = 44100;
// A tenth of a second of sound: 44100 / 10 = 4410 frames per burst.
constexpr std::size_t kBurstFrames = kRate / 10;

// Wakes the thread blocked in pa_threaded_mainloop_wait, so the constructor's loops look at the
// context or stream state again after each change.
void signalLoop(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

} // namespace

// Connects synchronously under the main-loop lock; on any failure it returns early and leaves
// ready_ false, and the destructor releases whatever was created.
FloorClient::FloorClient() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        return;
    }
    // Taken before the loop starts, so no callback can run until the wait below releases the lock.
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "latency floor");
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { signalLoop(loop); }, loop_);
    if (pa_threaded_mainloop_start(loop_) < 0 ||
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_threaded_mainloop_unlock(loop_);
        return;
    }
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(context_);
        if (s == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(s)) {
            pa_threaded_mainloop_unlock(loop_);
            return;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
    stream_ = pa_stream_new(context_, "latency floor", &format, nullptr);
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* loop) { signalLoop(loop); }, loop_);
    pa_stream_set_write_callback(stream_, &FloorClient::onWrite, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // tlength is in bytes: 441 mono frames of 2 bytes each make 882 bytes, which is 10 ms at 44100
    // Hz.
    attr.tlength = static_cast<std::uint32_t>(kRate / 100 * 2); // 10 ms
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0) {
        pa_threaded_mainloop_unlock(loop_);
        return;
    }
    for (;;) {
        const pa_stream_state_t s = pa_stream_get_state(stream_);
        if (s == PA_STREAM_READY) {
            ready_ = true;
            break;
        }
        if (!PA_STREAM_IS_GOOD(s)) {
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    pa_threaded_mainloop_unlock(loop_);
}

// Callbacks are cleared before disconnecting, so the loop thread cannot call back into this object
// while it is being torn down; the lock is released before pa_threaded_mainloop_stop, which must
// not be called while holding it.
FloorClient::~FloorClient() {
    if (!loop_) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

// The lock keeps onWrite from reading burstLeft_ while it is set; the returned time is the moment
// the burst was armed.
FloorClient::Clock::time_point FloorClient::trigger() {
    pa_threaded_mainloop_lock(loop_);
    const auto now = Clock::now();
    burstLeft_ = kBurstFrames;
    pa_threaded_mainloop_unlock(loop_);
    return now;
}

void FloorClient::onWrite(pa_stream* s, std::size_t bytes, void* self) {
    auto* f = static_cast<FloorClient*>(self);
    // Starts zeroed, so once the burst runs out the rest of the request is silence; the size is
    // bytes / 2 because each sample takes 2 bytes.
    std::vector<std::int16_t> out(bytes / 2, 0);
    for (auto& sample : out) {
        if (f->burstLeft_ == 0) {
            break;
        }
        --f->burstLeft_;
        // The sign flips every 22 samples, giving a 44-sample period, about 1002 Hz at 44100 Hz;
        // phase_ carries over between requests and bursts.
        sample = (f->phase_++ / 22) % 2 ? 16000 : -16000; // a 1 kHz square wave
    }
    pa_stream_write(s, out.data(), out.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
}

} // namespace sound_test
