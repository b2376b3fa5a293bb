#include "movegen/perft.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "eval/attack_maps.h"
#include "movegen/movegen.h"

template <Color C> Move* gen_pseudo_legal(Move* list) {
    if (in_check<C>(pos)) return gen_evasions<C>(list, ~Bitboard(0));
    return gen_quiet<C>(gen_captures<C>(list, men<Them<C>>()));
}

template <Color C> bool make_and_test(Move m) {
    make_move<C>(m);
    compute_attack_maps();
    return !in_check<C>(pos);
}

namespace {

// Whether colour C's king is attacked: the answer the attack maps would give
// after the move, read from the tables for the one square that matters.
template <Color C> bool king_attacked() {
    constexpr Color T = Them<C>;
    const Square k = king_square<C>();
    return (knight_attacks[k] & pieces<T>(KNIGHT)) || (pawn_attacks<C>(k) & pieces<T>(PAWN)) ||
        (king_attacks[k] & pieces<T>(KING)) || (rook_attacks(k) & (pieces<T>(ROOK) | pieces<T>(QUEEN))) ||
        (bishop_attacks(k) & (bishops<T>() | pieces<T>(QUEEN)));
}

// The last ply makes every move too, but needs only its legality, not the
// whole attack maps of the position reached. Out of check, a move of a man
// that stands on no line to its own king, other than a king move or en
// passant, cannot expose the king: only the others are tested.
template <Color C> uint64_t count_legal(const Move* list, const Move* end) {
    const Bitboard risky = in_check<C>(pos) ? ~Bitboard(0) : blockers_of<C>(pos) | bit(king_square<C>());
    uint64_t nodes = 0;
    for (const Move* m = list; m < end; ++m) {
        make_move<C>(*m);
        const bool tested = (bit(move_from(*m)) & risky) || move_special(*m) == move_special(MOVE_EN_PASSANT);
        nodes += !tested || !king_attacked<C>();
        unmake_move<C>(*m);
    }
    return nodes;
}

}  // namespace

template <Color C> uint64_t perft(int depth) {
    Move list[MAX_MOVES];
    const Move* end = gen_pseudo_legal<C>(list);
    if (depth == 1) return count_legal<C>(list, end);
    uint64_t nodes = 0;
    for (const Move* m = list; m < end; ++m) {
        if (make_and_test<C>(*m)) nodes += depth > 1 ? perft<Them<C>>(depth - 1) : 1;
        unmake_move<C>(*m);
    }
    return nodes;
}

template <Color C> uint64_t divide(int depth, void (*each)(Move, uint64_t)) {
    Move list[MAX_MOVES];
    const Move* end = gen_pseudo_legal<C>(list);
    uint64_t nodes = 0;
    for (const Move* m = list; m < end; ++m) {
        if (make_and_test<C>(*m)) {
            const uint64_t n = depth > 1 ? perft<Them<C>>(depth - 1) : 1;
            each(*m, n);
            nodes += n;
        }
        unmake_move<C>(*m);
    }
    return nodes;
}

template Move* gen_pseudo_legal<White>(Move*);
template Move* gen_pseudo_legal<Black>(Move*);
template bool make_and_test<White>(Move);
template bool make_and_test<Black>(Move);
template uint64_t perft<White>(int);
template uint64_t perft<Black>(int);
template uint64_t divide<White>(int, void (*)(Move, uint64_t));
template uint64_t divide<Black>(int, void (*)(Move, uint64_t));
