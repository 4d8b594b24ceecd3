// The kept game's figures for the benchmark table. Prints "name value value ..." lines, one
// value a sample, for scripts/bench to sum up.
//   keep_bench keeping RUNS     the time a move's keeping takes on the window thread (µs): the
//                               first 98 moves of solution 3, each kept as the rules' hook keeps
//                               it, RUNS times over ("keep_us"); and the worker's write of each,
//                               synced to the disk ("write_ms")
//   keep_bench write-kept PATH  writes a kept game of 98 removals (solution 3 short of its final
//                               pair) to PATH, for the start-up rows
#include "bench_application.h"
#include "keep/kept_game.h"
#include "keep/state_files.h"
#include "replay/solutions.h"
#include "replay/step_script.h"
#include "ui/main_window.h"

#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kKeptMoves = 98;

std::vector<keep::KeptMove> keptMoves() {
    std::vector<keep::KeptMove> moves;
    for (const replay::StepLine& line : replay::parseStepScript(replay::kSolutions[2].script)) {
        if (static_cast<int>(moves.size()) < kKeptMoves) {
            moves.push_back({line.first, line.second});
        }
    }
    return moves;
}

void printRow(const char* name, const std::vector<double>& values) {
    std::printf("%s", name);
    for (double v : values) {
        std::printf(" %.4f", v);
    }
    std::printf("\n");
}

int keeping(int argc, char** argv, int runs) {
    QTemporaryDir folders;
    qputenv("XDG_STATE_HOME", (folders.path() + "/state").toUtf8());
    qputenv("XDG_DATA_HOME", (folders.path() + "/data").toUtf8());
    bench::BenchApplication app(argc, argv);
    ui::SteadyClock clock;
    ui::ThreadSleeper sleeper;
    std::vector<double> keepUs;
    std::vector<double> writeMs;
    for (int run = 0; run < runs; ++run) {
        ui::MainWindow window(clock, sleeper);
        window.start();
        engine::Game& game = window.game();
        game.state.startTime = clock.uptimeMs();
        for (const keep::KeptMove& m : keptMoves()) {
            // The rules' part of a move, then the hook the rules call after it, timed alone.
            const auto record = engine::applyMove(game.board, game.state, engine::TileRef{m.first},
                                                  engine::TileRef{m.second});
            game.history.done.push_back(*record);
            const double start = bench::wallMs();
            window.pastChanged();
            keepUs.push_back((bench::wallMs() - start) * 1000.0);
            const double written = bench::wallMs();
            window.keeper().flush();
            writeMs.push_back(bench::wallMs() - written);
        }
        // The next run starts afresh rather than from this game.
        game.history = {};
        window.pastChanged();
        window.keeper().flush();
    }
    printRow("keep_us", keepUs);
    printRow("write_ms", writeMs);
    return 0;
}

int writeKept(const std::string& path) {
    keep::KeptGame game;
    game.done = keptMoves();
    game.elapsedMs = 600'000;
    return keep::writeAtomically(path, keep::serialise(game)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "keeping" && argc > 2) {
        return keeping(argc, argv, std::atoi(argv[2]));
    }
    if (mode == "write-kept" && argc > 2) {
        return writeKept(argv[2]);
    }
    std::fprintf(stderr, "usage: keep_bench keeping RUNS | write-kept PATH\n");
    return 2;
}
