/*
 * Searches a fixed list of positions and adds up their node counts. run_bench does the work and
 * changes global engine state: the table size, the game and the current position. bench_command
 * saves the settings before the run and puts them back after it, while bench_from_arguments leaves
 * them changed and returns an exit status.
 */
#include "uci/bench.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/position.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "uci/move_text.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

// Adding, dropping or editing an entry changes the node total, so totals compare only between
// builds with the same list.
static const char* const BENCH_POSITIONS[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "rnbqk2r/ppppppbp/5np1/8/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    // Middlegames
    "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b - - 0 9",
    "rnbqkb1r/1p3ppp/p2ppn2/6B1/3NPP2/2N5/PPP3PP/R2QKB1R b KQkq - 0 7",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p2B1/2PP4/2NBPN2/PP3PPP/2RQK2R b K - 1 8",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "r2q1rk1/pp2ppbp/2p2np1/6B1/3PP1b1/Q1P2N2/P4PPP/3RKB1R b K - 0 13",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1P2PN2/PBPNBPPP/R2Q1RK1 w - - 2 11",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 14",
    "r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "r2qr1k1/1p1b1ppp/p1nbpn2/8/2PP4/1PN1BN2/P3BPPP/R2Q1RK1 w - - 1 13",
    // Endgames
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "1K6/1P1k4/8/8/8/8/r7/2R5 w - - 0 1",
    "8/4kp2/6p1/1p1n3p/1P5P/4BKP1/5P2/8 w - - 0 40",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/3R4 w - - 0 50",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/2B5/1N2K3 w - - 0 1",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 45",
    "8/1k6/8/2q5/8/8/3Q4/3K4 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
};

// Writes depth only on success, so a caller's default survives a refusal. "12x" fails at the
// leftover x, an empty text at end == text, and a number too large for strtoll comes back as its
// limit, which the range test refuses.
bool read_bench_depth(const char* text, int& depth) {
    char* end;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || n < 1 || n > MAX_BENCH_DEPTH) return false;
    depth = int(n);
    return true;
}

int bench_from_arguments(const char* program, int argc, char** argv) {
    int depth = BENCH_DEPTH;
    // argc counts only the words after the command, so argv[0] is the depth itself; with no words
    // BENCH_DEPTH stands.
    if (argc > 1 || (argc == 1 && !read_bench_depth(argv[0], depth))) {
        std::fprintf(stderr, "%s: the depth is a whole number from 1 to %d\n", program, MAX_BENCH_DEPTH);
        return 2;
    }
    init_engine();
    run_bench(depth);
    return 0;
}

void run_bench(int depth) {
    set_hash_size(16);
    tt_fault_in();  // on large pages, as "isready" has them before a game
    uint64_t total_nodes = 0;
    // The clock starts once the table is faulted in, which keeps that cost out of the speed.
    const int64_t start = now_ms();
    int index = 0;
    for (const char* fen : BENCH_POSITIONS) {
        new_game();
        std::string text = std::string("fen ") + fen;
        parse_position(text.c_str());
        const int score = search_fixed_depth(depth);
        const uint64_t nodes = nodes_white + nodes_black + nodes_null;
        total_nodes += nodes;
        char move_text[8], line[96];
        // best_depth is halved for printing: 22 shows as depth 11.
        std::snprintf(line, sizeof line, "position %2d  depth %d  score %-10s  best %-5s  nodes %" PRIu64, ++index,
                      best_depth / 2, score_text(shown_score(score)), move_to_text(best_move, move_text), nodes);
        write_line(line);
    }
    const int64_t elapsed = now_ms() - start;
    char summary[96];
    // 1,500,000 nodes in 500 ms give 3,000,000 per second; an elapsed time of 0 ms prints 0
    // instead of dividing by zero.
    std::snprintf(summary, sizeof summary, "\nNodes searched: %" PRIu64 "\nNodes/second: %" PRIu64 "\n", total_nodes,
                  elapsed > 0 ? total_nodes * 1000 / uint64_t(elapsed) : 0);
    write_text(summary);
}

// What the bench changes besides the table's contents.
struct BenchSaved {
    std::string position;
    uint64_t hash_mb;
    int threads, lines;
    bool limited, chess960_on, new_game;
    TimePeriod period;
};

void bench_command(const char* args) {
    while (*args == ' ' || *args == '\t') args++;
    int depth = BENCH_DEPTH;
    if (*args && !read_bench_depth(args, depth)) {
        write_info_string("bench takes a depth from 1 to 255");
        return;
    }
    // The values must follow the member order of BenchSaved. The table size is worked back from
    // the mask: adding BUCKET_SIZE gives the entry count, which ENTRIES_PER_MB turns into the
    // megabytes set_hash_size takes.
    const BenchSaved saved = {current_position_args(), (tt_mask + BUCKET_SIZE) / ENTRIES_PER_MB,
                              search_thread_count(),   multipv_option,
                              limit_strength,          chess960,
                              new_game_pending,        time_period};
    set_search_threads(1);
    multipv_option = 1;
    limit_strength = false;
    chess960 = false;
    run_bench(depth);
    // Must come before the position is replayed, since its moves are read under this flag: with it
    // off, castling written as e1h1 would be read as a plain king move.
    chess960 = saved.chess960_on;
    set_hash_size(saved.hash_mb);
    set_search_threads(saved.threads);
    multipv_option = saved.lines;
    limit_strength = saved.limited;
    new_game();
    if (!saved.position.empty()) parse_position(saved.position.c_str());
    // These two come last, so that whatever the searches, new_game and the replay did to them is
    // overwritten.
    new_game_pending = saved.new_game;
    time_period = saved.period;
}
