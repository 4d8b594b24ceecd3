// The cue gate and the sound output.
#include "cue_player.h"

#if defined(QUORVANE_HAVE_SOUND) && __has_include("ui/sound/sound_system.h")
#include "ui/sound/sound_system.h"
#define QUORVANE_SOUND_ACTIVE 1
#endif

namespace ui {

void CuePlayer::open() {
#ifdef QUORVANE_SOUND_ACTIVE
    if (sound_ == nullptr) {
        sound_ = new sound::SoundSystem(this);
    }
#endif
}

void CuePlayer::play(engine::SoundCue cue, bool quietMode, bool replayActive) {
    if (!engine::cueAudible(cue, quietMode, replayActive)) {
        return;
    }
#ifdef QUORVANE_SOUND_ACTIVE
    if (sound_ != nullptr) {
        sound_->playCue(cue);
    }
#endif
    emit cuePlayed(cue);
}

} // namespace ui
