// veldor-eval FEN: the static evaluation of a position with its terms.
// veldor-eval --bench FILE [REPEATS]: full evaluations per second (no cache,
// no early exit) over the positions of FILE, one FEN a line, '#' comments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "engine/startup.h"
#include "eval/evaluate.h"
#include "eval/explain.h"
#include "eval/material.h"
#include "platform/streams.h"

namespace {

// Sets up positions from FEN text and either prints the evaluation with its terms or times
// repeated evaluations. With --bench, main hands a file to bench, which reads the usable lines,
// evaluates each position many times and sums only the time spent evaluating. Both ways work on
// the engine's global position, so init_engine runs first and read_fen comes before any
// evaluation.
int explain(const std::string& fen) {
    read_fen(fen.c_str());
    std::fputs(evaluation_text(), stdout);
    return 0;
}

// A file that cannot be opened gives an empty list, just as one with only comments does, and bench
// reports both alike.
std::vector<std::string> read_positions(const char* path) {
    std::vector<std::string> fens;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') fens.push_back(line);
    return fens;
}

int bench(const char* path, int repeats) {
    std::vector<std::string> fens = read_positions(path);
    if (fens.empty()) {
        std::printf("no positions in %s\n", path);
        return 1;
    }
    int ending_count[8] = {}, kbnk = 0, lone_minor = 0, pawn_endings = 0;
    double seconds = 0;
    long evaluations = 0;
    for (const std::string& fen : fens) {
        read_fen(fen.c_str());
        // The flags and the material index belong to the position just read; they sort it into the
        // counts printed at the end, once per position whatever the repeats.
        uint8_t f = pos->eval_flags;
        ++ending_count[ending_code(f)];
        kbnk += (f & MAT_KBNK) != 0;
        lone_minor += (f & (MAT_WHITE_LONE_MINOR | MAT_BLACK_LONE_MINOR)) != 0;
        pawn_endings += phase_of(pos->material_index) == 0;
        EvalCacheEntry& slot = eval_cache_slot(pos->hash_key);
        // Every bit is the inverse of the real upper half, so this key cannot match the position's
        // own.
        uint32_t other_key = ~uint32_t(pos->hash_key >> 32);
        // The clock starts after the set-up, so reading the FEN is not timed.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i) {
            // Written before each call, since an evaluation may store its result under the real
            // key and answer the next one from the cache.
            slot.key_high = other_key;  // never a cache hit
            evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        evaluations += repeats;
    }
    std::printf("%zu positions, %ld evaluations, %.3f s, %.0f evaluations per second\n", fens.size(), evaluations,
                seconds, evaluations / seconds);
    for (int c = 0; c < 8; ++c) std::printf("ending %-28s %d\n", ENDING_NAMES[c], ending_count[c]);
    std::printf("%-35s %d\n", "bishop and knight mate", kbnk);
    std::printf("%-35s %d\n", "lone minor", lone_minor);
    std::printf("%-35s %d\n", "pawn endings", pawn_endings);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_standard_streams();
    if (argc < 2) {
        std::printf("usage: veldor-eval FEN | veldor-eval --bench FILE [REPEATS]\n");
        return 1;
    }
    init_engine();
    std::string first = argv[1];
    if (first == "--bench") {
        if (argc < 3) return 1;
        return bench(argv[2], argc > 3 ? std::atoi(argv[3]) : 2000);
    }
    // The FEN may come as one argument or as its six words.
    std::string fen = first;
    for (int i = 2; i < argc; ++i) fen += std::string(" ") + argv[i];
    return explain(fen);
}
