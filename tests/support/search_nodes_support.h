// Helpers of the search tests: colour-mirrored positions and moves, a search
// root set up as the driver sets it up, and a snapshot of the game state a
// search must leave untouched.
#pragma once

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "engine/game.h"
#include "eval/evaluate.h"
#include "search/tt.h"
#include "tests/support/board_support.h"

// A position given for White to move, as colour C sees it.
template <Color C> std::string fen_for(const char* white_fen) {
    return C == White ? std::string(white_fen) : mirror_fen(white_fen);
}
// A move given for White, as colour C plays it in the mirrored position.
template <Color C> Move move_for(const char* white_text, Move special = 0) {
    const Move m = move_of(white_text, special);
    return C == White ? m : make_move_word(mirror(move_from(m)), mirror(move_to(m)), special);
}

// Sets the position up as the driver does before a search: the position in
// record 1 with clean records around it, its key alone in the repetition
// list, empty tables and a new table generation.
inline void set_search_root(const std::string& fen) {
    new_game();
    read_fen(fen.c_str());
    rep_count = 0;
    rep_keys[0] = ply_stack[0].hash_key;
    ply_stack[1] = ply_stack[0];
    std::memset(&ply_stack[0], 0, sizeof ply_stack[0]);
    std::memset(&ply_stack[2], 0, 254 * sizeof ply_stack[0]);
    pos = ply_stack + 1;
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    tt_age_advance();
}

// Plays a move of colour C below the root, as a node would.
template <Color C> void play(Move m) {
    make_move<C>(m);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, m);
}

// The entry of the bucket stored under key, or nullptr.
inline const TransEntry* find_entry(uint64_t key) {
    const TransEntry* e = tt_bucket(key);
    for (int i = 0; i < BUCKET_SIZE; ++i)
        if (e[i].key_high == uint32_t(key >> 32)) return e + i;
    return nullptr;
}

inline uint64_t nodes_searched() { return nodes_white + nodes_black + nodes_null; }

// What a search must give back: the board, the ply pointer, the repetition
// list and the current record (apart from its killers, which the node is
// meant to update, and the null move's scratch copy of its flags).
struct GameState {
    Board board;
    PositionInfo record;
    const PositionInfo* current;
    int count;
    uint64_t keys[8];
};

inline GameState game_state() {
    GameState s;
    std::memcpy(&s.board, &board, sizeof board);
    s.record = *pos;
    s.record.killer1 = s.record.killer2 = 0;
    s.record.saved_flags = 0;
    s.current = pos;
    s.count = rep_count;
    for (int i = 0; i < 8; ++i) s.keys[i] = i <= rep_count ? rep_keys[i] : 0;
    return s;
}

inline bool same_record(const PositionInfo& a, const PositionInfo& b) {
    return a.hash_key == b.hash_key && a.pawn_key == b.pawn_key && a.material_index == b.material_index &&
        a.psq_score == b.psq_score && a.castling == b.castling && a.fifty_count == b.fifty_count &&
        a.ep_square == b.ep_square && a.captured == b.captured && a.white_attacks == b.white_attacks &&
        a.black_attacks == b.black_attacks && a.black_king_blockers == b.black_king_blockers &&
        a.white_king_blockers == b.white_king_blockers && a.eval_score == b.eval_score &&
        a.positional_score == b.positional_score && a.move == b.move && a.lazy_margin == b.lazy_margin &&
        a.eval_flags == b.eval_flags && a.white_king_checkers == b.white_king_checkers &&
        a.black_king_checkers == b.black_king_checkers;
}

inline bool same_state(const GameState& a, const GameState& b) {
    return std::memcmp(&a.board, &b.board, BOARD_BYTES) == 0 && same_record(a.record, b.record) &&
        a.current == b.current && a.count == b.count && std::memcmp(a.keys, b.keys, sizeof a.keys) == 0;
}
