#include "eval/endgame.h"

#include <algorithm>
#include <cstdlib>

#include "board/attacks.h"
#include "eval/material.h"

namespace {

constexpr Square A1 = 0, H1 = 7, A8 = 56, H8 = 63;

// Weighted distance of a king to the nearer of two corners.
int corner_distance(Square king, Square c1, Square c2) {
    auto d = [king](Square c) {
        const int df = std::abs(file_of(king) - file_of(c)), dr = std::abs(rank_of(king) - rank_of(c));
        return 2 * std::max(df, dr) + std::min(df, dr);
    };
    return std::min(d(c1), d(c2));
}

// Mate with bishop and knight is forced in a corner of the bishop's colour.
template <Color C> int mating_corner_penalty() {
    const bool light = pieces<C>(BISHOP_LIGHT) != 0;
    const Square king = king_square<Them<C>>();
    return 10 * (light ? corner_distance(king, A8, H1) : corner_distance(king, A1, H8));
}

bool covers(Square king, Square corner) { return king == corner || (king_attacks[corner] & bit(king)); }

// Colour C's only piece is one knight or bishop and C leads: the known
// fortresses with rook pawns, and no win at all without pawns.
template <Color C> bool lone_minor_fortress() {
    constexpr Color T = Them<C>;
    const Bitboard pawns = pieces<C>(PAWN), enemy_pawns = pieces<T>(PAWN);
    if (!pawns) return true;
    const Square enemy_king = king_square<T>();
    auto rel = [](Square s) { return relative_square<C>(s); };
    if (pieces<C>(KNIGHT)) {
        return (pawns == bit(rel(48)) && covers(enemy_king, rel(A8))) ||
            (pawns == bit(rel(55)) && covers(enemy_king, rel(H8)));
    }
    // The bishop that does not control the promotion square of its rook pawn.
    const bool light = pieces<C>(BISHOP_LIGHT) != 0;
    const int file = (light == (C == White)) ? 7 : 0;
    const Square corner = rel(make_square(file, 7));
    if (pawns & ~file_bb(file) || !covers(enemy_king, corner)) return false;
    // Pawn on the fifth rank against pawns on the sixth rank and on the knight
    // file of the seventh: the defender's own pawns spoil the fortress.
    const int inner = file == 7 ? 6 : 1;
    const bool spoiled = (pawns & bit(rel(make_square(file, 4)))) &&
        enemy_pawns == (bit(rel(make_square(file, 5))) | bit(rel(make_square(inner, 6))));
    return !spoiled;
}

}  // namespace

int kbnk_corner(int score) {
    if (score > 0) return score - mating_corner_penalty<White>();
    return score + mating_corner_penalty<Black>();
}

int lone_minor_draws(int score) {
    const uint8_t flags = pos->eval_flags;
    if (score >= 1 && (flags & MAT_WHITE_LONE_MINOR) && lone_minor_fortress<White>()) return 0;
    if (score < 1 && (flags & MAT_BLACK_LONE_MINOR) && lone_minor_fortress<Black>()) return 0;
    return score;
}
