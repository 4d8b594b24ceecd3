// The sound system: the embedded cue clips, and one PulseAudio playback stream into which the
// audio client's own thread mixes every sounding clip.
//
// Why one mixed stream: a stream per clip would cost a round trip to the server before each
// clip could start, and a fixed limit on how many sound at once. A mixer needs one stream, lets
// any clip overlap any other (itself too), and adding a clip to it is a few pointer copies.
// Everything that talks to the server runs on libpulse's threaded main loop and never waits for
// an answer, so a slow, stuck or missing audio server can never hold up the caller's thread,
// which only appends to a list and writes to an eventfd.
#include "ui/sound/sound_system.h"

#include "ui/sound/mixer.h"
#include "ui/sound/wave_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sound {

using Clock = std::chrono::steady_clock;

// ------------------------------------------------------------------------------------------
// Hand-over from the calling thread to the audio thread.

struct SharedQueue {
    // A cue's clip, ready to play; or the bytes of a WAVE file, decoded on the audio thread so
    // that the caller returns at once.
    struct Pending {
        std::shared_ptr<const Clip> clip;
        QByteArray wave;
        Clock::time_point asked;
    };
    std::mutex mutex;
    std::vector<Pending> pending;
    bool connectAsked = false;
};

namespace {

// Clips asked for while the audio thread cannot take them (a stalled server) are dropped
// beyond this many rather than piling up, and a clip that could not start within kStaleAfter
// of being asked for (a server that stalled, or is still being reached) is dropped: a cue that
// late would belong to nothing on the screen.
constexpr std::size_t kMaxPending = 64;
constexpr auto kStaleAfter = std::chrono::milliseconds(1000);

// The stream: mono, 16 bits, 44100 Hz; the server converts to its sink's format.
constexpr int kRate = 44100;
constexpr std::size_t kBytesPerFrame = 2;
constexpr std::size_t frames(int ms) {
    return static_cast<std::size_t>(ms) * kRate / 1000;
}

// How the stream is fed (see PulseOutput for why and for the measured figures):
// - the server holds kTargetMs of mix ahead of playback and asks for more each time
//   kRequestMs of it has been played, so the audio thread wakes every kRequestMs while
//   anything sounds, and a late wake-up has kTargetMs − kRequestMs to spare;
// - a clip asked for while the stream runs is mixed into the part that has not been played
//   yet, from kMarginMs past the server's read position on, and that part is written again;
// - the stream is paused (corked) once kIdleTailMs of silence has followed the last clip.
constexpr int kTargetMs = 500;
constexpr int kRequestMs = 25;
// On PipeWire's PulseAudio service (see openStream).
constexpr int kPipeWireRequestMs = 10;
constexpr int kMarginMs = 2;
constexpr int kIdleTailMs = kTargetMs + 100;
// On PipeWire the stream stays in the graph this much longer after the tail (see feed).
constexpr int kPipeWireKeepMs = 3000;
// How old the server's last reading of its read position may grow while the stream runs.
constexpr auto kReadingAge = std::chrono::milliseconds(100);
// The mix kept of what was written, for rewriting what is still queued at the server.
constexpr std::size_t kHistoryFrames = frames(2 * kTargetMs);

std::shared_ptr<const Clip> clipFromWave(QByteArrayView bytes) {
    const auto wave = parseWave(std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (!wave || wave->frames() == 0) {
        return nullptr;
    }
    auto clip = std::make_shared<Clip>();
    clip->samples = decodeMono(*wave);
    clip->sampleRate = wave->sampleRate;
    return clip;
}

const char* cueFile(engine::SoundCue cue) {
    switch (cue) {
    case engine::SoundCue::Click:
        return ":/sounds/click.wav";
    case engine::SoundCue::Hover:
        return ":/sounds/hover.wav";
    case engine::SoundCue::Deselect:
        return ":/sounds/deselect.wav";
    case engine::SoundCue::Swap:
        return ":/sounds/swap.wav";
    case engine::SoundCue::InvalidSwap:
        return ":/sounds/invalid_swap.wav";
    case engine::SoundCue::Removal:
        return ":/sounds/removal.wav";
    case engine::SoundCue::Victory:
        return ":/sounds/victory.wav";
    }
    return "";
}

std::int16_t toSample(float x) {
    return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

// ------------------------------------------------------------------------------------------
// The audio thread's side: the mixer and the stream it feeds.
//
// Why libpulse, fed this way. Measured with scripts/bench on this project's 2-core virtual build
// machine (other builds running) at a PulseAudio null sink: from an XTest pointer move onto a
// tile to the first sample at the sink's monitor, median [min-max] of 8 moves, in ms:
//
//   means                                          after quiet        100 ms after a cue
//   a plain libpulse client with a 10 ms stream    10.6 [9.1-12.4]    10.6 [9.4-11.2]
//   Qt Multimedia's QAudioSink, fed 60 ms ahead    83.5 [83.1-128.8]  125.9 [123.2-163.1]
//     every 40 ms (the code before this one)
//   SDL2's audio device, 512-frame buffer          15.2 [12.4-63.7]   17.7 [14.3-24.8]
//   this stream                                     2.8 [1.6-38.6]     4.8 [3.5-84.5]
//   this stream, both cores kept busy               5.0 [1.6-15.5]     4.4 [3.1-5.8]
//
// Qt Multimedia also loads FFmpeg on Qt 6.8 and later, which prints lines at every start, and
// SDL2 keeps its thread waking every 12 ms for as long as its device is open.
//
// The latency no longer depends on the buffer. The server holds 500 ms of mix and asks for more
// each time 25 ms of it has been played, so the audio thread may wake up to 475 ms late before
// anything is lost (on this machine busy neighbours held it up for as long as 380 ms: 40 and
// 150 ms buffers played gaps of silence); and a new clip does not queue behind that buffer but
// is mixed into the part not yet played, from 2 ms past the server's read position, and that
// part is written again (PA_SEEK_RELATIVE_ON_READ, so that a write that arrives late delays the
// clip rather than cutting its head off). The read position is not asked for on the clip's
// way: it is carried on from the server's last answer by the time since (while the stream
// runs the server reads at the stream's rate), and asked for again after the write, and every
// 100 ms while anything sounds. A clip thus costs one wake-up of this thread and one write, like
// the plain client's; an estimate that is off only repeats or skips as much of the sound already
// queued (the clip itself still lands kMarginMs past where the server reads), and the next
// answer sets it right. PA_STREAM_EARLY_REQUESTS keeps
// the sink's own latency near the 25 ms request size, so the read position stays close to what is
// heard on a hardware sink too.
//
// When nothing sounds the stream is corked: the server sends nothing and nothing here wakes.
// The server's connection stays open meanwhile (it costs no wake-up), so a cue after quiet only
// needs its write and the uncork: the read position of a corked stream stands still, and was
// asked for right after the cork.

class PulseOutput {
public:
    PulseOutput(std::shared_ptr<SharedQueue> queue, std::string name)
        : queue_(std::move(queue)), name_(std::move(name)) {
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

    ~PulseOutput() {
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

    // Any thread: makes the audio thread look at the queue. Never blocks.
    void wake() {
        const std::uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof one);
    }

private:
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
            if (waiting_.size() >= kMaxPending) {
                break;
            }
            if (std::shared_ptr<const Clip> clip =
                    next.clip ? std::move(next.clip) : clipFromWave(next.wave)) {
                waiting_.push_back({std::move(clip), next.asked});
            }
        }
        if (waiting_.empty() && !connectAsked) {
            return;
        }
        if (!context_) {
            connect();
        } else if (pa_context_get_state(context_) == PA_CONTEXT_READY && !stream_ &&
                   !serverAsked_) {
            openStream();
        } else {
            startWaiting();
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
            waiting_.clear();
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
        waiting_.clear();
    }

    // ---- the stream ----

    void openStream() {
        const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
        stream_ = pa_stream_new_with_proplist(context_, "cues", &format, nullptr, props);
        pa_proplist_free(props);
        if (!stream_) {
            waiting_.clear();
            return;
        }
        pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
        pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
        // The request size differs by server. PipeWire's PulseAudio service honours
        // PA_SEEK_RELATIVE_ON_READ as PulseAudio does, but pulls a stream one graph cycle at a
        // time and rewrites nothing already pulled, so a cue waits for the next cycle there; and
        // with PA_STREAM_EARLY_REQUESTS it takes the request size as the stream's latency, the
        // graph running at the smallest latency of its running streams rounded down to a power
        // of two. With 25 ms requests that is 1,024 samples at 48 kHz, and a cue was heard two
        // such cycles after it was asked for, well behind a plain client's 10 ms stream (see the
        // benchmark figures, measured with a recorder that does not set the graph's size).
        // With 10 ms requests the graph runs at 256 samples while anything sounds and at no
        // cost once the stream is corked (a corked stream asks nothing of the graph), and the
        // thread wakes every 10 ms while anything sounds. 20 ms requests (a 512-sample graph)
        // kept warm cues ahead of the plain client on PipeWire 0.3 but not on 1.4, whose plain
        // client is faster.
        // A cue after quiet waits there for the corked stream to join the graph again, about
        // two cycles of the size the graph runs at meanwhile, which no request size shortened.
        // PulseAudio rewrites what it has not played yet, so there the cue's place does not
        // depend on the request size, and 25 ms requests keep its wake-ups few.
        //
        // prebuf 0: the stream plays whatever is there and never waits to refill, so a late
        // write shortens nothing that comes after it.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(frames(kTargetMs) * kBytesPerFrame);
        attr.prebuf = 0;
        attr.minreq = static_cast<std::uint32_t>(
            frames(onPipeWire_ ? kPipeWireRequestMs : kRequestMs) * kBytesPerFrame);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        corked_ = true;
        streamReady_ = false;
        written_ = 0;
        skew_ = 0;
        // A new stream is corked with nothing read and nothing written.
        reading_ = Reading{0, Clock::now()};
        seekTo_.reset();
        historyStart_ = 0;
        history_.clear();
        mixer_ = std::make_unique<Mixer>(kRate);
        if (pa_stream_connect_playback(
                stream_, nullptr, &attr,
                static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS),
                nullptr, nullptr) < 0) {
            closeStream();
            waiting_.clear();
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
        streamReady_ = false;
        timingAsked_ = false;
        reaskAfterCork_ = false;
        reading_.reset();
    }

    static void onStreamState(pa_stream* s, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY:
            o->streamReady_ = true;
            o->startWaiting();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // The stream alone failed (its sink went away, say): the next clip opens another.
            o->closeStream();
            o->waiting_.clear();
            break;
        default:
            break;
        }
    }

    // Starts the waiting clips from where the server reads now, carried on from its last answer.
    // Without an answer to go by (right after a cork, or once an answer failed) they wait for
    // the one asked for.
    void startWaiting() {
        if (waiting_.empty() || !streamReady_) {
            return;
        }
        if (!reading_) {
            askTiming();
            if (!timingAsked_) {
                append();
            }
            return;
        }
        if (corked_) {
            // A corked stream reads nothing until the uncork that follows this write.
            place(static_cast<std::uint64_t>(std::max<std::int64_t>(reading_->read, 0)), 0);
        } else {
            const auto since = std::min<Clock::duration>(Clock::now() - reading_->at, kStaleAfter);
            const auto late = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(since).count() * kRate /
                1'000'000);
            const std::uint64_t ahead = frames(kMarginMs);
            place(static_cast<std::uint64_t>(std::max<std::int64_t>(reading_->read, 0)) + late +
                      ahead,
                  ahead);
        }
        // The write moved the server's positions against the mix's: ask where they stand now.
        reading_.reset();
        askTiming();
    }

    // Asks where the server reads; one question at a time.
    void askTiming() {
        if (timingAsked_ || !stream_ || !streamReady_) {
            return;
        }
        if (pa_operation* op =
                pa_stream_update_timing_info(stream_, &PulseOutput::onTiming, this)) {
            timingAsked_ = true;
            pa_operation_unref(op);
        }
    }

    static void onTiming(pa_stream* s, int success, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        o->timingAsked_ = false;
        if (!o->stream_ || s != o->stream_) {
            return;
        }
        if (std::exchange(o->reaskAfterCork_, false)) {
            o->askTiming(); // this answer was asked for before the cork
            return;
        }
        const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
        if (!info || info->read_index_corrupt || info->read_index < 0) {
            o->reading_.reset();
            o->append();
            return;
        }
        // An answer to a question asked before the last rewrite reckons the write position
        // without it: it tells nothing about the mix's positions now. Ask again.
        if (info->write_index_corrupt) {
            o->reading_.reset();
            o->askTiming();
            return;
        }
        // Where the server's stream positions and this mix's differ (by how much later than
        // reckoned earlier clips landed), from the server's write position.
        o->skew_ = info->write_index / static_cast<std::int64_t>(kBytesPerFrame) -
                   static_cast<std::int64_t>(o->written_);
        // The reading stands for the moment the server made it: a corked stream has read
        // nothing since, a running one has read on at its rate (a busy machine may hold this
        // thread up for a while before it sees the answer).
        const auto age = std::chrono::microseconds(
            o->corked_ ? 0 : std::min<pa_usec_t>(pa_timeval_age(&info->timestamp), 2'000'000));
        o->reading_ =
            Reading{info->read_index / static_cast<std::int64_t>(kBytesPerFrame) - o->skew_,
                    Clock::now() - age};
        o->startWaiting();
    }

    // Without the server's read position: the waiting clips start after what was written.
    void append() {
        for (const Waiting& w : waiting_) {
            mixer_->add(w.clip);
        }
        waiting_.clear();
        idleFrames_ = 0;
        uncork();
    }

    // Starts the waiting clips at frame `at` of the mix, reckoned to lie `ahead` frames past
    // where the server will read when the write arrives: their heads are mixed into the part
    // already written from there on, which is written again; the rest follows. The server
    // puts that write `ahead` past where it reads when it arrives (PA_SEEK_RELATIVE_ON_READ), so
    // a write later than reckoned never cuts a clip's head: the clip starts that much later
    // (the sound already playing repeats as much), and the server's positions run on by that
    // much more than the mix's.
    void place(std::uint64_t at, std::uint64_t ahead) {
        const auto now = Clock::now();
        std::erase_if(waiting_, [now](const Waiting& w) { return now - w.asked > kStaleAfter; });
        if (waiting_.empty()) {
            return;
        }
        at = std::max(at, historyStart_);
        if (at >= written_) {
            // The server has played all that was written (the stream ran dry): go on from
            // where it reads.
            history_.clear();
            historyStart_ = at;
            written_ = at;
            seekTo_ = ahead;
            for (const Waiting& w : waiting_) {
                mixer_->add(w.clip);
            }
        } else {
            const auto n = static_cast<std::size_t>(written_ - at);
            const auto offset = static_cast<std::size_t>(at - historyStart_);
            scratchFloat_.resize(n);
            for (const Waiting& w : waiting_) {
                Mixer head(kRate, 1);
                head.add(w.clip);
                head.render(std::span(scratchFloat_), 1);
                for (std::size_t i = 0; i < n; ++i) {
                    history_[offset + i] += scratchFloat_[i];
                }
                mixer_->add(w.clip, n);
            }
            scratchInt_.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                history_[offset + i] = std::clamp(history_[offset + i], -1.0f, 1.0f);
                scratchInt_[i] = toSample(history_[offset + i]);
            }
            pa_stream_write(stream_, scratchInt_.data(), n * kBytesPerFrame, nullptr,
                            static_cast<std::int64_t>(ahead * kBytesPerFrame),
                            PA_SEEK_RELATIVE_ON_READ);
        }
        waiting_.clear();
        idleFrames_ = 0;
        const std::size_t writable = pa_stream_writable_size(stream_);
        if (writable != static_cast<std::size_t>(-1) && writable >= kBytesPerFrame) {
            feed(writable / kBytesPerFrame);
        }
        uncork();
    }

