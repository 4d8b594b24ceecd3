// A GameView that shows nothing and a Clock that stands still: the rules alone, for the solver's
// replays, the fuzzer, the benchmarks and the tests. The view answers every question with yes.
#pragma once

#include "game.h"

namespace engine {

class NullView : public GameView {
public:
    void setTileLook(TileRef, TileLook) override {}
    void setTileEnabled(TileRef, bool) override {}
    void destroyTile(TileRef) override {}
    void setTitle(const std::string&) override {}
    void playCue(SoundCue) override {}
    void pickBlink(TileRef, TileRef) override {}
    void swapGlide(TileRef, TileRef) override {}
    void removalFlash(const std::string&, TileRef, std::optional<TileRef>) override {}
    void showInfo(const std::string&) override {}
    bool askOkCancel(const std::string&) override { return true; }
    void clearStepLog() override {}
    void appendStepLine(const std::string&, const std::string&) override {}
    void setSettleEnabled(bool) override {}
    void quickSwap(TileRef, TileRef) override {}
    void restoreTile(TileRef) override {}
    void removeLastStepLine() override {}
    void rebuildWindow() override {}
    void pumpEvents() override {}
};

class StillClock : public Clock {
public:
    std::int64_t uptimeMs() override { return 1; }
};

} // namespace engine
