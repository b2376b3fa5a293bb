/*
 * Prints the position to stdout piece by piece through stdio; a broken one is still drawn but gets
 * a warning instead of an evaluation.
 */
#include "uci/inspect.h"

#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "board/fen_writer.h"
#include "board/position.h"
#include "eval/explain.h"

namespace {

// Black's codes are White's plus 8, so 7 prints Q and 15 prints q.
constexpr char PIECE_LETTERS[] = " PNKBBRQ pnkbbrq";
constexpr const char* RANK_RULE = " +---+---+---+---+---+---+---+---+\n";

}  // namespace

void warn_unusable_position() {
    std::puts("info string this position cannot be used: a king is missing or can be taken, or there are too many men");
    std::fflush(stdout);
}

void print_board() {
    std::fputs(RANK_RULE, stdout);
    // Rank index 7 comes first, which puts the eighth rank on top.
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file)
            std::printf(" | %c", PIECE_LETTERS[board.squares[make_square(file, rank)]]);
        std::printf(" | %d\n%s", rank + 1, RANK_RULE);
    }
    std::puts("   a   b   c   d   e   f   g   h");
    char fen[FEN_TEXT_SIZE];
    write_fen(fen);
    std::printf("\nFen: %s\nKey: %016" PRIX64 "\n", fen, pos->hash_key);
    // Stdout may be buffered on a pipe, so the board is pushed out here.
    std::fflush(stdout);
    if (position_broken) warn_unusable_position();
}

void print_evaluation_command() {
    if (position_broken) {
        warn_unusable_position();
        return;
    }
    print_evaluation();
}
