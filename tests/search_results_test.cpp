// Results that any correct search must reach, through the fixed-depth entry
// of the driver: exact mate distances, being mated, stalemate and the
// fifty-move draw, each for a position and for its colour mirror.
#include <gtest/gtest.h>

#include <string>

#include "engine/go.h"
#include "engine/limits.h"
#include "engine/root_state.h"
#include "search/search.h"
#include "tests/support/engine_support.h"
#include "tests/support/search_nodes_support.h"

namespace {

std::string best_move_text() {
    char text[8];
    return move_to_text(best_move, text);
}

std::string mirror_move_text(std::string move) {
    move[1] = char('1' + ('8' - move[1]));
    move[3] = char('1' + ('8' - move[3]));
    return move;
}

struct ResultCase {
    const char* what;
    const char* fen;  // White to move; the mirror is searched too
    int plies;
    int score;
    const char* move;  // expected best move, or nullptr when any will do
};

void expect_result(const ResultCase& c, const std::string& fen, const std::string& move) {
    set_game("fen " + fen);
    const int score = search_fixed_depth(c.plies);
    EXPECT_EQ(score, c.score) << c.what << ": " << fen;
    if (!move.empty()) {
        EXPECT_EQ(best_move_text(), move) << c.what << ": " << fen;
    }
}

}  // namespace

TEST(MirrorFen, ExchangesColoursAndReflectsRanks) {
    EXPECT_EQ(mirror_fen("r3k2r/p6p/8/3pP3/8/8/P6P/R3K2R w Kq d6 3 7"), "r3k2r/p6p/8/8/3Pp3/8/P6P/R3K2R b Qk d3 3 7");
    EXPECT_EQ(mirror_fen(mirror_fen(START_FEN)), START_FEN);
}

// Mate scores count the plies to the mate from the root: MATE - 1 for a
// mate in one, MATE - 3 for a mate in two; the side that is mated after its
// own move and the reply scores ply - MATE.
TEST(SearchResults, MateDistancesAreExactForBothColours) {
    const ResultCase cases[] = {
        {"back-rank mate in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, MATE - 1, "a1a8"},
        {"rook mate in two", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 6, MATE - 3, nullptr},
        {"queen mate in two", "k7/8/8/1K6/8/8/8/6Q1 w - - 0 1", 6, MATE - 3, nullptr},
        {"mate in three with a bishop sacrifice", "r1bq1b1r/ppp4p/2n3pn/3kp3/4N3/5Q2/PPPP1PPP/R1B1KB1R w KQ - 0 1", 8,
         MATE - 5, "f1c4"},
        {"mated after the only king move", "r7/8/8/8/8/8/5k2/7K w - - 0 1", 4, 2 - MATE, "h1h2"},
    };
    for (const ResultCase& c : cases) {
        const std::string move = c.move ? c.move : "";
        expect_result(c, c.fen, move);
        expect_result(c, mirror_fen(c.fen), move.empty() ? move : mirror_move_text(move));
    }
}

TEST(SearchResults, DrawsScoreZeroForBothColours) {
    const ResultCase cases[] = {
        // In check, the only evasion takes the queen and stalemates Black.
        {"forced stalemate", "7k/5P1p/7P/8/8/8/1q6/K7 w - - 0 1", 6, 0, "a1b2"},
        // A queen up, but every move is the hundredth reversible half move.
        {"fifty-move rule", "8/8/8/4k3/8/8/8/KQ6 w - - 99 80", 6, 0, nullptr},
    };
    for (const ResultCase& c : cases) {
        const std::string move = c.move ? c.move : "";
        expect_result(c, c.fen, move);
        expect_result(c, mirror_fen(c.fen), move.empty() ? move : mirror_move_text(move));
    }
}

// Without the fifty-move count the same position is simply won.
TEST(SearchResults, FiftyMoveDrawNeedsTheCount) {
    for (const std::string& fen :
         {std::string("8/8/8/4k3/8/8/8/KQ6 w - - 0 80"), mirror_fen("8/8/8/4k3/8/8/8/KQ6 w - - 0 80")}) {
        set_game("fen " + fen);
        EXPECT_GT(search_fixed_depth(6), 500) << fen;
    }
}

// A search through the driver leaves the game position where it was.
TEST(SearchResults, PositionUnchangedAfterSearch) {
    for (const char* game : {"startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", "startpos moves d2d4 g8f6 c2c4 e7e6"}) {
        set_game(game);
        const std::string fen = fen_of_board();
        const uint64_t key = pos->hash_key;
        search_fixed_depth(6);
        EXPECT_NE(best_move, 0u) << game;
        EXPECT_EQ(fen_of_board(), fen) << game;
        EXPECT_EQ(pos->hash_key, key) << game;
    }
}
