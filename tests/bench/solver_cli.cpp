// The solver from the command line: answers for positions or step scripts, and the benchmark's
// figures (fixed, printed seeds).
//   solver_cli solve [FILE] [--budget-ms N] [--seed S]   a position or a step script (stdin: -)
//   solver_cli figures [--budget-ms N] [--positions N] [--starts N] [--hint-games N]
//                      [--any-removal]   (random walks may also pair tiles adding up to 100)
//   solver_cli lines [--positions N] [--nodes N]         finishing lines from walks' positions
//   solver_cli careful [--budget-ms N] [--positions N] [--only enabled|resting|odd]
//                      endgames of careful walks, odd walks (or one kind of them)
//   solver_cli position K SEED                           prints the position of a random walk
//   solver_cli careful-position TILES enabled|resting SEED   prints a careful walk's position
//   solver_cli record [--nodes N] [--positions N] [--starts N]   every answer's verdict, node
//                      count and full line under a node budget alone (the same on any machine):
//                      diff two runs to check that a change kept the solver's behaviour
// A position file has ten lines of ten numbers (0 = empty cell) and may end with "rest N";
// a step script has lines "a,b" played from the fresh board.
#include "solver/solver.h"

#include "engine/null_view.h"
#include "solver/random.h"
#include "solver/relaxed.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using solver::Answer;
using solver::Position;
using solver::Verdict;
using solver::detail::splitMix;

const char* verdictName(Verdict v) {
    switch (v) {
    case Verdict::Winnable:
        return "winnable";
    case Verdict::Lost:
        return "lost";
    case Verdict::Unknown:
        return "unknown";
    }
    return "?";
}

const char* reasonName(solver::Reason r) {
    using solver::Reason;
    switch (r) {
    case Reason::None:
        return "-";
    case Reason::HundredRemoved:
        return "hundred-removed";
    case Reason::NoFinishingPair:
        return "no-finishing-pair";
    case Reason::HundredTooLate:
        return "hundred-too-late";
    case Reason::HundredStranded:
        return "hundred-stranded";
    case Reason::TileUnremovable:
        return "tile-unremovable";
    case Reason::TooManyForHundred:
        return "too-many-for-hundred";
    case Reason::NoRemovalOrder:
        return "no-removal-order";
    case Reason::NoWinningLine:
        return "no-winning-line";
    }
    return "?";
}

// A game driven by the rules themselves, for playing scripts and random walks.
struct Table {
    engine::NullView view;
    engine::StillClock clock;
    engine::Game game{view, clock};

    // Plays a pair through pickTile; false when the rules refuse it or it was no move.
    bool play(int a, int b) {
        const auto fa = game.board.findTile(a);
        const auto fb = game.board.findTile(b);
        if (!fa || !fb || a == b || !game.board.sameLine(*fa, *fb)) {
            return false;
        }
        pickTile(game, *fa);
        pickTile(game, *fb);
        return true;
    }
    Position position() const { return solver::positionOf(game.board, game.state); }
};

// A random walk of k moves from the fresh board: each move is drawn uniformly from the moves a
// player can make (tile 100 only while enabled) that remove a tile, leaving out pairs adding up
// to exactly 100 (they remove tile 100 and lose at once) unless `anyRemoval`. False when the
// walk gets stuck.
bool randomWalk(int k, std::uint64_t seed, bool anyRemoval, Position& out) {
    Table t;
    std::uint64_t rng = seed;
    for (int step = 0; step < k; ++step) {
        std::vector<std::pair<int, int>> moves;
        const engine::Board& b = t.game.board;
        for (int p = 1; p <= 100; ++p) {
            for (int q = p + 1; q <= 100; ++q) {
                if (!b.findTile(p) || !b.findTile(q) || !b.tile({p}).enabled ||
                    !b.tile({q}).enabled || !b.sameLine({p}, {q}) ||
                    (p + q == 100 && !anyRemoval)) {
                    continue;
                }
                const int r = p + q > 100 ? p + q - 100 : p + q;
                if (b.findTile(r)) {
                    moves.emplace_back(p, q);
                }
            }
        }
        if (moves.empty()) {
            return false;
        }
        const auto& m = moves[splitMix(rng) % moves.size()];
        t.play(m.first, m.second);
    }
    out = t.position();
    return true;
}

