// Piece terms and king safety: small positions summed by hand, the attack
// information against compute_attack_maps, and the colour mirror.
#include <gtest/gtest.h>

#include <string>

#include "eval/attack_maps.h"
#include "eval/pieces.h"
#include "tests/support/eval_pawns_support.h"

namespace {

PackedScore pieces_of(const std::string& fen) {
    set_position(fen);
    return evaluate_pieces(current_pawn_entry());
}

struct PieceCase {
    const char* fen;
    Halves score;
    const char* what;
};

// Whole sums of evaluate_pieces. With no Black queen the Black pieces scale
// the White king's danger by their count / 8 (and the reverse), so the lone
// kings' shelters show as (floor(shelter / 8), 0) for the side with a piece.
const PieceCase PIECE_CASES[] = {
    {START_FEN, {0, 0}, "initial position, White to move"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", {0, 0}, "initial position, Black to move"},
    // Bishop a7: mobility b8 (5, 5), colour weights -(2, 2), trapped by b6
    // and c7 (-80, -80); the Black king's shelter 150 / 8 = 18.
    {"7k/B1p5/1p6/8/8/8/8/7K w - - 0 1", {-59, -77}, "bishop trapped by two pawns"},
    // Only b6: (-40, -40); b6 is now loose: attacked (3, 4) and a target
    // behind the bishop (0, 2); weights -(1, 1).
    {"7k/B7/1p6/8/8/8/8/7K w - - 0 1", {-15, -30}, "bishop trapped by one pawn"},
    // Knight e5 defended by d4, attacking f7 next to the king: four forward
    // squares (24, 32), outpost (11, 13) + (3, 3); king attack weight 15
    // adds 15 / 8 = 1 to the Black king's danger 1 + 148, times 1 / 8.
    {"6k1/8/8/4N3/3P4/8/8/6K1 w - - 0 1", {56, 48}, "knight outpost next to the king"},
    {"6k1/8/8/8/2N5/1P6/8/6K1 w - - 0 1", {46, 38}, "defended outpost, no target"},
    {"6k1/8/8/8/2N5/8/8/6K1 w - - 0 1", {44, 35}, "undefended outpost"},
    // Rook h1 behind its king g1 and the pawn h2: (-50, 0); the rook's one
    // mobility square (2, 3) and its touch of the own king zone (3, 1).
    {"6k1/8/8/8/8/8/7P/6KR w - - 0 1", {-28, 4}, "rook shut in"},
    // Rook e1 on the open file facing the knight e6, defended by d7: (18, 11)
    // with the d5 pawn below the knight, (13, 6) without; the knight's own
    // terms and both kings' dangers (18 each way) enter the sums.
    {"7k/3p4/4n3/3P4/8/8/8/4R1K1 w - - 0 1", {18, 15}, "rook facing a supported knight"},
    {"7k/3p4/4n3/8/8/8/P7/4R1K1 w - - 0 1", {8, 3}, "rook facing a knight"},
    // Bare kings: no attacking pieces, so no danger whatever the shelter.
    {"6k1/8/8/8/8/8/8/6K1 w - - 0 1", {0, 0}, "bare kings"},
    // A queen brings the whole shelter 148 unscaled, plus its attack on g7
    // and h8: weight 40 x factor 1 / 8 = 5; mobility 19 x (2, 2), f1 (5, 2).
    {"6k1/8/8/8/8/8/8/Q5K1 w - - 0 1", {196, 40}, "queen against the bare king"},
};

TEST(PieceTerms, WorkedPositions) {
    for (const PieceCase& c : PIECE_CASES) EXPECT_EQ(halves(pieces_of(c.fen)), c.score) << c.what << ": " << c.fen;
}

const std::vector<std::string> STARTS = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
    "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2Q1N2/1B3PPP/2R3K1 w - - 0 1",
    "4rrk1/pp1b1ppp/2n5/2bq4/3P4/2PB1N2/P4PPP/R2Q1RK1 b - - 0 1",
};

// The attack, checker and blocker sets left by the piece walk are those of
// compute_attack_maps, and so is the slider recorded behind each blocker.
TEST(PieceTerms, AttackInformationMatchesTheAttackMaps) {
    for (const std::string& fen : random_positions(STARTS, 3, 80, 3)) {
        set_position(fen);
        evaluate_pieces(current_pawn_entry());
        const PositionInfo walked = *pos;
        uint8_t walked_white[64], walked_black[64];
        std::memcpy(walked_white, white_pinner, 64);
        std::memcpy(walked_black, black_pinner, 64);
        compute_attack_maps();
        SCOPED_TRACE(fen);
        ASSERT_EQ(walked.white_attacks, pos->white_attacks);
        ASSERT_EQ(walked.black_attacks, pos->black_attacks);
        ASSERT_EQ(walked.white_king_checkers, pos->white_king_checkers);
        ASSERT_EQ(walked.black_king_checkers, pos->black_king_checkers);
        ASSERT_EQ(walked.white_king_blockers, pos->white_king_blockers);
        ASSERT_EQ(walked.black_king_blockers, pos->black_king_blockers);
        for (Bitboard b = pos->black_king_blockers; b;) {
            const Square s = pop_lsb(b);
            ASSERT_EQ(walked_white[s], white_pinner[s]) << s;
        }
        for (Bitboard b = pos->white_king_blockers; b;) {
            const Square s = pop_lsb(b);
            ASSERT_EQ(walked_black[s], black_pinner[s]) << s;
        }
    }
}

// A man between a slider and the enemy king: a pin of an enemy man, or a
// discovery candidate of an own man; a checking slider records no blocker.
TEST(PieceTerms, BlockersAndPinners) {
    struct Case {
        const char* fen;
        Bitboard black_king_blockers;
        const char* pinner;
    };
    const Case cases[] = {
        {"4k3/8/8/4n3/8/8/8/4RK2 w - - 0 1", squares_bb({"e5"}), "e1"},
        {"4k3/8/4p3/4n3/8/8/8/4RK2 w - - 0 1", 0, nullptr},
        {"4k3/3N4/8/1B6/8/8/8/5K2 w - - 0 1", squares_bb({"d7"}), "b5"},
        {"4k3/8/8/8/Q7/8/8/5K2 b - - 0 1", 0, nullptr},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        evaluate_pieces(current_pawn_entry());
        EXPECT_EQ(pos->black_king_blockers, c.black_king_blockers) << c.fen;
        if (c.pinner) {
            EXPECT_EQ(white_pinner[lsb(c.black_king_blockers)], sq(c.pinner)) << c.fen;
        }
    }
    set_position("4k3/8/8/8/Q7/8/8/5K2 b - - 0 1");
    evaluate_pieces(current_pawn_entry());
    EXPECT_EQ(pos->black_king_checkers, squares_bb({"a4"}));
}

// Every term mirrors: the mirrored position scores the negated sum.
TEST(PieceTerms, ColourMirror) {
    for (const std::string& fen : random_positions(STARTS, 3, 80, 5)) {
        const PackedScore a = pieces_of(fen);
        const Bitboard white_attacks = pos->white_attacks;
        const PackedScore b = pieces_of(mirror_fen(fen));
        ASSERT_EQ(halves(b), halves(-a)) << fen;
        ASSERT_EQ(pos->black_attacks, __builtin_bswap64(white_attacks)) << fen;
    }
}

}  // namespace
