// The blink, the glide and the flash, and the flash's random colours.
#include "move_animations.h"

#include "ui/board_view.h"
#include "ui/tile_widget.h"
#include "ui/ui_texts.h"

#include <QColor>

#include <array>

#include <utility>

namespace ui {

// ---- Random colours ------------------------------------------------------------------------

void RandomGenerator::seedRandom() {
    // Adding the growing offset `s_` keeps two seedings in the same millisecond from getting the
    // same state. After each seeding `s_` grows by 100 plus the seed's value mod 256, kept in
    // 0..255 even for a negative seed. For example, a seed of 1000 adds 100 + 232 = 332.
    const std::int64_t seed = clock_.uptimeMs() + s_;
    state_ = static_cast<std::uint32_t>(seed);
    s_ += 100 + (seed % 256 + 256) % 256;
}

int RandomGenerator::randomInt(int a, int b) {
    // Negative bounds count as 0, and the bounds may come in either order: randomInt(5, -3) yields
    // a value in 0..5.
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    state_ = state_ * 214013u + 2531011u;
    // Bits 16 to 30 of the new state, so r lies in 0..32767.
    const auto r = static_cast<std::int64_t>((state_ >> 16) & 0x7fffu);
    // The span is reckoned in 64 bits, since hi - lo + 1 overflows an int when lo is 0 and hi is
    // INT_MAX.
    return lo + static_cast<int>(r % (static_cast<std::int64_t>(hi) - lo + 1));
}

// ---- Animations ----------------------------------------------------------------------------

MoveAnimations::MoveAnimations(engine::Game& game, BoardView& board, engine::Clock& clock,
                               Sleeper& sleeper, std::function<bool()> ending)
    : game_(game), board_(board), clock_(clock), sleeper_(sleeper), ending_(std::move(ending)),
      random_(clock) {}

bool MoveAnimations::moveAbandoned(std::uint64_t generation) const {
    // A move counts as abandoned once the game's generation has moved on from the one the
    // animation captured at its start, or once the program is ending.
    return ending_() || game_.generation != generation;
}

bool MoveAnimations::animationWait(int ms, std::uint64_t generation) {
    // The predicate lets the wait end early once the move is abandoned. The check after it tells
    // the caller to stop without drawing the next step.
    waitPumping(clock_, sleeper_, ms, [&] { return moveAbandoned(generation); });
    return !moveAbandoned(generation);
}

void MoveAnimations::pickBlink(engine::TileRef first, engine::TileRef second) {
    const std::uint64_t generation = game_.generation;
    game_.view.playCue(engine::SoundCue::Swap);
    const engine::TileLook looks[] = {engine::TileLook::Normal, engine::TileLook::Selected,
                                      engine::TileLook::Normal};
    // Each look is set only after a wait, so the blink ends on Normal. If the move is abandoned,
    // the tiles keep whatever look was last drawn.
    for (const engine::TileLook look : looks) {
        if (!animationWait(kBlinkStepMs, generation)) {
            return;
        }
        board_.setTileLook(first, look);
        board_.setTileLook(second, look);
    }
}

void MoveAnimations::hintBlink(engine::TileRef first, engine::TileRef second) {
    // What a pick or a move made during the blink would change.
    struct Moment {
        std::uint64_t generation;
        int steps;
        std::optional<engine::TileRef> firstPick;
        bool busy;
        bool operator==(const Moment&) const = default;
    };
    // Any change to generation, step count, first pick or busy flag counts as a disturbance that
    // ends the blink.
    const auto now = [this] {
        return Moment{game_.generation, game_.state.counters.steps, game_.state.firstPick,
                      game_.state.busy};
    };
    const Moment before = now();
    struct Look {
        int number;
        BorderStyle border = BorderStyle::ThinSunken;
        std::array<QColor, 3> colours{};
        bool selected = false;
    };
    std::array<Look, 2> looks{Look{first.number}, Look{second.number}};
    // The looks are saved before blinking so they can be restored afterwards. A tile with no
    // widget keeps the defaults.
    for (Look& l : looks) {
        if (const TileWidget* t = board_.tileWidget(l.number)) {
            l.border = t->borderStyle();
            l.colours = t->colours();
            l.selected = t->selectedLook();
        }
    }

    const engine::TileLook steps[] = {engine::TileLook::Selected, engine::TileLook::Normal,
                                      engine::TileLook::Selected};
    bool undisturbed = true;
    for (const engine::TileLook look : steps) {
        board_.setTileLook(first, look);
        board_.setTileLook(second, look);
        waitPumping(clock_, sleeper_, kBlinkStepMs, [&] { return ending_() || now() != before; });
        if (ending_() || now() != before) {
            undisturbed = false;
            break;
        }
    }
    // A changed generation means the saved looks no longer belong to these tiles, so nothing is
    // restored.
    if (ending_() || game_.generation != before.generation) {
        return; // the tiles are gone, or the program is
    }
    for (const Look& l : looks) {
        TileWidget* t = board_.tileWidget(l.number);
        if (t == nullptr) {
            continue;
        }
        if (!undisturbed) {
            // A pick or move made meanwhile decides the look: the first pick's, or the normal.
            const bool picked = game_.state.firstPick == engine::TileRef{l.number};
            t->setLook(picked ? engine::TileLook::Selected : engine::TileLook::Normal);
            continue;
        }
        // Only colour slots 0 and 2 are put back from the saved look.
        t->setLook(l.selected ? engine::TileLook::Selected : engine::TileLook::Normal);
        t->setColour(0, l.colours[0]);
        t->setColour(2, l.colours[2]);
        // The border as the hover tracking would have it now: the pointer may have moved on.
        BorderStyle border = l.border;
        // A Raised border follows the pointer. The tile under the pointer is raised unless it is
        // the first pick, and a saved Raised on a tile the pointer has left goes back to
        // ThinSunken.
        if (board_.lastHovered() == l.number &&
            game_.state.firstPick != engine::TileRef{l.number}) {
            border = BorderStyle::Raised;
        } else if (border == BorderStyle::Raised) {
            border = BorderStyle::ThinSunken;
        }
        t->setBorderStyle(border);
    }
}

void MoveAnimations::swapGlide(engine::TileRef first, engine::TileRef second) {
    const std::uint64_t generation = game_.generation;
    TileWidget* a = board_.tileWidget(first.number);
    TileWidget* b = board_.tileWidget(second.number);
    if (a == nullptr || b == nullptr) {
        return;
    }
    // The plan is kept in glidePlan_ so glidePlan() can report the last glide.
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
        if (!animationWait(kGlideFrameMs, generation)) {
            return;
        }
    }
    // After the frames each tile is put exactly on the other's starting point, so any rounding in
    // the per-frame steps does not leave them off. An abandoned glide skips this.
    if (TileWidget* t = board_.tileWidget(second.number)) {
        t->move(glidePlan_.firstOrigin);
    }
    if (TileWidget* t = board_.tileWidget(first.number)) {
        t->move(glidePlan_.secondOrigin);
    }
}

