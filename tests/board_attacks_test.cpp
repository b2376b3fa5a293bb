/*
 * Checks the attack tables and the rotated occupancy lookups of the sliding pieces. Random
 * occupancies are written into the global board, and the rook and bishop lookups are compared with
 * a plain ray walk that uses none of the tables. The other tests compare rotation maps, masks,
 * single table entries, line kinds and castling masks with values written out by hand or built
 * from simpler helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "board/attacks.h"
#include "board/castling.h"
#include "tests/support/board_support.h"

namespace {

// Slider reach by walking the rays square by square.
Bitboard walk(Square s, Bitboard occupied, std::initializer_list<std::pair<int, int>> directions) {
    // The starting square is never in the result, but the first occupied square on a ray is,
    // whatever stands there: with b1 occupied, the ray from a1 to the right gives b1 alone.
    Bitboard reach = 0;
    for (auto [df, dr] : directions) {
        int f = file_of(s) + df, r = rank_of(s) + dr;
        for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            reach |= bit(make_square(f, r));
            if (occupied & bit(make_square(f, r))) break;
        }
    }
    return reach;
}

// Sets only the four occupancy boards; the squares and piece boards keep their old values and need
// not agree with them. The rotated boards hold the same men, with the bit of square s moved to the
// bit its map names.
void load_occupancy(Bitboard occupied) {
    board.occupied = occupied;
    board.occupied_files = board.occupied_anti = board.occupied_diag = 0;
    for (Bitboard b = occupied; b;) {
        const Square s = pop_lsb(b);
        board.occupied_files |= bit(FILES_MAP[s]);
        board.occupied_anti |= bit(ANTI_MAP[s]);
        board.occupied_diag |= bit(DIAG_MAP[s]);
    }
}

TEST(AttackTables, RotationMapsArePermutationsWithConsecutiveLines) {
    for (const uint8_t* map : {FILES_MAP, ANTI_MAP, DIAG_MAP}) {
        Bitboard seen = 0;
        // 64 squares can fill all 64 bits only if no two share one, so a full board proves the map
        // a permutation.
        for (Square s = 0; s < 64; ++s) seen |= bit(map[s]);
        EXPECT_EQ(seen, ~Bitboard(0));
    }
    for (Square s = 0; s < 64; ++s) {
        // Neighbours along each line sit in neighbouring bits.
        if (rank_of(s) == 7) continue;
        // Going up a file lowers the bit by one, so the eighth rank has the lowest bit of its
        // file.
        EXPECT_EQ(FILES_MAP[s], FILES_MAP[s + 8] + 1);
        // From the a-file, s + 7 stays on the same rank (a1 + 7 is h1) and is no neighbour on the
        // line. The h-file is left out below for the like reason: h1 + 9 is a3.
        if (file_of(s) > 0) {
            EXPECT_EQ(ANTI_MAP[s], ANTI_MAP[s + 7] + 1);
        }
        if (file_of(s) < 7) {
            EXPECT_EQ(DIAG_MAP[s + 9], DIAG_MAP[s] + 1);
        }
    }
    EXPECT_EQ(ANTI_MAP[sq("a8")], 28);
    EXPECT_EQ(ANTI_MAP[sq("h1")], 35);
    EXPECT_EQ(DIAG_MAP[sq("a1")], 28);
    EXPECT_EQ(DIAG_MAP[sq("h8")], 35);
    EXPECT_EQ(diag_turn[sq("g1")], 2 - 9 + 64);  // the g1-h2 slice starts at bit 2
    EXPECT_EQ(anti_turn[sq("e4")], 29 - 9);
    // A turn is the bit of the line's first inner square less 9, plus 64 if that is negative. For
    // c1 this square is b1 on bit 1, giving 56; for c8 it is b8 on bit 57, giving 48.
    EXPECT_EQ(rank_turn[sq("c1")], 1 - 9 + 64);
    EXPECT_EQ(rank_turn[sq("c8")], 57 - 9);
}

// Every sliding lookup against a ray walk, on many random occupancies: the
// rotated tables, maps, shifts and masks must agree on every square.
TEST(AttackTables, SlidingLookupsMatchRayWalks) {
    const Board saved = board;
    std::mt19937_64 random(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        // The AND of two random words sets each bit with a chance of one in four, about 16 men;
        // every third trial takes a third word and has about 8, so that long open rays are tested
        // too.
        Bitboard occupied = random() & random();
        if (trial % 3 == 0) occupied &= random();
        load_occupancy(occupied);
        for (Square s = 0; s < 64; ++s) {
            ASSERT_EQ(rook_attacks(s), walk(s, occupied, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}})) << s;
            ASSERT_EQ(bishop_attacks(s), walk(s, occupied, {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}})) << s;
        }
    }
    board = saved;
}

TEST(AttackTables, RotatedMasksAreTheMappedBits) {
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(square_bit[s], bit(s));
        EXPECT_EQ(files_bit[s], bit(FILES_MAP[s]));
        EXPECT_EQ(anti_bit[s], bit(ANTI_MAP[s]));
        EXPECT_EQ(diag_bit[s], bit(DIAG_MAP[s]));
        EXPECT_EQ(square_clear[s] | square_bit[s], ~Bitboard(0));
        EXPECT_EQ(files_clear[s], ~files_bit[s]);
        EXPECT_EQ(anti_clear[s], ~anti_bit[s]);
        EXPECT_EQ(diag_clear[s], ~diag_bit[s]);
    }
}

struct TableCase {
    const char* what;
    Bitboard actual;
    Bitboard expected;
};

// A check_block entry, indexed by king and then checker, holds the squares between them and the
// checker's own square, so for a knight just that square. A king_escape entry is the king's
// neighbours less those on the checking line, behind the king as well as in front; an adjacent
// checker's square stays in. For a king on e5 and a checker on d4, f6 is missing but d4 is kept.
TEST(AttackTables, PatternEntries) {
    // The first index of a line table covers the six inner squares only, as a man on an edge
    // square cannot shorten a ray. On a rank, bit 0 is the b-file: 0b100010 sets bits 1 and 5, c5
    // and g5, so from d5 the left ray ends on c5 and the right one on g5.
    const TableCase cases[] = {
        {"rank a1 empty", rank_attacks[0][sq("a1")], squares_bb({"b1", "c1", "d1", "e1", "f1", "g1", "h1"})},
        {"rank a1 b1 occupied", rank_attacks[1][sq("a1")], squares_bb({"b1"})},
        {"rank d5 c5,g5 occupied", rank_attacks[0b100010][sq("d5")], squares_bb({"c5", "e5", "f5", "g5"})},
        {"file a1 empty", file_attacks[0][sq("a1")], squares_bb({"a2", "a3", "a4", "a5", "a6", "a7", "a8"})},
        {"file a1 bit 0 is a7", file_attacks[1][sq("a1")], squares_bb({"a2", "a3", "a4", "a5", "a6", "a7"})},
        {"diag a1 empty", diag_attacks[0][sq("a1")], squares_bb({"b2", "c3", "d4", "e5", "f6", "g7", "h8"})},
        {"anti a1 empty", anti_attacks[0][sq("a1")], 0},
        {"anti h8 any index", anti_attacks[63][sq("h8")], 0},
        {"diag a8 any index", diag_attacks[17][sq("a8")], 0},
        {"diag h1 any index", diag_attacks[5][sq("h1")], 0},
        {"anti b1 short line ignores upper bits", anti_attacks[63][sq("b1")], squares_bb({"a2"})},
        {"knight a1", knight_attacks[sq("a1")], squares_bb({"b3", "c2"})},
        {"knight h8", knight_attacks[sq("h8")], squares_bb({"g6", "f7"})},
        {"knight g2 no wrap", knight_attacks[sq("g2")], squares_bb({"e1", "e3", "f4", "h4"})},
        {"king a1", king_attacks[sq("a1")], squares_bb({"a2", "b1", "b2"})},
        {"king h5", king_attacks[sq("h5")], squares_bb({"g4", "g5", "g6", "h4", "h6"})},
        {"white pawn a2", white_pawn_attacks[sq("a2")], squares_bb({"b3"})},
        {"white pawn h7", white_pawn_attacks[sq("h7")], squares_bb({"g8"})},
        {"white pawn e8", white_pawn_attacks[sq("e8")], 0},
        {"black pawn e4", black_pawn_attacks[sq("e4")], squares_bb({"d3", "f3"})},
        {"black pawn c1", black_pawn_attacks[sq("c1")], 0},
        {"bishop rays a1", bishop_rays[sq("a1")], squares_bb({"b2", "c3", "d4", "e5", "f6", "g7", "h8"})},
        {"rook rays h8", rook_rays[sq("h8")] & rank_bb(7), squares_bb({"a8", "b8", "c8", "d8", "e8", "f8", "g8"})},
        {"queen rays", queen_rays[sq("d4")], bishop_rays[sq("d4")] | rook_rays[sq("d4")]},
        {"not rook rays", not_rook_rays[sq("d4")], ~rook_rays[sq("d4")]},
        {"check block e1 e8", check_block[sq("e1")][sq("e8")], squares_bb({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
        {"check block d4 knight c6", check_block[sq("d4")][sq("c6")], squares_bb({"c6"})},
        {"check block adjacent", check_block[sq("d4")][sq("e5")], squares_bb({"e5"})},
        {"check block h8 a1", check_block[sq("h8")][sq("a1")], squares_bb({"a1", "b2", "c3", "d4", "e5", "f6", "g7"})},
        {"escape h8 from a1", king_escape[sq("h8")][sq("a1")], squares_bb({"g8", "h7"})},
        {"escape e5 from d4", king_escape[sq("e5")][sq("d4")], squares_bb({"d4", "d5", "d6", "e4", "e6", "f4", "f5"})},
        {"escape e1 from e8", king_escape[sq("e1")][sq("e8")], squares_bb({"d1", "f1", "d2", "f2"})},
        {"escape a1 from a8 edge", king_escape[sq("a1")][sq("a8")], squares_bb({"b1", "b2"})},
        {"escape d4 from knight c6", king_escape[sq("d4")][sq("c6")], king_attacks[sq("d4")]},
        {"escape e4 from e5 adjacent", king_escape[sq("e4")][sq("e5")],
         squares_bb({"d3", "d4", "d5", "e5", "f3", "f4", "f5"})},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(AttackTables, LineKindsAndCastleMasks) {
    struct LineCase {
        const char *a, *b;
        int kind;
    } const lines[] = {
        {"a1", "h1", 2}, {"c2", "c7", 3},         {"a1", "h8", 1},         {"b3", "d5", 1},         {"h1", "a8", 0},
        {"d4", "e3", 0}, {"d4", "d4", LINE_NONE}, {"a1", "b3", LINE_NONE}, {"h1", "a2", LINE_NONE},
    };
    for (const LineCase& c : lines) {
        // The kinds are 0 for an anti-diagonal, 1 for a diagonal, 2 for a rank and 3 for a file,
        // the same in both directions. h1 and a2 have neighbouring square numbers but share no
        // line.
        EXPECT_EQ(line_kind[sq(c.a)][sq(c.b)], c.kind) << c.a << c.b;
        EXPECT_EQ(line_kind[sq(c.b)][sq(c.a)], c.kind) << c.b << c.a;
    }
    read_fen(START_FEN);  // the castling masks follow the set-up
    // A mask of 15 keeps all four rights, so only the two king squares and the four rook corners
    // may differ from it.
    int touched = 0;
    for (Square s = 0; s < 64; ++s) touched += castle_mask[s] != 15;
    EXPECT_EQ(touched, 6);
    EXPECT_EQ(castle_mask[sq("h1")], 15 & ~CASTLE_WHITE_SHORT);
    EXPECT_EQ(castle_mask[sq("a8")], 15 & ~CASTLE_BLACK_LONG);
    EXPECT_EQ(castle_mask[sq("e8")], 15 & ~(CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG));
    EXPECT_EQ(EP_NEIGHBOURS[White][0], squares_bb({"b4"}));
    EXPECT_EQ(EP_NEIGHBOURS[White][4], squares_bb({"d4", "f4"}));
    EXPECT_EQ(EP_NEIGHBOURS[Black][7], squares_bb({"g5"}));
    EXPECT_EQ(PROMO_PIECE[White][move_special(MOVE_PROMO_BISHOP)], BISHOP_LIGHT);
    EXPECT_EQ(PROMO_PIECE[Black][move_special(MOVE_PROMO_QUEEN)], BLACK_OFFSET + QUEEN);
}

}  // namespace
