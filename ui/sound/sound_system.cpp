// The sound system's calling side: the embedded cue clips, handed to the audio thread
// (pulse_output.cpp), which mixes every sounding clip into one stream at the audio server.
//
// Why one mixed stream: a stream per clip would cost a round trip to the server before each
// clip could start, and a fixed limit on how many sound at once. A mixer needs one stream, lets
// any clip overlap any other (itself too), and adding a clip to it is a few pointer copies.
// The caller's thread only appends to a list and wakes the audio thread, so a slow, stuck or
// missing audio server can never hold it up.
#include "ui/sound/sound_system.h"

#include "ui/sound/cue_stream.h"
#include "ui/sound/mixer.h"
#include "ui/sound/pulse_output.h"
#include "ui/sound/wave_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <mutex>

namespace sound {

using Clock = std::chrono::steady_clock;

namespace {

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

} // namespace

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
    output_ = startPulseOutput(queue_, name.toStdString());
}

void SoundSystem::playCue(engine::SoundCue cue) {
    const int index = static_cast<int>(cue);
    if (index < 0 || index >= engine::kSoundCueCount || !clips_[index]) {
        return;
    }
    ensureOutput();
    if (!output_) {
        return;
    }
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->pending.size() >= kMaxWaiting) {
            return;
        }
        queue_->pending.push_back({clips_[index], Clock::now()});
    }
    output_->wake();
}

} // namespace sound
