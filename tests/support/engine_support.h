// In-process helpers for the engine tests: setting a game up through the
// position command and listing the legal moves of the position reached.
#pragma once

#include <string>
#include <vector>

#include "board/makemove.h"
#include "engine/game.h"
#include "eval/attack_maps.h"
#include "movegen/movegen.h"
#include "tests/support/board_support.h"
#include "uci/move_text.h"
#include "uci/position_cmd.h"

// A fresh game with the given "position" arguments ("startpos moves e2e4").
inline void set_game(const std::string& position_args) {
    new_game();
    parse_position(position_args.c_str());
}

template <Color C> std::vector<Move> legal_moves_of() {
    compute_attack_maps();
    Move list[MAX_MOVES];
    if (in_check<C>(pos)) {
        gen_evasions<C>(list, ~Bitboard(0));
    } else {
        Move* end = gen_captures<C>(list, men<Them<C>>());
        gen_quiet<C>(end);
    }
    std::vector<Move> legal;
    for (Move* m = list; *m; ++m) {
        const Move move = *m & MOVE_IDENTITY;
        make_move<C>(move);
        compute_attack_maps();
        if (!in_check<C>(pos)) legal.push_back(move);
        unmake_move<C>(move);
    }
    compute_attack_maps();
    return legal;
}

// The texts of the legal moves of the current position.
inline std::vector<std::string> legal_move_texts() {
    const std::vector<Move> moves = board.side_to_move == White ? legal_moves_of<White>() : legal_moves_of<Black>();
    std::vector<std::string> texts;
    char text[8];
    for (Move m : moves) texts.push_back(move_to_text(m, text));
    return texts;
}
