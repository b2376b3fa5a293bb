// veldor-perft [--chess960] "FEN" DEPTH: counts the legal move sequences of a
// position and prints the count below each root move, then the total and the
// speed. With --chess960 the FEN may name castling rooks by file (Shredder-FEN
// or X-FEN) and castling is written as the king taking its rook.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/fen.h"
#include "engine/startup.h"
#include "eval/attack_maps.h"
#include "movegen/perft.h"
#include "platform/streams.h"
#include "uci/move_text.h"

static void print_root_count(Move m, uint64_t count) {
    char text[6];
    std::printf("%s %llu\n", move_to_text(m, text), (unsigned long long)count);
}

int main(int argc, char** argv) {
    prepare_standard_streams();
    const bool chess960_flag = argc == 4 && !std::strcmp(argv[1], "--chess960");
    if (argc != 3 && !chess960_flag) {
        std::fprintf(stderr, "usage: veldor-perft [--chess960] \"FEN\" DEPTH\n");
        return 2;
    }
    char** args = argv + chess960_flag;
    const int depth = std::atoi(args[2]);
    init_engine();
    chess960 = chess960_flag;
    read_fen(args[1]);
    if (position_broken) {
        std::fprintf(stderr, "veldor-perft: no moves can be generated in this position\n");
        return 1;
    }
    compute_attack_maps();
    const auto start = std::chrono::steady_clock::now();
    uint64_t nodes = 1;
    if (depth > 0)
        nodes = board.side_to_move == White ? divide<White>(depth, print_root_count)
                                            : divide<Black>(depth, print_root_count);
    const long long us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    const unsigned long long nps = us > 0 ? nodes * 1000000ULL / us : 0;
    std::printf("nodes %llu time %lld nps %llu\n", (unsigned long long)nodes, us / 1000, nps);
    return 0;
}
