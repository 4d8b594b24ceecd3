// The sound cues: the quiet-mode gate, and the sound output's lifetime (opened once the window
// is on screen, so start-up does not wait for the audio server).
#pragma once

#include "engine/game.h"

#include <QObject>

namespace sound {
class SoundSystem;
}

namespace ui {

class CuePlayer : public QObject {
    Q_OBJECT
public:
    CuePlayer() = default;

    // Opens the sound output; later calls do nothing.
    void open();
    bool soundOpened() const { return sound_ != nullptr; }

    // Plays the cue unless quiet mode silences it.
    void play(engine::SoundCue cue, bool quietMode, bool replayActive);

signals:
    // Every cue that sounds (after the quiet-mode gate).
    void cuePlayed(engine::SoundCue cue);

private:
    sound::SoundSystem* sound_ = nullptr; // owned as a child object
};

} // namespace ui
