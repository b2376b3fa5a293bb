// Passed-pawn terms that depend on the pieces: free and safe paths, the rook
// and queen ending corrections, and the colour mirror.
#include <gtest/gtest.h>

#include <string>

#include "eval/passed.h"
#include "eval/pieces.h"
#include "tests/support/eval_pawns_support.h"

namespace {

// The terms after the piece walk has finished the attack sets.
PackedScore passed_of(const std::string& fen) {
    set_position(fen);
    const PawnEntry* e = current_pawn_entry();
    evaluate_pieces(e);
    return evaluate_passed_pawns(e);
}

struct PassedCase {
    const char* fen;
    Halves score;
    const char* what;
};

const PassedCase PASSED_CASES[] = {
    // Stop square free, no own or enemy man ahead, nothing attacks e8.
    {"8/4P3/8/8/8/8/8/K6k w - - 0 1", {5 + 5 + 25 + 20, 10 + 10 + 50 + 40}, "free seventh-rank pawn"},
    {"8/8/8/8/8/4P3/8/K6k w - - 0 1", {0, 0}, "third rank earns nothing"},
    {"8/8/8/8/4P3/8/8/K6k w - - 0 1", {1, 2}, "fourth rank: stop square free only"},
    // The rook a8 attacks e8 and nothing of White's does: the path is not safe.
    {"r7/4P3/8/8/8/8/8/K6k w - - 0 1", {5 + 5 + 25, 10 + 10 + 50}, "path attacked"},
    // The king d7 guards e8 against the rook: the path counts as safe again.
    {"r7/3KP3/8/8/8/8/8/7k w - - 0 1", {55, 110}, "path attacked and defended"},
    // Two pawns on the file: the e7 pawn is examined, not e5.
    {"8/4P3/8/4P3/8/8/8/K6k w - - 0 1", {55, 110}, "most advanced of two"},
    // Rook ending: the own rook in front costs (100, 100); e8 is occupied by
    // an own man, so only the enemy-free and safe terms remain.
    {"4R3/4P3/8/8/8/8/r7/K6k w - - 0 1", {-100 + 25 + 20, -100 + 50 + 40}, "rook in front, rook ending"},
    {"8/4R3/4P3/8/8/8/r7/K6k w - - 0 1", {-25 + 15 + 10, -25 + 30 + 20}, "rook in front on the sixth"},
    // Rook ending, king on the path on the a-file, enemy rook on the b-file:
    // 2^(4 - 1) off the endgame half of the a5 pawn.
    {"8/K7/8/P7/8/6R1/8/1r5k w - - 0 1", {2 + 5 + 5, 3 + 10 + 10 - 8}, "king cut off on the rook file"},
    // Queen ending: QUEEN_ENDING[6] less (10, 10) for the own queen in front.
    {"4Q3/4P3/8/8/8/8/q7/K6k w - - 0 1", {25 + 20 + 30, 50 + 40 + 30}, "queen in front, queen ending"},
    // Without the ending code the same rook costs nothing.
    {"4R3/4P3/8/8/8/8/8/K6k w - - 0 1", {25 + 20, 50 + 40}, "rook in front, no rook ending"},
};

TEST(PassedTerms, WorkedPositions) {
    for (const PassedCase& c : PASSED_CASES) {
        EXPECT_EQ(halves(passed_of(c.fen)), c.score) << c.what << ": " << c.fen;
        EXPECT_EQ(halves(passed_of(mirror_fen(c.fen))), halves(-pack_score(c.score.opening, c.score.endgame)))
            << "mirror of " << c.what;
    }
}

const std::vector<std::string> STARTS = {
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/PP6/8/8/5PPP/3R2K1 w - - 0 1",
    "7k/1p6/8/PP1q4/8/6Q1/5PPP/6K1 w - - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
};

TEST(PassedTerms, ColourMirror) {
    for (const std::string& fen : random_positions(STARTS, 4, 100, 9)) {
        const PackedScore a = passed_of(fen);
        ASSERT_EQ(halves(passed_of(mirror_fen(fen))), halves(-a)) << fen;
    }
}

}  // namespace
