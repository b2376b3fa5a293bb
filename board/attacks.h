// Precomputed attack tables. Sliding attacks come from rotated occupancies:
// every rank, file and diagonal lies in consecutive bits of one of the four
// occupancy words, so a 6-bit slice of it indexes a table row.
#pragma once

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

extern int rank_shift[64], file_shift[64], anti_shift[64], diag_shift[64];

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

inline Bitboard rank_attacks_of(Square s) { return rank_attacks[s][(board.occupied >> rank_shift[s]) & 63]; }
inline Bitboard file_attacks_of(Square s) { return file_attacks[s][(board.occupied_files >> file_shift[s]) & 63]; }
inline Bitboard anti_attacks_of(Square s) { return anti_attacks[s][(board.occupied_anti >> anti_shift[s]) & 63]; }
inline Bitboard diag_attacks_of(Square s) { return diag_attacks[s][(board.occupied_diag >> diag_shift[s]) & 63]; }

inline Bitboard rook_attacks(Square s) { return rank_attacks_of(s) | file_attacks_of(s); }
inline Bitboard bishop_attacks(Square s) { return anti_attacks_of(s) | diag_attacks_of(s); }
inline Bitboard queen_attacks(Square s) { return rook_attacks(s) | bishop_attacks(s); }
