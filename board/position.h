// The position each search thread works on: the Board, the ply stack of
// PositionInfo records, the repetition list, the node counters and the
// history table. Every thread has its own copy; constinit lets other files
// reach them without the wrapper calls a dynamically initialised
// thread-local would need.
#pragma once

#include "board/types.h"
#include "platform/per_thread.h"

struct Board {
    uint8_t squares[64];
    Bitboard piece_bb[16];  // [0] all White men, [8] all Black men
    Bitboard occupied;
    Bitboard occupied_files;  // rotated: each file in 8 consecutive bits
    Bitboard occupied_anti;  // rotated: h1-a8 diagonals consecutive
    Bitboard occupied_diag;  // rotated: a1-h8 diagonals consecutive
    uint8_t side_to_move;  // 1 = White, 0 = Black
    uint8_t white_king_sq;
    uint8_t black_king_sq;
};

// Plies since the last capture or pawn move stop counting here: every count
// of 100 or more is a fifty-move draw, and must stay one.
constexpr unsigned FIFTY_COUNT_MAX = 255;

struct PositionInfo {
    // Leading group: copied by make-move into the next record.
    uint64_t hash_key;
    uint64_t pawn_key;
    MaterialIndex material_index;
    PackedScore psq_score;
    uint8_t castling;
    uint8_t fifty_count;  // saturates at FIFTY_COUNT_MAX
    uint8_t ep_square;
    uint8_t captured;
    // Attack information (the null move copies these too).
    Bitboard white_attacks;
    Bitboard black_attacks;
    Bitboard black_king_blockers;  // men alone between a White slider and the Black king
    Bitboard white_king_blockers;  // men alone between a Black slider and the White king
    // Evaluation results and search data.
    int32_t eval_score;  // side to move's view
    int32_t positional_score;  // without material, White's view
    uint16_t killer1;
    uint16_t killer2;
    uint16_t move;  // the move that led here; 0 = null move or before the root
    uint8_t lazy_margin;
    uint8_t saved_flags;
    uint8_t eval_flags;
    Bitboard white_king_checkers;  // Black men attacking the White king
    Bitboard black_king_checkers;  // White men attacking the Black king
    // The board's four occupancies before the move that led here: taking
    // the move back restores them instead of recomputing them.
    Bitboard saved_occupancy[4];
};

constexpr uint8_t CASTLE_WHITE_SHORT = 1;
constexpr uint8_t CASTLE_WHITE_LONG = 2;
constexpr uint8_t CASTLE_BLACK_SHORT = 4;
constexpr uint8_t CASTLE_BLACK_LONG = 8;

constexpr int PLY_STACK_SIZE = 1024;
// The keys before the root that the repetition test can reach (a fifty-move
// count is below 256) and one for every record of the ply stack above it.
constexpr int REP_KEYS_SIZE = 256 + PLY_STACK_SIZE;

extern constinit PER_THREAD Board board;
extern constinit PER_THREAD PositionInfo ply_stack[PLY_STACK_SIZE];
extern constinit PER_THREAD PositionInfo* pos;
extern constinit PER_THREAD uint64_t rep_keys[REP_KEYS_SIZE];
extern constinit PER_THREAD int rep_count;  // index of the last key stored, -1 = empty

extern constinit PER_THREAD uint64_t nodes_white;
extern constinit PER_THREAD uint64_t nodes_black;
extern constinit PER_THREAD uint64_t nodes_null;

// Keeps only the records since the last irreversible move (the current
// fifty-move count, at most) at the bottom of the ply stack, the current one
// last, and rebuilds the repetition list from them. Nothing older can repeat,
// so a game of any length leaves room for the search line.
void rebase_ply_stack();

// The repetition list made of the keys of the records first to last.
void load_repetition_keys(const PositionInfo* first, const PositionInfo* last);

extern constinit PER_THREAD uint16_t history[16][64];
void reset_history();  // every entry 2048

// Colour views of the board and the current record, so that one template
// serves both colours.
template <Color C> inline Bitboard& men() { return board.piece_bb[piece_code<C>(0)]; }
template <Color C> inline Bitboard& pieces(int kind) { return board.piece_bb[piece_code<C>(kind)]; }
template <Color C> inline Bitboard bishops() {
    return board.piece_bb[piece_code<C>(BISHOP_LIGHT)] | board.piece_bb[piece_code<C>(BISHOP_DARK)];
}
template <Color C> inline Square king_square() { return C == White ? board.white_king_sq : board.black_king_sq; }
template <Color C> inline Bitboard attacks_by(const PositionInfo* p) {
    return C == White ? p->white_attacks : p->black_attacks;
}
// The enemy men giving check to colour C's king.
template <Color C> inline Bitboard checkers_of(const PositionInfo* p) {
    return C == White ? p->white_king_checkers : p->black_king_checkers;
}
// Men standing alone between a slider of the other colour and colour C's king.
template <Color C> inline Bitboard blockers_of(const PositionInfo* p) {
    return C == White ? p->white_king_blockers : p->black_king_blockers;
}
template <Color C> inline bool in_check(const PositionInfo* p) { return checkers_of<C>(p) != 0; }

// Distance of the current record from the search root (record 1).
inline int ply_index() { return int(pos - (ply_stack + 1)); }

// Prints the set-up warning "info string error positional: <text>".
void print_position_error(const char* text);
