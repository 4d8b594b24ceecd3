// The endgame's search for a win among the removals that free swaps lead to. Unlike the
// complete search of endgame.cpp it proves nothing when it fails; what it finds is a line the
// caller plays through the rules before trusting it.
#include "endgame.h"

#include "endgame_key.h"
#include "engine/move_rules.h"
#include "facts.h"
#include "random.h"
#include "relaxed.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace solver::detail {

namespace {

// A search for a win among the removals that swaps which remove nothing can lead to; not
// complete, and used where the complete search cannot run out of positions (16 tiles whose
// swaps rearrange them in more ways than a second can visit). From each position it visits
// the arrangements such swaps reach, breadth first and up to a number of them, and collects
// the removals those arrangements allow, one per outcome: the set of tiles, the occupied cells,
// tile 100's cell and rest, and which tiles share a component. It then tries each outcome in
// turn, depth first, skipping those that the facts or the game on the set of tiles prove lost
// and those that failed before at this width. The width grows by four each round (a round
// that failed may have missed an arrangement, so failures are forgotten between rounds). A line
// it returns is the swaps and removals it played, each a move a player can make; the caller
// plays it through the game's rules before trusting it.
class WinSearch {
public:
    using Cells = std::array<std::uint8_t, 100>;

    WinSearch(const std::function<bool()>& spent, std::size_t maxBytes)
        : spent_(spent), maxBytes_(maxBytes) {
        std::uint64_t seed = 0x3C6EF372FE94F82BULL;
        for (auto& perTile : zobrist_) {
            for (auto& z : perTile) {
                z = splitMix(seed);
            }
        }
    }

    bool run(const Position& position, std::vector<Move>& line) {
        const int rest = std::clamp(position.hundredRest, 0, 3);
        for (std::size_t width = kFirstWidth; width <= kMostWidth && !halted_; width *= 4) {
            width_ = width;
            failed_.clear();
            line.clear();
            if (win(position.cells, rest, position.tileCount(), line)) {
                return true;
            }
        }
        line.clear();
        return false;
    }

private:
    static constexpr std::size_t kFirstWidth = 256;
    static constexpr std::size_t kMostWidth = std::size_t{1} << 16;
    static constexpr std::size_t kFailedEntryBytes = 96; // a key in a table of outcomes
    static constexpr std::size_t kSeenBytes = 32;        // an arrangement's hash in its table

    // The outcome of a removal: the set of tiles and the rest, each tile's component (named in
    // the order of the tiles' numbers; the words the game on the set of tiles is asked with),
    // and the occupied cells with tile 100's cell.
    struct Reached {
        Key tiles;
        std::array<std::uint64_t, 2> cells{};
        friend bool operator==(const Reached&, const Reached&) = default;
    };
    struct ReachedHash {
        std::size_t operator()(const Reached& o) const {
            return o.tiles.hash() ^
                   static_cast<std::size_t>((o.cells[0] * 0x9E3779B97F4A7C15ULL + o.cells[1]) *
                                            0xBF58476D1CE4E5B9ULL);
        }
    };

    struct Node {
        Cells cells;
        std::uint32_t parent;
        std::uint8_t p;
        std::uint8_t q;
        std::uint64_t hash;
    };

    struct Child {
        Cells cells;
        int rest;
        int score;               // higher first: see score()
        std::uint32_t from;      // the arrangement it is made from, while the queue lives
        std::vector<Move> moves; // the swaps to that arrangement and the removal
        Reached reached;
    };

    // Memory in use, with room for the tables' own nodes and the vectors' spare capacity.
    std::size_t bytes() const {
        return (failed_.size() + reachedNow_) * kFailedEntryBytes +
               answers_.size() * kCachedAnswerBytes + queued_ * (2 * sizeof(Node) + kSeenBytes) +
               waiting_ * 2 * sizeof(Child) + moveCount_ * sizeof(Move);
    }

    bool relaxedLost(const Cells& cells, int rest, const Key& k) {
        if (const auto found = answers_.find(k); found != answers_.end()) {
            return found->second;
        }
        std::uint64_t asked = 0;
        const bool lost =
            solveRelaxed(
                cells, rest, [&] { return spent_() || ++asked > kRemovalRelaxedNodes; },
                kRemovalRelaxedBytes) == RelaxedResult::Lost;
        answers_.emplace(k, lost);
        return lost;
    }

