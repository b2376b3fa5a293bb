// Piece-square tables: worked values, the colour mirror and the file symmetry.
#include <gtest/gtest.h>

#include "eval/psq.h"
#include "tests/support/board_support.h"

namespace {

// Checks piece-square entries worked by hand, then relations that must hold across the tables, and
// last the packed score type that holds an opening and an endgame half in one value. Each case
// picks a table by piece code and an entry by square, and its two halves are decoded and compared
// separately. The relation tests compare packed values whole, so one comparison covers both
// halves.
struct PsqCase {
    int code;
    const char* square;
    int opening, endgame;
};

const PsqCase PSQ_CASES[] = {
    {PAWN, "d7", 8, -8},
    {PAWN, "a2", -23, -7},
    {KNIGHT, "e4", 20, 8},
    {KNIGHT, "a1", -58, -22},
    {KNIGHT, "a8", -120, -15},
    {BISHOP_LIGHT, "d4", 15, 5},
    {BISHOP_DARK, "d4", 15, 5},
    {BISHOP_DARK, "a1", -7, 0},
    {ROOK, "a1", -4, 0},
    {ROOK, "d8", 8, -2},
    {QUEEN, "a1", -16, -15},
    {QUEEN, "d4", 9, 5},
    {KING, "g1", 49, -50},
    {KING, "e1", -1, -28},
    {KING, "e4", -10, 22},
    {KING, "a8", 5, -53},
    // Black tables mirror White's with the sign turned.
    {PAWN + BLACK_OFFSET, "d2", -8, 8},
    {KING + BLACK_OFFSET, "g8", -49, 50},
};

TEST(PsqTables, WorkedValues) {
    for (const PsqCase& c : PSQ_CASES) {
        PackedScore p = psq_table[c.code][sq(c.square)];
        EXPECT_EQ(opening_of(p), c.opening) << c.code << " " << c.square;
        EXPECT_EQ(endgame_of(p), c.endgame) << c.code << " " << c.square;
    }
}

TEST(PsqTables, BlackMirrorsWhiteAndFilesAreSymmetric) {
    for (int code = PAWN; code <= QUEEN; ++code)
        for (Square s = 0; s < 64; ++s) {
            // Negating a packed value negates both halves, so the opening and endgame mirrors are
            // checked together.
            EXPECT_EQ(psq_table[code + BLACK_OFFSET][s], -psq_table[code][mirror(s)]) << code << " " << s;
            // XOR with 7 reverses the file and keeps the rank: squares 0 and 7 pair up, as do 3
            // and 4.
            EXPECT_EQ(psq_table[code][s], psq_table[code][s ^ 7]) << code << " " << s;
        }
    // Both codes stand for no man, so a lookup with either must add nothing to a sum.
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(psq_table[EMPTY][s], 0);
        EXPECT_EQ(psq_table[BLACK_OFFSET][s], 0);
    }
}

TEST(PsqTables, PawnsOnTheEdgeRanksAreWorthNothing) {
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(psq_table[PAWN][make_square(f, 0)], 0);
        EXPECT_EQ(psq_table[PAWN][make_square(f, 7)], 0);
        EXPECT_EQ(psq_table[PAWN + BLACK_OFFSET][make_square(f, 0)], 0);
    }
}

// Packed sums decode into the sums of both halves, negative halves included.
TEST(PackedScore, DecodesSumsOfBothHalves) {
    // All 36 ordered pairs are added. For example (120, -150) + (-3000, 3000) must decode to -2880
    // and 2850, with neither half disturbing the other.
    const int halves[][2] = {{0, 0}, {5, -3}, {-5, 3}, {-7, -9}, {120, -150}, {-3000, 3000}};
    for (auto& a : halves)
        for (auto& b : halves) {
            PackedScore sum = pack_score(a[0], a[1]) + pack_score(b[0], b[1]);
            EXPECT_EQ(opening_of(sum), a[0] + b[0]);
            EXPECT_EQ(endgame_of(sum), a[1] + b[1]);
        }
}

}  // namespace
