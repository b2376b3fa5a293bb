// The draws the search scores as 0 before it looks at a position: the
// fifty-move rule and a repetition.
#pragma once

#include "board/position.h"

inline bool fifty_move_draw() { return pos->fifty_count >= 100; }

// An earlier occurrence of the position with the same side to move, within
// the reversible part of the line (never the one two plies back).
inline bool repetition() {
    const int fifty = pos->fifty_count;
    if (fifty < 4) return false;
    const uint64_t key = pos->hash_key;
    for (int i = 4; i <= rep_count && i <= fifty; i += 2)
        if (rep_keys[rep_count - i] == key) return true;
    return false;
}

// Either draw. Both need four plies without a capture or pawn move, which
// many nodes lack: they pay one test.
inline bool draw_by_rule() { return pos->fifty_count >= 4 && (fifty_move_draw() || repetition()); }
