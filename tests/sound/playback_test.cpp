// End-to-end playback: the real SoundSystem plays into a private audio server's null sink whose
// monitor is recorded, and the recording is compared with the clips themselves. Every test runs
// on PulseAudio and on PipeWire's PulseAudio service.
#include "floor_client.h"
#include "pulse_server.h"

#include "support/recording_view.h"
#include "ui/sound/mixer.h"
#include "ui/sound/sound_system.h"
#include "ui/sound/wave_file.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::SoundCue;
using sound_test::kRecordRate;
using namespace std::chrono_literals;

// -40 dBFS: below it a sample counts as silence.
constexpr int kThreshold = 328;
// The longest hole on PipeWire taken for cycles its graph lost for the stream: two cycles of
// the size the graph runs at when nothing asks for less (1,024 samples at 48 kHz), and a
// little. Long cues on Debian unstable's PipeWire 1.6 now and then lost that much (about one
// in twenty-five plays of the victory, the pilot tone whole), and never the same place twice.
constexpr int kGraphHoleMs = 48;

std::size_t samplesFor(std::chrono::milliseconds ms) {
    return static_cast<std::size_t>(ms.count()) * kRecordRate / 1000;
}

// What the sink should receive: the cues' clips mixed at the recording's rate, each starting
// at its offset.
std::vector<float>
referenceMix(const std::vector<std::pair<SoundCue, std::chrono::milliseconds>>& cues) {
    std::vector<float> out;
    for (const auto& [cue, offset] : cues) {
        const QByteArray bytes = sound::SoundSystem::cueWave(cue);
        const auto wave = sound::parseWave(std::as_bytes(std::span(bytes.data(), bytes.size())));
        auto clip = std::make_shared<sound::Clip>();
        clip->samples = sound::decodeMono(*wave);
        clip->sampleRate = wave->sampleRate;
        sound::Mixer mixer(kRecordRate);
        mixer.add(clip);
        std::vector<float> rendered(static_cast<std::size_t>(
            std::ceil(static_cast<double>(clip->samples.size()) * kRecordRate / clip->sampleRate)));
        mixer.render(std::span(rendered), 1);
        const std::size_t start = samplesFor(offset);
        out.resize(std::max(out.size(), start + rendered.size()), 0.0f);
        for (std::size_t i = 0; i < rendered.size(); ++i) {
            out[start + i] += rendered[i];
        }
    }
    return out;
}

// RMS in 5 ms frames.
std::vector<double> envelope(const std::vector<float>& s) {
    const std::size_t frame = samplesFor(5ms);
    std::vector<double> out;
    for (std::size_t i = 0; i + frame <= s.size(); i += frame) {
        out.push_back(std::sqrt(sound_test::energy(s, i, i + frame) / static_cast<double>(frame)));
    }
    return out;
}

// Where, in the recording, the second of two cues started: the offset from the first cue's
// start, between `earliest` and 200 ms later, whose reference envelope (the two clips' powers
// added) fits the recorded envelope best.
std::chrono::milliseconds fitSecondOffset(const std::vector<float>& recorded, SoundCue first,
                                          SoundCue second, std::chrono::milliseconds earliest) {
    const auto a = envelope(referenceMix({{first, 0ms}}));
    const auto b = envelope(referenceMix({{second, 0ms}}));
    const auto r = envelope(recorded);
    std::chrono::milliseconds best = earliest;
    double bestError = -1.0;
    for (auto d = earliest; d <= earliest + 200ms; d += 5ms) {
        const auto shift = static_cast<std::size_t>(d / 5ms);
        double error = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double ea = i < a.size() ? a[i] : 0.0;
            const double eb = i >= shift && i - shift < b.size() ? b[i - shift] : 0.0;
            const double diff = r[i] - std::sqrt(ea * ea + eb * eb);
            error += diff * diff;
        }
        if (bestError < 0.0 || error < bestError) {
            bestError = error;
            best = d;
        }
    }
    return best;
}

