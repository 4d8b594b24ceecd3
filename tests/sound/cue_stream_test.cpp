// Where cues land in the server's stream, against a simulated server on a simulated clock: a
// buffer with a read position that runs while the stream is uncorked, writes and questions that
// arrive late, answers that come back late, requests each time a request's worth was played.
// What the simulated sink played is compared sample by sample with the clips.
#include "ui/sound/cue_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using sound::CueStream;
using sound::framesIn;
using sound::kStreamRate;
using Clock = CueStream::Clock;
using namespace std::chrono_literals;

// A clip at the stream's own rate, so that the mix is the clip's samples exactly; it starts at
// its full level, so that where it starts is plain in what is played.
std::shared_ptr<const sound::Clip> toneClip(int ms, double hz, float level = 0.5f) {
    auto clip = std::make_shared<sound::Clip>();
    clip->sampleRate = kStreamRate;
    clip->samples.resize(framesIn(ms));
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        clip->samples[i] =
            level * static_cast<float>(
                        std::cos(2 * std::numbers::pi * hz * static_cast<double>(i) / kStreamRate));
    }
    return clip;
}

std::int16_t sampleOf(float x) {
    return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

// The server: PulseAudio's buffer semantics (prebuf 0: a stream that runs dry plays silence and
// its read position runs on), a millisecond at a time.
class SimulatedServer : public sound::StreamServer {
public:
    // How late each write or cork reaches the server, and how late an answer reaches the model.
    std::chrono::milliseconds writeDelay{0};
    std::chrono::milliseconds answerDelay{1};
    // While true the audio thread is held up: the server's requests go unanswered.
    bool threadHeldUp = false;

    void attach(CueStream& stream) { stream_ = &stream; }
    Clock::time_point now() const { return now_; }
    const std::vector<std::int16_t>& played() const { return played_; }
    // The simulated time of played()[i].
    Clock::time_point playedAt(std::size_t i) const {
        return start_ +
               std::chrono::microseconds(static_cast<long long>(i) * 1'000'000 / kStreamRate);
    }
    int questions() const { return questions_; }
    int corks() const { return corks_; }
    bool corked() const { return corked_; }

    void append(std::span<const std::int16_t> frames) override {
        queue({Op::Append, {frames.begin(), frames.end()}, 0});
    }
    void writeAheadOfRead(std::span<const std::int16_t> frames, std::size_t ahead) override {
        queue({Op::OnRead, {frames.begin(), frames.end()}, ahead});
    }
    void cork(bool paused) override { queue({paused ? Op::Cork : Op::Uncork, {}, 0}); }
    bool askTiming() override {
        ++questions_;
        queue({Op::Question, {}, 0});
        return true;
    }
    std::optional<std::size_t> writableFrames() override { return missing(); }

    // Runs the simulation for `span`, a millisecond at a time.
    void run(std::chrono::milliseconds span) {
        for (auto end = now_ + span; now_ < end;) {
            now_ += 1ms;
            // The frames of this millisecond (44 or 45), so that played() keeps to the clock.
            const std::size_t due = framesIn(static_cast<int>(++elapsedMs_)) - played_.size();
            if (!corked_) {
                for (std::size_t i = 0; i < due; ++i, ++read_) {
                    played_.push_back(read_ < write_ && read_ >= 0
                                          ? buffer_[static_cast<std::size_t>(read_)]
                                          : 0);
                }
            } else {
                played_.insert(played_.end(), due, 0);
            }
            while (!ops_.empty() && ops_.front().arrives <= now_) {
                Op op = std::move(ops_.front());
                ops_.pop_front();
                apply(op);
            }
            while (!answers_.empty() && answers_.front().first <= now_) {
                const sound::TimingAnswer a = answers_.front().second;
                answers_.pop_front();
                stream_->answered(a, now_);
            }
            if (!corked_ && !threadHeldUp && missing() >= framesIn(kRequestMs)) {
                stream_->requested(missing(), now_);
            }
        }
    }

private:
    static constexpr int kRequestMs = 25;

    struct Op {
        enum Kind { Append, OnRead, Cork, Uncork, Question } kind;
        std::vector<std::int16_t> frames;
        std::size_t ahead = 0;
        Clock::time_point arrives{};
    };

    void queue(Op op) {
        op.arrives = now_ + writeDelay;
        if (writeDelay == 0ms) {
            apply(op);
        } else {
            ops_.push_back(std::move(op));
        }
    }

    void apply(const Op& op) {
        switch (op.kind) {
        case Op::Append:
            put(write_, op.frames);
            break;
        case Op::OnRead:
            put(read_ + static_cast<std::int64_t>(op.ahead), op.frames);
            break;
        case Op::Cork:
            corked_ = true;
            ++corks_;
            break;
        case Op::Uncork:
            corked_ = false;
            break;
        case Op::Question:
            // Taken now, seen by the model answerDelay later.
            answers_.push_back({now_ + answerDelay,
                                {read_, write_, false, std::chrono::microseconds(answerDelay)}});
            break;
        }
        // A rewrite after a reading was taken leaves the write position it reports behind the
        // mix's, as libpulse flags it.
        if (op.kind == Op::OnRead && !answers_.empty()) {
            answers_.back().second.writeIndexCorrupt = true;
        }
    }

    // Writes from `at` on; everything queued after the written part is gone.
    void put(std::int64_t at, const std::vector<std::int16_t>& frames) {
        at = std::max<std::int64_t>(at, 0);
        const auto end = static_cast<std::size_t>(at) + frames.size();
        if (buffer_.size() < end) {
            buffer_.resize(end);
        }
        std::copy(frames.begin(), frames.end(), buffer_.begin() + at);
        write_ = static_cast<std::int64_t>(end);
    }

    // What the buffer lacks of its length, counting the writes still on their way (a server
    // asks only for what it has not asked for yet).
    std::size_t missing() const {
        std::int64_t queued = std::max<std::int64_t>(write_ - read_, 0);
        for (const Op& op : ops_) {
            queued += static_cast<std::int64_t>(op.frames.size());
        }
        return static_cast<std::size_t>(std::max<std::int64_t>(
            static_cast<std::int64_t>(framesIn(sound::kTargetMs)) - queued, 0));
    }

    CueStream* stream_ = nullptr;
    Clock::time_point start_ = Clock::time_point(1000s);
    Clock::time_point now_ = start_;
    std::vector<std::int16_t> buffer_;
    std::int64_t read_ = 0;
    std::int64_t write_ = 0;
    bool corked_ = true;
    int questions_ = 0;
    int corks_ = 0;
    long elapsedMs_ = 0;
    std::deque<Op> ops_;
    std::deque<std::pair<Clock::time_point, sound::TimingAnswer>> answers_;
    std::vector<std::int16_t> played_;
};

// Where the clip is heard in `played` from `from` on, and "" when every sample of it is there,
// in order; otherwise what is wrong.
struct Heard {
    std::size_t at = 0;
    std::string wrong;
};
Heard find(const std::vector<std::int16_t>& p, const sound::Clip& clip, std::size_t from) {
    std::size_t first = 0; // the clip's first audible sample
    while (first < clip.samples.size() && sampleOf(clip.samples[first]) == 0) {
        ++first;
    }
    std::size_t at = from;
    while (at < p.size() && p[at] == 0) {
        ++at;
    }
    if (at == p.size() || at < first) {
        return {0, "nothing was heard"};
    }
    const std::size_t start = at - first;
    for (std::size_t i = first; i < clip.samples.size(); ++i) {
        if (start + i >= p.size()) {
            return {start, "the clip was cut off at sample " + std::to_string(i)};
        }
        if (std::abs(p[start + i] - sampleOf(clip.samples[i])) > 1) {
            return {start, "sample " + std::to_string(i) +
                               " of the clip differs: " + std::to_string(p[start + i]) +
                               " against " + std::to_string(sampleOf(clip.samples[i]))};
        }
    }
    return {start, ""};
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A stream and the simulated server it writes to, wired both ways.
struct Rig {
    Rig() { server.attach(stream); }
    SimulatedServer server;
    CueStream stream{server};
};

class CueStreamTest : public testing::Test {
protected:
    void readyAndSettle() {
        stream_.ready(server_.now());
        server_.run(50ms);
    }

    // Asks for the clip now; returns where played() stood.
    std::size_t cue(const std::shared_ptr<const sound::Clip>& clip) {
        const std::size_t from = server_.played().size();
        stream_.add(clip, server_.now());
        stream_.start(server_.now());
        return from;
    }

    Rig rig_;
    SimulatedServer& server_ = rig_.server;
    CueStream& stream_ = rig_.stream;
};

// Every clip must be heard whole, from its first sample, however late the server's answers and
// the writes: the cue's place is only an estimate, and a wrong estimate may delay a clip, never
// cut its head. How late it may start, from the moment it was asked for: the margin, the write's
// own delay, and (on a running stream) what the estimate can be off by.
TEST_F(CueStreamTest, ACueIsHeardWholeAndSoonWhateverTheServersDelays) {
    struct Case {
        const char* name;
        bool warm; // a clip sounded just before, so the stream runs
        std::chrono::milliseconds answerDelay;
        std::chrono::milliseconds writeDelay;
        double withinMs;
    };
    const Case cases[] = {
        {"after quiet, prompt server", false, 1ms, 0ms, 3},
        {"after quiet, writes arriving 30 ms late", false, 1ms, 30ms, 33},
        {"running, prompt server", true, 1ms, 0ms, 5},
        {"running, answers 80 ms late", true, 80ms, 0ms, 5},
        {"running, writes arriving 30 ms late", true, 1ms, 30ms, 35},
        {"running, both late", true, 60ms, 20ms, 25},
    };
    const auto before = toneClip(300, 330);
    const auto clip = toneClip(120, 880);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        SimulatedServer& server = rig.server;
        CueStream& stream = rig.stream;
        server.answerDelay = c.answerDelay;
        server.writeDelay = c.writeDelay;
        stream.ready(server.now());
        server.run(50ms);
        if (c.warm) {
            stream.add(before, server.now());
            stream.start(server.now());
            server.run(400ms); // the first clip has ended; its tail is still being written
        } else {
            server.run(2s);
            ASSERT_TRUE(server.corked());
        }
        const std::size_t from = server.played().size();
        const auto asked = server.now();
        stream.add(clip, asked);
        stream.start(asked);
        server.run(1s);

        const Heard heard = find(server.played(), *clip, from);
        EXPECT_EQ(heard.wrong, "");
        const double late = msBetween(asked, server.playedAt(heard.at));
        EXPECT_GE(late, 0.0);
        EXPECT_LE(late, c.withinMs);
    }
}

// A cue while another sounds is mixed into it: the second clip joins within a few milliseconds
// of being asked for, whole, and the first goes on under it. Where the second starts, the sound
// already queued is written again from the estimated read position: an estimate off by a few
// frames repeats or skips those frames of the first clip, never more than a millisecond's worth.
TEST_F(CueStreamTest, ACueIsMixedIntoTheSoundAlreadyQueued) {
    readyAndSettle();
    const auto first = toneClip(400, 220, 0.3f);
    const auto second = toneClip(100, 660, 0.3f);
    const std::size_t from = cue(first);
    server_.run(150ms);
    const std::size_t asked = cue(second);
    server_.run(1s);

    const auto& p = server_.played();
    const std::size_t a = find(p, *first, from).at; // where the first clip starts
    ASSERT_GE(a, from);
    ASSERT_LT(a, asked);
    // Where the sink stops playing the first clip alone is where the second starts.
    std::size_t b = a;
    while (b - a < first->samples.size() && p[b] == sampleOf(first->samples[b - a])) {
        ++b;
    }
    EXPECT_GE(b, asked);
    EXPECT_LE(msBetween(server_.playedAt(asked), server_.playedAt(b)), 5.0);
    // From b on: the second clip plus the first, shifted by `shift` frames (a repeat when
    // negative, a skip when positive).
    auto matches = [&](long shift) {
        for (std::size_t j = b; j < b + second->samples.size() + 2000; ++j) {
            const long k = static_cast<long>(j - a) + shift;
            const float under = k >= 0 && k < static_cast<long>(first->samples.size())
                                    ? first->samples[static_cast<std::size_t>(k)]
                                    : 0.0f;
            const float over = j - b < second->samples.size() ? second->samples[j - b] : 0.0f;
            if (std::abs(p[j] - sampleOf(under + over)) > 2) {
                return false;
            }
        }
        return true;
    };
    const long within = static_cast<long>(framesIn(1));
    long shift = -within;
    while (shift <= within && !matches(shift)) {
        ++shift;
    }
    EXPECT_LE(shift, within) << "the second clip or the first under it is not whole";
}

// The stream is corked once the tail of silence has been written after the last clip: never
// while a clip still sounds (the first after start, mixed with the whole buffer at once, too);
// the reading a cue after quiet starts from is asked for after the cork, and a question already
// under way when it came is asked again.
TEST_F(CueStreamTest, TheStreamCorksAfterItsTailAndAsksWhereItStopped) {
    struct Case {
        int clipMs;
        int tailMs;
        std::chrono::milliseconds answerDelay;
    };
    for (const Case c : {Case{100, sound::kIdleTailMs, 1ms}, Case{400, sound::kIdleTailMs, 1ms},
                         Case{100, 3600, 1ms}, Case{100, sound::kIdleTailMs, 150ms}}) {
        SCOPED_TRACE(std::to_string(c.clipMs) + " ms clip, tail " + std::to_string(c.tailMs) +
                     " ms, answers " + std::to_string(c.answerDelay.count()) + " ms late");
        Rig rig;
        SimulatedServer& server = rig.server;
        CueStream& stream = rig.stream;
        server.answerDelay = c.answerDelay;
        stream.ready(server.now(), c.tailMs);
        server.run(10ms);
        const auto clip = toneClip(c.clipMs, 440);
        const std::size_t from = server.played().size();
        const auto asked = server.now();
        stream.add(clip, asked);
        stream.start(asked);
        while (!server.corked() && msBetween(asked, server.now()) < 10'000) {
            server.run(1ms);
        }
        // Corked once the clip has played and, at most a request later, the tail's silence
        // beyond the buffer written ahead of it.
        const double corkedAfter = msBetween(asked, server.now());
        EXPECT_GE(corkedAfter, c.clipMs + (c.tailMs - sound::kTargetMs) - 30.0);
        EXPECT_LE(corkedAfter, c.clipMs + c.tailMs + 60.0);
        EXPECT_EQ(find(server.played(), *clip, from).wrong, "");
        const int questions = server.questions();
        server.run(1s);
        EXPECT_EQ(server.corks(), 1);
        EXPECT_LE(server.questions(), questions + 1);
        // A cue after quiet starts at the uncork, whole.
        const std::size_t quiet = server.played().size();
        const auto at = server.now();
        const auto next = toneClip(80, 550);
        stream.add(next, at);
        stream.start(at);
        server.run(500ms);
        const Heard heard = find(server.played(), *next, quiet);
        EXPECT_EQ(heard.wrong, "");
        EXPECT_LE(msBetween(at, server.playedAt(heard.at)), 2.0);
    }
}

// A thread held up past the buffer's length lets the stream run dry: the next cue starts from
// where the server reads then, whole, instead of into the past.
TEST_F(CueStreamTest, AStreamThatRanDryStartsTheNextCueWhereTheServerReads) {
    readyAndSettle();
    const auto clip = toneClip(100, 440);
    cue(clip);
    server_.run(100ms);
    server_.threadHeldUp = true;
    server_.run(900ms);
    server_.threadHeldUp = false;
    const std::size_t from = server_.played().size();
    const auto at = server_.now();
    cue(clip);
    server_.run(500ms);
    const Heard heard = find(server_.played(), *clip, from);
    EXPECT_EQ(heard.wrong, "");
    EXPECT_LE(msBetween(at, server_.playedAt(heard.at)), 5.0);
}

// A clip that waited for the stream longer than it would still mean anything is dropped; a
// stream that is lost drops what waits, and the next stream starts from nothing.
TEST_F(CueStreamTest, StaleCuesAndALostStreamsWaitingCuesAreDropped) {
    const auto clip = toneClip(100, 440);
    stream_.add(clip, server_.now());
    server_.run(1500ms); // the stream is still being connected
    stream_.ready(server_.now());
    server_.run(500ms);
    EXPECT_EQ(find(server_.played(), *clip, 0).wrong, "nothing was heard");

    stream_.add(clip, server_.now());
    stream_.lost();
    stream_.ready(server_.now());
    server_.run(500ms);
    EXPECT_EQ(find(server_.played(), *clip, 0).wrong, "nothing was heard");
    EXPECT_EQ(stream_.written(), 0u);

    const std::size_t from = cue(clip);
    server_.run(500ms);
    EXPECT_EQ(find(server_.played(), *clip, from).wrong, "");
}

// Without an answer to go by (the question failed) the clip is appended after what was
// written: late by the queued silence, but whole.
TEST_F(CueStreamTest, WithoutAnAnswerTheCueFollowsWhatWasWritten) {
    readyAndSettle();
    const auto clip = toneClip(100, 440);
    cue(clip);
    server_.run(300ms); // the stream runs, with silence queued after the clip
    stream_.add(clip, server_.now());
    stream_.answered(std::nullopt, server_.now()); // as if the reading had failed
    const std::size_t from = server_.played().size();
    server_.run(1s);
    EXPECT_EQ(find(server_.played(), *clip, from).wrong, "");
}

} // namespace