void MoveAnimations::quickSwap(engine::TileRef first, engine::TileRef second) {
    const std::uint64_t generation = game_.generation;
    struct Glide {
        int number;
        QPoint from;
        QPoint to;
    };
    const TileWidget* a = board_.tileWidget(first.number);
    const TileWidget* b = board_.tileWidget(second.number);
    if (a == nullptr || b == nullptr) {
        return;
    }
    const std::array<Glide, 2> glides{Glide{first.number, a->pos(), b->pos()},
                                      Glide{second.number, b->pos(), a->pos()}};
    // Frames run 1..6, so the last frame lands exactly on the target. For example, from x=0 to
    // x=60 the tile steps through 10, 20, ... 60.
    for (int frame = 1; frame <= kQuickSwapFrames; ++frame) {
        for (const Glide& g : glides) {
            // Looked up afresh each frame: a command handled during the wait may remove it.
            if (TileWidget* t = board_.tileWidget(g.number)) {
                t->raise();
                t->move(g.from + (g.to - g.from) * frame / kQuickSwapFrames);
            }
        }
        // No wait follows the last frame, so the swap ends as soon as the tiles arrive.
        if (frame < kQuickSwapFrames && !animationWait(kQuickSwapFrameMs, generation)) {
            return;
        }
    }
}

void MoveAnimations::removalFlash(const std::string& text, engine::TileRef tile,
                                  std::optional<engine::TileRef> second) {
    const std::uint64_t generation = game_.generation;
    const auto randomColour = [this] {
        // The generator is reseeded before each colour, so every colour comes from the first three
        // outputs after a fresh seeding.
        random_.seedRandom();
        const int red = random_.randomInt(0, 255);
        const int green = random_.randomInt(0, 255);
        const int blue = random_.randomInt(0, 255);
        return QColor(red, green, blue);
    };
    // Three cycles of three colour slots, each slot followed by a 100 ms wait. Each cycle shows
    // the text in the title and then puts the default title back. A return from an abandoned wait
    // skips that restore.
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
            if (!animationWait(kFlashStepMs, generation)) {
                return;
            }
        }
        game_.view.setTitle(texts::defaultTitle());
    }
}

} // namespace ui
