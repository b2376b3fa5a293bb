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

// The midpoint a and the slope b of the logistic curve, each a cubic in the
// material, clamped to the range the games covered.
struct ModelShape {
    double a[4], b[4];
    int low, high;
};
constexpr ModelShape MODEL = {{200, 0, 0, 0}, {80, 0, 0, 0}, 17, 78};

static double cubic(const double (&c)[4], double x) { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; }

WinDrawLoss win_draw_loss(int score, int material) {
    if (score > MATE_THRESHOLD) return {1000, 0, 0};
    if (score < -MATE_THRESHOLD) return {0, 0, 1000};
    const double m = std::clamp(material, MODEL.low, MODEL.high) / 58.0;
    const double a = cubic(MODEL.a, m), b = cubic(MODEL.b, m);
    const int win = int(std::lround(1000 / (1 + std::exp((a - score) / b))));
    const int loss = int(std::lround(1000 / (1 + std::exp((a + score) / b))));
    return {win, 1000 - win - loss, loss};
}