sound_test::Span loudSpan(const std::vector<float>& s) {
    std::vector<std::int16_t> q;
    for (float v : s) {
        q.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    return sound_test::loudSpan(q, kThreshold);
}

// A game window's sound path as far as the rules see it: every cue the rules ask for goes
// through the quiet-mode gate to the real sound system; the pick blink starts with its Swap cue.
class SoundingView : public testing_support::RecordingView {
public:
    explicit SoundingView(sound::SoundSystem& s) : sound_(s) {}
    bool quietMode = false;
    const bool* replayActive = nullptr;

    void playCue(SoundCue cue) override {
        RecordingView::playCue(cue);
        if (engine::cueAudible(cue, quietMode, replayActive && *replayActive)) {
            sound_.playCue(cue);
        }
    }
    void pickBlink(engine::TileRef a, engine::TileRef b) override {
        playCue(SoundCue::Swap);
        RecordingView::pickBlink(a, b);
    }

private:
    sound::SoundSystem& sound_;
};

class PlaybackTest : public ::testing::TestWithParam<sound_test::ServerKind> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "sound_playback_test";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() { delete app_; }

    void SetUp() override {
        server_ = std::make_unique<sound_test::PulseServer>(GetParam());
        ASSERT_TRUE(server_->running()) << server_->error();
        ASSERT_TRUE(recorder_.start()) << "parec recorded nothing";
        startSound();
        mark_ = recorder_.size();
    }

    // Waits until something has sounded since the mark and then 400 ms of silence followed,
    // and returns the recording from the mark on.
    std::vector<std::int16_t> recordUntilQuiet(std::chrono::milliseconds timeout) {
        const std::size_t from = mark_;
        recorder_.waitFor(
            [from](const std::vector<std::int16_t>& s) {
                const auto span = sound_test::loudSpan(s, kThreshold, from);
                return !span.empty() && s.size() > span.last + samplesFor(400ms);
            },
            timeout);
        const auto all = recorder_.samples();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    // Makes the sound system, as the game does at start-up. The game reaches its server long
    // before the first cue: so do the tests, and wait for its (corked) stream, so that a first
    // cue does not wait for a connection.
    void startSound() {
        auto streams = [] {
            const auto list = sound_test::commandOutput({"pactl", "list", "short", "sink-inputs"});
            return std::count(list.begin(), list.end(), '\n');
        };
        const auto before = streams();
        sound_.reset();
        sound_ = std::make_unique<sound::SoundSystem>();
        QCoreApplication::processEvents(); // the sound system's deferred start-up
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (streams() <= before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
    }

    // Waits until the recording has been silent for `quiet` (after anything it heard).
    // Waits until every stream of this process's is corked (paused) or gone: the sound's tail
    // has been played, and on PipeWire the few seconds the stream is kept in the graph after
    // it. False if one still runs after 10 s.
    static bool waitCorked() {
        // This process's streams only: the pilot tone (another process) plays throughout.
        auto running = [] {
            const std::string all = sound_test::commandOutput({"pactl", "list", "sink-inputs"});
            const std::string mine =
                "application.process.id = \"" + std::to_string(getpid()) + "\"";
            for (std::size_t at = all.find("Sink Input #"); at != std::string::npos;) {
                const std::size_t next = all.find("Sink Input #", at + 1);
                const std::string block = all.substr(at, next - at);
                if (block.find(mine) != std::string::npos &&
                    block.find("Corked: no") != std::string::npos) {
                    return true;
                }
                at = next;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        return !running();
    }

    void waitQuiet(std::chrono::milliseconds quiet) {
        const std::size_t from = recorder_.size();
        recorder_.waitFor(
            [from, quiet](const std::vector<std::int16_t>& s) {
                const auto span = sound_test::loudSpan(s, kThreshold, from);
                return s.size() >= (span.empty() ? from : span.last) + samplesFor(quiet);
            },
            10s);
    }

    // Finds the clip in the recording from `from` on and compares them sample by sample: the
    // clip's first loud sample must be heard at its place (a lost head starts later), and every
    // millisecond of it must match the clip to within half its level (a hole, a repeat or
    // another part of the sound there does not). The servers' resamplers and mixers change a
    // sample by far less. Aligned by correlation over the whole clip near the first loud sample.
    // Returns what is wrong, or nothing; `serverDropped` says whether the pilot tone (the right
    // channel less the left) dropped out wherever something is wrong: the server itself failed
    // to play those moments, to every client alike. `graphHole` says whether what is wrong starts
    // with a stretch of silence of at most kGraphHoleMs in the middle of the clip, the head
    // whole: what a graph cycle or two lost or held back for the stream sounds like.
    static std::string compareWhole(const std::vector<std::int16_t>& recorded,
                                    const std::vector<std::int16_t>& right, std::size_t from,
                                    const std::vector<float>& clip, bool& serverDropped,
                                    bool& graphHole) {
        serverDropped = false;
        graphHole = false;
        const auto got = sound_test::loudSpan(recorded, kThreshold, from);
        const auto want = loudSpan(clip);
        if (got.empty()) {
            return "nothing was heard";
        }
        // A lost head of up to 1.5 ms moves the first loud sample that much later. Aligned on the
        // head alone, so that a stall later in the clip leaves the alignment where it starts.
        constexpr long kSearch = 66;
        const std::size_t headEnd = std::min(clip.size(), want.first + samplesFor(100ms));
        const auto guess = static_cast<long>(got.first) - static_cast<long>(want.first);
        long at = guess;
        double best = -1e30;
        for (long lag = guess - kSearch; lag <= guess + 2; ++lag) {
            double sum = 0.0;
            for (std::size_t i = want.first; i < headEnd; ++i) {
                const long j = lag + static_cast<long>(i);
                if (j >= 0 && j < static_cast<long>(recorded.size())) {
                    sum += recorded[static_cast<std::size_t>(j)] / 32768.0 * clip[i];
                }
            }
            if (sum > best) {
                best = sum;
                at = lag;
            }
        }
        if (at < 0 ||
            static_cast<std::size_t>(at) + clip.size() > std::min(recorded.size(), right.size())) {
            return "the recording ends before the clip: heard from " + std::to_string(got.first) +
                   ", placed at " + std::to_string(at) + ", " + std::to_string(clip.size()) +
                   " samples long, " + std::to_string(recorded.size()) + " recorded";
        }
        const std::size_t window = samplesFor(1ms);
        // Whether the pilot tone sounds in the millisecond at `i` of the clip.
        auto pilotThere = [&](std::size_t i) {
            double level = 0.0;
            for (std::size_t j = static_cast<std::size_t>(at) + i; j < at + i + window; ++j) {
                const double p = (right[j] - recorded[j]) / 32768.0;
                level += p * p;
            }
            return std::sqrt(level / static_cast<double>(window)) >
                   sound_test::PilotTone::kLevel / std::sqrt(2.0) / 2;
        };
        std::string wrong;
        bool allDropped = true;
        const long late = static_cast<long>(got.first) - (at + static_cast<long>(want.first));
        if (late > 1) {
            wrong = "the clip's first " +
                    std::to_string(static_cast<double>(late) * 1000.0 / kRecordRate) +
                    " ms were not heard; ";
            const std::size_t head = want.first - std::min<std::size_t>(want.first, window);
            allDropped = !pilotThere(head) || !pilotThere(head + window);
        }
        int bad = 0;
        std::size_t firstBad = 0;
        std::size_t lastBad = 0;
        for (std::size_t i = 0; i + window <= clip.size(); i += window) {
            double level = 0.0;
            double error = 0.0;
            for (std::size_t j = i; j < i + window; ++j) {
                const double x = recorded[static_cast<std::size_t>(at) + j] / 32768.0;
                level += double{clip[j]} * clip[j];
                error += (x - clip[j]) * (x - clip[j]);
            }
            level = std::sqrt(level / static_cast<double>(window));
            error = std::sqrt(error / static_cast<double>(window));
            // 0.003: 8-bit clips carry about that much noise of their own.
            if (error > 0.5 * level + 0.003) {
                firstBad = bad == 0 ? i : firstBad;
                lastBad = i;
                if (++bad <= 5) {
                    wrong += (bad == 1 ? "milliseconds unlike the clip, the first at ms " : " ") +
                             std::to_string(i * 1000 / kRecordRate);
                }
                allDropped = allDropped && !pilotThere(i);
            }
        }
        const auto stretch = bad > 0
                                 ? describeStretch(recorded, right, static_cast<std::size_t>(at),
                                                   clip, firstBad, lastBad + window)
                                 : Stretch{};
        if (bad > 0) {
            wrong += "; " + stretch.text;
        }
        serverDropped = !wrong.empty() && allDropped;
        // Silence from where it first goes wrong, for at most kGraphHoleMs, after a whole head:
        // the stream's sound broke off for a cycle or two (and came back in step, or late).
        // The milliseconds compared do not line up with the graph's cycles: the first one wrong
        // may still hold the end of the sound before the break.
        auto silent = [&](std::size_t i) {
            return i + window <= clip.size() &&
                   heardShare(recorded, static_cast<std::size_t>(at), clip, i, i + window) < 0.1;
        };
        std::size_t breakStart = firstBad;
        if (!silent(breakStart)) {
            breakStart += window;
        }
        std::size_t silence = 0;
        while (silent(breakStart + silence)) {
            silence += window;
        }
        const std::size_t holeLimit = samplesFor(std::chrono::milliseconds(kGraphHoleMs));
        graphHole = late <= 1 && bad > 0 && silence > 0 && silence <= holeLimit;
        // Or a short stretch of the clip's own sound from a moment before or after, with all
        // that follows in step: the server played a cycle twice (or the recording holds one
        // twice). No write of the program's does that: each one places all that follows it
        // (an append after what was written, a rewrite from just past the read position), so
        // a write in the wrong place moves the rest of the clip with it.
        graphHole = graphHole || (late <= 1 && stretch.displacedInStep &&
                                  lastBad + window - firstBad <= holeLimit);
        return wrong;
    }

    // The recording's level over the clip's samples [from, to) (the clip placed at `at` of the
    // recording), as a share of the clip's level there.
    static double heardShare(const std::vector<std::int16_t>& recorded, std::size_t at,
                             const std::vector<float>& clip, std::size_t from, std::size_t to) {
        double heard = 0.0;
        double wanted = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            const double x = recorded[at + i] / 32768.0;
            heard += x * x;
            wanted += double{clip[i]} * clip[i];
        }
        return wanted > 0 ? std::sqrt(heard / wanted) : 0.0;
    }

    // The displacement (within 50 ms either way, in samples) at which the recording over the
    // clip's samples [from, to) matches the clip best, and the squared error left there; every
    // `stride`-th sample and displacement is tried.
    static std::pair<long, double> bestDisplacement(const std::vector<std::int16_t>& recorded,
                                                    std::size_t at, const std::vector<float>& clip,
                                                    std::size_t from, std::size_t to,
                                                    std::size_t stride) {
        const long reach = static_cast<long>(samplesFor(50ms));
        long bestLag = 0;
        double bestError = 1e30;
        for (long lag = -reach; lag <= reach; lag += static_cast<long>(stride)) {
            double error = 0.0;
            for (std::size_t i = from; i < to; i += stride) {
                const long j = static_cast<long>(i) - lag;
                const double want = j >= 0 && j < static_cast<long>(clip.size())
                                        ? clip[static_cast<std::size_t>(j)]
                                        : 0.0;
                const double d = recorded[at + i] / 32768.0 - want;
                error += d * d;
            }
            if (error < bestError) {
                bestError = error;
                bestLag = lag;
            }
        }
        return {bestLag, bestError};
    }

    struct Stretch {
        std::string text;
        // The clip's sound from another moment, near whole, over a stretch the rest of the
        // clip follows in step.
        bool displacedInStep = false;
    };

    // Tells what was heard in the clip's samples [from, to) (the clip placed at `at` of the
    // recording): silence, the clip's sound displaced (a cycle lost or played twice moves the rest
    // of the clip by its length), or something else; and for a displaced stretch, whether the
    // pilot tone there is displaced likewise (the sink or the recording repeated a cycle, for
    // every client alike) or in step (this stream's sound alone). Said in a failure's message, it
    // tells a hole of the server's graph from a write of the program's in the wrong place.
    static Stretch describeStretch(const std::vector<std::int16_t>& recorded,
                                   const std::vector<std::int16_t>& right, std::size_t at,
                                   const std::vector<float>& clip, std::size_t from,
                                   std::size_t to) {
        double wanted = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            wanted += double{clip[i]} * clip[i];
        }
        // The displacement at which the recording there matches the clip best, and how much of
        // the clip's energy is left unmatched at it.
        const auto [bestLag, bestError] = bestDisplacement(recorded, at, clip, from, to, 1);
        const double unmatched = wanted > 0 ? bestError / wanted : 1.0;
        const double heard = heardShare(recorded, at, clip, from, to);
        Stretch result;
        result.displacedInStep = std::abs(bestLag) >= static_cast<long>(samplesFor(1ms)) &&
                                 unmatched < 0.2 && heard > 0.5;
        std::string pilot;
        if (result.displacedInStep) {
            pilot = "; the pilot tone there " +
                    pilotAccount(recorded, right, at + from, to - from,
                                 static_cast<std::size_t>(std::abs(bestLag)));
        }
        // Where in the clip the recording stands, 100 ms at a time (a stall moves the rest later,
        // a lost stretch leaves it in step).
        std::string profile = "; displacement by 100 ms of the clip:";
        const std::size_t step = samplesFor(100ms);
        for (std::size_t from100 = 0; from100 + step <= clip.size(); from100 += step) {
            const long lag = bestDisplacement(recorded, at, clip, from100, from100 + step, 2).first;
            profile +=
                " " + std::to_string(static_cast<double>(lag) * 1000.0 / kRecordRate).substr(0, 5);
        }
        char text[200];
        std::snprintf(text, sizeof text,
                      "ms %.1f to %.1f heard at %.0f %% of the clip's level; best matched by the "
                      "clip %+.1f ms displaced, %.0f %% of its energy then unmatched",
                      static_cast<double>(from) * 1000.0 / kRecordRate,
                      static_cast<double>(to) * 1000.0 / kRecordRate, 100.0 * heard,
                      static_cast<double>(bestLag) * 1000.0 / kRecordRate, 100.0 * unmatched);
        result.text = text + pilot + profile;
        return result;
    }

    // Whether the pilot tone (the right channel less the left) over the recording's `length`
    // samples at `at` goes on in step with the tone before them or repeats the tone from
    // `shift` samples earlier. A 1 kHz tone repeats itself every 10 ms (441 samples), so "in
    // step" is judged against the tone whole periods earlier, before the stretch.
    static std::string pilotAccount(const std::vector<std::int16_t>& recorded,
                                    const std::vector<std::int16_t>& right, std::size_t at,
                                    std::size_t length, std::size_t shift) {
        constexpr std::size_t kPeriods10ms = kRecordRate / 100;
        const std::size_t inStep = (length / kPeriods10ms + 1) * kPeriods10ms;
        if (shift % kPeriods10ms < samplesFor(1ms) / 4 ||
            kPeriods10ms - shift % kPeriods10ms < samplesFor(1ms) / 4) {
            return "cannot tell (the displacement is nearly whole periods of it)";
        }
        if (at < std::max(inStep, shift) || at + length > std::min(recorded.size(), right.size())) {
            return "not recorded";
        }
        auto pilotAt = [&](std::size_t i) { return (right[i] - recorded[i]) / 32768.0; };
        double level = 0.0;
        double offStep = 0.0;
        double offRepeat = 0.0;
        for (std::size_t i = at; i < at + length; ++i) {
            const double p = pilotAt(i);
            level += p * p;
            offStep += (p - pilotAt(i - inStep)) * (p - pilotAt(i - inStep));
            offRepeat += (p - pilotAt(i - shift)) * (p - pilotAt(i - shift));
        }
        if (level < static_cast<double>(length) * sound_test::PilotTone::kLevel *
                        sound_test::PilotTone::kLevel / 8) {
            return "dropped out";
        }
        return offRepeat < offStep / 4   ? "repeats likewise (the sink or the recording)"
               : offStep < offRepeat / 4 ? "goes on in step (this stream alone)"
                                         : "is unlike both";
    }

    // Plays the pilot tone from now on and waits until it is heard.
    void startPilot() {
        pilot_ = std::make_unique<sound_test::PilotTone>(90s);
        const auto right = [this] { return recorder_.right(); };
        ASSERT_TRUE(recorder_.waitFor(
            [&](const std::vector<std::int16_t>& left) {
                const auto r = right();
                const std::size_t n = std::min(left.size(), r.size());
                return n > samplesFor(20ms) &&
                       !pilotDropped(left, r, n - samplesFor(20ms), samplesFor(20ms), 0);
            },
            10s))
            << "the pilot tone was not heard";
    }

    // Whether the pilot tone (the right channel less the left) is missing from the `length`
    // samples at `at` of the recording; `offset` is where `left` starts in it.
    static bool pilotDropped(const std::vector<std::int16_t>& left,
                             const std::vector<std::int16_t>& right, std::size_t at,
                             std::size_t length, std::size_t offset) {
        if (at < offset || at - offset + length > left.size() || at + length > right.size()) {
            return false;
        }
        double level = 0.0;
        for (std::size_t i = 0; i < length; ++i) {
            const double p = (right[at + i] - left[at - offset + i]) / 32768.0;
            level += p * p;
        }
        return std::sqrt(level / static_cast<double>(length)) <
               sound_test::PilotTone::kLevel / std::sqrt(2.0) / 2;
    }
    bool pilotDropped(const std::vector<std::int16_t>& recorded,
                      const std::vector<std::int16_t>& right, std::size_t at,
                      std::size_t length) const {
        return pilotDropped(recorded, right, at, length, mark_);
    }

    // Compares the recording with the reference mix, aligned at the first loud sample: the
    // whole, and the part from `tail` on (relative to the first cue's start).
    void expectMatches(const std::vector<std::int16_t>& recorded,
                       const std::vector<float>& reference, std::chrono::milliseconds tail = 0ms) {
        const auto got = sound_test::loudSpan(recorded, kThreshold);
        const auto want = loudSpan(reference);
        ASSERT_FALSE(got.empty()) << "nothing was heard";
        // The sounding time of the clip (mix), to within 30 ms and 2 %: a wrong rate or a cut is
        // far more, a busy machine's scheduling hiccup a little less.
        const double wantSeconds = static_cast<double>(want.length()) / kRecordRate;
        EXPECT_NEAR(static_cast<double>(got.length()) / kRecordRate, wantSeconds,
                    0.03 + 0.02 * wantSeconds);
        const auto rec = sound_test::toFloat(recorded, got.first - std::min(got.first, want.first));
        const double whole = sound_test::energy(rec, 0, rec.size()) /
                             sound_test::energy(reference, 0, reference.size());
        EXPECT_GT(whole, 0.8);
        EXPECT_LT(whole, 1.25);
        // No gap of silence where the clip sounds: every 5 ms frame whose reference and both
        // neighbours are clearly audible is heard at a third of its level or more. (A stream
        // that runs dry under load plays silence there and goes on late, or skips.)
        // Where the pilot tone plays, a frame it drops out of too is the server's own dropout.
        // On PipeWire one break of at most kGraphHoleMs is let pass (see
        // EveryCueReachesTheSinkWhole, which tells such breaks from the program's).
        const auto want5 = envelope(reference);
        const auto got5 = envelope(rec);
        const auto right = recorder_.right();
        const std::size_t base = mark_ + got.first - std::min(got.first, want.first);
        const std::size_t frame = samplesFor(5ms);
        std::vector<std::size_t> gaps;
        for (std::size_t i = 1; i + 1 < want5.size() && i < got5.size(); ++i) {
            const double level = std::min({want5[i - 1], want5[i], want5[i + 1]});
            if (level > 0.02 && got5[i] < level / 3 &&
                !(pilot_ && pilotDropped(recorded, right, base + i * frame, frame))) {
                gaps.push_back(i);
            }
        }
        // A break of a cycle or two on PipeWire may bring the rest of the sound late, and the
        // late rest shows further gaps where the sound's level changes: the first break alone
        // decides (EveryCueReachesTheSinkWhole compares every cue sample by sample).
        std::size_t firstRun = gaps.empty() ? 0 : 1;
        while (firstRun < gaps.size() && gaps[firstRun] == gaps[firstRun - 1] + 1) {
            ++firstRun;
        }
        const bool graphHole = GetParam() == sound_test::ServerKind::PipeWire && !gaps.empty() &&
                               firstRun * 5 <= kGraphHoleMs;
        if (graphHole) {
            std::printf("a graph cycle or two lost at %zu ms into the sound\n", gaps.front() * 5);
        } else if (!gaps.empty()) {
            ADD_FAILURE() << "a gap of silence at " << gaps.front() * 5 << " ms into the sound";
        }
        if (tail > 0ms) {
            const std::size_t t = samplesFor(tail) + samplesFor(20ms);
            const double late = sound_test::energy(rec, t, rec.size()) /
                                sound_test::energy(reference, t, reference.size());
            EXPECT_GT(late, 0.75) << "the sound after the second cue is too weak: one was cut off";
            EXPECT_LT(late, 1.3);
        }
    }

    static QCoreApplication* app_;
    // Made first and gone last: the recorder and the sound system are its clients.
    std::unique_ptr<sound_test::PulseServer> server_;
    sound_test::MonitorRecorder recorder_;
    std::unique_ptr<sound_test::PilotTone> pilot_; // where a test tells the server's dropouts
    std::unique_ptr<sound::SoundSystem> sound_;
    std::size_t mark_ = 0;
};

QCoreApplication* PlaybackTest::app_ = nullptr;

// Guards against a cue that is cut short, stretched (a wrong rate), silent or distorted on
// its way to the audio server.
TEST_P(PlaybackTest, EachCueIsHeardForItsDuration) {
    startPilot();
    for (int i = 0; i < engine::kSoundCueCount; ++i) {
        const auto cue = static_cast<SoundCue>(i);
        SCOPED_TRACE(testing_support::cueName(cue));
        mark_ = recorder_.size();
        sound_->playCue(cue);
        expectMatches(recordUntilQuiet(6s), referenceMix({{cue, 0ms}}));
    }
}

// Guards against a cue whose head is lost or which has a hole: a cue started in sound already
// queued at the server must land where the server has not yet read, whole, and a stream that
// runs dry plays silence inside a cue. Each cue is compared sample by sample with its clip:
// the first cue after start, each cue once the stream has paused and right
// after another (the stream running). A moment the server itself failed to play (on a busy
// machine PipeWire's graph misses a cycle now and then, for every client alike) is told by the
// pilot tone beside the cues dropping out with it; such a cue is played again, up to twice. So
// is a cue on PipeWire that breaks off into silence for a graph cycle or two, the head whole
// (the rest coming in step, or late by as much): its graph, without real-time priority on a busy
// machine, drops a cycle of one client now and then (with 20 ms requests, about one cue in a
// hundred under two busy loops here), and once played one twice (a short stretch of the cue's
// sound from a cycle before, the rest in step, which no write of the program's makes). More than
// two such cues in a run fail the test: with 10 ms requests (a 256-sample cycle) one cue in five
// had a hole. A fault of the program's comes back on every try.
TEST_P(PlaybackTest, EveryCueReachesTheSinkWhole) {
    startPilot();
    enum class When { FirstAfterStart, AfterQuiet, Warm };
    struct Case {
        SoundCue cue;
        When when;
    };
    std::vector<Case> cases = {{SoundCue::Hover, When::FirstAfterStart}};
    for (int i = 0; i < engine::kSoundCueCount; ++i) {
        cases.push_back({static_cast<SoundCue>(i), When::AfterQuiet});
        cases.push_back({static_cast<SoundCue>(i), When::Warm});
    }
    // Plays the cue and waits until the whole clip and a little more has been recorded from
    // its first sound on; returns where the recording stood when it was asked for.
    auto play = [this](SoundCue cue) {
        const std::size_t from = recorder_.size();
        sound_->playCue(cue);
        const std::size_t length = referenceMix({{cue, 0ms}}).size() + samplesFor(100ms);
        recorder_.waitFor(
            [from, length](const std::vector<std::int16_t>& s) {
                const auto span = sound_test::loudSpan(s, kThreshold, from);
                return !span.empty() && s.size() >= span.first + length;
            },
            10s);
        return from;
    };
    constexpr int kTries = 3;
    int replayed = 0;
    int lostCycles = 0;
    for (const Case& c : cases) {
        const char* when = c.when == When::FirstAfterStart ? "first after start"
                           : c.when == When::AfterQuiet    ? "after quiet"
                                                           : "warm";
        SCOPED_TRACE(std::string(testing_support::cueName(c.cue)) + " " + when);
        std::string wrong;
        bool serverDropped = true;
        bool graphHole = false;
        for (int t = 0; t < kTries && (serverDropped || graphHole); ++t) {
            if (t > 0) {
                ++replayed;
                lostCycles += serverDropped ? 0 : 1;
                std::printf("%s %s: %s (%s); played again\n", testing_support::cueName(c.cue), when,
                            serverDropped ? "the server dropped out"
                                          : "a graph cycle or two lost or repeated",
                            wrong.c_str());
            }
            if (c.when == When::FirstAfterStart && t > 0) {
                startSound();
            } else if (c.when == When::AfterQuiet) {
                // The stream paused: the cue has to start it again.
                waitQuiet(1000ms);
                ASSERT_TRUE(waitCorked()) << "the stream kept running";
            } else if (c.when == When::Warm) {
                if (t > 0) {
                    play(SoundCue::Click); // the stream running again
                }
                waitQuiet(60ms);
            }
            const std::size_t from = play(c.cue);
            wrong = compareWhole(recorder_.samples(), recorder_.right(), from,
                                 referenceMix({{c.cue, 0ms}}), serverDropped, graphHole);
            // PulseAudio has no graph: there every hole is the program's.
            graphHole = graphHole && GetParam() == sound_test::ServerKind::PipeWire;
        }
        EXPECT_EQ(wrong, "");
    }
    std::printf("cues played again after the server's own dropouts or a lost cycle: %d\n",
                replayed);
    EXPECT_LE(lostCycles, 2) << "the graph lost a cycle of the stream in " << lostCycles << " cues";
}

// Guards against a new cue stopping one still sounding, the same clip above all (the way
// QSoundEffect restarts a playing effect).
TEST_P(PlaybackTest, OverlappingCuesAreBothHeard) {
    startPilot();
    struct Case {
        SoundCue first;
        SoundCue second;
        std::chrono::milliseconds gap;
    };
    // The same clip twice is the sweep, whose offset copies do not interfere, so that the
    // sound energy tells one voice from two.
    const Case cases[] = {
        {SoundCue::Swap, SoundCue::Swap, 250ms},
        {SoundCue::Removal, SoundCue::Click, 300ms},
        {SoundCue::Click, SoundCue::Swap, 0ms}, // a second pick's Click and the blink's Swap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(testing_support::cueName(c.first)) + " then " +
                     testing_support::cueName(c.second));
        mark_ = recorder_.size();
        sound_->playCue(c.first);
        std::this_thread::sleep_for(c.gap);
        sound_->playCue(c.second);
        const auto recorded = recordUntilQuiet(8s);
        const auto onset = sound_test::loudSpan(recorded, kThreshold).first;
        // Either cue may sound a little later than asked for (a busy machine), so the second
        // may land a little before or after the gap; find where, then compare with that mix.
        const auto offset = fitSecondOffset(sound_test::toFloat(recorded, onset), c.first, c.second,
                                            std::max(0ms, c.gap - 50ms));
        EXPECT_LT(offset - c.gap, 100ms) << "the second cue came late";
        expectMatches(recorded, referenceMix({{c.first, 0ms}, {c.second, offset}}), offset);
    }
}

// Guards against cues leaking through quiet mode, and against the replay's victory being
// silenced by it: the rules drive the real sound path through the gate.
TEST_P(PlaybackTest, QuietModeSilencesAllButTheReplaysVictory) {
    startPilot();
    testing_support::FakeClock clock;
    SoundingView view(*sound_);
    engine::Game game(view, clock);
    view.replayActive = &game.replayActive;
    view.quietMode = true;

    // An ordinary removal (Click, Click, Swap, Removal) and an illegal pair, all in quiet mode.
    engine::pickTile(game, {1});
    engine::pickTile(game, {91});
    engine::pickTile(game, {12});
    engine::pickTile(game, {23});
    ASSERT_EQ(view.callsStartingWith("cue ").size(), 7u);
    EXPECT_FALSE(recorder_.waitFor(
        [from = mark_](const auto& s) {
            return !sound_test::loudSpan(s, kThreshold, from).empty();
        },
        1500ms))
        << "a cue sounded in quiet mode";

    // The final pair of a replay, still in quiet mode: only the victory sounds.
    game.board.buildBoard();
    game.state = {};
    for (int n = 1; n <= engine::kTileCount; ++n) {
        if (n != 10 && n != 90) {
            game.board.removeTile({n});
        }
    }
    game.state.counters.tilesRemoved = 98;
    game.replayActive = true;
    view.clear();
    mark_ = recorder_.size();
    engine::pickTile(game, {10});
    EXPECT_TRUE(engine::pickTile(game, {90}));
    EXPECT_EQ(view.callsStartingWith("cue "),
              (std::vector<std::string>{"cue Swap", "cue Victory"}));
    expectMatches(recordUntilQuiet(8s), referenceMix({{SoundCue::Victory, 0ms}}));
}

// Guards against a stream, timer or thread left busy once the sound has ended: an idle game
// must keep no running stream at the server and use no processor time.
TEST_P(PlaybackTest, NothingRunsOnceTheSoundHasEnded) {
    sound_->playCue(SoundCue::Click);
    recordUntilQuiet(3s);
    // Every stream of this process's is corked (paused) or gone.
    EXPECT_TRUE(waitCorked()) << "the stream kept running";

    // The recording's own reading thread would count against the process: it ends first.
    recorder_.stop();
    auto cpuMs = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const long us = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000L + u.ru_utime.tv_usec +
                        u.ru_stime.tv_usec;
        return static_cast<double>(us) / 1000.0;
    };
    const double before = cpuMs();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(cpuMs() - before, 10.0) << "milliseconds of processor time in an idle second";
}