    // The order in which removals are tried, as the game on the set of tiles orders them: the
    // tile that fewest pairs can make first (it may not be makeable later), tile 100 only for
    // a tile that no pair makes.
    static int score(const Counts& makers, int removed, bool hundred) {
        const int made = std::min(makers.at(removed % 100) / 2, 20);
        if (hundred) {
            return made == 0 ? 100 : -100 - made;
        }
        return -made;
    }

    std::uint64_t hashOf(const Cells& cells) const {
        std::uint64_t h = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            h ^= zobrist_[cells[c]][c];
        }
        return h;
    }

    // The moves from the start of `queue` to its arrangement `i`, appended to `line`.
    static void swapsTo(const std::vector<Node>& queue, std::uint32_t i, std::vector<Move>& line) {
        const std::size_t start = line.size();
        for (; i != 0; i = queue[i].parent) {
            line.push_back({queue[i].p, queue[i].q});
        }
        std::reverse(line.begin() + static_cast<std::ptrdiff_t>(start), line.end());
    }

    // What stays the same while swaps rearrange the tiles: the occupied cells, the pairs of them
    // in one line, and, for each cell a removal could empty, the components left.
    struct Shape {
        int n = 0;
        std::array<int, kEndgameSearchTiles> cell{}; // the occupied cells
        std::vector<std::pair<int, int>> inLine;     // places of cells in one line
        std::array<int, kEndgameSearchTiles> tile{}; // the tiles, in the order of their numbers
        // Per emptied place, each place's component and the occupied cells left.
        std::array<std::array<std::uint8_t, kEndgameSearchTiles>, kEndgameSearchTiles> part{};
        std::array<std::array<std::uint64_t, 2>, kEndgameSearchTiles> left{};

        explicit Shape(const Cells& cells) {
            for (int c = 0; c < 100; ++c) {
                if (cells[static_cast<std::size_t>(c)] != 0 && n < kEndgameSearchTiles) {
                    cell[static_cast<std::size_t>(n++)] = c;
                }
            }
            int k = 0;
            for (int t = 1; t <= 100; ++t) {
                for (int i = 0; i < n; ++i) {
                    if (cells[static_cast<std::size_t>(cell[static_cast<std::size_t>(i)])] == t) {
                        tile[static_cast<std::size_t>(k++)] = t;
                    }
                }
            }
            for (int i = 0; i < n; ++i) {
                for (int j = i + 1; j < n; ++j) {
                    const int x = cell[static_cast<std::size_t>(i)];
                    const int y = cell[static_cast<std::size_t>(j)];
                    if (x / 10 == y / 10 || x % 10 == y % 10) {
                        inLine.emplace_back(i, j);
                    }
                }
            }
            for (int g = 0; g < n; ++g) {
                Cells without{};
                for (int i = 0; i < n; ++i) {
                    if (i != g) {
                        const int c = cell[static_cast<std::size_t>(i)];
                        without[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(i + 1);
                        left[static_cast<std::size_t>(g)][static_cast<std::size_t>(c / 64)] |=
                            std::uint64_t{1} << (c % 64);
                    }
                }
                const Components comps = components(without);
                for (int i = 0; i < n; ++i) {
                    part[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)] =
                        i == g ? 0 : comps.of[static_cast<std::size_t>(i + 1)];
                }
            }
        }
    };

