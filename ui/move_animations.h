// The animations of a move: the pick blink, the swap glide and the removal flash, each made of
// waits that stop as soon as the move is abandoned.
#pragma once

#include "engine/game.h"
#include "ui/glide_plan.h"
#include "ui/toolkit.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ui {

class BoardView;

// The program's own linear congruential generator, seeded from the clock: the flash's colours.
class RandomGenerator {
public:
    explicit RandomGenerator(engine::Clock& clock) : clock_(clock) {}
    void seedRandom();
    int randomInt(int a, int b);
    std::uint32_t state() const { return state_; }

private:
    engine::Clock& clock_;
    std::uint32_t state_ = 0;
    std::int64_t s_ = 0;
};

class MoveAnimations {
public:
    // The tiles are the board view's; titles and cues go through the game's view. `ending`
    // tells when the program is ending: every animation stops then.
    MoveAnimations(engine::Game& game, BoardView& board, engine::Clock& clock, Sleeper& sleeper,
                   std::function<bool()> ending);

    void pickBlink(engine::TileRef first, engine::TileRef second);
    void swapGlide(engine::TileRef first, engine::TileRef second);
    void removalFlash(const std::string& text, engine::TileRef tile,
                      std::optional<engine::TileRef> second);
    // The hint's blink: the pick blink's looks without its cue, outside any move. Each tile is
    // left looking as it did before; a pick or a move made during the blink ends it, and the
    // tiles then take the looks that pick or move gave them.
    void hintBlink(engine::TileRef first, engine::TileRef second);

    // Undo's and redo's glide: the two tiles trade places on screen in a few frames, well
    // under a move's time.
    void quickSwap(engine::TileRef first, engine::TileRef second);
    static constexpr int kQuickSwapFrames = 6;
    static constexpr int kQuickSwapFrameMs = 15;
    // A move's waits: each of the blink's three looks, each of the glide's frames, each of the
    // flash's colours (waitPumping's wait of N ms lasts N + 10 ms).
    static constexpr int kBlinkStepMs = 200;
    static constexpr int kGlideFrameMs = 20;
    static constexpr int kFlashStepMs = 100;

    // The plan of the last glide.
    const GlidePlan& glidePlan() const { return glidePlan_; }

private:
    // Waits ms; false when the move it belongs to has been abandoned meanwhile.
    bool animationWait(int ms, std::uint64_t generation);
    bool moveAbandoned(std::uint64_t generation) const;

    engine::Game& game_;
    BoardView& board_;
    engine::Clock& clock_;
    Sleeper& sleeper_;
    std::function<bool()> ending_;
    RandomGenerator random_;
    GlidePlan glidePlan_{};
};

} // namespace ui
