// The evaluation driver: cache, early exit, the final scalings, the pawn-ending
// path and the move-gain upkeep.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "tests/support/board_support.h"
#include "tests/support/eval_positions_support.h"

namespace {

constexpr int32_t FAR = 1000000;

class EvalDriver : public ::testing::Test {
protected:
    void SetUp() override {
        clear_eval_cache();
        clear_move_gain();
    }
    void TearDown() override { read_fen(START_FEN); }
};

// Sets the position up and makes one move, so that the evaluation has a parent.
void play(const char* fen, const char* move, Move special = 0) {
    read_fen(fen);
    clear_eval_cache();
    Move m = move_of(move, special);
    if (board.side_to_move == White)
        make_move<White>(m);
    else
        make_move<Black>(m);
}

int white_view(int score) { return board.side_to_move == White ? score : -score; }

TEST_F(EvalDriver, InitialPositionIsLevelAndTheSecondCallHitsTheCache) {
    for (const char* fen : {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
        read_fen(fen);
        EXPECT_EQ(pos->eval_score, 0) << fen;
        EvalCacheEntry& slot = eval_cache_slot(pos->hash_key);
        EXPECT_EQ(slot.key_high, uint32_t(pos->hash_key >> 32));
        // A planted score proves that the next call reads the cache.
        slot.score_and_key = (slot.score_and_key & 0xffff0000u) | uint16_t(-7);
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        EXPECT_EQ(pos->eval_score, -7);
        EXPECT_EQ(pos->positional_score, white_view(-7));
    }
}

// Everything a cache hit must reproduce of the full evaluation.
struct Result {
    int eval, positional, margin;
    Bitboard attacks[2], checkers[2], blockers[2];
    bool operator==(const Result&) const = default;
};

Result result() {
    return {pos->eval_score,
            pos->positional_score,
            pos->lazy_margin,
            {pos->white_attacks, pos->black_attacks},
            {pos->white_king_checkers, pos->black_king_checkers},
            {pos->white_king_blockers, pos->black_king_blockers}};
}

TEST_F(EvalDriver, CacheHitReproducesTheFullEvaluation) {
    for (const EvalPosition& p : load_eval_positions()) {
        read_fen(p.fen.c_str());
        if (phase_of(pos->material_index) == 0) continue;  // pawn endings are never cached
        clear_eval_cache();
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        Result full = result();
        // Scramble the attack sets so that the hit has to rebuild them.
        pos->white_attacks = pos->black_attacks = pos->white_king_checkers = pos->black_king_blockers = ~0ull;
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        EXPECT_TRUE(result() == full) << p.group << ": " << p.fen;
    }
}

// The exit compares the estimate s (side to move's view) with the window seen
// from the mover, widened by 16 per exit already taken on the line.
TEST_F(EvalDriver, EarlyExitExactlyOutsideTheWidenedWindow) {
    const char* fens[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3",
    };
    const char* moves[] = {"f1c4", "g8f6"};
    for (int i = 0; i < 2; ++i)
        for (int m : {0, 3}) {
            play(fens[i], moves[i]);
            ply_stack[0].lazy_margin = uint8_t(m);
            evaluate(-FAR, -FAR, move_of(moves[i]));  // far below the estimate: always exits
            ASSERT_EQ(pos->lazy_margin, m + 1);
            int s = pos->eval_score;
            clear_eval_cache();
            evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, move_of(moves[i]));
            int full = pos->eval_score;

            struct Window {
                int32_t lo, hi;
                bool exits;
            };
            const Window windows[] = {
                {16 * m - s, FAR, false},
                {16 * m - s + 1, FAR, true},
                {-FAR, -s - 16 * m, false},
                {-FAR, -s - 16 * m - 1, true},
            };
            for (const Window& w : windows) {
                clear_eval_cache();
                evaluate(w.lo, w.hi, move_of(moves[i]));
                EXPECT_EQ(pos->lazy_margin, w.exits ? m + 1 : 0) << fens[i] << " lo " << w.lo << " hi " << w.hi;
                EXPECT_EQ(pos->eval_score, w.exits ? s : full) << fens[i] << " lo " << w.lo << " hi " << w.hi;
            }
        }
}

struct EstimateCase {
    const char* fen;
    const char* move;
    int gain;  // positional_score of the estimate minus the parent's, at phase 32
};

// Piece-square changes: Ng1-f3 (+49); Ng8-f6 mirrored (-49); e4xd5 moves the
// pawn (+2) and takes a Black pawn worth -4 (+4).
const EstimateCase ESTIMATE_CASES[] = {
    {START_FEN, "g1f3", 49},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "g8f6", -49},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", 6},
};

