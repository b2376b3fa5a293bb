// The stored-move test: hash moves and killers from other positions must be
// rejected unless the generators could have produced them here.
#include <gtest/gtest.h>

#include "board/castling.h"
#include "movegen/legality.h"
#include "tests/support/movegen_support.h"

namespace {

// Asks move_possible about single move words in a position set beforehand, first through
// hand-written tables and then with the generators' own moves. Table rows have White to move, and
// expect_cases derives the Black half, so a row states one answer for both colours. The generated
// moves check acceptance only; rejection rests on the tables.
struct Case {
    const char* name;
    const char* fen;
    const char* move;
    Move special;
    bool possible;
};

// Each case for White, and its colour mirror for Black.
template <size_t N> void expect_cases(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // move_possible gets only the word and judges the position set last, so set_position comes
        // first for each colour. In the mirror the ranks flip and the files stay: g1f3 for White
        // becomes g8f6 for Black.
        set_position(c.fen);
        EXPECT_EQ(move_possible<White>(move_of(c.move, c.special)), c.possible) << c.fen;
        set_position(mirror_fen(c.fen));
        EXPECT_EQ(move_possible<Black>(mirror_move(move_of(c.move, c.special))), c.possible) << mirror_fen(c.fen);
    }
}

}  // namespace

TEST(MovePossible, StoredMovesAgainstThePosition) {
    const char* start = START_FEN;
    const char* castle = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    const char* promote = "8/4P3/8/8/8/k7/8/4K3 w - - 0 1";
    const char* passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    // Counted from a1 as 0, h2 is 15 and a4 is 24, so h2a4 spans the same 9 as a real capture such
    // as e2f3, and only the board edge tells them apart. In long castling the king goes over d1 to
    // c1 and the rook alone crosses b1, so an attack on b1 does not matter.
    const Case cases[] = {
        {"a quiet knight move", start, "g1f3", 0, true},
        {"a destination holding an own man", start, "g1e2", 0, false},
        {"the knight is no longer there", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", "g1f3", 0,
         false},
        {"an enemy man on the origin", start, "e7e5", 0, false},
        {"an empty origin", start, "e3e4", 0, false},
        {"a blocked slider", start, "f1c4", 0, false},
        {"a double step", start, "e2e4", 0, true},
        {"a double step through a man", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", 0, false},
        {"a double step onto a man", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e4", 0, false},
        {"a pawn capture needs a victim", start, "e2d3", 0, false},
        {"a pawn capture", "4k3/8/8/8/8/3n4/4P3/4K3 w - - 0 1", "e2d3", 0, true},
        {"a pawn does not capture across the board edge", "4k3/8/8/8/n7/8/7P/4K3 w - - 0 1", "h2a4", 0, false},
        {"a step onto the last rank without a promotion", promote, "e7e8", 0, false},
        {"a queen promotion", promote, "e7e8", MOVE_PROMO_QUEEN, true},
        {"en passant onto the en-passant square", passant, "e5d6", MOVE_EN_PASSANT, true},
        {"an en-passant word onto another square", passant, "e5f6", MOVE_EN_PASSANT, false},
        {"castling", castle, "e1g1", MOVE_CASTLE, true},
        {"castling through an attacked square", "4k3/8/b7/8/8/8/8/4K2R w K - 0 1", "e1g1", MOVE_CASTLE, false},
        {"castling without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1", MOVE_CASTLE, false},
        {"castling with a piece in the way", "4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1g1", MOVE_CASTLE, false},
        {"long castling with b1 attacked", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", MOVE_CASTLE, true},
        {"a castling word from another square", "4k3/8/8/8/8/8/8/5K1R w K - 0 1", "f1g1", MOVE_CASTLE, false},
        {"capturing the king", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "e1e8", 0, false},
        {"a king step into an attack", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", 0, false},
        {"a king step", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1f1", 0, true},
        {"a rook with a promotion code", "8/4R3/8/8/8/k7/8/4K3 w - - 0 1", "e7e8", MOVE_PROMO_ROOK, false},
        {"a knight with an en-passant code", "4k3/8/8/3p4/8/4N3/8/4K3 w - d6 0 1", "e3d5", MOVE_EN_PASSANT, false},
    };
    expect_cases(cases);
}

// Every legal generated move passes: the generators and the test agree.
TEST(MovePossible, AcceptsEveryLegalGeneratedMove) {
    for (const std::string& fen : sample_positions()) {
        set_position(fen);
        const bool white = side_is_white();
        if (white ? in_check<White>(pos) : in_check<Black>(pos)) continue;
        for (Move m : all_moves()) {
            // all_moves can contain moves that legal_move refuses, and move_possible may answer
            // either way for those, so they are not judged.
            if (!legal_move(m)) continue;
            // The question is put with the identity bits alone, as for a stored move, without the
            // extra bits of a generated word.
            const Move id = m & MOVE_IDENTITY;
            EXPECT_TRUE(white ? move_possible<White>(id) : move_possible<Black>(id)) << fen << " move " << m;
        }
    }
}

// Chess960 castling words name the king's squares, which may coincide with
// the rook's or be one square: a stored word passes only for a held right
// whose men and paths allow it now.
TEST(MovePossible, Chess960CastlingWords) {
    constexpr Move C = MOVE_CASTLE;
    // For d1c1 the king touches only d1 and c1 while the rook crosses the attacked b1, which is
    // allowed; for b1g1 the king itself passes e1, attacked from e8, which is not. With the king
    // on e1 the word d1c1 is refused, because its origin must be the king's present square.
    const Case cases[] = {
        {"the king stays on g1", "4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1g1", C, true},
        {"the king lands on its rook's square", "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", C, true},
        {"king and rook swap squares", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", C, true},
        {"the rook already on d1", "4k3/8/8/8/8/8/8/3RK3 w D - 0 1", "e1c1", C, true},
        {"a man on the rook's path", "4k3/8/8/8/8/8/8/RN2K3 w A - 0 1", "e1c1", C, false},
        {"an attacked square only the rook crosses", "1r2k3/8/8/8/8/8/8/R2K4 w A - 0 1", "d1c1", C, true},
        {"an attacked square the king crosses", "k3r3/8/8/8/8/8/8/1K3R2 w F - 0 1", "b1g1", C, false},
        {"the word of the other right's king square", "4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1", "d1c1", C, false},
        {"no right for that rook", "4k3/8/8/8/8/8/8/R3K1R1 w G - 0 1", "e1c1", C, false},
    };
    // A global switch, on before the positions are set up and off again afterwards so that later
    // tests in the process use the standard rules. A failed EXPECT does not leave the function, so
    // the reset is still reached.
    chess960 = true;
    expect_cases(cases);
    chess960 = false;
}
