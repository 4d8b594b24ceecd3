// The mixer: linear-interpolation resampling of each voice, summed and limited to full scale.
#include "ui/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace sound {

Mixer::Mixer(int outputRate, std::size_t maxVoices)
    : outputRate_(outputRate), maxVoices_(maxVoices) {
    // Reserving up front keeps add() from reallocating voices_ while fewer than maxVoices_ play.
    voices_.reserve(maxVoices_);
}

bool Mixer::add(std::shared_ptr<const Clip> clip, std::size_t skipFrames) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || voices_.size() >= maxVoices_) {
        return false;
    }
    // Clip samples per output frame: a 22050 Hz clip at 44100 Hz gives 0.5, so each clip sample
    // spans two output frames.
    const double step = static_cast<double>(clip->sampleRate) / outputRate_;
    // Skipped output frames become a clip position: 100 frames at step 0.5 start the voice at
    // sample 50.
    const double position = static_cast<double>(skipFrames) * step;
    // A skip that reaches past the last sample means the clip would already be over.
    if (position >= static_cast<double>(clip->samples.size())) {
        return false;
    }
    voices_.push_back(Voice{std::move(clip), position, step});
    return true;
}

void Mixer::mixInto(std::size_t frames) {
    mix_.assign(frames, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        const std::size_t n = s.size();
        for (std::size_t i = 0; i < frames; ++i) {
            const auto at = static_cast<std::size_t>(v.position);
            if (at >= n) {
                break;
            }
            const float frac = static_cast<float>(v.position - static_cast<double>(at));
            // Past the last sample the voice interpolates toward silence.
            const float next = at + 1 < n ? s[at + 1] : 0.0f;
            // Linear interpolation: at position 10.25 this adds s[10] + (s[11] - s[10]) * 0.25.
            mix_[i] += s[at] + (next - s[at]) * frac;
            v.position += v.step;
        }
    }
    // Voices are dropped only after all are mixed, so a clip ending mid-block still sounds up to
    // its end.
    std::erase_if(voices_, [](const Voice& v) {
        return v.position >= static_cast<double>(v.clip->samples.size());
    });
}

void Mixer::render(std::span<std::int16_t> out, int channels) {
    const std::size_t ch = static_cast<std::size_t>(std::max(channels, 1));
    const std::size_t frames = out.size() / ch;
    mixInto(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Overlapping loud clips can sum past full scale: limit rather than wrap around.
        const float x = std::clamp(mix_[i], -1.0f, 1.0f);
        // Full scale 1.0 maps to 32767 and -1.0 to -32767.
        const auto sample = static_cast<std::int16_t>(std::lround(x * 32767.0f));
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i * ch), ch, sample);
    }
    // Samples left over when out.size() is not a multiple of ch are zeroed: 5 samples on 2
    // channels give 2 frames and a final 0.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * ch), out.end(), 0);
}

void Mixer::render(std::span<float> out, int channels) {
    const std::size_t ch = static_cast<std::size_t>(std::max(channels, 1));
    const std::size_t frames = out.size() / ch;
    mixInto(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i * ch), ch,
                    std::clamp(mix_[i], -1.0f, 1.0f));
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * ch), out.end(), 0.0f);
}

} // namespace sound
