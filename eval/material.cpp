#include "eval/material.h"

#include <algorithm>
#include <cstring>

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

// Linear in the side's pawn count: each pawn adds per_pawn_value().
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

// What one more own pawn adds to army_value(): the pawn itself, what each
// knight gains and what each rook loses.
PhaseValues per_pawn_value(const Army& a) {
    PhaseValues r;
    for (int k = 0; k < 4; ++k) r.v[k] = PAWN_VALUE[k] + KNIGHT_PER_PAWN[k] * a.knights - ROOK_PER_PAWN[k] * a.rooks;
    return r;
}

int phase_points(const Army& w, const Army& b) {
    return 3 * (w.rooks + b.rooks) + 6 * (w.queens + b.queens) + w.minors() + b.minors();
}

// Weights of the four phase points in the piecewise-linear interpolation at
// phase ph, all over 16: the ranges that divide by 8 have their weights
// doubled, and n / 8 and 2n / 16 truncate to the same integer.
PhaseValues phase_weights(int ph) {
    if (ph < 8) return {{0, 0, 2 * ph, 2 * (8 - ph)}};
    if (ph < 24) return {{0, ph - 8, 24 - ph, 0}};
    return {{2 * (ph - 24), 2 * (32 - ph), 0, 0}};
}

int weighted(const PhaseValues& weights, const PhaseValues& values) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) sum += weights.v[k] * values.v[k];
    return sum;
}

// The interpolated balance (times 16) of one set of pieces, as a function of
// the two pawn counts: base + white pawns * white_pawn - black pawns * black_pawn.
struct BalanceLine {
    int base, white_pawn, black_pawn;
    // White's view, truncated toward zero.
    int at(int white_pawns, int black_pawns) const {
        return (base + white_pawns * white_pawn - black_pawns * black_pawn) / 16;
    }
};

