// Squares, bitboards, piece codes, move words and the colour helpers every
// colour-specialised routine is written with.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;
using Square = int;  // 0..63, a1 = 0, h1 = 7, a8 = 56
using Move = uint32_t;  // see the MOVE_* constants below
using PackedScore = int32_t;  // opening * 65536 + endgame
using MaterialIndex = uint32_t;

// side_to_move holds these values: 1 = White, 0 = Black.
enum Color : int { Black = 0, White = 1 };

constexpr Color opponent(Color c) { return c == White ? Black : White; }
template <Color C> constexpr Color Them = C == White ? Black : White;

// Piece codes. Black = White + 8; codes 0 and 8 index the colour occupancies.
enum PieceKind : int {
    EMPTY = 0,
    PAWN = 1,
    KNIGHT = 2,
    KING = 3,
    BISHOP_LIGHT = 4,
    BISHOP_DARK = 5,
    ROOK = 6,
    QUEEN = 7,
};
constexpr int BLACK_OFFSET = 8;
constexpr int WHITE_PIECES = 0;  // piece_bb index of all White men
constexpr int BLACK_PIECES = 8;  // piece_bb index of all Black men

// The code of a piece kind for colour C (also the colour-occupancy index for kind 0).
template <Color C> constexpr int piece_code(int kind) { return C == White ? kind : kind + BLACK_OFFSET; }
constexpr int piece_kind(int code) { return code & 7; }
constexpr bool is_white_code(int code) { return code >= 1 && code <= 7; }
constexpr bool is_black_code(int code) { return code >= 9 && code <= 15; }

// Square helpers.
constexpr int file_of(Square s) { return s & 7; }
constexpr int rank_of(Square s) { return s >> 3; }
constexpr Square make_square(int file, int rank) { return rank * 8 + file; }
constexpr Square mirror(Square s) { return s ^ 56; }
// The square as seen from colour C's side of the board (White's view unchanged).
template <Color C> constexpr Square relative_square(Square s) { return C == White ? s : s ^ 56; }
template <Color C> constexpr int relative_rank(Square s) { return C == White ? s >> 3 : 7 - (s >> 3); }
// One pawn step forward for colour C, in square numbers.
template <Color C> constexpr int pawn_push() { return C == White ? 8 : -8; }

constexpr Bitboard bit(Square s) { return Bitboard(1) << s; }
constexpr Bitboard DARK_SQUARES = 0xaa55aa55aa55aa55ULL;
constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xffULL;
constexpr Bitboard rank_bb(int r) { return RANK_1 << (8 * r); }
constexpr Bitboard file_bb(int f) { return FILE_A << f; }

// Lowest and highest set bit of a non-empty set; population count.
inline Square lsb(Bitboard b) { return __builtin_ctzll(b); }
inline Square msb(Bitboard b) { return 63 ^ __builtin_clzll(b); }
inline int popcount(Bitboard b) { return __builtin_popcountll(b); }
inline Square pop_lsb(Bitboard& b) {
    Square s = lsb(b);
    b &= b - 1;
    return s;
}

// Move word: destination 0-5, origin 6-11, special 12-14, marker 15, ordering value 16-31.
constexpr Move MOVE_CASTLE = 0x1000;
constexpr Move MOVE_EN_PASSANT = 0x3000;
constexpr Move MOVE_PROMO_KNIGHT = 0x4000;
constexpr Move MOVE_PROMO_BISHOP = 0x5000;
constexpr Move MOVE_PROMO_ROOK = 0x6000;
constexpr Move MOVE_PROMO_QUEEN = 0x7000;
constexpr Move MOVE_MARKER = 0x8000;
constexpr Move MOVE_IDENTITY = 0x7fff;

constexpr Square move_to(Move m) { return m & 63; }
constexpr Square move_from(Move m) { return (m >> 6) & 63; }
constexpr int move_special(Move m) { return (m >> 12) & 7; }
constexpr Move make_move_word(Square from, Square to, Move special = 0) { return Move(to) | Move(from) << 6 | special; }

// Room for every pseudo-legal move of any position that passes the set-up
// checks (up to 16 men a side, 9 queens): a full board of promoted queens
// has more than the 218 legal moves of real chess.
constexpr int MAX_MOVES = 512;
