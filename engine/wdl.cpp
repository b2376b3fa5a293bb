#include "engine/wdl.h"

#include <algorithm>
#include <cmath>

#include "board/position.h"
#include "search/search.h"

int material_on_board() {
    constexpr int WEIGHT[8] = {0, 1, 3, 0, 3, 3, 5, 9};  // by piece kind
    int material = 0;
    for (int kind = PAWN; kind <= QUEEN; ++kind)
        material += WEIGHT[kind] * popcount(board.piece_bb[kind] | board.piece_bb[BLACK_OFFSET + kind]);
    return material;
}

// The midpoint a and the slope b of the logistic curve of a win, each a
// cubic in the material mapped onto -1..1 (8 or less to 78, the full set),
// fitted by tools/wdl_fit.py to 3988 games of self-play at 2 s + 0.02 s.
struct Cubic {
    double c3, c2, c1, c0;
};
constexpr Cubic MIDPOINT = {-64.509423, 56.910216, -13.748657, 71.049911};
constexpr Cubic SLOPE = {-9.908228, 11.190708, 8.564596, 48.247945};

static double at(const Cubic& c, double t) { return ((c.c3 * t + c.c2) * t + c.c1) * t + c.c0; }

WinDrawLoss win_draw_loss(int score, int material) {
    if (score > MATE_THRESHOLD) return {1000, 0, 0};
    if (score < -MATE_THRESHOLD) return {0, 0, 1000};
    const double t = (2.0 * std::clamp(material, 8, 78) - 86) / 70;
    const double a = at(MIDPOINT, t), b = at(SLOPE, t);
    const double s = std::clamp(score, -4000, 4000);
    const int win = int(std::lround(1000 / (1 + std::exp((a - s) / b))));
    const int loss = int(std::lround(1000 / (1 + std::exp((a + s) / b))));
    return {win, 1000 - win - loss, loss};
}