bool parseInput(const std::string& text, Position& out) {
    if (text.find(',') != std::string::npos) {
        Table t;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            int a = 0;
            int b = 0;
            if (std::sscanf(line.c_str(), "%d,%d", &a, &b) == 2 && !t.play(a, b)) {
                std::fprintf(stderr, "refused: %s\n", line.c_str());
                return false;
            }
        }
        out = t.position();
        return true;
    }
    std::istringstream in(text);
    Position p;
    for (auto& cell : p.cells) {
        int n = 0;
        if (!(in >> n) || n < 0 || n > 100) {
            return false;
        }
        cell = static_cast<std::uint8_t>(n);
    }
    std::string word;
    if (in >> word && word == "rest") {
        in >> p.hundredRest;
    }
    out = p;
    return p.valid();
}

void printPosition(const Position& p) {
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            std::printf("%4d", p.cells[static_cast<std::size_t>(r * 10 + c)]);
        }
        std::printf("\n");
    }
    std::printf("rest %d\n", p.hundredRest);
}

double ms(std::chrono::microseconds us) {
    return static_cast<double>(us.count()) / 1000.0;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Options {
    int budgetMs = 1000;
    int positions = 200;
    int starts = 50;
    int hintGames = 3;
    std::uint64_t seed = 1;
    bool anyRemoval = false;
    std::uint64_t lineNodes = 5'000'000;
    std::string only; // careful: "enabled", "resting" or "odd" runs those groups alone
};

solver::Budget budgetOf(const Options& o) {
    solver::Budget b;
    b.time = std::chrono::milliseconds(o.budgetMs);
    b.seed = o.seed;
    return b;
}

// The shape of the finishing lines from the positions after k random moves, under a node budget
// (so the same on any machine): moves per tile cleared (the fewest possible is one less than the
// tiles, the last pair clearing two), the swaps that remove nothing, the longest run of them,
// and lines that come back to a position they passed.
void finishingLines(const Options& o) {
    solver::Budget budget;
    budget.time = std::chrono::hours(1);
    budget.nodes = o.lineNodes;
    budget.seed = o.seed;
    for (const int k : {30, 50, 70}) {
        std::size_t won = 0;
        std::size_t moves = 0;
        std::size_t tiles = 0;
        std::size_t swaps = 0;
        std::size_t longestRun = 0;
        std::size_t revisiting = 0;
        std::uint64_t walkSeed = 1000u * static_cast<std::uint64_t>(k);
        const std::uint64_t firstSeed = walkSeed + 1;
        for (int made = 0; made < o.positions;) {
            Position p;
            if (!randomWalk(k, ++walkSeed, o.anyRemoval, p)) {
                continue;
            }
            ++made;
            const Answer a = solver::solve(p, budget);
            if (a.verdict != Verdict::Winnable) {
                continue;
            }
            ++won;
            moves += a.line.size();
            tiles += static_cast<std::size_t>(p.tileCount());
            const std::vector<Position> along = solver::positionsAlong(p, a.line);
            std::set<std::pair<std::array<std::uint8_t, 100>, int>> seen;
            bool again = false;
            std::size_t run = 0;
            for (std::size_t i = 0; i < along.size(); ++i) {
                again = !seen.insert({along[i].cells, along[i].hundredRest}).second || again;
                const bool removes =
                    i + 1 < along.size() && along[i + 1].tileCount() < along[i].tileCount();
                if (i + 1 < along.size() && !removes) {
                    ++swaps;
                    longestRun = std::max(longestRun, ++run);
                } else {
                    run = 0;
                }
            }
            revisiting += again ? 1 : 0;
        }
        std::printf("finishing lines k=%d walk seeds %llu..%llu, %llu nodes each: %zu won, "
                    "%.3f moves per tile cleared (%zu moves, %zu tiles), %zu swaps that remove "
                    "nothing, longest run of them %zu, lines passing a position twice %zu\n",
                    k, static_cast<unsigned long long>(firstSeed),
                    static_cast<unsigned long long>(walkSeed),
                    static_cast<unsigned long long>(o.lineNodes), won,
                    tiles == 0 ? 0.0 : static_cast<double>(moves) / static_cast<double>(tiles),
                    moves, tiles, swaps, longestRun, revisiting);
    }
}

// ---- Careful and odd walks ---------------------------------------------------------------

// A move on a position by the rules (the walks below draw among many, and only the drawn one is
// played through the game): the swap, and the removal of the tile the pair adds up to.
// Returns false when it removes nothing.
bool playOn(Position& p, int a, int b) {
    int ca = -1;
    int cb = -1;
    for (int c = 0; c < 100; ++c) {
        ca = p.cells[static_cast<std::size_t>(c)] == a ? c : ca;
        cb = p.cells[static_cast<std::size_t>(c)] == b ? c : cb;
    }
    std::swap(p.cells[static_cast<std::size_t>(ca)], p.cells[static_cast<std::size_t>(cb)]);
    const int r = a + b > 100 ? a + b - 100 : a + b;
    for (auto& t : p.cells) {
        if (t == r) {
            t = 0;
            p.hundredRest = a == 100 || b == 100 ? 0 : std::min(3, p.hundredRest + 1);
            return true;
        }
    }
    return false;
}

// The pairs a player can make: two tiles in one line, tile 100 only while it is enabled.
std::vector<std::pair<int, int>> pairsInLine(const Position& p) {
    std::vector<std::pair<int, int>> pairs;
    for (int x = 0; x < 100; ++x) {
        for (int y = x + 1; y < 100; ++y) {
            const int a = p.cells[static_cast<std::size_t>(x)];
            const int b = p.cells[static_cast<std::size_t>(y)];
            if (a != 0 && b != 0 && (x / 10 == y / 10 || x % 10 == y % 10) &&
                ((a != 100 && b != 100) || p.hundredEnabled())) {
                pairs.emplace_back(a, b);
            }
        }
    }
    return pairs;
}

bool present(const Position& p, int t) {
    return std::find(p.cells.begin(), p.cells.end(), t) != p.cells.end();
}

enum class WalkKind { SwapsMixed, LargestSum, SmallestSum };

// A walk from the fresh board, drawn with splitmix64 from `seed`:
// - SwapsMixed: removals as the benchmark's walks (no pair adding up to 100), each preceded by a
//   swap that removes nothing half of the time, `tiles` removals in all;
// - LargestSum, SmallestSum: each removal the one whose tile is the largest or the smallest
//   (ties drawn), no pair adding up to 100, `tiles` removals.
// False when the walk gets stuck.
bool oddWalk(WalkKind kind, int tiles, std::uint64_t seed, Position& out) {
    Position p = Position::start();
    std::uint64_t rng = seed;
    int removals = 0;
    while (removals < tiles) {
        std::vector<std::pair<int, int>> removing;
        std::vector<std::pair<int, int>> swaps;
        int best = 0;
        for (const auto& [a, b] : pairsInLine(p)) {
            const int r = a + b > 100 ? a + b - 100 : a + b;
            if (!present(p, r)) {
                swaps.emplace_back(a, b);
                continue;
            }
            if (a + b == 100) {
                continue;
            }
            const int key = kind == WalkKind::LargestSum    ? r
                            : kind == WalkKind::SmallestSum ? -r
                                                            : 0;
            if (removing.empty() || key > best) {
                removing.clear();
                best = key;
            }
            if (key == best) {
                removing.emplace_back(a, b);
            }
        }
        if (removing.empty()) {
            return false;
        }
        if (kind == WalkKind::SwapsMixed && !swaps.empty() && splitMix(rng) % 2 == 0) {
            const auto& [a, b] = swaps[splitMix(rng) % swaps.size()];
            playOn(p, a, b);
            continue;
        }
        const auto& [a, b] = removing[splitMix(rng) % removing.size()];
        playOn(p, a, b);
        ++removals;
    }
    out = p;
    return true;
}

// How far a careful walk looks before it gives up a seed, and the relaxed game's budget for
// each check of a careful move (counted in the positions it asks about).
constexpr int kCarefulSteps = 600;
constexpr std::size_t kCarefulTries = 3; // moves tried from one position before going back
constexpr int kRelaxedCheckTiles = 30;
constexpr int kRelaxedCheckNodes = 5'000;

// Whether the solver's quick proofs say the position is lost: the facts, and the game on the set
// of tiles (see solver/relaxed.h) within a small budget.
bool provenLost(const Position& p) {
    if (solver::provenLoss(p) != solver::Reason::None) {
        return true;
    }
    if (p.tileCount() > kRelaxedCheckTiles) {
        return false;
    }
    int asked = 0;
    return solver::detail::solveRelaxed(
               p.cells, p.hundredRest, [&] { return ++asked > kRelaxedCheckNodes; }, 8u << 20) ==
           solver::detail::RelaxedResult::Lost;
}

// A careful player's walk towards `tiles` tiles: each removal drawn (splitmix64 from `seed`)
// among those after which no quick proof says the game is lost, going back a move when
// kCarefulTries of them led nowhere. Such walks seldom get far below 16 tiles: when kCarefulSteps
// moves do not reach `tiles`, the walk ends at the fewest tiles it reached, if at most kMostTiles
// with tile 100 as asked (resting or not); false when it reached none.
constexpr int kMostTiles = 16;
bool carefulWalk(int tiles, bool resting, std::uint64_t seed, Position& out) {
    struct Frame {
        Position p;
        std::vector<std::pair<int, int>> moves;
        std::size_t next = 0;
    };
    std::uint64_t rng = seed;
    const auto frame = [&](const Position& p) {
        Frame f{p, {}, 0};
        for (const auto& [a, b] : pairsInLine(p)) {
            if (present(p, a + b > 100 ? a + b - 100 : a + b)) {
                f.moves.emplace_back(a, b);
            }
        }
        for (std::size_t i = f.moves.size(); i > 1; --i) {
            std::swap(f.moves[i - 1], f.moves[splitMix(rng) % i]);
        }
        return f;
    };
    int fewest = kMostTiles + 1;
    std::vector<Frame> stack{frame(Position::start())};
    for (int steps = 0; !stack.empty() && steps < kCarefulSteps; ++steps) {
        Frame& f = stack.back();
        const int count = f.p.tileCount();
        if (count < fewest && f.p.hundredEnabled() != resting) {
            fewest = count;
            out = f.p;
        }
        if (count == tiles || f.next == std::min(f.moves.size(), kCarefulTries)) {
            if (count == tiles && fewest == tiles) {
                return true;
            }
            stack.pop_back();
            continue;
        }
        const auto [a, b] = f.moves[f.next++];
        Position next = f.p;
        playOn(next, a, b);
        if (!provenLost(next)) {
            stack.push_back(frame(next));
        }
    }
    return fewest <= kMostTiles;
}

// The answers for `count` positions of one group: winnable / lost / unknown and their times.
// Each position comes from the walk of the next seed that yields one the group takes.
template <typename Make>
void group(const Options& o, const char* name, std::uint64_t firstSeed, int count, Make make) {
    std::vector<double> byVerdict[3];
    std::vector<std::uint64_t> unknown;
    std::uint64_t seed = firstSeed - 1;
    for (int made = 0; made < count;) {
        Position p;
        if (!make(++seed, p)) {
            continue;
        }
        ++made;
        const Answer a = solver::solve(p, budgetOf(o));
        if (a.verdict == Verdict::Winnable && !solver::lineWins(p, a.line)) {
            std::printf("DEFECT: unverified line in %s, seed %llu\n", name,
                        static_cast<unsigned long long>(seed));
        }
        byVerdict[static_cast<int>(a.verdict)].push_back(ms(a.elapsed));
        if (a.verdict == Verdict::Unknown) {
            unknown.push_back(seed);
        }
    }
    std::printf("%s, walk seeds %llu..%llu:", name, static_cast<unsigned long long>(firstSeed),
                static_cast<unsigned long long>(seed));
    for (int v = 0; v < 3; ++v) {
        const auto& t = byVerdict[v];
        std::printf(" %s %.1f%% (median %.1f ms, p95 %.1f ms)%s",
                    verdictName(static_cast<Verdict>(v)),
                    100.0 * static_cast<double>(t.size()) / count, quantile(t, 0.5),
                    quantile(t, 0.95), v < 2 ? ";" : "");
    }
    std::printf("\n  unknown at seeds:");
    for (const std::uint64_t u : unknown) {
        std::printf(" %llu", static_cast<unsigned long long>(u));
    }
    std::printf("\n");
}

// Endgames of 7 to 16 tiles that a careful player reaches (tile 100 enabled, and resting), and
// positions of walks unlike the benchmark's random ones, `o.positions` of each.
void carefulFigures(const Options& o) {
    constexpr int kFewest = 7; // endgames of kFewest..kFewest + kSizes - 1 tiles,
    constexpr int kSizes = 10; // the size drawn from the seed
    constexpr std::uint64_t kEndgameSeeds = 100'000;
    constexpr std::uint64_t kOddSeeds = 200'000;
    for (const bool resting : {false, true}) {
        if (!o.only.empty() && o.only != (resting ? "resting" : "enabled")) {
            continue;
        }
        group(o,
              resting ? "careful endgames of 7-16 tiles, tile 100 resting"
                      : "careful endgames of 7-16 tiles, tile 100 enabled",
              kEndgameSeeds + (resting ? kOddSeeds / 4 : 0) + 1, o.positions,
              [&](std::uint64_t seed, Position& p) {
                  return carefulWalk(kFewest + static_cast<int>(seed % kSizes), resting, seed, p);
              });
    }
    if (!o.only.empty() && o.only != "odd") {
        return;
    }
    const std::pair<WalkKind, const char*> kinds[] = {
        {WalkKind::SwapsMixed, "mid-game walks with swaps mixed in, 30/50/70 removals"},
        {WalkKind::LargestSum, "mid-game walks always removing the largest, 30/50/70 removals"},
        {WalkKind::SmallestSum, "mid-game walks always removing the smallest, 30/50/70 removals"}};
    std::uint64_t first = kOddSeeds + 1;
    for (const auto& [kind, name] : kinds) {
        group(o, name, first, o.positions, [&](std::uint64_t seed, Position& p) {
            constexpr int kLengths[] = {30, 50, 70};
            return oddWalk(kind, kLengths[seed % 3], seed, p);
        });
        first += kOddSeeds / 4;
    }
}

int figures(const Options& o) {
    const long rssBefore = peakRssKiB();
    std::printf("# budget %d ms per answer, solver seed %llu, walks %s\n", o.budgetMs,
                static_cast<unsigned long long>(o.seed),
                o.anyRemoval ? "draw among all removals" : "leave out pairs adding up to 100");

    // The fresh board under different tie-break seeds.
    std::vector<double> times;
    int verified = 0;
    int shortest = 0;
    for (int i = 1; i <= o.starts; ++i) {
        solver::Budget b = budgetOf(o);
        b.seed = static_cast<std::uint64_t>(i);
        const Answer a = solver::solve(Position::start(), b);
        times.push_back(ms(a.elapsed));
        if (a.verdict == Verdict::Winnable && solver::lineWins(Position::start(), a.line)) {
            ++verified;
            shortest += a.line.size() == 99 ? 1 : 0;
        }
    }
    if (o.starts > 0) {
        std::printf(
            "start seeds 1..%d: wins verified %d/%d, of them in 99 moves %d; median %.2f ms, "
            "p95 %.2f ms, max %.2f ms\n",
            o.starts, verified, o.starts, shortest, quantile(times, 0.5), quantile(times, 0.95),
            quantile(times, 1.0));
    }

    // Positions after k random moves.
    for (const int k : {10, 30, 50, 70}) {
        if (o.positions <= 0) {
            break;
        }
        std::vector<double> byVerdict[3];
        int reasons[9] = {};
        int made = 0;
        std::uint64_t walkSeed = 1000u * static_cast<std::uint64_t>(k);
        const std::uint64_t firstSeed = walkSeed + 1;
        while (made < o.positions) {
            Position p;
            if (!randomWalk(k, ++walkSeed, o.anyRemoval, p)) {
                continue;
            }
            ++made;
            const Answer a = solver::solve(p, budgetOf(o));
            if (a.verdict == Verdict::Winnable && !solver::lineWins(p, a.line)) {
                std::printf("DEFECT: unverified line at k=%d seed %llu\n", k,
                            static_cast<unsigned long long>(walkSeed));
            }
            byVerdict[static_cast<int>(a.verdict)].push_back(ms(a.elapsed));
            ++reasons[static_cast<int>(a.reason)];
        }
        std::printf("k=%d walk seeds %llu..%llu:", k, static_cast<unsigned long long>(firstSeed),
                    static_cast<unsigned long long>(walkSeed));
        for (int v = 0; v < 3; ++v) {
            const auto& t = byVerdict[v];
            std::printf(" %s %.1f%% (median %.1f ms, p95 %.1f ms)%s",
                        verdictName(static_cast<Verdict>(v)),
                        100.0 * static_cast<double>(t.size()) / o.positions, quantile(t, 0.5),
                        quantile(t, 0.95), v < 2 ? ";" : "");
        }
        std::printf("\n  lost by:");
        for (int r = 1; r < 9; ++r) {
            if (reasons[r] != 0) {
                std::printf(" %s %d", reasonName(static_cast<solver::Reason>(r)), reasons[r]);
            }
        }
        std::printf("\n");
    }

    if (o.positions > 0) {
        finishingLines(o);
        carefulFigures(o);
    }

    // A hint at every step of the solver's own line, solved afresh each time.
    std::vector<double> hints;
    int hintWins = 0;
    for (int g = 1; g <= o.hintGames; ++g) {
        Position p;
        if (!randomWalk(10, 9000u + static_cast<std::uint64_t>(g), o.anyRemoval, p)) {
            continue;
        }
        Answer a = solver::solve(p, budgetOf(o));
        if (a.verdict != Verdict::Winnable) {
            continue;
        }
        ++hintWins;
        Table t;
        solver::setUp(p, t.game.board, t.game.state);
        for (std::size_t i = 0; i + 1 < a.line.size(); ++i) {
            t.play(a.line[i].first, a.line[i].second);
            const Answer h = solver::solve(t.position(), budgetOf(o));
            hints.push_back(ms(h.elapsed));
        }
    }
    std::printf(
        "hint along the solver's line (%d games from walk seeds 9001..%d): %zu cold solves, "
        "median %.2f ms, p95 %.2f ms, max %.2f ms\n",
        hintWins, 9000 + o.hintGames, hints.size(), quantile(hints, 0.5), quantile(hints, 0.95),
        quantile(hints, 1.0));
    std::printf("peak RSS %ld KiB (before the searches %ld KiB); search memory bound %zu KiB\n",
                peakRssKiB(), rssBefore, solver::kSearchMemoryBytes / 1024);
    return 0;
}

// One line per answer, under a node budget and a time budget that never binds, so that two runs
// of the same build print the same: the group, the walk's seed, the verdict, the reason, the
// tile, the nodes used and the whole line. The positions are the figures' own: the fresh board
// under `o.starts` seeds, `o.positions` walks after each of 10, 30, 50 and 70 moves, and as many
// careful endgames (tile 100 enabled, and resting) and odd mid-game walks of each kind.
int record(const Options& o) {
    solver::Budget budget;
    budget.time = std::chrono::hours(24);
    budget.nodes = o.lineNodes;
    budget.seed = o.seed;
    const auto print = [&](const char* name, std::uint64_t seed, const Position& p,
                           const solver::Budget& b) {
        const Answer a = solver::solve(p, b);
        std::printf("%s %llu: %s %s %d, %llu nodes, %zu moves:", name,
                    static_cast<unsigned long long>(seed), verdictName(a.verdict),
                    reasonName(a.reason), a.tile, static_cast<unsigned long long>(a.nodes),
                    a.line.size());
        for (const auto& m : a.line) {
            std::printf(" %s", solver::moveText(m).c_str());
        }
        std::printf("\n");
    };
    std::printf("# node budget %llu, solver seed %llu\n",
                static_cast<unsigned long long>(o.lineNodes),
                static_cast<unsigned long long>(o.seed));
    for (int i = 1; i <= o.starts; ++i) {
        solver::Budget b = budget;
        b.seed = static_cast<std::uint64_t>(i);
        print("start", b.seed, Position::start(), b);
    }
    const auto each = [&](const char* name, std::uint64_t firstSeed, auto make) {
        std::uint64_t seed = firstSeed - 1;
        for (int made = 0; made < o.positions;) {
            Position p;
            if (make(++seed, p)) {
                ++made;
                print(name, seed, p, budget);
            }
        }
    };
    for (const int k : {10, 30, 50, 70}) {
        const std::string name = "walk-" + std::to_string(k);
        each(name.c_str(), 1000u * static_cast<std::uint64_t>(k) + 1,
             [&](std::uint64_t seed, Position& p) { return randomWalk(k, seed, o.anyRemoval, p); });
    }
    for (const bool resting : {false, true}) {
        each(resting ? "careful-resting" : "careful-enabled", resting ? 150'001 : 100'001,
             [&](std::uint64_t seed, Position& p) {
                 return carefulWalk(7 + static_cast<int>(seed % 10), resting, seed, p);
             });
    }
    const std::pair<WalkKind, const char*> kinds[] = {{WalkKind::SwapsMixed, "odd-swaps"},
                                                      {WalkKind::LargestSum, "odd-largest"},
                                                      {WalkKind::SmallestSum, "odd-smallest"}};
    std::uint64_t first = 200'001;
    for (const auto& [kind, name] : kinds) {
        each(name, first, [&](std::uint64_t seed, Position& p) {
            constexpr int kLengths[] = {30, 50, 70};
            return oddWalk(kind, kLengths[seed % 3], seed, p);
        });
        first += 50'000;
    }
    return 0;
}

int solveOne(const std::string& file, const Options& o) {
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    Position p;
    if (!parseInput(text, p)) {
        std::fprintf(stderr, "not a position or step script\n");
        return 2;
    }
    const Answer a = solver::solve(p, budgetOf(o));
    std::printf("%s %s", verdictName(a.verdict), reasonName(a.reason));
    if (a.tile != 0) {
        std::printf(" tile %d", a.tile);
    }
    std::printf(" (%.2f ms, %llu nodes, seed %llu)\n", ms(a.elapsed),
                static_cast<unsigned long long>(a.nodes), static_cast<unsigned long long>(o.seed));
    for (const auto& m : a.line) {
        std::printf("%s\n", solver::moveText(m).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto next = [&]() { return i + 1 < args.size() ? std::atoll(args[++i].c_str()) : 0; };
        if (args[i] == "--budget-ms") {
            o.budgetMs = static_cast<int>(next());
        } else if (args[i] == "--positions") {
            o.positions = static_cast<int>(next());
        } else if (args[i] == "--starts") {
            o.starts = static_cast<int>(next());
        } else if (args[i] == "--hint-games") {
            o.hintGames = static_cast<int>(next());
        } else if (args[i] == "--any-removal") {
            o.anyRemoval = true;
        } else if (args[i] == "--nodes") {
            o.lineNodes = static_cast<std::uint64_t>(next());
        } else if (args[i] == "--only" && i + 1 < args.size()) {
            o.only = args[++i];
        } else if (args[i] == "--seed") {
            o.seed = static_cast<std::uint64_t>(next());
        } else {
            rest.push_back(args[i]);
        }
    }
    if (!rest.empty() && rest[0] == "figures") {
        return figures(o);
    }
    if (!rest.empty() && rest[0] == "careful") {
        carefulFigures(o);
        return 0;
    }
    if (!rest.empty() && rest[0] == "record") {
        return record(o);
    }
    if (!rest.empty() && rest[0] == "lines") {
        finishingLines(o);
        return 0;
    }
    if (!rest.empty() && rest[0] == "solve") {
        return solveOne(rest.size() > 1 ? rest[1] : "-", o);
    }
    if (rest.size() == 4 && rest[0] == "careful-position") {
        Position p;
        if (!carefulWalk(std::atoi(rest[1].c_str()), rest[2] == "resting",
                         std::strtoull(rest[3].c_str(), nullptr, 10), p)) {
            return 1;
        }
        printPosition(p);
        return 0;
    }
    if (rest.size() == 3 && rest[0] == "position") {
        Position p;
        if (!randomWalk(std::atoi(rest[1].c_str()), std::strtoull(rest[2].c_str(), nullptr, 10),
                        o.anyRemoval, p)) {
            return 1;
        }
        printPosition(p);
        return 0;
    }
    std::fprintf(stderr, "usage: solver_cli solve [FILE|-] | figures | lines | careful | record | "
                         "position "
                         "K SEED [options]\n");
    return 2;
}