// w and b without pawns.
BalanceLine balance_line(const Army& w, const Army& b) {
    PhaseValues weights = phase_weights(phase_points(w, b));
    return {weighted(weights, army_value(w, b)) - weighted(weights, army_value(b, w)),
            weighted(weights, per_pawn_value(w)), weighted(weights, per_pawn_value(b))};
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

// Factor for the whole evaluation, in 1/128: base + per_pawn * the larger
// pawn count.
struct ScaleRule {
    int base, per_pawn;
};

ScaleRule eval_scale(const Army& w, const Army& b) {
    bool both_lone = w.lone_minor() && b.lone_minor();
    if (both_lone && w.knights == 1 && b.knights == 1) return {128, 1};
    if (w.is(1, 0, 0) && b.is(1, 0, 0)) return {112, 1};
    if (w.is(0, 1, 0) && b.is(0, 1, 0)) return {96, 2};
    if (both_lone && w.bishops() == 1 && b.bishops() == 1)
        return w.light == b.light ? ScaleRule{120, 2} : ScaleRule{48, 4};
    if (w.is(0, 1, 1) && b.is(0, 1, 1) && w.bishops() == 1 && b.bishops() == 1 && w.light != b.light) return {112, 1};
    if (w.units() == 0 && b.units() == 0) return {192, -8};
    return {128, 0};
}

// All the flags need to know of the pawns.
enum PawnClass { NO_PAWNS, ONE_PAWN, FEW_PAWNS, MANY_PAWNS, PAWN_CLASSES };

PawnClass pawn_class(int white_pawns, int black_pawns) {
    if (white_pawns + black_pawns <= 1) return PawnClass(white_pawns + black_pawns);
    return white_pawns <= 4 && black_pawns <= 4 ? FEW_PAWNS : MANY_PAWNS;
}

int ending(const Army& w, const Army& b, PawnClass pawns) {
    if (w.is(1, 0, 0) && b.is(1, 0, 0)) return ENDING_QUEENS;
    if (w.is(0, 1, 0) && b.is(0, 1, 0)) return ENDING_ROOKS;
    if (w.lone_minor() && b.lone_minor()) {
        if (w.bishops() == 1 && b.bishops() == 1)
            return w.light == b.light ? ENDING_BISHOPS_SAME : ENDING_BISHOPS_OPPOSITE;
        if (w.knights == 1 && b.knights == 1) return ENDING_KNIGHTS;
        return ENDING_KNIGHT_BISHOP;
    }
    bool no_minor_or_queen = w.minors() + b.minors() + w.queens + b.queens == 0;
    if (no_minor_or_queen && w.rooks == 0 && pawns == ONE_PAWN) return ENDING_ONE_PAWN;
    return ENDING_NONE;
}

// Whether the side counts as having pieces for the null move and the
// evaluation: a single minor with few pawns on the board does not.
bool has_pieces(const Army& a, bool few_pawns) { return a.units() > 0 && !(a.lone_minor() && few_pawns); }

bool knight_and_bishop(const Army& a) { return a.is(0, 0, 2) && a.knights == 1; }

uint8_t material_flags(const Army& w, const Army& b, PawnClass pawns) {
    bool few_pawns = pawns != MANY_PAWNS;
    int f = ending(w, b, pawns) << 2;
    if (has_pieces(b, few_pawns)) f |= MAT_BLACK_PIECES;
    if (has_pieces(w, few_pawns)) f |= MAT_WHITE_PIECES;
    if (w.lone_minor()) f |= MAT_WHITE_LONE_MINOR;
    if (b.lone_minor()) f |= MAT_BLACK_LONE_MINOR;
    if (pawns == NO_PAWNS && ((knight_and_bishop(w) && b.units() == 0) || (knight_and_bishop(b) && w.units() == 0)))
        f |= MAT_KBNK;
    return uint8_t(f);
}

// Place value of the White pawn digit, and so the number of sets of pieces.
constexpr int PIECE_SETS = MATERIAL_TABLE_SIZE / 81;

// The two armies, without pawns, of the set of pieces at an index below
// PIECE_SETS.
void decode_piece_set(int index, Army& w, Army& b) {
    int digits[DIGITS] = {};
    for (int d = 0; d < WP; ++d) {
        digits[d] = index % RADIX[d];
        index /= RADIX[d];
    }
    w = white_army(digits);
    b = black_army(digits);
}

// What one set of pieces gives each of its 81 entries, one per pair of pawn
// counts. The entries are written in index order, the pawn counts the
// outer loops, so a set is prepared once and then read 81 times.
struct PieceSet {
    BalanceLine line;
    int16_t scale_base, scale_per_pawn;
    uint8_t flags[PAWN_CLASSES];
    // Draw scales while the stronger side has fewer than two pawns: they
    // depend on its pawn count and on whether the weaker side has pawns at
    // all, [White stronger][stronger side's pawns][weaker side has pawns].
    // -1 until first needed.
    int8_t draws[2][2][2];
};
PieceSet piece_sets[PIECE_SETS];

void prepare_piece_set(PieceSet& set, int index) {
    Army w, b;
    decode_piece_set(index, w, b);
    set.line = balance_line(w, b);
    const ScaleRule rule = eval_scale(w, b);
    set.scale_base = int16_t(rule.base);
    set.scale_per_pawn = int16_t(rule.per_pawn);
    for (int c = 0; c < PAWN_CLASSES; ++c) set.flags[c] = material_flags(w, b, PawnClass(c));
    std::memset(set.draws, -1, sizeof set.draws);
}

// Out of line: it runs for few entries and would only crowd the fill loop.
[[gnu::noinline]] int work_out_draw_scale(int index, int white_pawns, int black_pawns, bool white_stronger) {
    Army w, b;
    decode_piece_set(index, w, b);
    w.pawns = white_pawns;
    b.pawns = black_pawns;
    return white_stronger ? draw_scale(w, b, true) : draw_scale(b, w, false);
}

int draw_scale_of(PieceSet& set, int index, int white_pawns, int black_pawns, bool white_stronger) {
    // Tested first because it holds for whole rows of sets, whichever side
    // is stronger.
    if (white_pawns >= 2 && black_pawns >= 2) return 10;
    const int x_pawns = white_stronger ? white_pawns : black_pawns;
    const int y_pawns = white_stronger ? black_pawns : white_pawns;
    if (x_pawns >= 2) return 10;
    int8_t& s = set.draws[white_stronger][x_pawns][y_pawns > 0];
    if (s < 0) s = int8_t(work_out_draw_scale(index, white_pawns, black_pawns, white_stronger));
    return s;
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
    for (int i = 0; i < PIECE_SETS; ++i) prepare_piece_set(piece_sets[i], i);
    MaterialEntry* e = material_table;
    for (int black_pawns = 0; black_pawns <= 8; ++black_pawns) {
        for (int white_pawns = 0; white_pawns <= 8; ++white_pawns) {
            const int m = std::max(white_pawns, black_pawns);
            const PawnClass pawns = pawn_class(white_pawns, black_pawns);
            for (int i = 0; i < PIECE_SETS; ++i, ++e) {
                PieceSet& set = piece_sets[i];
                const int g = set.line.at(white_pawns, black_pawns);
                const int s = draw_scale_of(set, i, white_pawns, black_pawns, g > 0);
                *e = {int16_t(g * s / 10), uint8_t(set.scale_base + set.scale_per_pawn * m), set.flags[pawns]};
            }
        }
    }
}

int material_fallback() { return fallback_value<White>() - fallback_value<Black>(); }

MaterialInfo material_lookup_outside() {
    if (!army_fits_table<White>() || !army_fits_table<Black>()) {
        pos->eval_flags =
            uint8_t((has_any_piece<White>() ? MAT_WHITE_PIECES : 0) | (has_any_piece<Black>() ? MAT_BLACK_PIECES : 0));
        return {material_fallback(), 128};
    }
    // Back within the table (a promotion that only seemed to leave it, or the
    // extra piece has gone): the signature is exact again.
    pos->material_index &= ~MATERIAL_OUTSIDE;
    const MaterialEntry& e = material_table[(pos->material_index >> 8) & 0x7ffff];
    pos->eval_flags = e.flags;
    return {e.value, e.scale};
}
