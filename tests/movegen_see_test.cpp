// The static exchange test on hand-built exchanges, each run for White and,
// on the mirrored position, for Black.
#include <gtest/gtest.h>

#include "movegen/see.h"
#include "tests/support/movegen_support.h"

// Checks see_ok, which judges whether a move holds up once the exchange on its target square is
// played out. Each table row gives a position with White to move, a move and the expected verdict.
// The loop runs the row as written through see_ok<White>, then flips both position and move and
// expects the same verdict from see_ok<Black>. Many rows come in pairs that differ by one piece,
// so the verdict turns on that piece alone.
TEST(StaticExchange, CasesForBothColours) {
    struct Case {
        const char* name;
        const char* fen;
        // From-square then target square, always written for White; the Black run derives its own
        // move from it.
        const char* move;
        bool ok;
    };
    // With pawn 1, knight 3 and rook 5, the doubled rooks row runs +1 -3 +5 -5 +5 = +3, so it
    // passes. Without the rear rook it stops at -2 and fails.
    const Case cases[] = {
        {"queen takes a pawn guarded by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false},
        {"knight takes an undefended pawn", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", true},
        {"rook takes a knight guarded by a pawn", "4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", false},
        {"rook takes a knight guarded by a bishop", "4k3/8/8/3n4/8/1b6/8/3RK3 w - - 0 1", "d1d5", false},
        {"the same with a pawn to retake", "4k3/8/8/3n4/4P3/1b6/8/3RK3 w - - 0 1", "d1d5", true},
        {"knight takes a pawn guarded by a rook, a pawn retakes", "3rk3/8/8/3p4/4P3/4N3/8/4K3 w - - 0 1", "e3d5", true},
        {"the same without the pawn", "3rk3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", false},
        {"king steps onto a rook's rank", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", false},
        {"king steps onto a square a pawn guards", "4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e1e2", false},
        {"king steps in front of the pawn", "4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e1d2", true},
        {"knight to a square only a pinned pawn guards, other line", "4k3/3p4/8/NB4N1/8/8/8/4K3 w - - 0 1", "g5e6",
         true},
        {"the pinned pawn still takes along its pin line", "4k3/3p4/8/NB4N1/8/8/8/4K3 w - - 0 1", "a5c6", false},
        {"doubled rooks: the rear rook joins", "3r3k/3r4/8/3p4/5N2/8/3R4/3R3K w - - 0 1", "f4d5", true},
        {"without the rear rook the exchange fails", "3r3k/3r4/8/3p4/5N2/8/3R4/7K w - - 0 1", "f4d5", false},
        {"a rook behind the moving rook retakes", "3rk3/8/8/3p4/8/8/3R4/3R3K w - - 0 1", "d2d5", true},
        {"a single rook is lost", "3rk3/8/8/3p4/8/8/3R4/7K w - - 0 1", "d2d5", false},
        {"their rook behind the moving rook retakes", "4k3/8/8/3p4/8/7K/3R4/3r4 w - - 0 1", "d2d5", false},
        {"a quiet rook move along the file their rook sees through it", "4k3/8/8/3p4/8/7K/3R4/3r4 w - - 0 1", "d2d4",
         false},
        {"their king retakes an undefended capturer", "8/8/3k4/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", false},
        {"our king defends against their king", "8/8/3k4/R2p4/3K4/8/8/8 w - - 0 1", "a5d5", true},
        {"a queen behind the capturing bishop retakes", "3rk3/8/8/3p4/4B3/5Q2/8/4K3 w - - 0 1", "e4d5", true},
        {"without the queen the bishop is lost", "3rk3/8/8/3p4/4B3/8/8/4K3 w - - 0 1", "e4d5", false},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure in this iteration, in either colour's run.
        SCOPED_TRACE(c.name);
        set_position(c.fen);
        // see_ok receives only the move, so the position must be set up first.
        EXPECT_EQ(see_ok<White>(move_of(c.move)), c.ok) << c.fen;
        set_position(mirror_fen(c.fen));
        // The move has to be flipped along with the board: d1d5 becomes d8d4.
        EXPECT_EQ(see_ok<Black>(mirror_move(move_of(c.move))), c.ok) << mirror_fen(c.fen);
    }
}
