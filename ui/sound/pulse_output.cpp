// The audio thread's side: the server connection and the stream that CueStream fills. Nothing
// here waits for the server: every question is answered through a callback on the loop's
// thread, so a slow, stuck or missing server never holds up the caller of wake().
#include "ui/sound/pulse_output.h"

#include "ui/sound/cue_stream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace sound {

namespace {

using Clock = std::chrono::steady_clock;

// The server asks for more each time this much of the stream has been played, so the audio
// thread wakes this often while anything sounds. On PipeWire the request size also sets the
// graph's cycle, how long a cue waits for it (see openStream).
constexpr int kRequestMs = 25;
constexpr int kPipeWireRequestMs = 20;
// On PipeWire the stream stays in the graph this much longer after the tail (see openStream).
constexpr int kPipeWireKeepMs = 3000;

// Why libpulse, fed this way: a plain libpulse client with a small stream sounds a cue after
// about its stream's length; Qt Multimedia's sink queued cues behind tens of milliseconds more
// and loads FFmpeg on Qt 6.8 and later, and SDL2's device keeps a thread waking every 12 ms for
// as long as it is open (docs/BENCHMARK.md has the figures). Here the server holds 500 ms of
// mix, so the audio thread may wake up late by nearly that much before anything is lost (busy
// neighbours held it up for hundreds of milliseconds on the build machine), and a new clip does
// not queue behind it: it is mixed into the part not yet played, from just past the server's
// read position, and that part is written again (PA_SEEK_RELATIVE_ON_READ, so that a write
// that arrives late delays the clip rather than cutting its head off). The read position is
// not asked for on the clip's way (a round trip that took tens of milliseconds under load): it
// is carried on from the server's last answer. PA_STREAM_EARLY_REQUESTS keeps the sink's own
// latency near the request size, so the read position stays close to what is heard on a
// hardware sink too.
//
// When nothing sounds the stream is corked: the server sends nothing and nothing here wakes.
// The server's connection stays open meanwhile (it costs no wake-up), so a cue after quiet only
// needs its write and the uncork: the read position of a corked stream stands still, and was
// asked for right after the cork.

class PulseOutput final : public AudioOutput, private StreamServer {
public:
    PulseOutput(std::shared_ptr<SharedQueue> queue, std::string name)
        : queue_(std::move(queue)), name_(std::move(name)), cues_(*this) {
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        loop_ = pa_threaded_mainloop_new();
        if (wakeFd_ < 0 || !loop_) {
            return;
        }
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        wakeEvent_ = api->io_new(api, wakeFd_, PA_IO_EVENT_INPUT, &PulseOutput::onWake, this);
        pa_threaded_mainloop_set_name(loop_, "quorvane-sound");
        running_ = wakeEvent_ && pa_threaded_mainloop_start(loop_) == 0;
    }

    ~PulseOutput() override {
        if (loop_) {
            if (running_) {
                // The loop's thread never waits for the server while it holds the lock, so
                // this returns promptly even with a stuck server.
                pa_threaded_mainloop_lock(loop_);
                disconnect();
                pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
                api->io_free(wakeEvent_);
                pa_threaded_mainloop_unlock(loop_);
                pa_threaded_mainloop_stop(loop_);
            } else if (wakeEvent_) {
                pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
                api->io_free(wakeEvent_);
            }
            pa_threaded_mainloop_free(loop_);
        }
        if (wakeFd_ >= 0) {
            close(wakeFd_);
        }
    }

    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    bool running() const { return running_; }

    void wake() override {
        const std::uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof one);
    }

private:
    // ---- StreamServer: what CueStream asks of the stream ----

    void append(std::span<const std::int16_t> frames) override {
        pa_stream_write(stream_, frames.data(), frames.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE);
    }

    void writeAheadOfRead(std::span<const std::int16_t> frames, std::size_t ahead) override {
        pa_stream_write(stream_, frames.data(), frames.size_bytes(), nullptr,
                        static_cast<std::int64_t>(ahead * kBytesPerFrame),
                        PA_SEEK_RELATIVE_ON_READ);
    }