TEST_F(EvalDriver, EarlyExitEstimateFollowsThePieceSquareChange) {
    for (const EstimateCase& c : ESTIMATE_CASES) {
        play(c.fen, c.move);
        evaluate(-FAR, -FAR, move_of(c.move));
        ASSERT_EQ(pos->lazy_margin, 1) << c.fen;
        EXPECT_EQ(pos->positional_score - ply_stack[0].positional_score, c.gain) << c.fen;
        MaterialInfo mat = material_lookup();
        EXPECT_EQ(white_view(pos->eval_score), pos->positional_score + mat.value) << c.fen;
    }
}

TEST_F(EvalDriver, EarlyExitLeavesValidAttackSetsAndTouchesNoCache) {
    play("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "f1b5");
    Move m = move_of("f1b5");
    gain_of(BISHOP_LIGHT, m) = 11;
    evaluate(-FAR, -FAR, m);
    ASSERT_EQ(pos->lazy_margin, 1);
    Result early = result();
    EvalCacheEntry slot = eval_cache_slot(pos->hash_key);
    EXPECT_NE(slot.key_high, uint32_t(pos->hash_key >> 32));
    EXPECT_EQ(gain_of(BISHOP_LIGHT, m), 11);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, m);
    Result full = result();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(early.attacks[c], full.attacks[c]);
        EXPECT_EQ(early.checkers[c], full.checkers[c]);
        EXPECT_EQ(early.blockers[c], full.blockers[c]);
    }
}

// Positions whose fortress the estimate cannot see are always evaluated in full.
TEST_F(EvalDriver, NoEarlyExitForBishopAndKnightMateOrLoneMinorOnOneFile) {
    struct Case {
        const char* fen;
        const char* move;
        bool exits;
    };
    const Case cases[] = {
        {"8/8/8/3k4/8/8/2NB4/4K3 w - - 0 1", "e1f2", false},  // bishop and knight mate
        {"7k/8/8/7P/8/8/3B4/4K3 w - - 0 1", "e1f2", false},  // lone bishop, one pawn file
        {"7k/8/8/6PP/8/8/3B4/4K3 w - - 0 1", "e1f2", true},  // two pawn files
        {"7k/7p/6b1/8/8/8/8/R3K3 b - - 0 1", "h8g8", false},  // the same for Black
        {"7k/6pp/6b1/8/8/8/8/R3K3 b - - 0 1", "h8g8", true},
    };
    for (const Case& c : cases) {
        play(c.fen, c.move);
        evaluate(-FAR, -FAR, move_of(c.move));
        EXPECT_EQ(pos->lazy_margin, c.exits ? 1 : 0) << c.fen;
    }
}

TEST_F(EvalDriver, FiftyMoveCountScalesTheScore) {
    // The cache is keyed by position alone, so it is cleared before each set-up.
    const char* fen = "8/5k2/8/4P3/3P4/2R5/4K3/3r4 w - - %d 60";
    char text[80];
    std::snprintf(text, sizeof text, fen, 0);
    read_fen(text);
    int fresh = pos->eval_score;
    ASSERT_GT(fresh, 100);
    const int counts[][2] = {{50, 64}, {51, 63}, {80, 34}, {100, 14}, {113, 1}};
    for (auto& c : counts) {
        std::snprintf(text, sizeof text, fen, c[0]);
        clear_eval_cache();
        read_fen(text);
        EXPECT_EQ(pos->eval_score, c[1] * fresh / 64) << c[0];
    }
}

