#include "ui/sound/cue_stream.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sound {

namespace {

// How old the server's last reading of its read position may grow while the stream runs.
constexpr auto kReadingAge = std::chrono::milliseconds(100);
// The mix kept of what was written, for rewriting what is still queued at the server.
constexpr std::size_t kHistoryFrames = framesIn(2 * kTargetMs);
// An answer's age is trusted up to this; older means the clock or the server misbehaved.
constexpr auto kMaxAnswerAge = std::chrono::seconds(2);

std::int16_t toSample(float x) {
    return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

void CueStream::add(std::shared_ptr<const Clip> clip, Clock::time_point asked) {
    if (clip && waiting_.size() < kMaxWaiting) {
        waiting_.push_back({std::move(clip), asked});
    }
}

void CueStream::ready(Clock::time_point now, int tailMs) {
    tailFrames_ = framesIn(tailMs);
    streamReady_ = true;
    corked_ = true;
    timingAsked_ = false;
    reaskAfterCork_ = false;
    written_ = 0;
    skew_ = 0;
    // A new stream is corked with nothing read and nothing written.
    reading_ = Reading{0, now};
    seekTo_.reset();
    historyStart_ = 0;
    history_.clear();
    idleFrames_ = 0;
    mixer_ = std::make_unique<Mixer>(kStreamRate);
    start(now);
}

void CueStream::lost() {
    streamReady_ = false;
    timingAsked_ = false;
    reaskAfterCork_ = false;
    reading_.reset();
    waiting_.clear();
}

void CueStream::start(Clock::time_point now) {
    if (waiting_.empty() || !streamReady_) {
        return;
    }
    if (!reading_) {
        askTiming();
        if (!timingAsked_) {
            appendWaiting();
        }
        return;
    }
    const auto read = static_cast<std::uint64_t>(std::max<std::int64_t>(reading_->read, 0));
    if (corked_) {
        // A corked stream reads nothing until the uncork that follows this write.
        place(read, 0, now);
    } else {
        // While it runs the server reads at the stream's rate: the reading is carried on by the
        // time since it was taken (a clip is never held up by a question to the server).
        const auto since = std::min<Clock::duration>(now - reading_->at, kStaleAfter);
        const auto late = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(since).count() * kStreamRate /
            1'000'000);
        const std::uint64_t ahead = framesIn(kMarginMs);
        place(read + late + ahead, ahead, now);
    }
    // The write moved the server's positions against the mix's: ask where they stand now.
    reading_.reset();
    askTiming();
}

void CueStream::askTiming() {
    if (!timingAsked_ && streamReady_) {
        timingAsked_ = server_.askTiming();
    }
}

void CueStream::answered(std::optional<TimingAnswer> answer, Clock::time_point now) {
    timingAsked_ = false;
    if (!streamReady_) {
        return;
    }
    if (std::exchange(reaskAfterCork_, false)) {
        askTiming(); // this answer was asked for before the cork
        return;
    }
    if (!answer || answer->readIndex < 0) {
        reading_.reset();
        appendWaiting();
        return;
    }
    // An answer to a question asked before the last rewrite reckons the write position
    // without it: it tells nothing about the mix's positions now. Ask again.
    if (answer->writeIndexCorrupt) {
        reading_.reset();
        askTiming();
        return;
    }
    // Where the server's stream positions and this mix's differ (by how much later than
    // reckoned earlier clips landed), from the server's write position.
    skew_ = answer->writeIndex - static_cast<std::int64_t>(written_);
    // The reading stands for the moment the server made it: a corked stream has read nothing
    // since, a running one has read on at its rate (a busy machine may hold this thread up for
    // a while before it sees the answer).
    const auto age = corked_ ? Clock::duration::zero()
                             : Clock::duration(std::clamp<std::chrono::microseconds>(
                                   answer->age, std::chrono::microseconds::zero(), kMaxAnswerAge));
    reading_ = Reading{answer->readIndex - skew_, now - age};
    start(now);
}

// Without the server's read position: the waiting clips start after what was written.
void CueStream::appendWaiting() {
    if (!mixer_) {
        waiting_.clear();
        return;
    }
    for (const Waiting& w : waiting_) {
        mixer_->add(w.clip);
    }
    waiting_.clear();
    idleFrames_ = 0;
    uncork();
}

// Starts the waiting clips at frame `at` of the mix, reckoned to lie `ahead` frames past where
// the server will read when the write arrives: their heads are mixed into the part already
// written from there on, which is written again; the rest follows. The server puts that write
// `ahead` past where it reads when it arrives, so a write later than reckoned never cuts a
// clip's head: the clip starts that much later (the sound already playing repeats as much),
// and the server's positions run on by that much more than the mix's.
void CueStream::place(std::uint64_t at, std::uint64_t ahead, Clock::time_point now) {
    std::erase_if(waiting_, [now](const Waiting& w) { return now - w.asked > kStaleAfter; });
    if (waiting_.empty()) {
        return;
    }
    at = std::max(at, historyStart_);
    if (at >= written_) {
        // The server has played all that was written (the stream ran dry): go on from where
        // it reads.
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
            Mixer head(kStreamRate, 1);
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
        server_.writeAheadOfRead(scratchInt_, static_cast<std::size_t>(ahead));
    }
    waiting_.clear();
    idleFrames_ = 0;
    if (const auto writable = server_.writableFrames(); writable && *writable > 0) {
        feed(*writable);
    }
    uncork();
}

void CueStream::uncork() {
    if (corked_) {
        corked_ = false;
        server_.cork(false);
    }
}

void CueStream::requested(std::size_t frames, Clock::time_point now) {
    if (!streamReady_ || frames == 0) {
        return;
    }
    feed(frames);
    // While anything sounds, the reading a clip would start from is kept fresh.
    if (!corked_ && (!reading_ || now - reading_->at > kReadingAge)) {
        askTiming();
    }
}

// Writes the next `count` frames of the mix; corks the stream once the mix has been silent for
// the tail.
void CueStream::feed(std::size_t count) {
    // A clip that ends within these frames ends somewhere inside them: the tail is counted from
    // the frames after them, so that a long stretch mixed at once (a whole buffer after a start)
    // is not counted as silence and the stream never corks under a clip still sounding.
    const bool sounding = mixer_->activeVoices() > 0;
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
        server_.writeAheadOfRead(scratchInt_, static_cast<std::size_t>(*seekTo_));
        seekTo_.reset();
    } else {
        server_.append(scratchInt_);
    }
    written_ += count;

    if (sounding || mixer_->activeVoices() > 0 || !waiting_.empty()) {
        idleFrames_ = 0;
        return;
    }
    idleFrames_ += count;
    // The silence written after the last clip pushes its end through the server's buffer
    // before the stream is corked; a cue within this tail finds the stream running.
    if (!corked_ && idleFrames_ >= tailFrames_) {
        corked_ = true;
        server_.cork(true);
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

} // namespace sound
