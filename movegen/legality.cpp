// Tests whether a stored move (hash move, killer) can be played in the current
// position under the generators' rules; make-move trusts its argument.
#include "movegen/legality.h"

#include "board/attacks.h"
#include "movegen/move_bits.h"

namespace {

template <Color C> bool pawn_move_possible(Square f, Square t, int special) {
    constexpr int PUSH = pawn_push<C>();
    if (relative_rank<C>(t) == 7 && special < 4) return false;
    const bool diagonal = pawn_attacks<C>(f) & bit(t);
    if (special == 3) return diagonal && t == pos->ep_square;
    if (diagonal) return men<Them<C>>() & bit(t);
    if (t == f + PUSH) return !board.squares[t];
    // A double step needs both squares free: a stored word may come from a
    // different position with the same key.
    if (t == f + 2 * PUSH && relative_rank<C>(f) == 1) return !board.squares[f + PUSH] && !board.squares[t];
    return false;
}

// A castling word names the king's squares; it must be those of a held right.
template <Color C> bool castling_possible(Square f, Square t) {
    if (relative_rank<C>(t) != 0 || (file_of(t) != 2 && file_of(t) != 6)) return false;
    const int i = right_index(C, file_of(t) == 2);
    const CastlingRight& r = castling_rights[i];
    return (pos->castling & 1 << i) && r.king_from == f && castling_free<C>(r, attacks_by<Them<C>>(pos));
}

}  // namespace

template <Color C> bool move_possible(Move m) {
    const Square f = move_from(m), t = move_to(m);
    const int special = move_special(m);
    const int piece = board.squares[f];
    if (!(men<C>() & bit(f))) return false;
    // In Chess960 the king may land on its rook's square or stay where it is.
    if (special == 1) return castling_possible<C>(f, t);
    if ((men<C>() & bit(t)) || t == king_square<Them<C>>()) return false;
    const int kind = piece_kind(piece);
    if (kind == PAWN) return pawn_move_possible<C>(f, t, special);
    // Any other special code on a piece move would make make-move move a
    // rook or unmake-move restore a pawn: only the king's castling word has one.
    if (special) return false;
    switch (kind) {
    case KNIGHT: return knight_attacks[f] & bit(t);
    case BISHOP_LIGHT:
    case BISHOP_DARK: return bishop_attacks(f) & bit(t);
    case ROOK: return rook_attacks(f) & bit(t);
    case QUEEN: return queen_attacks(f) & bit(t);
    case KING: return (king_attacks[f] & bit(t)) && !(attacks_by<Them<C>>(pos) & bit(t));
    default: return false;
    }
}

template bool move_possible<White>(Move);
template bool move_possible<Black>(Move);
