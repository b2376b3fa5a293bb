// Staged move picker for nodes that are not in check.
#pragma once

#include <type_traits>

#include "board/position.h"

constexpr int PICK_NORMAL = 0;
constexpr int PICK_CAPTURES_CHECKS = 7;
constexpr int PICK_PREPARED = 11;
constexpr int PICK_CAPTURES_CHECKS_GAINS = 12;
constexpr int STAGE_QUIET = 5;
constexpr int STAGE_GAIN = 16;

struct MovePicker {
    int stage;
    int gain_threshold;
    int deferred_count;
    int hash_move;
    int read_index;
    Bitboard targets;
    Move moves[MAX_MOVES];
    Move deferred[MAX_MOVES];
};
// Lives in frames that the abort jump leaves without running destructors.
static_assert(std::is_trivially_destructible_v<MovePicker>);

// Next move word (with its ordering bits), or 0 when the picker is exhausted.
template <Color C> Move next_move(MovePicker& picker);
