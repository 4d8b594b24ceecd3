// Where the cues land in the audio server's stream: the mix written so far, the server's read
// position as last answered and carried on by the clock, and the placing of a new cue into the
// part the server has not played yet. No server calls and no clock of its own: the connection
// (sound_system.cpp) hands in the server's answers and the time, and carries out what this asks
// for through StreamServer, so the arithmetic can be tried against a simulated server.
#pragma once

#include "ui/sound/mixer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace sound {

// The stream: mono, 16 bits, 44100 Hz; the server converts to its sink's format.
inline constexpr int kStreamRate = 44100;
inline constexpr std::size_t kBytesPerFrame = 2;
constexpr std::size_t framesIn(int ms) {
    return static_cast<std::size_t>(ms) * kStreamRate / 1000;
}

// How the stream is fed:
// - the server holds kTargetMs of mix ahead of playback and asks for more each time a request's
//   worth of it has been played, so a late wake-up of the audio thread has all but a request of
//   kTargetMs to spare;
// - a clip asked for while the stream runs is mixed into the part that has not been played yet,
//   from kMarginMs past the server's read position on, and that part is written again;
// - the stream is paused (corked) once the tail of silence has followed the last clip.
inline constexpr int kTargetMs = 500;
inline constexpr int kMarginMs = 2;
inline constexpr int kIdleTailMs = kTargetMs + 100;
// A clip that could not start within this long of being asked for (a server that stalled, or
// is still being reached) is dropped: a cue that late would belong to nothing on the screen.
inline constexpr auto kStaleAfter = std::chrono::milliseconds(1000);
// Clips waiting for the stream beyond this many are dropped rather than piling up.
inline constexpr std::size_t kMaxWaiting = 64;

// What the model asks of the server's stream. Nothing here waits for an answer.
class StreamServer {
public:
    virtual ~StreamServer() = default;
    // Appends the frames after what was written before.
    virtual void append(std::span<const std::int16_t> frames) = 0;
    // Writes the frames from `ahead` frames past where the server reads when the write arrives
    // (everything queued from there on is replaced).
    virtual void writeAheadOfRead(std::span<const std::int16_t> frames, std::size_t ahead) = 0;
    virtual void cork(bool paused) = 0;
    // Asks where the server reads; the answer comes back through CueStream::answered. False
    // when the question could not be sent.
    virtual bool askTiming() = 0;
    // How many frames the server would take now, if known.
    virtual std::optional<std::size_t> writableFrames() = 0;
};

// The server's answer about the stream's positions, in frames of the server's stream.
struct TimingAnswer {
    std::int64_t readIndex = 0;
    std::int64_t writeIndex = 0;
    // The write position does not account for a rewrite made after the question was asked.
    bool writeIndexCorrupt = false;
    // How long before the answer arrived the server took it.
    std::chrono::microseconds age{0};
};

class CueStream {
public:
    using Clock = std::chrono::steady_clock;

    explicit CueStream(StreamServer& server) : server_(server) {}

    // A clip handed over by the caller's thread, asked for at `asked`. It starts at the next
    // start() with the stream ready; beyond kMaxWaiting waiting it is dropped.
    void add(std::shared_ptr<const Clip> clip, Clock::time_point asked);
    bool hasWaiting() const { return !waiting_.empty(); }
    void dropWaiting() { waiting_.clear(); }

    // A stream has connected, corked, with nothing read and nothing written: starts what
    // waits. `tailMs` is the silence written after the last clip before it is corked again.
    void ready(Clock::time_point now, int tailMs = kIdleTailMs);
    // The stream is gone: nothing more is written until the next ready().
    void lost();
    // Starts the waiting clips from where the server reads now, carried on from its last
    // answer; without an answer to go by, they wait for the one asked for.
    void start(Clock::time_point now);
    // The server asks for `frames` more.
    void requested(std::size_t frames, Clock::time_point now);
    // The answer to askTiming; none when the question failed or the position is unknown.
    void answered(std::optional<TimingAnswer> answer, Clock::time_point now);

    std::uint64_t written() const { return written_; }

private:
    struct Waiting {
        std::shared_ptr<const Clip> clip;
        Clock::time_point asked;
    };
    // The server's read position (in mix frames) at a moment.
    struct Reading {
        std::int64_t read = 0;
        Clock::time_point at;
    };

    void askTiming();
    void appendWaiting();
    void place(std::uint64_t at, std::uint64_t ahead, Clock::time_point now);
    void uncork();
    void feed(std::size_t count);

    StreamServer& server_;
    std::size_t tailFrames_ = framesIn(kIdleTailMs);
    bool streamReady_ = false;
    bool corked_ = true;
    bool timingAsked_ = false;
    bool reaskAfterCork_ = false; // a question was under way when the stream was corked
    std::vector<Waiting> waiting_;
    std::unique_ptr<Mixer> mixer_;
    std::vector<float> history_;          // the mix of stream frames [historyStart_, written_)
    std::uint64_t historyStart_ = 0;      // in stream frames
    std::uint64_t written_ = 0;           // the stream's write position, in frames
    std::optional<std::uint64_t> seekTo_; // the next write goes this far past the read position
    std::int64_t skew_ = 0;               // the server's stream position of mix frame 0
    // None while a write or a cork has made the last answer stale and a new one has not come.
    std::optional<Reading> reading_;
    std::size_t idleFrames_ = 0;
    std::vector<float> scratchFloat_;
    std::vector<std::int16_t> scratchInt_;
};

} // namespace sound
