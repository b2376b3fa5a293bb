// The capture-ordering table: most valuable victim first, then least valuable
// attacker, with a class telling the picker whether the exchange test is needed.
#include "movegen/movegen.h"

uint32_t capture_order[16][16];

namespace {
// Indexed by piece kind (code AND 7): empty, pawn, knight, king, bishops, rook, queen.
constexpr int ATTACKER_RANK[8] = {0, 0, 1, 5, 2, 2, 3, 4};
constexpr int VICTIM_RANK[8] = {0, 1, 2, 0, 3, 3, 4, 5};
// Coarse worth for the class: pawn, minor piece, rook, queen, king.
constexpr int WORTH[8] = {0, 0, 1, 4, 1, 1, 2, 3};
// Leading byte of a move to an empty square (evasions): king steps first,
// then interpositions by the cheapest piece.
constexpr uint32_t EMPTY_RANK[8] = {0, 6, 5, 7, 4, 4, 3, 2};
}  // namespace

void init_capture_order() {
    for (int a = PAWN; a <= QUEEN; ++a) {
        const uint32_t to_empty = EMPTY_RANK[a] << 24 | (a == KING ? 0 : MOVE_MARKER);
        capture_order[a][EMPTY] = to_empty;
        capture_order[a + BLACK_OFFSET][EMPTY] = to_empty;
        for (int v = PAWN; v <= QUEEN; ++v) {
            if (v == KING) continue;
            uint32_t value = uint32_t(0xa8 + 8 * VICTIM_RANK[v] - ATTACKER_RANK[a]) << 24;
            if (WORTH[v] > WORTH[a])
                value |= CAPTURE_WINNING;
            else if (WORTH[v] == WORTH[a])
                value |= CAPTURE_EVEN;
            capture_order[a][v + BLACK_OFFSET] = value;
            capture_order[a + BLACK_OFFSET][v] = value;
        }
    }
}