    void cork(bool paused) override {
        if (pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }

    bool askTiming() override {
        pa_operation* op = pa_stream_update_timing_info(stream_, &PulseOutput::onTiming, this);
        if (op) {
            pa_operation_unref(op);
        }
        return op != nullptr;
    }

    std::optional<std::size_t> writableFrames() override {
        const std::size_t bytes = pa_stream_writable_size(stream_);
        if (bytes == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return bytes / kBytesPerFrame;
    }

    // ---- hand-over ----

    static void onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
        std::uint64_t count = 0;
        (void)!read(fd, &count, sizeof count);
        static_cast<PulseOutput*>(self)->takePending();
    }

    void takePending() {
        std::vector<SharedQueue::Pending> taken;
        bool connectAsked = false;
        {
            std::lock_guard lock(queue_->mutex);
            taken.swap(queue_->pending);
            connectAsked = std::exchange(queue_->connectAsked, false);
        }
        for (auto& next : taken) {
            cues_.add(std::move(next.clip), next.asked);
        }
        if (!cues_.hasWaiting() && !connectAsked) {
            return;
        }
        if (!context_) {
            connect();
        } else if (pa_context_get_state(context_) == PA_CONTEXT_READY && !stream_ &&
                   !serverAsked_) {
            openStream();
        } else {
            cues_.start(Clock::now());
        }
    }

    // ---- the server connection ----

    void connect() {
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, name_.c_str());
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "quorvane");
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
        context_ =
            pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), name_.c_str(), props);
        pa_proplist_free(props);
        if (!context_) {
            cues_.dropWaiting();
            return;
        }
        pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
        // No autospawn: a desktop without a running server plays silently.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            disconnect();
        }
    }

    static void onContextState(pa_context* c, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            // Which server it is decides the stream's request size: asked once, before the
            // stream is opened, long before the first cue.
            if (pa_operation* op = pa_context_get_server_info(c, &PulseOutput::onServerInfo, o)) {
                o->serverAsked_ = true;
                pa_operation_unref(op);
            } else {
                o->openStream();
            }
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // No server, or it went away: what sounded is let go and what waits is dropped;
            // the next clip connects afresh.
            o->disconnect();
            break;
        default:
            break;
        }
    }

    static void onServerInfo(pa_context* c, const pa_server_info* info, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        if (c != o->context_) {
            return;
        }
        o->serverAsked_ = false;
        // PipeWire's service names itself "PulseAudio (on PipeWire x.y.z)".
        o->onPipeWire_ =
            info && info->server_name && std::strstr(info->server_name, "PipeWire") != nullptr;
        if (!o->stream_) {
            o->openStream();
        }
    }

    void disconnect() {
        serverAsked_ = false;
        closeStream();
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        cues_.dropWaiting();
    }

    // ---- the stream ----

    void openStream() {
        const pa_sample_spec format{PA_SAMPLE_S16NE, kStreamRate, 1};
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
        stream_ = pa_stream_new_with_proplist(context_, "cues", &format, nullptr, props);
        pa_proplist_free(props);
        if (!stream_) {
            cues_.dropWaiting();
            return;
        }
        pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
        pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
        // The request size and how long the stream runs after the last cue differ by server.
        // PulseAudio rewrites what it has not played yet, so there a cue's place does not
        // depend on the request size, and 25 ms requests keep the wake-ups few.
        // PipeWire's PulseAudio service honours PA_SEEK_RELATIVE_ON_READ too, but pulls a
        // stream one graph cycle at a time and rewrites nothing already pulled, so a cue waits
        // for the next cycle there; and with PA_STREAM_EARLY_REQUESTS it takes the request size
        // as the stream's latency, the graph running at the smallest latency of its running
        // streams rounded down to a power of two. 25 ms requests make that 1,024 samples at
        // 48 kHz, and a cue waited up to two such cycles, well behind a plain client's 10 ms
        // stream. 10 ms requests (256 samples) were quicker still, but on a busy machine
        // (PipeWire without real-time priority) the graph then now and then lost a cycle of
        // this stream: a 5 ms hole in one cue in five. 20 ms requests run the graph at 512
        // samples while the stream runs, with no hole in a hundred cues under two busy loops,
        // and cues about as soon as the plain client's (ahead of it on PipeWire 0.3, a few
        // milliseconds behind on 1.4). PA_STREAM_ADJUST_LATENCY instead would ask
        // for the largest cycle (8,192 samples) and leave the graph's size to other streams.
        // A corked stream leaves the graph, and a cue after the uncork waits for it to join
        // again at the cycle the graph runs at meanwhile (1,024 samples when nothing else asks
        // for less): about twice a running stream's delay, which no request size shortened, and
        // a stream's own "node.latency" is not honoured there. Players hover from tile to tile
        // with pauses of a second or two, so on PipeWire the stream runs kPipeWireKeepMs past
        // its tail before it is corked; after that nothing wakes until the next cue.
        //
        // prebuf 0: the stream plays whatever is there and never waits to refill, so a late
        // write shortens nothing that comes after it.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(framesIn(kTargetMs) * kBytesPerFrame);
        attr.prebuf = 0;
        attr.minreq = static_cast<std::uint32_t>(
            framesIn(onPipeWire_ ? kPipeWireRequestMs : kRequestMs) * kBytesPerFrame);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(
                stream_, nullptr, &attr,
                static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS),
                nullptr, nullptr) < 0) {
            closeStream();
        }
    }

    void closeStream() {
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        cues_.lost();
    }

    static void onStreamState(pa_stream* s, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY:
            o->cues_.ready(Clock::now(),
                           o->onPipeWire_ ? kIdleTailMs + kPipeWireKeepMs : kIdleTailMs);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // The stream alone failed (its sink went away, say): the next clip opens another.
            o->closeStream();
            break;
        default:
            break;
        }
    }

    static void onTiming(pa_stream* s, int success, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        if (!o->stream_ || s != o->stream_) {
            return; // a question about a stream since closed
        }
        const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
        std::optional<TimingAnswer> answer;
        if (info && !info->read_index_corrupt) {
            answer = TimingAnswer{info->read_index / static_cast<std::int64_t>(kBytesPerFrame),
                                  info->write_index / static_cast<std::int64_t>(kBytesPerFrame),
                                  info->write_index_corrupt != 0,
                                  std::chrono::microseconds(pa_timeval_age(&info->timestamp))};
        }
        o->cues_.answered(answer, Clock::now());
    }

    static void onWrite(pa_stream* s, std::size_t bytes, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        if (s == o->stream_) {
            o->cues_.requested(bytes / kBytesPerFrame, Clock::now());
        }
    }

    std::shared_ptr<SharedQueue> queue_;
    std::string name_;
    int wakeFd_ = -1;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_io_event* wakeEvent_ = nullptr;
    bool running_ = false;

    // Everything below belongs to the loop's thread.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool serverAsked_ = false; // the server's name is asked for; the stream waits for it
    bool onPipeWire_ = false;
    CueStream cues_;
};

} // namespace

std::unique_ptr<AudioOutput> startPulseOutput(std::shared_ptr<SharedQueue> queue,
                                              std::string name) {
    auto output = std::make_unique<PulseOutput>(std::move(queue), std::move(name));
    if (!output->running()) {
        return nullptr;
    }
    return output;
}

} // namespace sound
