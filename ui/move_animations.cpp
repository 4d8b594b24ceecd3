// The blink, the glide and the flash, and the flash's random colours.
#include "move_animations.h"

#include "ui/board_view.h"
#include "ui/tile_widget.h"
#include "ui/ui_texts.h"

#include <QColor>

#include <utility>

namespace ui {

// ---- Random colours ------------------------------------------------------------------------

void RandomGenerator::seedRandom() {
    const std::int64_t seed = clock_.uptimeMs() + s_;
    state_ = static_cast<std::uint32_t>(seed);
    s_ += 100 + (seed % 256 + 256) % 256;
}

int RandomGenerator::randomInt(int a, int b) {
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    state_ = state_ * 214013u + 2531011u;
    const auto r = static_cast<std::int64_t>((state_ >> 16) & 0x7fffu);
    return lo + static_cast<int>(r % (static_cast<std::int64_t>(hi) - lo + 1));
}

// ---- Animations ----------------------------------------------------------------------------

MoveAnimations::MoveAnimations(engine::Game& game, BoardView& board, engine::Clock& clock,
                               Sleeper& sleeper, std::function<bool()> ending)
    : game_(game), board_(board), clock_(clock), sleeper_(sleeper), ending_(std::move(ending)),
      random_(clock) {}

bool MoveAnimations::moveAbandoned(std::uint64_t generation) const {
    return ending_() || game_.generation != generation;
}

bool MoveAnimations::animationWait(int ms, std::uint64_t generation) {
    waitPumping(clock_, sleeper_, ms, [&] { return moveAbandoned(generation); });
    return !moveAbandoned(generation);
}

void MoveAnimations::pickBlink(engine::TileRef first, engine::TileRef second) {
    const std::uint64_t generation = game_.generation;
    game_.view.playCue(engine::SoundCue::Swap);
    const engine::TileLook looks[] = {engine::TileLook::Normal, engine::TileLook::Selected,
                                      engine::TileLook::Normal};
    for (const engine::TileLook look : looks) {
        if (!animationWait(200, generation)) {
            return;
        }
        board_.setTileLook(first, look);
        board_.setTileLook(second, look);
    }
}

void MoveAnimations::swapGlide(engine::TileRef first, engine::TileRef second) {
    const std::uint64_t generation = game_.generation;
    TileWidget* a = board_.tileWidget(first.number);
    TileWidget* b = board_.tileWidget(second.number);
    if (a == nullptr || b == nullptr) {
        return;
    }
    glidePlan_ = planGlide(a->pos(), b->pos());
    a->raise();
    b->raise(); // the second pick passes in front of the first
    for (int frame = 0; frame < kGlideFrames; ++frame) {
        // Looked up afresh each frame: a command handled during the wait may have destroyed them.
        if (TileWidget* t = board_.tileWidget(first.number)) {
            t->move(t->pos() + glidePlan_.firstDelta);
        }
        if (TileWidget* t = board_.tileWidget(second.number)) {
            t->move(t->pos() + glidePlan_.secondDelta);
        }
        if (!animationWait(20, generation)) {
            return;
        }
    }
    if (TileWidget* t = board_.tileWidget(second.number)) {
        t->move(glidePlan_.firstOrigin);
    }
    if (TileWidget* t = board_.tileWidget(first.number)) {
        t->move(glidePlan_.secondOrigin);
    }
}

void MoveAnimations::removalFlash(const std::string& text, engine::TileRef tile,
                                  std::optional<engine::TileRef> second) {
    const std::uint64_t generation = game_.generation;
    const auto randomColour = [this] {
        random_.seedRandom();
        const int red = random_.randomInt(0, 255);
        const int green = random_.randomInt(0, 255);
        const int blue = random_.randomInt(0, 255);
        return QColor(red, green, blue);
    };
    for (int cycle = 0; cycle < 3; ++cycle) {
        game_.view.setTitle(text);
        for (int colour = 0; colour < 3; ++colour) {
            if (TileWidget* t = board_.tileWidget(tile.number)) {
                t->setColour(colour, randomColour());
            }
            if (second) {
                if (TileWidget* t = board_.tileWidget(second->number)) {
                    t->setColour(colour, randomColour());
                }
            }
            if (!animationWait(100, generation)) {
                return;
            }
        }
        game_.view.setTitle(texts::defaultTitle());
    }
}

} // namespace ui