// Guards against cues that queue behind sound already sent to the server, or wait for a stream
// to be set up: from the call to the first sample at the sink, a cue takes at most 10 ms more
// than a plain client's 10 ms stream on the same server (the floor) while sound is playing or
// has just played, and at most 25 ms more after a quiet second. Medians of eight, so that one
// late wake-up of a busy machine decides nothing.
TEST_P(PlaybackTest, CuesSoundWithinMillisecondsOfTheFloor) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    // The delay from `ask` (which asks for a sound and says when) to its first loud sample.
    auto delay = [&](const std::function<Clock::time_point()>& ask) {
        const std::size_t from = recorder_.size();
        const auto asked = ask();
        std::optional<Clock::time_point> heard;
        recorder_.waitFor(
            [&](const std::vector<std::int16_t>&) {
                heard = recorder_.firstLoudArrival(from, kThreshold);
                return heard.has_value();
            },
            3s);
        return heard ? ms(*heard - asked) : 3000.0;
    };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto show = [](const std::vector<double>& v) {
        std::string out;
        for (double x : v) {
            out += std::to_string(static_cast<int>(std::lround(x))) + " ";
        }
        return out;
    };
    constexpr int kEvents = 8;

    auto cue = [this] {
        const auto now = Clock::now();
        sound_->playCue(SoundCue::Click);
        return now;
    };
    // Each round measures the floor (a client of its own, gone before the game's cues), a cue
    // after a quiet second and one right after it, so that a change in the machine's load
    // weighs on all three alike.
    std::vector<double> floor;
    std::vector<double> cold;
    std::vector<double> warm;
    for (int i = 0; i < kEvents; ++i) {
        {
            sound_test::FloorClient client;
            ASSERT_TRUE(client.ready()) << "the floor client found no server";
            waitQuiet(150ms);
            floor.push_back(delay([&] { return client.trigger(); }));
        }
        waitQuiet(1000ms);
        cold.push_back(delay(cue));
        // Warm: the next cue follows shortly after the last one has been heard to its end.
        waitQuiet(60ms);
        warm.push_back(delay(cue));
    }
    const double f = median(floor);
    std::printf("latency (ms): floor %s; cold %s; warm %s\n", show(floor).c_str(),
                show(cold).c_str(), show(warm).c_str());
    EXPECT_LE(median(warm), f + 10.0) << "warm cues: " << show(warm) << "floor: " << show(floor);
    EXPECT_LE(median(cold), f + 25.0) << "cold cues: " << show(cold) << "floor: " << show(floor);
}

INSTANTIATE_TEST_SUITE_P(Servers, PlaybackTest, testing::ValuesIn(sound_test::kServerKinds),
                         [](const auto& server) { return sound_test::serverName(server.param); });

} // namespace
