// Precomputed attack tables. Sliding attacks come from rotated occupancies:
// every rank, file and diagonal lies in consecutive bits of one of the four
// occupancy words, so a 6-bit slice of it indexes a table row.
#pragma once

#include <bit>

#include "board/position.h"

extern const uint8_t FILES_MAP[64];
extern const uint8_t ANTI_MAP[64];
extern const uint8_t DIAG_MAP[64];

extern Bitboard square_bit[64], square_clear[64];
extern Bitboard files_bit[64], files_clear[64];
extern Bitboard anti_bit[64], anti_clear[64];
extern Bitboard diag_bit[64], diag_clear[64];

// A square's bit in each occupancy word, in the order Board keeps them, so
// that one row updates all four.
struct alignas(32) OccupancyBits {
    Bitboard occupied, files, anti, diag;
};
extern OccupancyBits occupancy_bits[64];

// The sliding tables are stored index first, [index][square]: a look-up
// rotates its line's 6-bit slice to bits 9-14, where, masked, it is already
// the byte offset of its row, and the square picks the entry in the row with
// no arithmetic of its own. The rotation that brings a square's slice there
// (the slice starts one bit above the line's first square) is computed from
// the square for files, where one address computation gives it, and read
// from a table for the others; a rotation count is taken modulo 64, so even
// the last one-square diagonal, whose slice would start at bit 64, needs no
// special case.
extern int rank_turn[64], anti_turn[64], diag_turn[64];

extern Bitboard rank_attacks[64][64], file_attacks[64][64];
extern Bitboard anti_attacks[64][64], diag_attacks[64][64];

extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard white_pawn_attacks[64];
extern Bitboard black_pawn_attacks[64];
extern Bitboard bishop_rays[64], rook_rays[64], queen_rays[64];
extern Bitboard not_bishop_rays[64], not_rook_rays[64];
extern Bitboard check_block[64][64];
extern Bitboard king_escape[64][64];
extern int8_t line_kind[64][64];
constexpr int8_t LINE_NONE = 37;

extern const Bitboard EP_NEIGHBOURS[2][8];  // [colour making the double step][file]
extern const uint8_t PROMO_PIECE[2][8];  // [colour][special code]

// Fills every table above (and the hash keys); called once at start-up.
void init_tables();

// Attacks of colour C's pawn on s (also: squares from which a pawn of the
// other colour attacks s).
template <Color C> inline Bitboard pawn_attacks(Square s) {
    return C == White ? white_pawn_attacks[s] : black_pawn_attacks[s];
}

// The byte offset of the row picked by the slice that a rotation by turn
// brings to bits 9-14, and the square's entry in that row: written as byte
// arithmetic so that every compiler folds the offset into the load's address.
inline unsigned slice_offset(Bitboard occupancy, int turn) { return unsigned(std::rotr(occupancy, turn)) & (63 << 9); }
inline Bitboard sliding_entry(const Bitboard (&table)[64][64], unsigned offset, Square s) {
    return reinterpret_cast<const Bitboard*>(reinterpret_cast<const char*>(table) + offset)[s];
}

// File f starts at bit 8 f of its occupancy, so its turn is 8 f - 8, modulo 64.
constexpr int file_turn(Square s) { return (8 * s - 8) & 63; }

inline Bitboard rank_attacks_of(Square s) {
    return sliding_entry(rank_attacks, slice_offset(board.occupied, rank_turn[s]), s);
}
inline Bitboard file_attacks_of(Square s) {
    return sliding_entry(file_attacks, slice_offset(board.occupied_files, file_turn(s)), s);
}
inline Bitboard anti_attacks_of(Square s) {
    return sliding_entry(anti_attacks, slice_offset(board.occupied_anti, anti_turn[s]), s);
}
inline Bitboard diag_attacks_of(Square s) {
    return sliding_entry(diag_attacks, slice_offset(board.occupied_diag, diag_turn[s]), s);
}

inline Bitboard rook_attacks(Square s) { return rank_attacks_of(s) | file_attacks_of(s); }
inline Bitboard bishop_attacks(Square s) { return anti_attacks_of(s) | diag_attacks_of(s); }
inline Bitboard queen_attacks(Square s) { return rook_attacks(s) | bishop_attacks(s); }
