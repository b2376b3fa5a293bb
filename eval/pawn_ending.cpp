#include "eval/pawn_ending.h"

#include <algorithm>

#include "board/attacks.h"
#include "eval/kpk.h"
#include "eval/masks.h"
#include "eval/material.h"
#include "eval/psq.h"

namespace {

// Attack and checker sets from pawns and kings, the only men on the board.
void pawn_king_attacks() {
    const Bitboard wp = pieces<White>(PAWN), bp = pieces<Black>(PAWN);
    const Square wk = king_square<White>(), bk = king_square<Black>();
    pos->white_attacks = pawn_attack_set<White>(wp) | king_attacks[wk];
    pos->black_attacks = pawn_attack_set<Black>(bp) | king_attacks[bk];
    const Bitboard kings_touch = king_attacks[wk] & bit(bk);
    pos->black_king_checkers = (wp & pawn_attacks<Black>(bk)) | (kings_touch ? bit(wk) : 0);
    pos->white_king_checkers = (bp & pawn_attacks<White>(wk)) | (kings_touch ? bit(bk) : 0);
    pos->white_king_blockers = pos->black_king_blockers = 0;
}

// Highest relative rank among colour X's passed pawns that promote by force:
// its king already stands on a key square, or the pawn has a free file and
// the enemy king is outside its square (defender_to_move: the enemy moves first).
template <Color X> int best_runner(const PawnEntry* e, int defender_to_move) {
    int best = 0;
    for (unsigned files = passed_files<X>(e); files; files &= files - 1) {
        const Square p = farthest_from_home<X>(pieces<X>(PAWN) & file_bb(__builtin_ctz(files)));
        const bool on_key_square = pawn_key_squares[X][p] & bit(king_square<X>());
        const bool outrun =
            !(forward_file[X][p] & men<X>()) && (outside_square[X][defender_to_move][p] & bit(king_square<Them<X>>()));
        if (on_key_square || outrun) best = std::max(best, relative_rank<X>(p));
    }
    return best;
}

// Colour X's pawns on relative rank n or beyond.
template <Color X> Bitboard pawns_from_rank(int n) { return pieces<X>(PAWN) & ranks_from<X>(X == White ? n : 7 - n); }

// All of colour X's pawns on the rook file whose promotion square the enemy
// king covers: the classic rook-pawn draw.
template <Color X> bool rook_pawn_draw() {
    const Bitboard pawns = pieces<X>(PAWN);
    const Square enemy_king = king_square<Them<X>>();
    for (int f = 0; f < 8; f += 7) {
        const Square corner = relative_square<X>(make_square(f, 7));
        if (!(pawns & ~file_bb(f)) && (enemy_king == corner || (king_attacks[corner] & bit(enemy_king)))) return true;
    }
    return false;
}

// The single pawn of colour X, in the table's frame (pawn moving up).
template <Color X> bool kpk_wins(const uint8_t* table) {
    auto frame = [](Square s) { return X == White ? s : 63 - s; };
    return kpk_bit(table, frame(king_square<X>()), frame(king_square<Them<X>>()), frame(lsb(pieces<X>(PAWN))));
}

}  // namespace

template <Color C> void evaluate_pawn_ending(int material_value, int scale, PawnEntry* entry) {
    constexpr Color T = Them<C>;
    make_pawn_entry_current(entry);
    pawn_king_attacks();

    const int g = best_runner<C>(entry, 0);
    const int l = best_runner<T>(entry, 1);
    // The two endgame halves are summed in 16 bits, as they would be packed.
    const int e = int16_t(uint16_t(endgame_of(pos->psq_score) + endgame_of(entry->pawn_score)));
    const int white_v = (material_value + e) * scale / 128;
    int v = C == White ? white_v : -white_v;
    const int psq_endgame = C == White ? endgame_of(pos->psq_score) : -endgame_of(pos->psq_score);
    const bool one_pawn = ending_code(pos->eval_flags) == ENDING_ONE_PAWN;

    if (l < g && !pawns_from_rank<T>(g)) v = 50 * g + v + 150;
    if (g + 1 < l && !pawns_from_rank<C>(l - 1)) v -= 50 * l + 150;

    if (v > 0 && !pieces<C>(PAWN)) v = 0;
    if (v < 0 && !pieces<T>(PAWN)) v = 0;

    if (v > 0) {
        if (rook_pawn_draw<C>()) v = 0;
        if (one_pawn)
            v = kpk_wins<C>(kpk_attacker_to_move) ? psq_endgame + 75 * relative_rank<C>(lsb(pieces<C>(PAWN))) + 250 : 0;
    }
    if (v < 0) {
        if (rook_pawn_draw<T>()) v = 0;
        if (one_pawn)
            v = kpk_wins<T>(kpk_defender_to_move) ? psq_endgame - 75 * relative_rank<T>(lsb(pieces<T>(PAWN))) - 250 : 0;
    }
    pos->eval_score = v;
    // The children's estimate and gain upkeep need the positional score too.
    pos->positional_score = from_white<C>(v) - material_value;
    pos->lazy_margin = 0;
}

template void evaluate_pawn_ending<White>(int, int, PawnEntry*);
template void evaluate_pawn_ending<Black>(int, int, PawnEntry*);
