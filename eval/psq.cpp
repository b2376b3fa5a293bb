#include "eval/psq.h"

#include <cstdlib>

namespace {

using Row = int[8];

// Pawns: files toward the centre, ranks toward promotion.
constexpr Row PF = {-20, -8, -2, 5, 5, -2, -8, -20}, PR = {0, -3, -2, -1, 1, 2, 3, 0};
constexpr Row EF = {-4, -6, -8, -10, -10, -8, -6, -4}, ER = {0, -3, -3, -2, -1, 0, 2, 0};
// Knights: centre and enemy half in the opening, distance from the long diagonals later.
constexpr Row NF = {-26, -10, 1, 5, 5, 1, -10, -26}, NR = {-32, -10, 6, 15, 21, 19, 10, -11};
constexpr Row ND = {2, 1, 0, -1, -2, -4, -7, -10};
constexpr Row NEF = {-4, -1, 2, 4, 4, 2, -1, -4}, NER = {-10, -5, -2, 1, 3, 5, 2, -3};
// Bishops: on or near the long diagonals.
constexpr Row BD = {10, 5, 1, -3, -5, -7, -8, -12}, BE = {3, 2, 0, 0, -2, -2, -3, -3};
// Rooks: central files in the opening, advanced ranks later.
constexpr Row RF = {-4, 0, 4, 8, 8, 4, 0, -4}, RR = {0, 0, 0, 0, 1, 1, 1, -2};
// Queens: near the long diagonals and the centre.
constexpr Row QE = {-2, 0, 1, 2, 2, 1, 0, -2};
constexpr Row QD = {3, 2, 1, 0, -2, -4, -7, -10}, QG = {1, 0, -1, -3, -4, -6, -8, -12};
// King: sheltered on the wings in the opening, central in the ending.
constexpr Row KF = {40, 45, 15, -5, -5, 15, 45, 40}, KR = {4, 1, -2, -5, -10, -15, -25, -35};
constexpr Row KD = {2, 0, -2, -5, -8, -12, -20, -30};
constexpr Row KEF = {-15, 0, 10, 15, 15, 10, 0, -15}, KER = {-30, -5, 0, 5, 10, 5, 0, -10};

struct Geometry {
    int f, r, d1, d2;  // file, rank, distances from the a1-h8 and a8-h1 diagonals
};

Geometry geometry(Square s) {
    int f = file_of(s), r = rank_of(s);
    return {f, r, std::abs(f - r), std::abs(f + r - 7)};
}

PackedScore pawn_value(const Geometry& g) {
    if (g.r == 0 || g.r == 7) return 0;
    return pack_score(PF[g.f] + PR[g.r], EF[g.f] + ER[g.r]);
}

PackedScore knight_value(Square s, const Geometry& g) {
    int opening = s == 56 || s == 63 ? -120 : NF[g.f] + NR[g.r];
    return pack_score(opening, ND[g.d1] + ND[g.d2] + NEF[g.f] + NER[g.r]);
}

PackedScore bishop_value(const Geometry& g) {
    int back_rank = g.r == 0 ? 5 : 0;
    return pack_score(BD[g.d1] + BD[g.d2] - back_rank, BE[g.d1] + BE[g.d2]);
}

PackedScore rook_value(const Geometry& g) { return pack_score(RF[g.f], RR[g.r]); }

PackedScore queen_value(const Geometry& g) {
    int centre = QE[g.f] + QE[g.r];
    int back_rank = g.r == 0 ? 5 : 0;
    return pack_score(QD[g.d1] + QD[g.d2] + centre - back_rank, QG[g.d1] + QG[g.d2] + centre);
}

PackedScore king_value(const Geometry& g) {
    return pack_score(KF[g.f] + KR[g.r], KD[g.d1] + KD[g.d2] + KEF[g.f] + KER[g.r]);
}

}  // namespace

void init_psq_tables() {
    for (Square s = 0; s < 64; ++s) {
        Geometry g = geometry(s);
        psq_table[PAWN][s] = pawn_value(g);
        psq_table[KNIGHT][s] = knight_value(s, g);
        psq_table[KING][s] = king_value(g);
        psq_table[BISHOP_LIGHT][s] = psq_table[BISHOP_DARK][s] = bishop_value(g);
        psq_table[ROOK][s] = rook_value(g);
        psq_table[QUEEN][s] = queen_value(g);
    }
    // Black's tables are White's seen from the other side, with the sign turned.
    for (int code = PAWN; code <= QUEEN; ++code)
        for (Square s = 0; s < 64; ++s) psq_table[code + BLACK_OFFSET][s] = -psq_table[code][mirror(s)];
}
