// The lone-minor test of the early exit reads the pawn files from the board
// rather than from the pawn entry: the edge files and the empty pawn set are
// where a file test built from bit scans goes wrong.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "tests/support/board_support.h"

namespace {

constexpr int32_t FAR = 1000000;

TEST(EndspeedLoneMinor, EarlyExitOnlyWithPawnsOnTwoFilesOrMore) {
    struct Case {
        const char* fen;
        const char* move;
        bool exits;
    };
    const Case cases[] = {
        {"7k/8/8/P7/P7/8/3B4/4K3 w - - 0 1", "e1f2", false},  // doubled on the a-file
        {"7k/8/8/P7/1P6/8/3B4/4K3 w - - 0 1", "e1f2", true},  // a- and b-file
        {"7k/8/8/7P/7P/8/3B4/4K3 w - - 0 1", "e1f2", false},  // doubled on the h-file
        {"7k/8/8/8/8/8/3N4/4K3 w - - 0 1", "e1f2", false},  // lone knight, no pawns
        {"k7/p7/p7/8/8/8/3n4/4K2R b - - 0 1", "a8b8", false},  // Black, doubled on the a-file
        {"k7/p7/1p6/8/8/8/3n4/4K2R b - - 0 1", "a8b8", true},
    };
    for (const Case& c : cases) {
        read_fen(c.fen);
        clear_eval_cache();
        const Move m = move_of(c.move);
        if (board.side_to_move == White)
            make_move<White>(m);
        else
            make_move<Black>(m);
        evaluate(-FAR, -FAR, m);
        EXPECT_EQ(pos->lazy_margin, c.exits ? 1 : 0) << c.fen;
    }
    clear_eval_cache();
    read_fen(START_FEN);
}

}  // namespace
