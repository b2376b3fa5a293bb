#include "eval/material.h"

#include <algorithm>

// Place value * 256 + phase weight of every piece code.
const MaterialIndex MATERIAL_WEIGHT[16] = {
    0, 0x144000, 0x24001, 0, 0x2401, 0x4801, 0x403, 0x106,
    0, 0xb64000, 0x6c001, 0, 0x9001, 0x12001, 0xc03, 0x206,
};

MaterialEntry material_table[MATERIAL_TABLE_SIZE];

namespace {

// Digits of the signature, least significant first.
enum Digit { WQ, BQ, WR, BR, WBL, WBD, BBL, BBD, WN, BN, WP, BP, DIGITS };
constexpr int RADIX[DIGITS] = {2, 2, 3, 3, 2, 2, 2, 2, 3, 3, 9, 9};

// The pieces of one side.
struct Army {
    int pawns, knights, light, dark, rooks, queens;
    int bishops() const { return light + dark; }
    int minors() const { return knights + bishops(); }
    int units() const { return minors() + 2 * rooks + 4 * queens; }
    // Exactly q queens, r rooks and m minor pieces.
    bool is(int q, int r, int m) const { return queens == q && rooks == r && minors() == m; }
    bool lone_minor() const { return is(0, 0, 1); }
};

Army white_army(const int* d) { return {d[WP], d[WN], d[WBL], d[WBD], d[WR], d[WQ]}; }
Army black_army(const int* d) { return {d[BP], d[BN], d[BBL], d[BBD], d[BR], d[BQ]}; }

// Piece values at phase 32, 24, 8 and 0.
constexpr int PAWN_VALUE[4] = {80, 90, 110, 125};
constexpr int KNIGHT_VALUE[4] = {265, 280, 320, 355};
constexpr int BISHOP_VALUE[4] = {280, 295, 325, 360};
constexpr int ROOK_VALUE[4] = {405, 450, 550, 610};
constexpr int QUEEN_VALUE[4] = {800, 875, 1025, 1150};
constexpr int BISHOP_PAIR[4] = {35, 40, 50, 55};
constexpr int TWO_ROOKS_PENALTY[4] = {16, 20, 28, 32};
constexpr int MAJORS_PENALTY[4] = {8, 10, 14, 16};
constexpr int MINOR_MAJORITY[4] = {20, 15, 10, 5};
constexpr int KNIGHT_PER_PAWN[4] = {0, 2, 4, 5};
constexpr int ROOK_PER_PAWN[4] = {5, 4, 2, 0};

// Value of one side at the four phase points (computed side by side).
struct PhaseValues {
    int v[4];
};

PhaseValues army_value(const Army& a, const Army& other) {
    PhaseValues r;
    for (int k = 0; k < 4; ++k) {
        int v = a.pawns * PAWN_VALUE[k] + a.knights * KNIGHT_VALUE[k] + a.bishops() * BISHOP_VALUE[k] +
                a.rooks * ROOK_VALUE[k] + a.queens * QUEEN_VALUE[k];
        if (a.bishops() == 2) v += BISHOP_PAIR[k];
        if (a.rooks == 2) v -= TWO_ROOKS_PENALTY[k];
        if (a.rooks + a.queens >= 2) v -= MAJORS_PENALTY[k];
        if (a.minors() > other.minors()) v += MINOR_MAJORITY[k];
        // Knights gain and rooks lose with many own pawns (and the reverse with few).
        v += KNIGHT_PER_PAWN[k] * a.knights * (a.pawns - 5);
        v -= ROOK_PER_PAWN[k] * a.rooks * (a.pawns - 5);
        r.v[k] = v;
    }
    return r;
}

int phase_points(const Army& w, const Army& b) {
    return 3 * (w.rooks + b.rooks) + 6 * (w.queens + b.queens) + w.minors() + b.minors();
}

// Material balance interpolated between the four phase points, White's view.
int raw_value(const Army& w, const Army& b) {
    PhaseValues vw = army_value(w, b), vb = army_value(b, w);
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = vw.v[k] - vb.v[k];
    int ph = phase_points(w, b);
    if (ph < 8) return (ph * v[2] + (8 - ph) * v[3]) / 8;
    if (ph < 24) return ((24 - ph) * v[2] + (ph - 8) * v[1]) / 16;
    return ((32 - ph) * v[1] + (ph - 24) * v[0]) / 8;
}

// Draw scales in tenths. x is the stronger side, y the weaker.

// The stronger side has exactly one pawn.
int scale_one_pawn(const Army& x, const Army& y) {
    if (y.lone_minor()) {
        if (x.lone_minor()) return 3;
        if (x.is(0, 1, 0)) return 7;
        if (x.is(0, 0, 2) && x.knights == 2) return y.pawns > 0 ? 5 : 3;
        return 10;
    }
    if (y.is(0, 1, 0)) return x.is(0, 1, 0) ? 8 : 10;
    if (y.is(0, 0, 2)) return x.units() == 2 ? 4 : 10;
    if (y.is(1, 0, 0) && x.units() == 4) return 7;
    if (x.units() == y.units() && y.units() >= 3) return y.minors() > 0 ? 3 : 5;
    return 10;
}

// Without pawns, the stronger side has a rook or two minors.
int scale_units2(const Army& x, const Army& y, bool white_stronger) {
    if (y.units() == 0) {
        // Two knights cannot force mate; only the weaker side's pawns give
        // White's knights chances (the asymmetry is deliberate).
        if (x.knights == 2) return white_stronger && y.pawns > 0 ? 3 : 0;
        return 10;
    }
    bool y_knight = y.lone_minor() && y.knights == 1;
    if (x.bishops() == 2 && y_knight) return 8;
    if (x.rooks == 1 && y_knight) return 2;
    return y.units() <= 2 ? 1 : 10;
}

// Without pawns, a rook and a minor or three minors.
int scale_units3(const Army& x, const Army& y) {
    if (x.is(0, 0, 3)) {
        if (y.is(0, 1, 0)) return x.bishops() == 2 ? 7 : 2;
        if (y.is(0, 0, 2)) return x.bishops() == 2 && y.knights == 2 ? 4 : 2;
    } else {
        if (y.is(0, 1, 0)) return 1;
        if (y.is(0, 0, 2)) {
            if (x.bishops() == 1 && y.knights == 2) return 6;
            if (x.bishops() == 1 && y.knights == 1) {
                bool opposite = x.light != y.light;
                return opposite ? 7 : 2;
            }
            return 2;
        }
    }
    return y.units() == 3 ? 2 : 10;
}

// Without pawns, a queen, two rooks, a rook and two minors, or four minors.
int scale_units4(const Army& x, const Army& y) {
    int uy = y.units();
    if (x.is(1, 0, 0)) {
        if (y.is(0, 0, 2)) return y.knights == 2 ? 2 : y.knights == 1 ? 8 : 7;
        if (y.is(0, 1, 0)) return 7;
        return uy == 3 || uy == 4 ? 1 : 10;
    }
    if (x.is(0, 2, 0)) {
        if (y.is(0, 0, 2)) return 7;
        if (y.is(0, 1, 0)) return 10;
        return uy == 3 ? 2 : uy == 4 ? 1 : 10;
    }
    if (x.is(0, 0, 4)) {
        if (uy == 3 && y.rooks == 1) return 4;
        if (y.is(0, 0, 3)) return 2;
        if (y.is(1, 0, 0)) return 8;
        return uy == 4 ? 1 : 10;
    }
    if (y.is(0, 1, 1)) return 3;
    if (y.is(0, 0, 3)) return 2;
    return uy == 4 ? 2 : 10;
}

// Without pawns, a queen and a minor, two rooks and a minor, or a rook and three minors.
int scale_units5(const Army& x, const Army& y) {
    int uy = y.units();
    if (x.is(1, 0, 1)) {
        if (y.is(0, 2, 0)) return x.bishops() == 1 ? 7 : 3;
        return uy == 4 ? 2 : uy == 5 ? 1 : 10;
    }
    if (x.is(0, 1, 3)) {
        if (y.is(0, 2, 0)) return 7;
        if (y.is(0, 1, 2)) return 3;
        if (y.is(1, 0, 0)) return 9;
        if (y.is(0, 0, 4)) return 1;
        return uy == 5 ? 2 : 10;
    }
    if (y.is(0, 2, 0)) return 3;
    if (y.is(0, 1, 2)) return 2;
    if (y.is(1, 0, 0)) return x.knights == 1 ? 7 : 8;
    if (y.is(0, 0, 4)) return 1;
    return uy == 5 ? 1 : 10;
}

// Without pawns, queen and rook, queen and two minors, two rooks and two
// minors, or a rook and four minors.
int scale_units6(const Army& x, const Army& y) {
    if (x.is(0, 1, 4)) {
        if (y.is(1, 1, 0)) return 4;
        if (y.is(1, 0, 2)) return 2;
    }
    if (y.units() == 6) return 1;
    if (x.is(1, 1, 0)) {
        if (y.is(0, 1, 2)) return 6;
        if (y.is(0, 2, 0)) return 3;
        if (y.is(1, 0, 0)) return 10;
        if (y.is(0, 0, 4)) return 2;
        return y.units() == 5 ? 1 : 10;
    }
    if (x.is(1, 0, 2)) {
        if (y.is(0, 0, 4)) return 5;
        if (y.units() == 4) return 10;
        if (y.is(0, 2, 1) || y.is(1, 0, 1)) return 2;
        return y.is(0, 1, 3) ? 1 : 10;
    }
    if (x.is(0, 1, 4)) {
        if (y.is(0, 2, 1)) return 3;
        if (y.is(0, 1, 3)) return 2;
        return y.is(1, 0, 1) ? 9 : 10;
    }
    if (y.is(0, 1, 3)) return 1;
    if (y.is(0, 2, 1)) return 2;
    return y.is(1, 0, 1) ? 7 : 10;
}

// Large armies without pawns: by the surplus in classical piece values.
int scale_by_surplus(const Army& x, const Army& y) {
    auto worth = [](const Army& a) { return 3 * a.minors() + 5 * a.rooks + 9 * a.queens; };
    int d = worth(x) - worth(y);
    if (d < 2) return 1;
    if (d == 2) return 2;
    if (d == 3) return 4;
    if (d == 4) return 7;
    return 9;
}

int scale_no_pawns(const Army& x, const Army& y, bool white_stronger) {
    switch (x.units()) {
        case 0: return 10;
        case 1: return 0;
        case 2: return scale_units2(x, y, white_stronger);
        case 3: return scale_units3(x, y);
        case 4: return scale_units4(x, y);
        case 5: return scale_units5(x, y);
        case 6: return scale_units6(x, y);
        default: return scale_by_surplus(x, y);
    }
}

int draw_scale(const Army& x, const Army& y, bool white_stronger) {
    if (x.pawns >= 2) return 10;
    if (x.pawns == 1) return scale_one_pawn(x, y);
    return scale_no_pawns(x, y, white_stronger);
}

// Factor for the whole evaluation, in 1/128.
int eval_scale(const Army& w, const Army& b) {
    int m = std::max(w.pawns, b.pawns);
    bool both_lone = w.lone_minor() && b.lone_minor();
    if (both_lone && w.knights == 1 && b.knights == 1) return 128 + m;
    if (w.is(1, 0, 0) && b.is(1, 0, 0)) return 112 + m;
    if (w.is(0, 1, 0) && b.is(0, 1, 0)) return 96 + 2 * m;
    if (both_lone && w.bishops() == 1 && b.bishops() == 1) return w.light == b.light ? 120 + 2 * m : 48 + 4 * m;
    if (w.is(0, 1, 1) && b.is(0, 1, 1) && w.bishops() == 1 && b.bishops() == 1 && w.light != b.light) return 112 + m;
    if (w.units() == 0 && b.units() == 0) return 192 - 8 * m;
    return 128;
}

int ending(const Army& w, const Army& b) {
    if (w.is(1, 0, 0) && b.is(1, 0, 0)) return ENDING_QUEENS;
    if (w.is(0, 1, 0) && b.is(0, 1, 0)) return ENDING_ROOKS;
    if (w.lone_minor() && b.lone_minor()) {
        if (w.bishops() == 1 && b.bishops() == 1)
            return w.light == b.light ? ENDING_BISHOPS_SAME : ENDING_BISHOPS_OPPOSITE;
        if (w.knights == 1 && b.knights == 1) return ENDING_KNIGHTS;
        return ENDING_KNIGHT_BISHOP;
    }
    bool no_minor_or_queen = w.minors() + b.minors() + w.queens + b.queens == 0;
    if (no_minor_or_queen && w.rooks == 0 && w.pawns + b.pawns == 1) return ENDING_ONE_PAWN;
    return ENDING_NONE;
}

// Whether the side counts as having pieces for the null move and the
// evaluation: a single minor with few pawns on the board does not.
bool has_pieces(const Army& a, bool few_pawns) {
    return a.units() > 0 && !(a.lone_minor() && few_pawns);
}

bool knight_and_bishop(const Army& a) { return a.is(0, 0, 2) && a.knights == 1; }

uint8_t material_flags(const Army& w, const Army& b) {
    bool few_pawns = w.pawns <= 4 && b.pawns <= 4;
    int f = ending(w, b) << 2;
    if (has_pieces(b, few_pawns)) f |= MAT_BLACK_PIECES;
    if (has_pieces(w, few_pawns)) f |= MAT_WHITE_PIECES;
    if (w.lone_minor()) f |= MAT_WHITE_LONE_MINOR;
    if (b.lone_minor()) f |= MAT_BLACK_LONE_MINOR;
    bool no_pawns = w.pawns + b.pawns == 0;
    if (no_pawns && ((knight_and_bishop(w) && b.units() == 0) || (knight_and_bishop(b) && w.units() == 0)))
        f |= MAT_KBNK;
    return uint8_t(f);
}

MaterialEntry build_entry(const int* digits) {
    Army w = white_army(digits), b = black_army(digits);
    int g = raw_value(w, b);
    int s = g > 0 ? draw_scale(w, b, true) : draw_scale(b, w, false);
    return {int16_t(g * s / 10), uint8_t(eval_scale(w, b)), material_flags(w, b)};
}

template <Color C> bool army_fits_table() {
    return popcount(pieces<C>(QUEEN)) <= 1 && popcount(pieces<C>(ROOK)) <= 2 &&
           popcount(pieces<C>(BISHOP_LIGHT)) <= 1 && popcount(pieces<C>(BISHOP_DARK)) <= 1 &&
           popcount(pieces<C>(KNIGHT)) <= 2 && popcount(pieces<C>(PAWN)) <= 8;
}

template <Color C> bool has_any_piece() {
    return (pieces<C>(KNIGHT) | bishops<C>() | pieces<C>(ROOK) | pieces<C>(QUEEN)) != 0;
}

template <Color C> int fallback_value() {
    int minors = popcount(pieces<C>(KNIGHT) | bishops<C>());
    int v = 100 * popcount(pieces<C>(PAWN)) + 325 * minors + 500 * popcount(pieces<C>(ROOK)) +
            975 * popcount(pieces<C>(QUEEN));
    if (pieces<C>(BISHOP_LIGHT) && pieces<C>(BISHOP_DARK)) v += 50;
    return v;
}

}  // namespace

void init_material_table() {
    int digits[DIGITS] = {};
    for (int i = 0; i < MATERIAL_TABLE_SIZE; ++i) {
        material_table[i] = build_entry(digits);
        // Step the mixed-radix counter to index i + 1.
        for (int d = 0; d < DIGITS && ++digits[d] == RADIX[d]; ++d) digits[d] = 0;
    }
}

int material_fallback() { return fallback_value<White>() - fallback_value<Black>(); }

MaterialInfo material_lookup_outside() {
    if (!army_fits_table<White>() || !army_fits_table<Black>()) {
        pos->eval_flags = uint8_t((has_any_piece<White>() ? MAT_WHITE_PIECES : 0) |
                                  (has_any_piece<Black>() ? MAT_BLACK_PIECES : 0));
        return {material_fallback(), 128};
    }
    // Back within the table (a promotion that only seemed to leave it, or the
    // extra piece has gone): the signature is exact again.
    pos->material_index &= ~MATERIAL_OUTSIDE;
    const MaterialEntry& e = material_table[(pos->material_index >> 8) & 0x7ffff];
    pos->eval_flags = e.flags;
    return {e.value, e.scale};
}