TEST(EvalSteps, WorkedDrawFactorsAndFiftyMoves) {
    // score, White factor, Black factor, result
    const int draws[][4] = {
        {60, 36, 0, 27},   {400, 36, 0, 344}, {-60, 0, 36, -27}, {-400, 36, 0, -400},
        {100, 36, 36, 44}, {0, 36, 36, 0},    {-1, 0, 36, -1},   {1, 36, 0, 1},
    };
    for (auto& d : draws) EXPECT_EQ(apply_draw_factors(d[0], d[1], d[2]), d[3]) << d[0] << " " << d[1];
    EXPECT_EQ(fifty_move_scale(640, 100), 140);
    EXPECT_EQ(fifty_move_scale(-640, 100), -140);
    EXPECT_EQ(fifty_move_scale(641, 50), 641);
    // Blend and scale truncate toward zero on both sides.
    EXPECT_EQ(scaled_score(0, blend_phase(pack_score(-1, 0), 16), 128), 0);
    EXPECT_EQ(scaled_score(-100, 0, 113), -88);
    EXPECT_EQ(scaled_score(100, 0, 113), 88);
}

TEST_F(EvalDriver, PawnEndingLeavesAPositionalScoreForTheChildren) {
    read_fen("8/8/4k3/8/4P3/4K3/8/8 w - - 0 1");
    ply_stack[1].positional_score = 12345;
    ply_stack[1].lazy_margin = 7;
    make_move<White>(move_of("e3d4"));
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, move_of("e3d4"));
    EXPECT_EQ(pos->lazy_margin, 0);
    EXPECT_EQ(pos->positional_score, white_view(pos->eval_score) - material_lookup().value);
}

// The gain of a quiet move: the change of positional_score for the side that
// moved. Larger gains replace the entry, smaller ones let it decay by one.
TEST_F(EvalDriver, MoveGainFollowsTheLargestRecentGain) {
    struct Case {
        const char* fen;
        const char* move;
        int piece;
    };
    const Case cases[] = {
        {START_FEN, "g1f3", KNIGHT},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "b8c6", KNIGHT + BLACK_OFFSET},
    };
    for (const Case& c : cases) {
        Move m = move_of(c.move);
        play(c.fen, c.move);
        clear_eval_cache();
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);  // no move: no gain
        EXPECT_EQ(gain_of(c.piece, m), 0);
        int g = pos->positional_score - ply_stack[0].positional_score;
        if (board.side_to_move == White) g = -g;  // Black moved
        const int before_after[][2] = {{g - 5, g}, {g + 5, g + 4}, {g, g}};
        for (auto& e : before_after) {
            gain_of(c.piece, m) = int16_t(e[0]);
            clear_eval_cache();
            evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, m);
            EXPECT_EQ(gain_of(c.piece, m), e[1]) << c.fen;
            gain_of(c.piece, m) = int16_t(e[0]);
            evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, m);  // the cache hit keeps it up too
            EXPECT_EQ(gain_of(c.piece, m), e[1]) << c.fen;
        }
        // Not after an early-exit parent.
        ply_stack[0].lazy_margin = 1;
        gain_of(c.piece, m) = int16_t(g - 5);
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, m);
        EXPECT_EQ(gain_of(c.piece, m), g - 5);
    }
    // Not after a capture.
    play("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5");
    gain_of(PAWN, move_of("e4d5")) = -100;
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, move_of("e4d5"));
    EXPECT_EQ(gain_of(PAWN, move_of("e4d5")), -100);
}

}  // namespace
