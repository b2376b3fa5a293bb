// The search driver run in-process: results of fixed-depth searches, the
// board after a search ends by itself or is abandoned, and the root record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "engine/go.h"
#include "engine/hooks.h"
#include "engine/limits.h"
#include "engine/root_state.h"
#include "search/tt.h"
#include "tests/support/engine_support.h"
#include "uci/go.h"

static std::string text_of(Move m) {
    char text[8];
    return move_to_text(m, text);
}

TEST(FixedDepthSearch, FindsTheOnlyGoodMove) {
    const struct {
        const char* position;
        int plies;
        const char* move;
        int score;  // 0: not checked
    } cases[] = {
        {"fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3, "a1a8", 29999},
        {"fen r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3, "a8a1", 29999},
        {"fen 1r5k/8/8/8/8/8/8/K6r w - - 0 1", 2, "a1a2", 0},  // a single legal move
        {"fen 4k3/8/8/3q4/8/8/3R4/3K4 w - - 0 1", 4, "d2d5", 0},  // win the queen
    };
    for (const auto& c : cases) {
        set_game(c.position);
        const int score = search_fixed_depth(c.plies);
        EXPECT_EQ(text_of(best_move), c.move) << c.position;
        if (c.score) {
            EXPECT_EQ(score, c.score) << c.position;
        }
        EXPECT_EQ(best_depth, 2 * c.plies) << c.position;
    }
}

TEST(FixedDepthSearch, RootWithoutLegalMoves) {
    const struct {
        const char* position;
        int score;
    } cases[] = {
        {"startpos moves f2f3 e7e5 g2g4 d8h4", -30000},  // White is mated
        {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},  // Black is stalemated
        {"fen 8/8/8/8/8/6k1/5q2/7K w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        set_game(c.position);
        EXPECT_EQ(search_fixed_depth(6), c.score) << c.position;
        EXPECT_EQ(best_move, 0u) << c.position;
        EXPECT_EQ(best_depth, 0) << c.position;
    }
}

TEST(FixedDepthSearch, OneIterationPerPlyAndAtLeastOne) {
    const struct { int plies, depth; } cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 6}, {5, 10}};
    for (const auto& c : cases) {
        set_game("startpos moves d2d4 g8f6");
        search_fixed_depth(c.plies);
        EXPECT_EQ(best_depth, c.depth) << c.plies;
        EXPECT_NE(best_move, 0u);
    }
}

// Runs one search detached from the protocol with the given go line.
static void detached_go(const char* line) {
    parse_go(line);
    detached_search = true;
    start_search();
    detached_search = false;
}

// Whether a search ends by itself or is cut off in the middle of the tree by
// its time limit, the game is back where it was and the answer is legal.
TEST(SearchEnd, BoardRestoredAndAnswerLegal) {
    const char* positions[] = {
        "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8 moves e1g1",
        "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 moves e2e4",
    };
    const char* go_lines[] = {"go depth 5", "go movetime 60", "go wtime 800 btime 800"};
    for (const char* position : positions) {
        for (const char* go : go_lines) {
            set_game(position);
            const std::string fen = fen_of_board();
            const uint64_t key = pos->hash_key;
            const int root_index = int(pos - ply_stack);
            const std::vector<std::string> legal = legal_move_texts();
            detached_go(go);
            EXPECT_FALSE(searching);
            EXPECT_EQ(fen_of_board(), fen) << position << " / " << go;
            EXPECT_EQ(pos, ply_stack + 1);
            EXPECT_EQ(pos->hash_key, key);
            // The list holds the keys the repetition test can reach: the
            // root's fifty-move count back.
            EXPECT_EQ(rep_count, std::min(int(pos->fifty_count), root_index));
            EXPECT_EQ(rep_keys[rep_count], key);
            const FreshSetup fresh = fresh_setup_of_current();
            EXPECT_EQ(std::memcmp(&fresh.board, &board, BOARD_BYTES), 0) << position << " / " << go;
            EXPECT_EQ(fresh.record.hash_key, key);
            const std::string answer = text_of(best_move);
            EXPECT_NE(std::find(legal.begin(), legal.end(), answer), legal.end())
                << position << " / " << go << ": " << answer;
            EXPECT_EQ(previous_search_depth, best_depth);
        }
    }
}

// In analysis only positions the game has already repeated can be
// repetition draws, and the root carries no previous move; with a clock
// every earlier position counts.
TEST(SearchStart, RepetitionListOfTheGame) {
    const char* game = "startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
    set_game(game);
    uint64_t keys[9];
    for (int i = 0; i <= 8; ++i) keys[i] = ply_stack[i].hash_key;
    ASSERT_EQ(keys[0], keys[8]);
    ASSERT_EQ(pos, ply_stack + 8);

    detached_go("go depth 3");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rep_keys[i], keys[i]) << i;  // repeated at i + 4
    for (int i = 4; i < 8; ++i) EXPECT_EQ(rep_keys[i], 0u) << i;  // not again before the root
    EXPECT_EQ(rep_keys[8], keys[8]);
    EXPECT_EQ(ply_stack[1].move, 0);

    set_game(game);
    detached_go("go wtime 300 btime 300");
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(rep_keys[i], keys[i]) << i;
    EXPECT_EQ(text_of(ply_stack[1].move), "f6g8");
}

// The previous search's move, stored as exact and far ahead of every other,
// is played at once when a clock runs; a restricted root searches its own
// moves instead.
TEST(SearchStart, RestrictedRootTakesNoInstantAnswer) {
    for (const std::string restriction : {"", " searchmoves a2a3 h2h3"}) {
        set_game("startpos moves e2e4 e7e5");
        tt_store_exact(int(text_to_move("g1f3")), 20, 20000);
        previous_search_depth = 18;
        instant_allowed = true;
        detached_go(("go wtime 3000 btime 3000" + restriction).c_str());
        if (restriction.empty()) {
            EXPECT_EQ(text_of(best_move), "g1f3");
            EXPECT_EQ(best_depth, 20);
        } else {
            const std::string answer = text_of(best_move);
            EXPECT_TRUE(answer == "a2a3" || answer == "h2h3") << answer;
        }
    }
}

// A game whose last 255 plies are reversible: the search loads the 256 keys
// the repetition test can reach, and a line that fills the whole ply stack
// above the root still fits the repetition list.
TEST(SearchStart, RepetitionListHoldsTheLongestLine) {
    std::string game = "startpos moves";
    for (int cycle = 0; cycle < 63; ++cycle) game += " g1f3 g8f6 f3g1 f6g8";
    set_game(game + " g1f3 g8f6 f3g1");
    ASSERT_EQ(pos->fifty_count, 255);
    detached_go("go depth 1");
    ASSERT_EQ(rep_count, 255);
    const char* cycle[] = {"b8c6", "b1c3", "c6b8", "c3b1"};
    std::vector<Move> line;
    for (int i = 0; pos < ply_stack + PLY_STACK_SIZE - 1; ++i) {
        ASSERT_LT(rep_count + 1, REP_KEYS_SIZE);
        const Move m = text_to_move(cycle[i % 4]);
        play_move_uncounted(m);
        line.push_back(m);
        EXPECT_EQ(rep_keys[rep_count], pos->hash_key);
    }
    while (!line.empty()) {
        undo_last_move(line.back());
        line.pop_back();
    }
    EXPECT_EQ(rep_count, 255);
}