    // The outcome of pairing p at place i with q at place j, which swaps them and removes
    // `removed` (from the place it then stands on), the other tiles standing as `at` says.
    static Reached reachedAfter(const Shape& shape, const Reached& before,
                                const std::array<int, 101>& at, Move pair, int i, int j,
                                int removed, int rest) {
        const int p = pair.first;
        const int q = pair.second;
        const auto placeOf = [&](int t) {
            return t == p ? j : t == q ? i : at[static_cast<std::size_t>(t)];
        };
        const int g = placeOf(removed);
        Reached o;
        o.tiles.w[0] = before.tiles.w[0];
        o.tiles.w[1] = before.tiles.w[1];
        const int bit = removed % 100;
        o.tiles.w[static_cast<std::size_t>(bit / 64)] &= ~(std::uint64_t{1} << (bit % 64));
        o.tiles.w[1] |= static_cast<std::uint64_t>(rest) << kRestShift;
        o.cells = shape.left[static_cast<std::size_t>(g)];
        std::array<int, 20> renamed{};
        renamed.fill(-1);
        int names = 0;
        int k = 0;
        for (int m = 0; m < shape.n; ++m) {
            const int t = shape.tile[static_cast<std::size_t>(m)];
            if (t == removed) {
                continue;
            }
            int& name = renamed[shape.part[static_cast<std::size_t>(g)]
                                          [static_cast<std::size_t>(placeOf(t))]];
            if (name < 0) {
                name = names++;
            }
            o.tiles.w[2 + static_cast<std::size_t>(k / 16)] |= static_cast<std::uint64_t>(name)
                                                               << (4 * (k % 16));
            ++k;
        }
        const int hundred =
            removed == 100 || at[100] < 0 ? -1 : shape.cell[static_cast<std::size_t>(placeOf(100))];
        o.cells[1] |= static_cast<std::uint64_t>(hundred + 1) << kRestShift;
        return o;
    }

    // The arrangements met, by hash: an open-addressing table that doubles when half full.
    class Seen {
    public:
        Seen() : slots_(kFirst, 0) {}
        bool insert(std::uint64_t h) {
            h = h == 0 ? 1 : h;
            if (2 * (used_ + 1) > slots_.size()) {
                std::vector<std::uint64_t> old(slots_.size() * 2, 0);
                old.swap(slots_);
                for (const std::uint64_t k : old) {
                    if (k != 0) {
                        place(k);
                    }
                }
            }
            std::size_t i = h & (slots_.size() - 1);
            for (; slots_[i] != 0; i = (i + 1) & (slots_.size() - 1)) {
                if (slots_[i] == h) {
                    return false;
                }
            }
            slots_[i] = h;
            ++used_;
            return true;
        }

    private:
        static constexpr std::size_t kFirst = 64;
        void place(std::uint64_t h) {
            std::size_t i = h & (slots_.size() - 1);
            while (slots_[i] != 0) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = h;
        }
        std::vector<std::uint64_t> slots_;
        std::size_t used_ = 0;
    };