    void uncork() {
        if (corked_) {
            corked_ = false;
            if (pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
        }
    }

    static void onWrite(pa_stream* s, std::size_t bytes, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        if (s == o->stream_ && bytes >= kBytesPerFrame) {
            o->feed(bytes / kBytesPerFrame);
            // While anything sounds, the reading a clip would start from is kept fresh.
            if (!o->corked_ && (!o->reading_ || Clock::now() - o->reading_->at > kReadingAge)) {
                o->askTiming();
            }
        }
    }

    // Writes the next `count` frames of the mix; corks the stream once the mix has been
    // silent for a while.
    void feed(std::size_t count) {
        scratchFloat_.resize(count);
        mixer_->render(std::span(scratchFloat_), 1);
        history_.insert(history_.end(), scratchFloat_.begin(), scratchFloat_.end());
        if (history_.size() > kHistoryFrames) {
            const std::size_t drop = history_.size() - kHistoryFrames;
            history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
            historyStart_ += drop;
        }
        scratchInt_.resize(count);
        std::transform(scratchFloat_.begin(), scratchFloat_.end(), scratchInt_.begin(), toSample);
        if (seekTo_) {
            pa_stream_write(stream_, scratchInt_.data(), count * kBytesPerFrame, nullptr,
                            static_cast<std::int64_t>(*seekTo_ * kBytesPerFrame),
                            PA_SEEK_RELATIVE_ON_READ);
            seekTo_.reset();
        } else {
            pa_stream_write(stream_, scratchInt_.data(), count * kBytesPerFrame, nullptr, 0,
                            PA_SEEK_RELATIVE);
        }
        written_ += count;

        if (mixer_->activeVoices() > 0 || !waiting_.empty()) {
            idleFrames_ = 0;
            return;
        }
        idleFrames_ += count;
        // The silence written after the last clip pushes its end through the server's buffer
        // before the stream is corked; a cue within this tail finds the stream running.
        // On PipeWire a corked stream leaves the graph, and a cue after the uncork waits for it
        // to join again at the cycle the graph runs at meanwhile (1,024 samples when nothing
        // else asks for less): about twice the delay of a running stream. Players hover from
        // tile to tile with pauses of a second or two, so there the stream keeps running a few
        // seconds longer, at the cost of its 10 ms requests while it does; after that nothing
        // wakes until the next cue.
        const int tailMs = onPipeWire_ ? kIdleTailMs + kPipeWireKeepMs : kIdleTailMs;
        if (!corked_ && idleFrames_ >= frames(tailMs)) {
            corked_ = true;
            if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
            // Where the corked stream stopped: the next cue starts there without asking. The
            // server answers questions in order, so this answer comes from after the cork.
            reading_.reset();
            if (timingAsked_) {
                reaskAfterCork_ = true;
            } else {
                askTiming();
            }
        }
    }

    struct Waiting {
        std::shared_ptr<const Clip> clip;
        Clock::time_point asked;
    };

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
    bool streamReady_ = false;
    bool corked_ = true;
    bool timingAsked_ = false;
    std::vector<Waiting> waiting_; // handed over, not yet started in the stream
    std::unique_ptr<Mixer> mixer_;
    std::vector<float> history_;          // the mix of stream frames [historyStart_, written_)
    std::uint64_t historyStart_ = 0;      // in stream frames
    std::uint64_t written_ = 0;           // the stream's write position, in frames
    std::optional<std::uint64_t> seekTo_; // the next write goes this far past the read position
    std::int64_t skew_ = 0;               // the server's stream position of mix frame 0
    // The server's read position (in mix frames) at a moment; none while a write or a cork
    // has made the last answer stale and a new one has not come.
    struct Reading {
        std::int64_t read = 0;
        Clock::time_point at;
    };
    std::optional<Reading> reading_;
    bool reaskAfterCork_ = false; // a question was under way when the stream was corked
    std::size_t idleFrames_ = 0;
    std::vector<float> scratchFloat_;
    std::vector<std::int16_t> scratchInt_;
};

// ------------------------------------------------------------------------------------------
// The calling thread's side.

SoundSystem::SoundSystem(QObject* parent)
    : QObject(parent), queue_(std::make_shared<SharedQueue>()) {
    for (int i = 0; i < engine::kSoundCueCount; ++i) {
        clips_[i] = clipFromWave(cueWave(static_cast<engine::SoundCue>(i)));
    }
    // The audio server is contacted once the event loop runs, from the audio thread, so that
    // it never stands before the main window's first paint.
    QTimer::singleShot(0, this, [this] {
        ensureOutput();
        if (output_) {
            {
                std::lock_guard lock(queue_->mutex);
                queue_->connectAsked = true;
            }
            output_->wake();
        }
    });
}

SoundSystem::~SoundSystem() = default;

QByteArray SoundSystem::cueWave(engine::SoundCue cue) {
    QFile file(QString::fromLatin1(cueFile(cue)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void SoundSystem::ensureOutput() {
    if (output_) {
        return;
    }
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        name = QStringLiteral("quorvane");
    }
    auto output = std::make_unique<PulseOutput>(queue_, name.toStdString());
    if (output->running()) {
        output_ = std::move(output);
    }
}

void SoundSystem::playCue(engine::SoundCue cue) {
    const int index = static_cast<int>(cue);
    if (index >= 0 && index < engine::kSoundCueCount) {
        enqueue(clips_[index]);
    }
}

void SoundSystem::playWave(QByteArrayView wave) {
    // Only the header is read here; the samples are decoded on the audio thread.
    const auto parsed = parseWave(std::as_bytes(std::span(wave.data(), wave.size())));
    if (parsed && parsed->frames() > 0) {
        enqueue(nullptr, QByteArray(wave.data(), wave.size()));
    }
}

void SoundSystem::enqueue(std::shared_ptr<const Clip> clip, QByteArray wave) {
    if (!clip && wave.isEmpty()) {
        return;
    }
    ensureOutput();
    if (!output_) {
        return;
    }
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->pending.size() >= kMaxPending) {
            return;
        }
        queue_->pending.push_back({std::move(clip), std::move(wave), Clock::now()});
    }
    output_->wake();
}

} // namespace sound
