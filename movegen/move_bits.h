// Small helpers shared by the generators: pawn directions, shifts by a signed
// amount, move-word assembly and the descending insertion sort.
#pragma once

#include "board/castling.h"
#include "board/position.h"

// Pawn capture deltas of colour C: toward the a-file and toward the h-file.
template <Color C> constexpr int CAPTURE_LEFT = C == White ? 7 : -9;
template <Color C> constexpr int CAPTURE_RIGHT = C == White ? 9 : -7;

// Shift a set by a signed square delta (positive = toward the eighth rank).
template <int D> constexpr Bitboard shift(Bitboard b) { return D > 0 ? b << D : b >> -D; }

// The rank as colour C sees it, as a set: relative_rank_bb<C>(0) is its first rank.
template <Color C> constexpr Bitboard relative_rank_bb(int r) { return rank_bb(C == White ? r : 7 - r); }

// A move word with an ordering value (bits 16-31) and optional marker.
constexpr Move scored_move(Square from, Square to, Move special, uint32_t value, bool marker = false) {
    return value << 16 | Move(marker) << 15 | special | Move(from) << 6 | Move(to);
}

// Puts held at `at`, moving the larger words after it one place toward it,
// into a descending run that ends at a word below every move (a list's
// terminating zero), which stops the scan without a bound test.
inline void insert_descending(Move* at, Move held) {
    for (; at[1] > held; ++at) *at = at[1];
    *at = held;
}

// Sorts [begin, end) into decreasing order of the whole words, inserting from
// the end of the list toward its start; *end is the terminating zero.
inline void sort_descending(Move* begin, Move* end) {
    for (long i = end - begin - 2; i >= 0; --i) insert_descending(begin + i, begin[i]);
}

// A held right castles when both men's paths are clear and no square of the
// king's is attacked (the caller knows the king is not in check). The men
// are looked at too: the rights alone are not enough after a set-up with
// implausible rights.
template <Color C> inline bool castling_free(const CastlingRight& r, Bitboard enemy_attacks) {
    return !(board.occupied & r.must_be_empty) && !(enemy_attacks & r.king_path) &&
        board.squares[r.king_from] == piece_code<C>(KING) && board.squares[r.rook_from] == piece_code<C>(ROOK);
}