    bool win(const Cells& start, int rest, int count, std::vector<Move>& line) {
        std::vector<Node> queue{{start, 0, 0, 0, hashOf(start)}};
        ++queued_;
        Seen seen;
        seen.insert(queue[0].hash);
        std::unordered_set<Reached, ReachedHash> reached;
        std::vector<Child> children;
        const Components comps = components(start);
        const Counts makers = pairSumCounts(comps.tiles.data(), comps.count);
        const Shape shape(start);
        Reached before; // the set of tiles, for the outcomes' keys
        for (int i = 0; i < shape.n; ++i) {
            const int bit = shape.tile[static_cast<std::size_t>(i)] % 100;
            before.tiles.w[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            if (spent_() || bytes() > maxBytes_) {
                halted_ = true;
                return false;
            }
            const Cells cur = queue[head].cells;
            std::array<int, 101> at{}; // the place of each tile
            at.fill(-1);
            for (int i = 0; i < shape.n; ++i) {
                at[cur[static_cast<std::size_t>(shape.cell[static_cast<std::size_t>(i)])]] = i;
            }
            for (const auto& [i, j] : shape.inLine) {
                const int a = shape.cell[static_cast<std::size_t>(i)];
                const int b = shape.cell[static_cast<std::size_t>(j)];
                const int p = cur[static_cast<std::size_t>(a)];
                const int q = cur[static_cast<std::size_t>(b)];
                const bool hundred = p == 100 || q == 100;
                if (hundred && !engine::hundredRested(rest)) {
                    continue;
                }
                const int r = engine::pairResult(p, q);
                if (engine::takesFinalPair(engine::kTileCount - count, r)) {
                    swapsTo(queue, static_cast<std::uint32_t>(head), line);
                    line.push_back({p, q});
                    return true;
                }
                const int gone = at[static_cast<std::size_t>(r)];
                if (gone < 0) {
                    // A swap that removes nothing: one more arrangement to visit.
                    const std::uint64_t h = queue[head].hash ^ zobrist_[p][a] ^ zobrist_[q][b] ^
                                            zobrist_[p][b] ^ zobrist_[q][a];
                    if (queue.size() < width_ && seen.insert(h)) {
                        Node next{cur, static_cast<std::uint32_t>(head),
                                  static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q), h};
                        std::swap(next.cells[static_cast<std::size_t>(a)],
                                  next.cells[static_cast<std::size_t>(b)]);
                        queue.push_back(next);
                        ++queued_;
                    }
                    continue;
                }
                if (r == 100 && count > 3) {
                    continue; // tile 100 stays to the last three tiles (facts.cpp, Lemma 1)
                }
                // The swap, then the removal: r's place empties (r may be p or q, with 100).
                const int emptied = r == p ? j : r == q ? i : gone;
                const int nextRest = hundred ? 0 : std::min(engine::kHundredRestMoves, rest + 1);
                const Reached k = reachedAfter(shape, before, at, {p, q}, i, j, r, nextRest);
                if (!reached.insert(k).second) {
                    continue;
                }
                ++reachedNow_;
                if (failed_.contains(k)) {
                    continue;
                }
                Child child{
                    cur,      nextRest, score(makers, r, hundred), static_cast<std::uint32_t>(head),
                    {{p, q}}, k};
                std::swap(child.cells[static_cast<std::size_t>(a)],
                          child.cells[static_cast<std::size_t>(b)]);
                child.cells[static_cast<std::size_t>(
                    shape.cell[static_cast<std::size_t>(emptied)])] = 0;
                if (analyse(child.cells, child.rest).reason != Reason::None ||
                    (count - 1 >= kRelaxedFewest &&
                     relaxedLost(child.cells, child.rest, k.tiles))) {
                    failed_.insert(k);
                    continue;
                }
                children.push_back(child);
                ++waiting_;
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const Child& x, const Child& y) { return x.score > y.score; });
        // The arrangements are needed no more once each outcome has its line.
        for (Child& child : children) {
            const Move removal = child.moves.back();
            child.moves.clear();
            swapsTo(queue, child.from, child.moves);
            child.moves.push_back(removal);
            moveCount_ += child.moves.size();
        }
        queued_ -= queue.size();
        std::vector<Node>().swap(queue);
        seen = Seen();
        reachedNow_ -= reached.size();
        std::unordered_set<Reached, ReachedHash>().swap(reached);
        bool won = false;
        for (const Child& child : children) {
            const std::size_t mark = line.size();
            line.insert(line.end(), child.moves.begin(), child.moves.end());
            if (win(child.cells, child.rest, count - 1, line)) {
                won = true;
                break;
            }
            line.resize(mark);
            if (halted_) {
                break;
            }
            failed_.insert(child.reached);
        }
        for (const Child& child : children) {
            moveCount_ -= child.moves.size();
        }
        waiting_ -= children.size();
        return won;
    }

    const std::function<bool()>& spent_;
    std::size_t maxBytes_;
    std::size_t width_ = kFirstWidth;
    bool halted_ = false;
    std::size_t queued_ = 0;     // arrangements in the queue
    std::size_t waiting_ = 0;    // outcomes not yet tried, on every level of the search
    std::size_t moveCount_ = 0;  // the moves of their lines
    std::size_t reachedNow_ = 0; // outcomes told apart in the queue being searched
    std::array<std::array<std::uint64_t, 100>, 101> zobrist_{};
    std::unordered_set<Reached, ReachedHash> failed_;
    std::unordered_map<Key, bool, KeyHash> answers_;
};

} // namespace

bool findEndgameWin(const Position& position, const std::function<bool()>& spent,
                    std::size_t maxBytes, std::vector<Move>& line) {
    line.clear();
    if (position.tileCount() > kEndgameSearchTiles) {
        return false;
    }
    WinSearch search(spent, maxBytes);
    return search.run(position, line);
}

} // namespace solver::detail
