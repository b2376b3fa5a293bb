// King-and-pawn endings: the KPK tables against verdicts of an independent
// engine, the pawn-ending evaluator's race, rook-pawn and single-pawn rules,
// its attack sets and the colour mirror.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/kpk.h"
#include "eval/material.h"
#include "eval/pawn_ending.h"
#include "tests/support/eval_pawns_support.h"

namespace {

// eval_score of the pawn-ending evaluator for the side to move.
int pawn_ending_score(const std::string& fen) {
    set_position(fen);
    const MaterialInfo m = material_lookup();
    PawnEntry* e = pawn_entry_slot(pos->pawn_key);
    if (board.side_to_move == White)
        evaluate_pawn_ending<White>(m.value, m.scale, e);
    else
        evaluate_pawn_ending<Black>(m.value, m.scale, e);
    return pos->eval_score;
}

int white_view(int score) { return board.side_to_move == White ? score : -score; }

enum Verdict { DRAWN, WHITE_WINS, BLACK_WINS };

struct KpkCase {
    const char* fen;
    Verdict verdict;
};

// Verdicts of Stockfish 15.1's classical evaluation (0.00 exactly for a
// draw), which uses the same rules for promotion and stalemate. A sample of
// 19754 random positions agreed in full; these are drawn from it.
const KpkCase KPK_CASES[] = {
    {"8/8/8/8/3K1P1k/8/8/8 w - - 0 1", WHITE_WINS},  {"3k4/8/8/8/8/8/6P1/7K w - - 0 1", WHITE_WINS},
    {"8/1k1P4/8/8/6K1/8/8/8 w - - 0 1", WHITE_WINS}, {"8/8/8/8/2P5/8/8/2K3k1 w - - 0 1", WHITE_WINS},
    {"8/8/5K2/8/5P2/7k/8/8 w - - 0 1", WHITE_WINS},  {"2k5/8/8/8/2K5/5P2/8/8 w - - 0 1", WHITE_WINS},
    {"8/8/8/8/8/7K/3k2P1/8 w - - 0 1", WHITE_WINS},  {"8/8/8/2P4K/8/2k5/8/8 b - - 0 1", WHITE_WINS},
    {"2K5/8/8/5P2/8/8/4k3/8 b - - 0 1", WHITE_WINS}, {"8/8/5K2/8/P7/8/2k5/8 b - - 0 1", WHITE_WINS},
    {"8/8/2k5/8/8/8/5KP1/8 b - - 0 1", WHITE_WINS},  {"8/3P4/8/3K4/8/2k5/8/8 b - - 0 1", WHITE_WINS},
    {"8/8/8/P7/8/7k/8/K7 b - - 0 1", WHITE_WINS},    {"8/8/1k2K3/3P4/8/8/8/8 b - - 0 1", WHITE_WINS},
    {"8/8/8/8/3p4/1K3k2/8/8 w - - 0 1", BLACK_WINS}, {"1K6/5p2/8/4k3/8/8/8/8 w - - 0 1", BLACK_WINS},
    {"8/4p3/8/5k2/8/3K4/8/8 w - - 0 1", BLACK_WINS}, {"8/8/8/8/8/1K3p2/8/6k1 w - - 0 1", BLACK_WINS},
    {"8/8/8/K6p/8/8/3k4/8 w - - 0 1", BLACK_WINS},   {"8/8/7K/8/8/7k/3p4/8 w - - 0 1", BLACK_WINS},
    {"8/7p/8/4K3/6k1/8/8/8 w - - 0 1", BLACK_WINS},  {"2K5/p7/8/8/8/k7/8/8 b - - 0 1", BLACK_WINS},
    {"8/8/2k5/7p/8/1K6/8/8 b - - 0 1", BLACK_WINS},  {"8/8/5K2/8/3k4/3p4/8/8 b - - 0 1", BLACK_WINS},
    {"8/8/8/5p2/8/7K/8/2k5 b - - 0 1", BLACK_WINS},  {"8/K7/8/3k4/8/8/p7/8 b - - 0 1", BLACK_WINS},
    {"8/p7/8/8/8/4K3/8/k7 b - - 0 1", BLACK_WINS},   {"8/3K4/8/3k4/8/8/5p2/8 b - - 0 1", BLACK_WINS},
    {"1k6/8/8/8/8/P7/8/K7 w - - 0 1", DRAWN},        {"8/8/8/8/3K4/1k4p1/8/8 w - - 0 1", DRAWN},
    {"8/8/1k6/8/8/1p6/8/2K5 w - - 0 1", DRAWN},      {"7k/8/8/6P1/4K3/8/8/8 w - - 0 1", DRAWN},
    {"8/8/8/8/8/2K2p2/8/k7 w - - 0 1", DRAWN},       {"8/8/8/K7/5k2/8/5P2/8 w - - 0 1", DRAWN},
    {"8/8/p5k1/8/8/8/8/K7 w - - 0 1", DRAWN},        {"7k/8/8/8/8/3K1p2/8/8 b - - 0 1", DRAWN},
    {"5K2/8/5k1P/8/8/8/8/8 b - - 0 1", DRAWN},       {"6k1/8/2p5/8/8/8/6K1/8 b - - 0 1", DRAWN},
    {"8/8/2k5/8/8/7K/1P6/8 b - - 0 1", DRAWN},       {"K7/8/8/5P2/6k1/8/8/8 b - - 0 1", DRAWN},
    {"8/8/3P1K2/2k5/8/8/8/8 b - - 0 1", DRAWN},      {"8/8/3k4/8/8/6P1/3K4/8 b - - 0 1", DRAWN},
};

// The table bit of the position, seen from the side with the pawn.
Verdict table_verdict() {
    const bool white_pawn = pieces<White>(PAWN) != 0;
    const bool attacker_to_move = (board.side_to_move == White) == white_pawn;
    const uint8_t* table = attacker_to_move ? kpk_attacker_to_move : kpk_defender_to_move;
    if (white_pawn)
        return kpk_bit(table, king_square<White>(), king_square<Black>(), lsb(pieces<White>(PAWN))) ? WHITE_WINS
                                                                                                    : DRAWN;
    return kpk_bit(table, 63 - king_square<Black>(), 63 - king_square<White>(), 63 - lsb(pieces<Black>(PAWN)))
        ? BLACK_WINS
        : DRAWN;
}

Verdict score_verdict(int white_score) { return white_score > 0 ? WHITE_WINS : white_score < 0 ? BLACK_WINS : DRAWN; }

TEST(PawnEndings, KpkAgreesWithAnIndependentEngine) {
    for (const KpkCase& c : KPK_CASES) {
        const int score = pawn_ending_score(c.fen);
        EXPECT_EQ(table_verdict(), c.verdict) << c.fen;
        EXPECT_EQ(score_verdict(white_view(score)), c.verdict) << c.fen;
        // The mirrored position has the verdict of the other colour.
        const Verdict mirrored = c.verdict == DRAWN ? DRAWN : c.verdict == WHITE_WINS ? BLACK_WINS : WHITE_WINS;
        pawn_ending_score(mirror_fen(c.fen));
        EXPECT_EQ(table_verdict(), mirrored) << mirror_fen(c.fen);
    }
}

// The textbook cases: opposition decides e4 against e7, a pawn on the sixth
// with the king in front wins with either side to move.
TEST(PawnEndings, SinglePawnScores) {
    EXPECT_EQ(pawn_ending_score("8/4k3/8/4K3/4P3/8/8/8 w - - 0 1"), 0);
    const int black_to_move = pawn_ending_score("8/4k3/8/4K3/4P3/8/8/8 b - - 0 1");
    EXPECT_EQ(black_to_move, -(endgame_of(pos->psq_score) + 75 * 3 + 250));
    for (const char* fen : {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1"}) {
        const int score = white_view(pawn_ending_score(fen));
        EXPECT_EQ(score, endgame_of(pos->psq_score) + 75 * 4 + 250) << fen;
    }
    EXPECT_EQ(pawn_ending_score("8/8/3k4/8/8/8/8/4K3 w - - 0 1"), 0) << "bare kings";
}

// All pawns on the rook file with the defending king next to the corner: no
// win however many pawns; with the king one step further away the pawns count.
TEST(PawnEndings, RookPawnDraws) {
    const char* drawn[] = {
        "8/6k1/8/7P/8/8/8/K7 w - - 0 1",
        "8/6k1/8/7P/7P/8/7P/K7 w - - 0 1",
        "7k/8/8/7P/7P/8/8/K7 b - - 0 1",
        "1k6/8/P7/P7/8/8/8/7K w - - 0 1",
    };
    for (const char* fen : drawn) {
        EXPECT_EQ(pawn_ending_score(fen), 0) << fen;
        EXPECT_EQ(pawn_ending_score(mirror_fen(fen)), 0) << mirror_fen(fen);
    }
    EXPECT_GT(pawn_ending_score("8/5k2/8/7P/7P/8/7P/K7 w - - 0 1"), 0);
}

// Base value (material + endgame halves) x scale / 128, the race bonus on top.
int base_value() {
    const MaterialInfo m = material_lookup();
    const PawnEntry* e = current_pawn_entry();
    return (m.value + endgame_of(pos->psq_score) + endgame_of(e->pawn_score)) * m.scale / 128;
}

// b6 runs: the Black king on h5 is outside its square, Black's h7 is no
// passer, so White gains 50 x 5 + 150; the mirror gains as much for Black.
TEST(PawnEndings, PawnRace) {
    const char* fen = "8/7p/1P6/7k/8/8/7P/4K3 w - - 0 1";
    const int score = pawn_ending_score(fen);
    EXPECT_EQ(score - base_value(), 50 * 5 + 150);
    EXPECT_EQ(pawn_ending_score(mirror_fen(fen)), score);
    // With the defending king inside the square there is no race bonus.
    const int caught = pawn_ending_score("8/7p/1Pk5/8/8/8/7P/4K3 w - - 0 1");
    EXPECT_EQ(caught, base_value());
    // Black to move: a2 (relative rank 6) outruns b6 (5), and no White pawn
    // has reached the sixth rank: Black gains 50 x 6 + 150.
    const int black_runs = pawn_ending_score("8/8/1P4k1/8/8/8/p7/7K b - - 0 1");
    EXPECT_EQ(black_runs + base_value(), 50 * 6 + 150);
    // Black's a3 with White to move: the king d4 moving first is inside the
    // square (one step wider), so Black has no runner.
    const int inside = pawn_ending_score("7k/7p/8/8/3K4/p7/7P/8 w - - 0 1");
    EXPECT_EQ(inside, base_value());
    // From the second rank the double step leaves five moves: the king h3 is
    // outside b2's square, so b2 runs (rank 1: 50 + 150).
    const int double_step = pawn_ending_score("8/8/8/8/8/7k/1P4P1/4K3 w - - 0 1");
    EXPECT_EQ(double_step - base_value(), 50 * 1 + 150);
    // Equal runners: no bonus either way.
    const int equal = pawn_ending_score("8/8/1P4k1/8/8/p7/8/7K b - - 0 1");
    EXPECT_EQ(equal, -base_value());
}

const std::vector<std::string> STARTS = {
    "8/5pk1/6p1/8/3P4/2P5/5K2/8 w - - 0 1",
    "4k3/pp4pp/8/8/8/8/PP4PP/4K3 w - - 0 1",
    "8/8/2k5/2p1p3/2P1P3/2K5/8/8 w - - 0 1",
    "8/p7/8/1k6/8/8/5PPP/6K1 b - - 0 1",
};

// Over positions from play: the mirrored position scores the same for the
// side to move, and the attack and checker sets are those of the attack maps.
TEST(PawnEndings, ColourMirrorAndAttackSets) {
    int seen = 0;
    for (const std::string& fen : random_positions(STARTS, 6, 80, 17)) {
        set_position(fen);
        if (phase_of(pos->material_index) != 0) continue;
        ++seen;
        const int score = pawn_ending_score(fen);
        const PositionInfo after = *pos;
        compute_attack_maps();
        ASSERT_EQ(after.white_attacks, pos->white_attacks) << fen;
        ASSERT_EQ(after.black_attacks, pos->black_attacks) << fen;
        ASSERT_EQ(after.white_king_checkers, pos->white_king_checkers) << fen;
        ASSERT_EQ(after.black_king_checkers, pos->black_king_checkers) << fen;
        ASSERT_EQ(after.white_king_blockers | after.black_king_blockers, 0u) << fen;
        ASSERT_EQ(pawn_ending_score(mirror_fen(fen)), score) << fen;
    }
    EXPECT_GT(seen, 500);
}

}  // namespace
