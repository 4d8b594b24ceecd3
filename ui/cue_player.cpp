// The cue gate and the sound output.
#include "cue_player.h"

#include "ui/sound/sound_system.h"

namespace ui {

void CuePlayer::open() {
    if (sound_ == nullptr) {
        sound_ = new sound::SoundSystem(this);
    }
}

void CuePlayer::play(engine::SoundCue cue, bool quietMode, bool replayActive) {
    if (!engine::cueAudible(cue, quietMode, replayActive)) {
        return;
    }
    if (sound_ != nullptr) {
        sound_->playCue(cue);
    }
    emit cuePlayed(cue);
}

} // namespace ui
