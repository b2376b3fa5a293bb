#include "uci/perft_cmd.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "board/position.h"
#include "engine/engine.h"
#include "movegen/perft.h"
#include "platform/output.h"
#include "uci/examine.h"
#include "uci/move_text.h"

// Deeper counts would never finish, and the line must fit the ply stack
// above the longest game the position command keeps.
constexpr int MAX_PERFT_DEPTH = 64;

static void print_root_count(Move m, uint64_t count) {
    char text[8], line[40];
    std::snprintf(line, sizeof line, "%s: %" PRIu64, move_to_text(m, text), count);
    write_line(line);
}

void print_perft(int depth) {
    depth = std::min(depth, MAX_PERFT_DEPTH);
    uint64_t total = 0;
    if (position_unsearchable()) {
        warn_unusable_position();
    } else {
        if (depth == 0)
            total = 1;
        else if (board.side_to_move == White)
            total = divide<White>(depth, print_root_count);
        else
            total = divide<Black>(depth, print_root_count);
    }
    char line[40];
    std::snprintf(line, sizeof line, "Nodes searched: %" PRIu64, total);
    write_line(line);
}
