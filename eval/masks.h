// Square masks of the evaluation, filled at start-up. Tables indexed [colour]
// describe the board from that colour's side: "ahead" is towards the rank the
// colour's pawns promote on.
#pragma once

#include "board/types.h"

// Squares ahead of s on its own file and the two neighbouring files: a pawn
// with no enemy pawn in its span is passed. The search reads these too.
extern Bitboard white_passed_span[64];
extern Bitboard black_passed_span[64];
template <Color C> inline Bitboard passed_span(Square s) {
    return C == White ? white_passed_span[s] : black_passed_span[s];
}

extern Bitboard adjacent_files[8];  // files f - 1 and f + 1
extern Bitboard files_left[8];  // every file left of f
extern Bitboard files_right[8];  // every file right of f
extern Bitboard ranks_up[8];  // ranks r..8 (White's numbering)
extern Bitboard ranks_down[8];  // ranks 1..r

// The squares diagonally ahead of and behind a pawn are the pawn attack
// tables of board/attacks.h (pawn_attacks<C> and pawn_attacks<Them<C>>).
extern Bitboard forward_file[2][64];  // squares ahead of s on its file
extern Bitboard forward_ranks[2][64];  // every square on a rank ahead of s
extern Bitboard adjacent_ahead[2][64];  // adjacent-file squares on ranks ahead of s
extern Bitboard adjacent_behind[2][64];  // adjacent-file squares on ranks behind s

// Pawn-ending masks for a pawn of colour C on s.
extern Bitboard pawn_key_squares[2][64];
// Squares from which the defending king cannot catch the pawn, [colour][mover]
// with mover 0 = the pawn's side to move, 1 = the defender to move.
extern Bitboard outside_square[2][2][64];

// b4..g6 for White pieces, b3..g5 for Black pieces.
constexpr Bitboard WHITE_OUTPOST_ZONE = 0x00007e7e7e000000ULL;
constexpr Bitboard BLACK_OUTPOST_ZONE = 0x0000007e7e7e0000ULL;
template <Color C> constexpr Bitboard outpost_zone() { return C == White ? WHITE_OUTPOST_ZONE : BLACK_OUTPOST_ZONE; }

void init_eval_masks();

// Every square attacked by colour C's pawns.
template <Color C> constexpr Bitboard pawn_attack_set(Bitboard pawns) {
    return C == White ? ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A)
                      : ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}
// Colour C's pawns shifted one step forward.
template <Color C> constexpr Bitboard pawn_step(Bitboard pawns) { return C == White ? pawns << 8 : pawns >> 8; }
// Ranks r and beyond, seen from colour C (r in White's numbering).
template <Color C> inline Bitboard ranks_from(int r) { return C == White ? ranks_up[r] : ranks_down[r]; }
// The man of set b nearest to colour C's first rank (b not empty).
template <Color C> inline Square nearest_to_home(Bitboard b) { return C == White ? lsb(b) : msb(b); }
// The man of set b farthest from colour C's first rank (b not empty).
template <Color C> inline Square farthest_from_home(Bitboard b) { return C == White ? msb(b) : lsb(b); }
