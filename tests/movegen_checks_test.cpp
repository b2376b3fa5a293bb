// The checking-move generator: its edge cases, and over many positions every
// move it returns either checks or is a move of a discovered-check candidate.
#include <gtest/gtest.h>

#include "tests/support/movegen_support.h"

namespace {

// Tests the generator of checking moves in two ways: by named moves that must or must not appear
// in small positions, and by playing out its moves over many sample positions. The helpers turn
// the run-time side to move into the compile-time colour the generator needs. gives_check is the
// independent judge: it makes a move, rebuilds the attack maps, looks at the enemy king and takes
// the move back.
template <Color C> MoveVector checks_avoiding(Bitboard excluded) {
    return collect([&](Move* list) { return gen_checks<C>(list, excluded); });
}

// Moves landing on a square of excluded are left out; 0 leaves out nothing.
MoveVector checks_of_side(Bitboard excluded) {
    return side_is_white() ? checks_avoiding<White>(excluded) : checks_avoiding<Black>(excluded);
}

// Whole words are compared, which works because the generated checks carry no ordering value or
// marker, a rule the second test enforces.
bool contains(const MoveVector& moves, const char* text) {
    return std::find(moves.begin(), moves.end(), move_of(text)) != moves.end();
}

bool gives_check(Move m) {
    bool check = false;
    const bool white = side_is_white();
    if (white) {
        // The attack maps must be rebuilt after the move, since in_check reads them from pos. The
        // answer is kept in a variable so that the move can be taken back before returning.
        make_move<White>(m);
        compute_attack_maps();
        check = in_check<Black>(pos);
        unmake_move<White>(m);
    } else {
        make_move<Black>(m);
        compute_attack_maps();
        check = in_check<White>(pos);
        unmake_move<Black>(m);
    }
    return check;
}

}  // namespace

TEST(CheckingMoves, EdgeCases) {
    struct Case {
        const char* name;
        const char* fen;
        std::vector<const char*> present, absent;
    };
    // The lists name single moves, not the whole output. The two a2e6 cases show the guard rule:
    // with a bishop on b5 the d7 pawn is pinned along b5-e8 and cannot take on e6, so the queen
    // check is kept; without the bishop the pawn guards e6 and the check is dropped.
    const Case cases[] = {
        {"a bishop in front of its rook uncovers check with every move",
         "4k3/8/8/8/4B3/8/8/4R1K1 w - - 0 1",
         {"e4a8", "e4b7", "e4h7", "e4b1", "e4h1", "e4d3", "e4f5"},
         {}},
        {"a bishop in front of its bishop moves along the diagonal too",
         "7k/8/8/8/3B4/8/1B6/4K3 w - - 0 1",
         {"d4e5", "d4c3", "d4a7", "d4g1"},
         {}},
        {"a pawn pinned to its king does not guard", "4k3/3p4/8/1B6/8/8/Q7/4K3 w - - 0 1", {"a2e6"}, {}},
        {"an unpinned pawn guards the checking square", "4k3/3p4/8/8/8/8/Q7/4K3 w - - 0 1", {}, {"a2e6"}},
        {"an unsupported pawn step is not a check", "8/8/4k3/8/5P2/8/8/4K3 w - - 0 1", {}, {"f4f5"}},
        {"a rook behind the pawn supports the step", "8/8/4k3/8/5P2/8/8/4KR2 w - - 0 1", {"f4f5"}, {}},
        {"a double step onto the checking square", "8/8/8/4k3/8/8/5P2/4KR2 w - - 0 1", {"f2f4"}, {}},
        {"a knight check on a square a pawn guards is dropped",
         "4k3/2p3p1/8/8/4N3/8/8/4K3 w - - 0 1",
         {},
         {"e4d6", "e4f6"}},
        {"a knight check on a safe square", "4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", {"e4d6", "e4f6"}, {}},
        {"a discovering pawn on the seventh rank would promote: left out",
         "4r3/R2P3k/8/8/8/8/8/K7 w - - 0 1",
         {},
         {"d7e8", "d7c8", "d7d8"}},
        {"a discovering king leaves the line",
         "7k/8/8/8/8/8/1K6/B7 w - - 0 1",
         {"b2b1", "b2a2", "b2b3"},
         {"b2c3", "b2a1"}},
        {"nothing to check with", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}, {}},
    };
    for (const Case& c : cases) {
        // The mirrored run puts the same table through the Black generator; sorted_mirror turns
        // its moves back, so the White move texts still apply.
        for (const bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirror_fen(c.fen) : c.fen;
            SCOPED_TRACE(std::string(c.name) + ": " + fen);
            set_position(fen);
            MoveVector checks = checks_of_side(0);
            if (mirrored) checks = sorted_mirror(checks);
            for (const char* text : c.present) EXPECT_TRUE(contains(checks, text)) << text;
            for (const char* text : c.absent) EXPECT_FALSE(contains(checks, text)) << text;
            // A case that names no moves expects a completely empty list.
            if (c.present.empty() && c.absent.empty()) {
                EXPECT_TRUE(checks.empty());
            }
        }
    }
}

TEST(CheckingMoves, EveryMoveChecksOrMovesADiscoveryCandidate) {
    for (const std::string& fen : sample_positions()) {
        set_position(fen);
        const bool white = side_is_white();
        // A side in check is served by the evasion generator, so these positions are skipped.
        if (white ? in_check<White>(pos) : in_check<Black>(pos)) continue;
        // Men standing between one of our sliders and the enemy king. The set is read before any
        // move is played, because gives_check changes the position.
        const Bitboard candidates = white ? blockers_of<Black>(pos) : blockers_of<White>(pos);
        const Bitboard own = white ? men<White>() : men<Black>();
        const Bitboard enemies = white ? men<Black>() : men<White>();
        // The second pass excludes the enemy men, which leaves only moves to empty squares.
        for (const Bitboard excluded : {Bitboard(0), enemies}) {
            for (Move m : checks_of_side(excluded)) {
                EXPECT_EQ(m & ~MOVE_IDENTITY, 0u) << fen;  // no ordering value, no marker
                EXPECT_FALSE(own & bit(move_to(m))) << fen;
                EXPECT_FALSE(excluded & bit(move_to(m))) << fen;
                // A candidate may move along its line and uncover nothing, so for a move without
                // check only its starting square is tested.
                if (!gives_check(m)) {
                    EXPECT_TRUE(candidates & bit(move_from(m))) << fen << " move " << m;
                }
            }
        }
    }
}
