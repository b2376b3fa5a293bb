// Chess960 through the real binary: the option, castling written as the king
// taking its rook in the answer, the moves sent and "go perft", and short
// games from Chess960 starts whose every answer is a legal move.
#include <set>

#include "board/castling.h"
#include "tests/support/e2e_search_support.h"

namespace {

// The in-process checks read moves as the engine does with the option on.
class Chess960Search : public EngineSearch {
protected:
    void SetUp() override {
        EngineSearch::SetUp();
        set_options({"UCI_Chess960 value true"});
        chess960 = true;
    }
    void TearDown() override { chess960 = false; }
};

// White's only legal move castles with the king staying on g1: f1, f2 and g2
// are attacked, the h-pawn is blocked and the rook is boxed in.
const char* const ONLY_CASTLING = "fen k4r2/8/8/8/8/7p/7P/6KR w H - 0 1";

}  // namespace

TEST_F(Chess960Search, TheOnlyMoveIsCastlingWrittenAsKingTakesRook) {
    const SearchOutcome out = search(ONLY_CASTLING, "go depth 4");
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(words_of(out.lines.back())[1], "g1h1");
    // The pv of every report starts with it too.
    for (const std::string& line : out.lines) {
        if (line.find(" pv ") != std::string::npos) {
            EXPECT_NE(line.find(" pv g1h1"), std::string::npos) << line;
        }
    }
}

// Off, the same position has no castling right (the king is not on e1):
// White is stalemated. King takes rook is refused like any illegal move.
TEST_F(EngineSearch, WithoutTheOptionTheKingDoesNotTakeItsRook) {
    const std::string position = "fen 1k6/8/8/8/8/8/8/RK5R w HA - 0 1";
    engine.send("position " + position + " moves b1a1");
    engine.send("go depth 3");
    const std::vector<std::string> lines = engine.read_until("bestmove", true);
    ASSERT_FALSE(lines.empty());
    // Still White to move: the answer is a legal White move of the position.
    expect_legal_answer(position, lines.back());
}

// Castling sent as king takes rook is played; e1g1 is no castling here and
// stops the list like any illegal move.
TEST_F(Chess960Search, CastlingMovesAreReadAsKingTakesRook) {
    const std::string start = "fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1";
    engine.send("position " + start + " moves e1g1");
    EXPECT_EQ(sync_engine(engine),
              std::vector<std::string>{"info string illegal move e1g1; the moves from it on are not played"});
    // e1a1 castles long (king c1, rook d1), e8h8 short: no rights are left.
    const std::string position = start + " moves e1a1 e8h8";
    engine.send("position " + position);
    EXPECT_TRUE(sync_engine(engine).empty());
    set_game(position);
    EXPECT_EQ(fen_of_board(), "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 0 2");
    engine.send("go depth 3");
    const std::vector<std::string> lines = engine.read_until("bestmove", true);
    ASSERT_FALSE(lines.empty());
    expect_legal_answer(position, lines.back());
}

// "go perft" lists castling as the king taking its rook: the divide of a
// king and rook swapping squares, as the oracle gave it.
TEST_F(Chess960Search, PerftListsCastlingAsKingTakesRook) {
    engine.send("position fen 4k3/8/8/8/8/8/8/5KRN w G - 0 1");
    engine.send("go perft 2");
    const std::vector<std::string> lines = engine.read_until("Nodes searched: ", true, 30000);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Nodes searched: 63");
    const std::vector<std::string> divide(lines.begin(), lines.end() - 1);
    const std::vector<std::string> expected = {
        "f1g1: 3", "f1e1: 5", "f1e2: 5", "f1f2: 5", "f1g2: 5", "g1g2: 5", "g1g3: 5",
        "g1g4: 5", "g1g5: 5", "g1g6: 5", "g1g7: 2", "g1g8: 3", "h1f2: 5", "h1g3: 5",
    };
    EXPECT_EQ(std::set<std::string>(divide.begin(), divide.end()),
              std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(divide.size(), expected.size());
}

// Self-play from Chess960 starts: every answer is legal in the game so far.
TEST_F(Chess960Search, ShortGamesFromChess960StartsAreLegal) {
    for (const char* start : {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
                              "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1"}) {
        engine.send("ucinewgame");
        std::string position = std::string("fen ") + start + " moves";
        for (int ply = 0; ply < 24; ++ply) {
            set_game(position);
            if (legal_move_texts().empty()) break;
            engine.send("position " + position);
            engine.send("go depth 3");
            const std::vector<std::string> lines = engine.read_until("bestmove", true);
            ASSERT_FALSE(lines.empty());
            expect_legal_answer(position, lines.back());
            if (::testing::Test::HasFailure()) return;
            position += " " + words_of(lines.back())[1];
        }
    }
}
