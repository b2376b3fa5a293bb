// Helpers of the evaluation-term tests: positions from FEN text, their
// colour mirror, readable packed scores and random positions from play.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/attack_maps.h"
#include "eval/pawns.h"
#include "eval/psq.h"
#include "movegen/movegen.h"
#include "tests/support/board_support.h"

// A packed score split into its halves, for readable comparisons.
struct Halves {
    int opening, endgame;
    bool operator==(const Halves&) const = default;
};
// Splits both halves out so that a failed comparison shows which phase differs, which the packed
// word would hide.
inline Halves halves(PackedScore p) { return {opening_of(p), endgame_of(p)}; }
inline std::ostream& operator<<(std::ostream& out, const Halves& h) {
    return out << "(" << h.opening << ", " << h.endgame << ")";
}

inline void set_position(const std::string& fen) {
    read_fen(fen.c_str());
    // A fatal assertion returns from this helper only, so the calling test runs on with the broken
    // position unless it checks for the failure itself.
    ASSERT_FALSE(position_broken) << fen;
}

inline PawnEntry fresh_pawn_entry() {
    PawnEntry e{};
    evaluate_pawns(&e);
    return e;
}

namespace eval_terms_detail {

// Fills the caller's array, which needs room for MAX_MOVES, and returns the count; no terminating
// zero is written.
template <Color C> int legal_moves(Move* legal) {
    Move list[MAX_MOVES];
    compute_attack_maps();
    // In check the evasions are the whole list; otherwise the quiet moves are appended where the
    // captures end.
    Move* end =
        in_check<C>(pos) ? gen_evasions<C>(list, ~Bitboard(0)) : gen_quiet<C>(gen_captures<C>(list, men<Them<C>>()));
    int n = 0;
    for (Move* m = list; m < end; ++m) {
        make_move<C>(*m);
        compute_attack_maps();
        // The generated moves may leave the king attacked, so each is played and tested against
        // attack maps recomputed for the new position.
        const bool king_safe = !(attacks_by<Them<C>>(pos) & pieces<C>(KING));
        unmake_move<C>(*m);
        // Keeps the low 16 bits, without the ordering value above them.
        if (king_safe) legal[n++] = *m & 0xffff;
    }
    return n;
}

}  // namespace eval_terms_detail

// FEN texts of the positions met in random games from each start position.
inline std::vector<std::string> random_positions(const std::vector<std::string>& starts, int games, int plies,
                                                 unsigned seed) {
    // One generator serves all games, so a given seed and argument list repeat the same sequence.
    std::mt19937 random(seed);
    std::vector<std::string> seen;
    for (const std::string& start : starts) {
        for (int game = 0; game < games; ++game) {
            read_fen(start.c_str());
            for (int ply = 0; ply < plies; ++ply) {
                // Recorded before moving: each game adds its start again, duplicates stay, and the
                // position after the last ply is left out.
                seen.push_back(fen_of_board());
                Move legal[MAX_MOVES];
                const bool white = board.side_to_move == White;
                const int n =
                    white ? eval_terms_detail::legal_moves<White>(legal) : eval_terms_detail::legal_moves<Black>(legal);
                // Mate or stalemate ends the game, and the modulo below never sees zero.
                if (n == 0) break;
                const Move m = legal[random() % n];
                white ? make_move<White>(m) : make_move<Black>(m);
                if (pos - ply_stack > PLY_STACK_SIZE - 8) break;
            }
        }
    }
    return seen;
}
