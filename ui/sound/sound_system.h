// Plays the game's sound cues, several at once, without ever holding
// up the caller.
#pragma once

#include "engine/game.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace sound {

class AudioOutput;
struct Clip;
struct SharedQueue;

// The clips of the seven cues are compiled into the program; they are read once, when the
// sound system is made, and kept until it goes. All calls come from the thread that made it.
//
// Playback runs on the audio client's own thread, which mixes every sounding clip into one
// stream at the audio server (PulseAudio, or PipeWire's PulseAudio service). The stream is
// paused shortly after the last clip has ended, so an idle game keeps no timer or thread busy.
// Without an audio server every clip is silently dropped.
class SoundSystem : public QObject {
    Q_OBJECT
public:
    explicit SoundSystem(QObject* parent = nullptr);
    ~SoundSystem() override;

    // Plays the cue's clip. No quiet-mode check here: the caller decides whether a cue sounds.
    void playCue(engine::SoundCue cue);

    // The embedded WAVE file of a cue, exactly as stored in assets/sounds.
    static QByteArray cueWave(engine::SoundCue cue);

private:
    void ensureOutput();

    std::shared_ptr<const Clip> clips_[engine::kSoundCueCount];
    std::shared_ptr<SharedQueue> queue_;
    std::unique_ptr<AudioOutput> output_;
};

} // namespace sound
