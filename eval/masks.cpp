#include "eval/masks.h"

#include <cstdlib>

Bitboard white_passed_span[64];
Bitboard black_passed_span[64];
Bitboard adjacent_files[8];
Bitboard files_left[8];
Bitboard files_right[8];
Bitboard ranks_up[8];
Bitboard ranks_down[8];
Bitboard forward_file[2][64];
Bitboard forward_ranks[2][64];
Bitboard adjacent_ahead[2][64];
Bitboard adjacent_behind[2][64];
Bitboard pawn_key_squares[2][64];
Bitboard outside_square[2][2][64];

static void init_file_rank_masks() {
    for (int f = 0; f < 8; ++f) {
        adjacent_files[f] = (f > 0 ? file_bb(f - 1) : 0) | (f < 7 ? file_bb(f + 1) : 0);
        files_left[f] = files_right[f] = 0;
        for (int g = 0; g < f; ++g) files_left[f] |= file_bb(g);
        for (int g = f + 1; g < 8; ++g) files_right[f] |= file_bb(g);
    }
    for (int r = 0; r < 8; ++r) {
        ranks_up[r] = ranks_down[r] = 0;
        for (int q = r; q < 8; ++q) ranks_up[r] |= rank_bb(q);
        for (int q = 0; q <= r; ++q) ranks_down[r] |= rank_bb(q);
    }
}

// Masks of one colour, built in that colour's frame and mirrored back.
template <Color C> static void init_pawn_masks() {
    for (Square s = 0; s < 64; ++s) {
        const int f = file_of(s), r = relative_rank<C>(s);
        Bitboard ahead = 0, behind = 0;
        for (int q = 0; q < 8; ++q) {
            Bitboard row = rank_bb(relative_rank<C>(make_square(0, q)));
            if (q > r) ahead |= row;
            if (q < r) behind |= row;
        }
        forward_ranks[C][s] = ahead;
        forward_file[C][s] = ahead & file_bb(f);
        adjacent_ahead[C][s] = ahead & adjacent_files[f];
        adjacent_behind[C][s] = behind & adjacent_files[f];
        const Bitboard span = ahead & (adjacent_files[f] | file_bb(f));
        if (C == White)
            white_passed_span[s] = span;
        else
            black_passed_span[s] = span;
    }
}

// Key squares of a pawn in the relative frame: two ranks ahead of a pawn on
// the fifth rank, two and three ranks ahead further up; a rook pawn keeps
// only the neighbouring file.
static Bitboard key_squares_white(Square p) {
    const int f = file_of(p), r = rank_of(p);
    if (r <= 3) return 0;
    Bitboard files = adjacent_files[f];
    if (f != 0 && f != 7) files |= file_bb(f);
    const Bitboard ranks = r == 4 ? rank_bb(6) : rank_bb(6) | rank_bb(7);
    return files & ranks;
}

// The rule of the square: n steps to promote (five from the second rank,
// counting the double step); one more for the defender when it moves first.
static Bitboard outside_square_white(Square p, int defender_to_move) {
    const int f = file_of(p), r = rank_of(p);
    const int n = (r == 1 ? 5 : 7 - r) + defender_to_move;
    Bitboard outside = 0;
    for (Square k = 0; k < 64; ++k) {
        const int df = std::abs(file_of(k) - f), dr = 7 - rank_of(k);
        if ((df > dr ? df : dr) > n) outside |= bit(k);
    }
    return outside;
}

static Bitboard mirror_bb(Bitboard b) { return __builtin_bswap64(b); }

static void init_ending_masks() {
    for (Square p = 0; p < 64; ++p) {
        pawn_key_squares[White][p] = key_squares_white(p);
        pawn_key_squares[Black][mirror(p)] = mirror_bb(pawn_key_squares[White][p]);
        for (int mover = 0; mover < 2; ++mover) {
            outside_square[White][mover][p] = outside_square_white(p, mover);
            outside_square[Black][mover][mirror(p)] = mirror_bb(outside_square[White][mover][p]);
        }
    }
}

void init_eval_masks() {
    init_file_rank_masks();
    init_pawn_masks<White>();
    init_pawn_masks<Black>();
    init_ending_masks();
}
