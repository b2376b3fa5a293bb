// Pawn structure, king shelter and the pawn cache: worked positions computed
// by hand, and the colour mirror of every field over positions from play.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/eval_pawns_support.h"

namespace {

struct EntryCase {
    const char* fen;
    Halves pawn_score;
    int white_passed_files, black_passed_files;
    int white_shelter, black_shelter;
    int white_draw_factor, black_draw_factor;
    int white_pawn_files, black_pawn_files, open_files;
    int white_light, white_dark, black_light, black_dark;
};

// Every field of the entry for positions worked through by hand.
const EntryCase ENTRY_CASES[] = {
    // Castling terms cancel; untouched shelters cost 10; no side lacks pawn files.
    {START_FEN, {0, 0}, 0, 0, 10, 10, 0, 0, 8, 8, 0, 6, 6, 6, 6},
    // Open, isolated, passed e7: island, isolani, base, outside, king distances
    // to e8 and the king proximity term.
    {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", {55, 24}, 0x10, 0, 150, 150, 25, 36, 1, 0, 7, 0, 2, 0, 0},
    // Closed pawns only: doubled isolated c-pawns, the a2-c2 gap, a pawn
    // doubled by the enemy pawn in front of it (f4 counts twice) and the
    // storm pawn f5 halved against f4 in both shelters.
    {"6k1/p7/8/2p2p2/5P2/2P5/P1P5/6K1 w - - 0 1", {-14, -26}, 0, 0, 133, 133, 18, 18, 3, 3, 5, 3, 9, 6, 4},
    // A protected passer e5, an unsupported d4 whose stop square c6 attacks,
    // open pawns earning FREE, castling rights and the castled shelters.
    {"r3k2r/8/2p4p/p3P3/3P2P1/8/1P6/4K2R w Kkq - 0 1", {30, 3}, 0x10, 0, 129, 106, 4, 9, 4, 3, 1, 2, 11, 3, 2},
};

TEST(PawnStructure, EntryOfWorkedPositions) {
    for (const EntryCase& c : ENTRY_CASES) {
        set_position(c.fen);
        const PawnEntry e = fresh_pawn_entry();
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(e.stored_key, pos->pawn_key);
        EXPECT_EQ(halves(e.pawn_score), c.pawn_score);
        EXPECT_EQ(e.white_passed_files, c.white_passed_files);
        EXPECT_EQ(e.black_passed_files, c.black_passed_files);
        EXPECT_EQ(halves(e.white_shelter), (Halves{c.white_shelter, 0}));
        EXPECT_EQ(halves(e.black_shelter), (Halves{c.black_shelter, 0}));
        EXPECT_EQ(e.white_draw_factor, c.white_draw_factor);
        EXPECT_EQ(e.black_draw_factor, c.black_draw_factor);
        EXPECT_EQ(e.white_pawn_files, c.white_pawn_files);
        EXPECT_EQ(e.black_pawn_files, c.black_pawn_files);
        EXPECT_EQ(e.open_files, c.open_files);
        EXPECT_EQ(e.white_light_weight, c.white_light);
        EXPECT_EQ(e.white_dark_weight, c.white_dark);
        EXPECT_EQ(e.black_light_weight, c.black_light);
        EXPECT_EQ(e.black_dark_weight, c.black_dark);
    }
}

struct ScoreCase {
    const char* fen;
    Halves pawn_score;
};

// d5 and e7 are two ranks apart: as they are both passed, the pair earns
// CONNECTED[4] + CONNECTED[6] = (25, 40) once; d4 and e7, three ranks apart,
// earn nothing for the pair.
const ScoreCase CONNECTED_CASES[] = {
    {"7k/4P3/8/3P4/8/8/8/K7 w - - 0 1", {117, 162}},
    {"7k/4P3/8/8/3P4/8/8/K7 w - - 0 1", {80, 96}},
};

TEST(PawnStructure, ConnectedPassersNeedRanksWithinTwo) {
    for (const ScoreCase& c : CONNECTED_CASES) {
        set_position(c.fen);
        EXPECT_EQ(halves(fresh_pawn_entry().pawn_score), c.pawn_score) << c.fen;
    }
}

struct PassedCase {
    const char* fen;
    int white_passed_files, black_passed_files;
};

// Which pawns the structure scores as passed.
const PassedCase PASSED_CASES[] = {
    // d4's only span enemy stands on its capture square e5 and c3 backs it up;
    // c3 is passed outright; e5 has d4 in its span with no Black pawn behind it.
    {"4k3/8/8/4p3/3P4/2P5/8/4K3 w - - 0 1", 0x0c, 0},
    // Without c3 the lone defender count is 0 < 1: nothing is passed.
    {"4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", 0, 0},
    // Two enemy pawns on both capture squares need two defenders behind.
    {"4k3/8/8/2p1p3/3P4/2P1P3/8/4K3 w - - 0 1", 0x08, 0},
    {"4k3/8/8/2p1p3/3P4/2P5/8/4K3 w - - 0 1", 0, 0},
    // A blocked (closed) pawn is never scored as passed, even with a free span.
    {"4k3/8/8/8/8/8/P7/N3K3 w - - 0 1", 0x01, 0},
    {"4k3/8/8/8/8/n7/P7/4K3 w - - 0 1", 0x01, 0},
    {"4k3/8/8/8/8/p7/P7/4K3 w - - 0 1", 0, 0},
    // The mirror for Black.
    {"4k3/8/2p5/3p4/4P3/8/8/4K3 b - - 0 1", 0, 0x0c},
};

TEST(PawnStructure, PassedFiles) {
    for (const PassedCase& c : PASSED_CASES) {
        set_position(c.fen);
        const PawnEntry e = fresh_pawn_entry();
        EXPECT_EQ(e.white_passed_files, c.white_passed_files) << c.fen;
        EXPECT_EQ(e.black_passed_files, c.black_passed_files) << c.fen;
    }
}

struct ShelterCase {
    const char* fen;
    const char* square;
    int white, black;  // shelter of a White and of a Black king on the square
};

const ShelterCase SHELTER_CASES[] = {
    // Untouched shelter: the own terms add up to 0, which costs 10.
    {START_FEN, "g1", 10, 0},
    {START_FEN, "g8", 0, 10},
    // g3 faces g4 right in front of it: that storm pawn counts half (20 / 2).
    {"6k1/8/8/8/6p1/6P1/5P1P/6K1 w - - 0 1", "g1", 15 + 0 + 25, 0},
    // No pawns at all: 30 + 55 + 30, the empty diagonal and the empty storm files.
    {"6k1/8/8/8/8/8/8/6K1 w - - 0 1", "g1", 148, 148},
    {"7k/8/8/8/8/8/8/K7 w - - 0 1", "a1", 150, 0},
    {"7k/8/8/8/8/8/8/K7 w - - 0 1", "h8", 0, 150},
    // Pawns below the king's rank do not shelter it.
    {"6k1/8/8/8/8/5K2/5PPP/8 w - - 0 1", "f3", 30 + 55 + 30 + 6 + 5 + 10 + 10, 0},
};

TEST(PawnStructure, KingShelter) {
    for (const ShelterCase& c : SHELTER_CASES) {
        set_position(c.fen);
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        if (c.white) {
            EXPECT_EQ(king_shelter<White>(sq(c.square)), c.white);
        }
        if (c.black) {
            EXPECT_EQ(king_shelter<Black>(sq(c.square)), c.black);
        }
    }
}

// The entry keeps the best of the king's own square and each castled square
// still open to it, the castled squares 5 worse.
TEST(PawnStructure, ShelterTakesTheCastledSquaresIntoAccount) {
    const char* fen = "4k3/8/8/8/8/8/PPP2PPP/R3K2R w KQ - 0 1";
    set_position(fen);
    const int own = king_shelter<White>(sq("e1"));
    const int short_side = king_shelter<White>(sq("g1")) + 5;
    const int long_side = king_shelter<White>(sq("c1")) + 5;
    EXPECT_LT(short_side, own);
    EXPECT_EQ(opening_of(fresh_pawn_entry().white_shelter), std::min({own, short_side, long_side}));
    set_position("4k3/8/8/8/8/8/PPP2PPP/R3K2R w - - 0 1");
    EXPECT_EQ(opening_of(fresh_pawn_entry().white_shelter), own);
}

// The cache slot holds the entry of the current pawn key and is only
// recomputed when the key differs.
TEST(PawnStructure, CacheEntryIsCurrent) {
    set_position("r3k2r/8/2p4p/p3P3/3P2P1/8/1P6/4K2R w Kkq - 0 1");
    PawnEntry* slot = current_pawn_entry();
    EXPECT_EQ(slot, pawn_entry_slot(pos->pawn_key));
    EXPECT_EQ(slot->stored_key, pos->pawn_key);
    const PawnEntry fresh = fresh_pawn_entry();
    EXPECT_EQ(halves(slot->pawn_score), halves(fresh.pawn_score));
    slot->pawn_score = pack_score(1, 1);  // a matching key is trusted
    EXPECT_EQ(halves(current_pawn_entry()->pawn_score), (Halves{1, 1}));
    slot->stored_key ^= 1;  // another key: recomputed
    EXPECT_EQ(halves(current_pawn_entry()->pawn_score), halves(fresh.pawn_score));
}

const std::vector<std::string> SYMMETRY_STARTS = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/pp3ppp/2p5/3p4/3P4/2P5/PP3PPP/4K3 w - - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
};

// Mirroring the board exchanges every White field with its Black twin (light
// and dark squares trade places) and turns the sign of the score.
TEST(PawnStructure, ColourMirrorOfTheEntry) {
    for (const std::string& fen : random_positions(SYMMETRY_STARTS, 3, 80, 11)) {
        set_position(fen);
        const PawnEntry a = fresh_pawn_entry();
        int white_shelter[64], black_shelter[64];
        for (Square s = 0; s < 64; ++s)
            white_shelter[s] = king_shelter<White>(s), black_shelter[s] = king_shelter<Black>(s);
        set_position(mirror_fen(fen));
        const PawnEntry b = fresh_pawn_entry();
        SCOPED_TRACE(fen);
        ASSERT_EQ(halves(b.pawn_score), halves(-a.pawn_score));
        ASSERT_EQ(b.white_shelter, a.black_shelter);
        ASSERT_EQ(b.black_shelter, a.white_shelter);
        ASSERT_EQ(b.white_passed_files, a.black_passed_files);
        ASSERT_EQ(b.black_passed_files, a.white_passed_files);
        ASSERT_EQ(b.white_draw_factor, a.black_draw_factor);
        ASSERT_EQ(b.black_draw_factor, a.white_draw_factor);
        ASSERT_EQ(b.white_pawn_files, a.black_pawn_files);
        ASSERT_EQ(b.black_pawn_files, a.white_pawn_files);
        ASSERT_EQ(b.open_files, a.open_files);
        ASSERT_EQ(b.white_light_weight, a.black_dark_weight);
        ASSERT_EQ(b.white_dark_weight, a.black_light_weight);
        ASSERT_EQ(b.black_light_weight, a.white_dark_weight);
        ASSERT_EQ(b.black_dark_weight, a.white_light_weight);
        for (Square s = 0; s < 64; ++s) {
            ASSERT_EQ(king_shelter<White>(mirror(s)), black_shelter[s]) << s;
            ASSERT_EQ(king_shelter<Black>(mirror(s)), white_shelter[s]) << s;
        }
    }
}

}  // namespace
