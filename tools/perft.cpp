// veldor-perft "FEN" DEPTH: counts the legal move sequences of a position and
// prints the count below each root move, then the total and the speed.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "eval/attack_maps.h"
#include "movegen/perft.h"
#include "uci/move_text.h"
#include "uci/startup.h"

static void print_root_count(Move m, uint64_t count) {
    char text[6];
    std::printf("%s %llu\n", move_to_text(m, text), (unsigned long long)count);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: veldor-perft \"FEN\" DEPTH\n");
        return 2;
    }
    const int depth = std::atoi(argv[2]);
    init_engine();
    read_fen(argv[1]);
    if (position_broken) {
        std::fprintf(stderr, "veldor-perft: no moves can be generated in this position\n");
        return 1;
    }
    compute_attack_maps();
    const auto start = std::chrono::steady_clock::now();
    uint64_t nodes = 1;
    if (depth > 0) nodes = board.side_to_move == White ? divide<White>(depth, print_root_count)
                                                        : divide<Black>(depth, print_root_count);
    const long long us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    const unsigned long long nps = us > 0 ? nodes * 1000000ULL / us : 0;
    std::printf("nodes %llu time %lld nps %llu\n", (unsigned long long)nodes, us / 1000, nps);
    return 0;
}
