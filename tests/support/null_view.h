// A GameView that does nothing and returns at once: the rules alone, for fuzzing and benchmarks.
#pragma once

#include "engine/game.h"

namespace testing_support {

// Each override has an empty body, so the engine's calls leave no trace and change no state;
// unlike RecordingView, nothing is stored for a test to inspect afterwards.
class NullView : public engine::GameView {
public:
    void setTileLook(engine::TileRef, engine::TileLook) override {}
    void setTileEnabled(engine::TileRef, bool) override {}
    void destroyTile(engine::TileRef) override {}
    void setTitle(const std::string&) override {}
    void playCue(engine::SoundCue) override {}
    void pickBlink(engine::TileRef, engine::TileRef) override {}
    void swapGlide(engine::TileRef, engine::TileRef) override {}
    void removalFlash(const std::string&, engine::TileRef,
                      std::optional<engine::TileRef>) override {}
    void showInfo(const std::string&) override {}
    // The one override that must give an answer always answers yes, which matches RecordingView's
    // default okCancelAnswer, so both views let the engine go on past its questions.
    bool askOkCancel(const std::string&) override { return true; }
    void clearStepLog() override {}
    void appendStepLine(const std::string&, const std::string&) override {}
    void setSettleEnabled(bool) override {}
    void quickSwap(engine::TileRef, engine::TileRef) override {}
    void restoreTile(engine::TileRef) override {}
    void removeLastStepLine() override {}
    void rebuildWindow() override {}
    void pumpEvents() override {}
};

} // namespace testing_support
