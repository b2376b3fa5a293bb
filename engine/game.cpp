/*
 * Writes the initial position straight into the board and the first ply record, and clears what
 * earlier searches left behind. new_game calls setup_position only once squares, castling rights
 * and side to move are in place, then ends with forget_searches, which can also run alone and
 * assigns nothing on the board itself.
 */
#include "engine/game.h"

#include <cstring>

#include "board/castling.h"
#include "board/fen.h"
#include "engine/root_copy.h"
#include "engine/root_state.h"
#include "search/tt.h"

bool new_game_pending = false;
int previous_search_depth = 1000;
bool instant_allowed = false;

// White and Black men of the initial position, files a to h.
static const uint8_t WHITE_BACK_RANK[8] = {6, 2, 5, 7, 3, 4, 2, 6};
// Each code is White's for the same file plus 8, so the rook 6 becomes 14.
static const uint8_t BLACK_BACK_RANK[8] = {14, 10, 12, 15, 11, 13, 10, 14};

void new_game() {
    std::memset(board.squares, 0, sizeof board.squares);
    for (int file = 0; file < 8; file++) {
        board.squares[make_square(file, 0)] = WHITE_BACK_RANK[file];
        board.squares[make_square(file, 1)] = PAWN;
        board.squares[make_square(file, 6)] = PAWN + BLACK_OFFSET;
        board.squares[make_square(file, 7)] = BLACK_BACK_RANK[file];
    }
    std::memset(ply_stack, 0, 256 * sizeof(PositionInfo));
    pos = ply_stack;
    reset_castling_files();
    pos->castling = CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG | CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG;
    pos->fifty_count = 0;
    pos->ep_square = 0;
    board.side_to_move = White;
    fullmove_number = 1;

    // Stays set until start_search clears it, so set_limits, which runs before that, can pass it
    // to allocate_time as new_period.
    new_game_pending = true;
    rep_count = 0;

    setup_position();
    forget_searches();
}

void forget_searches() {
    previous_search_depth = 1000;
    instant_allowed = false;
    tt_clear();
    forget_thread_searches();
    forget_helper_searches();
}
