#include <algorithm>
#include <cmath>

#include "search/search.h"

bool search_unlimited = true;

// The null move's reduction grows slowly with depth and with how far the
// static evaluation lies above the value; below depth 8 nothing is left.
int null_move_depth(int depth, int margin) {
    const int m = std::clamp(margin, 1, 225);
    const double r = std::max(0.18 * depth + 3.1, 8.0) + 0.1 * std::sqrt(double(m));
    return depth >= r ? depth - int(r) : 0;
}
