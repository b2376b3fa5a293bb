// Castling with the king and a rook on any files of the back rank, standard
// chess being the case of the e-file king and the corner rooks: the squares
// of each right, set up from the FEN and read by the generators, make-move
// and the move text.
#pragma once

#include "board/position.h"

struct CastlingRight {
    Square king_from, king_to, rook_from, rook_to;
    Bitboard must_be_empty;  // squares either man crosses or lands on, but for the two men
    Bitboard king_path;  // squares the king crosses or lands on: none may be attacked
};

// By the bit number of the right: White short, White long, Black short, Black long.
extern CastlingRight castling_rights[4];
// Rights that survive a move touching the square: a king or a castling rook
// leaving home, or anything captured there.
extern uint8_t castle_mask[64];
// UCI_Chess960: the castling field names rook files, and castling is written
// as the king taking its own rook.
extern bool chess960;

constexpr int right_index(Color c, bool long_side) { return (c == White ? 0 : 2) + long_side; }
constexpr uint8_t own_rights(Color c) {
    return c == White ? CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG : CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG;
}
// The right a castling king move uses: it lands on the g-file or the c-file.
inline const CastlingRight& castling_to(Square king_to) {
    return castling_rights[right_index(rank_of(king_to) == 0 ? White : Black, file_of(king_to) == 2)];
}

// Colour c's held right that castles with the rook on the square, or -1.
inline int held_right_with_rook(Color c, Square rook) {
    for (int i = right_index(c, false); i <= right_index(c, true); ++i)
        if ((pos->castling & 1 << i) && castling_rights[i].rook_from == rook) return i;
    return -1;
}

// Reads a FEN castling field (length characters) for the squares already
// placed; returns the rights and notes their rooks' files. Rights that name
// no usable rook are dropped with a warning.
uint8_t read_castling_field(const char* text, int length);
// The corner rooks for every right, as the initial position has them.
void reset_castling_files();
// Drops, with a warning, the rights whose king or rook is not where the
// right needs it, then fills the tables for the rights kept; returns them.
uint8_t setup_castling(uint8_t rights);
