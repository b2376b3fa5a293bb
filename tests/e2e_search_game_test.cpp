// The engine plays a game against itself on a short clock: every answer is a
// legal move and comes before the flag falls.
#include <map>

#include "tests/support/e2e_search_support.h"

// The position without its move counters, for counting repetitions.
static std::string position_identity() {
    const std::string fen = fen_of_board();
    // The two rfind calls cut the last two fields: "... w KQkq - 0 1" is kept up to the "-", so
    // side to move, castling and en passant still tell positions apart.
    return fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
}

TEST(SelfPlay, ShortGameOfLegalMovesWithinTheClock) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("uci");
    engine.read_until("uciok");
    engine.send("ucinewgame");
    sync_engine(engine);

    constexpr int INCREMENT_MS = 20;
    int64_t clock_ms[2] = {2000, 2000};  // by Color
    std::string moves;
    std::map<std::string, int> seen;
    for (int ply = 0; ply < 200; ++ply) {
        const std::string position = "startpos" + (moves.empty() ? "" : " moves" + moves);
        // Must come before the reads below: the legal moves, side to move and repetition key all
        // come from this in-process board.
        set_game(position);
        const std::vector<std::string> legal = legal_move_texts();
        const int side = board.side_to_move;
        const bool drawn = pos->fifty_count >= 100 || ++seen[position_identity()] >= 3 || popcount(board.occupied) == 2;
        if (drawn) break;

        engine.send("position " + position);
        const std::string go = "go wtime " + std::to_string(clock_ms[White]) + " btime " +
            std::to_string(clock_ms[Black]) + " winc " + std::to_string(INCREMENT_MS) + " binc " +
            std::to_string(INCREMENT_MS);
        // Taken before the send, so pipe delay counts against the mover.
        const int64_t start = wall_ms();
        engine.send(go);
        const std::vector<std::string> lines = engine.read_until("bestmove", true, 10000);
        const int64_t used = wall_ms() - start;
        ASSERT_FALSE(lines.empty());
        const std::vector<std::string> answer = words_of(lines.back());
        // Accepts two words or four, as in "bestmove e2e4 ponder e7e5"; three fail, since 2 + 2 is
        // expected. It also makes answer[1] valid below.
        ASSERT_EQ(answer.size(), 2u + (answer.size() > 2 ? 2u : 0u)) << lines.back();
        if (legal.empty()) {
            EXPECT_EQ(lines.back(), "bestmove 0000");
            break;
        }
        ASSERT_TRUE(contains(legal, answer[1])) << position << ": " << lines.back();
        EXPECT_LT(used, clock_ms[side]) << "ply " << ply << ": " << go;
        // The increment comes after the move: 2000 ms less 50 used gives 1970. An overrun under 20
        // ms fails the check above but lets the game continue.
        clock_ms[side] += INCREMENT_MS - used;
        ASSERT_GT(clock_ms[side], 0) << "ply " << ply;
        moves += " " + answer[1];
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(5000), 0);
}
