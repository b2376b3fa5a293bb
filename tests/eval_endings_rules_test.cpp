// Special endgame rules on the final score: the bishop-and-knight mating
// corner and the fortress draws of a lone minor piece.
#include <gtest/gtest.h>

#include <string>

#include "eval/endgame.h"
#include "eval/material.h"
#include "tests/support/eval_pawns_support.h"

namespace {

struct CornerCase {
    const char* fen;
    int penalty;
};

// White's light-squared bishop d3 and knight c5: a8 and h1 are the mating
// corners; the other two corners cost 10 x (2 x 7 + 0).
const CornerCase CORNER_CASES[] = {
    {"k7/8/8/2N5/4K3/3B4/8/8 w - - 0 1", 0},
    {"8/8/8/2N5/4K3/3B4/8/7k w - - 0 1", 0},
    {"8/8/8/2N5/4K3/3B4/8/k7 w - - 0 1", 140},
    {"7k/8/8/2N5/4K3/3B4/8/8 w - - 0 1", 140},
    // b8: one file from a8, 10 x (2 x 1 + 0).
    {"1k6/8/8/2N5/4K3/3B4/8/8 w - - 0 1", 20},
    // A dark-squared bishop turns the corners round.
    {"8/8/8/2N5/4K3/4B3/8/k7 w - - 0 1", 0},
    {"k7/8/8/2N5/4K3/4B3/8/8 w - - 0 1", 140},
};

TEST(EndgameRules, BishopAndKnightCorner) {
    for (const CornerCase& c : CORNER_CASES) {
        set_position(c.fen);
        ASSERT_TRUE(pos->eval_flags & MAT_KBNK) << c.fen;
        EXPECT_EQ(kbnk_corner(1000), 1000 - c.penalty) << c.fen;
        // Black with the pieces: the lone White king is driven to Black's corners.
        set_position(mirror_fen(c.fen));
        EXPECT_EQ(kbnk_corner(-1000), -1000 + c.penalty) << mirror_fen(c.fen);
    }
}

struct MinorCase {
    const char* fen;
    bool drawn;
    const char* what;
};

// White to score +200 with one minor piece; each case runs mirrored too. A
// pawn on the seventh checks the king in front of it: Black is to move there.
const MinorCase MINOR_CASES[] = {
    {"7k/8/8/7P/2B5/8/8/K7 w - - 0 1", true, "light bishop, h-pawn, king h8"},
    {"8/6k1/8/7P/2B5/8/8/K7 w - - 0 1", true, "light bishop, h-pawn, king g7"},
    {"8/5k2/8/7P/2B5/8/8/K7 b - - 0 1", false, "king f7 does not cover h8"},
    {"7k/6p1/7p/7P/2B5/8/8/K7 w - - 0 1", false, "h5 against h6 and g7 wins"},
    {"7k/6p1/7p/8/2B5/7P/8/K7 w - - 0 1", true, "h3 against h6 and g7 does not"},
    {"7k/8/8/7P/3B4/8/8/K7 b - - 0 1", false, "dark bishop controls h8"},
    {"k7/8/8/P7/8/8/3B4/7K w - - 0 1", true, "dark bishop, a-pawn, king a8"},
    {"k7/1p6/p7/P7/8/8/3B4/7K w - - 0 1", false, "a5 against a6 and b7 wins"},
    {"k7/8/8/P7/8/8/2B5/7K w - - 0 1", false, "light bishop controls a8"},
    {"7k/8/8/6PP/2B5/8/8/K7 w - - 0 1", false, "a pawn off the rook file"},
    {"1k6/P7/8/8/8/8/8/K1N5 b - - 0 1", true, "knight, a7, king b8"},
    {"3k4/P7/8/8/8/8/8/K1N5 w - - 0 1", false, "knight, a7, king d8"},
    {"6kN/7P/8/8/8/8/8/K7 b - - 0 1", true, "knight, h7, king g8"},
    {"1k6/P7/P7/8/8/8/8/K1N5 b - - 0 1", false, "knight with two a-pawns"},
    {"7k/8/8/8/8/p7/8/KB6 w - - 0 1", true, "no pawn left to win with"},
    {"7k/8/8/8/8/8/8/KN6 w - - 0 1", true, "bare knight"},
};

TEST(EndgameRules, LoneMinorDraws) {
    for (const MinorCase& c : MINOR_CASES) {
        set_position(c.fen);
        ASSERT_TRUE(pos->eval_flags & MAT_WHITE_LONE_MINOR) << c.fen;
        EXPECT_EQ(lone_minor_draws(200), c.drawn ? 0 : 200) << c.what;
        // A score below 1 is not White's to lose.
        EXPECT_EQ(lone_minor_draws(-200), -200) << c.what;
        set_position(mirror_fen(c.fen));
        ASSERT_TRUE(pos->eval_flags & MAT_BLACK_LONE_MINOR) << mirror_fen(c.fen);
        EXPECT_EQ(lone_minor_draws(-200), c.drawn ? 0 : -200) << "mirror of " << c.what;
        EXPECT_EQ(lone_minor_draws(200), 200) << "mirror of " << c.what;
    }
}

}  // namespace
