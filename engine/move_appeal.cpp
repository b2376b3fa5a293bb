#include "engine/move_appeal.h"

#include <algorithm>

#include "board/position.h"
#include "search/search.h"

namespace {

// How much a capture of each kind stands out; a queen rarely escapes notice.
constexpr int CAPTURE_SALIENCE[8] = {0, 20, 40, 0, 40, 40, 55, 80};

// Whatever else it is, a mate in one is hard to miss.
constexpr int MATE_SALIENCE = 85;

// Distance from the edge of the board, 0..3 on each axis.
constexpr int centrality(Square s) {
    const int f = file_of(s), r = rank_of(s);
    return std::min(f, 7 - f) + std::min(r, 7 - r);
}

bool queens_on() { return (board.piece_bb[QUEEN] | board.piece_bb[QUEEN + BLACK_OFFSET]) != 0; }

template <Color C> MoveAppeal appeal(Move m) {
    const Move special = m & 0x7000;  // the move word's special bits
    // Castling is as natural as a move gets (its destination may hold the
    // king's own rook).
    if (special == MOVE_CASTLE) return {40, 40};
    const Square from = move_from(m), to = move_to(m);
    const int kind = piece_kind(board.squares[from]);
    const bool minor = kind == KNIGHT || kind == BISHOP_LIGHT || kind == BISHOP_DARK;
    const int taken = special == MOVE_EN_PASSANT ? PAWN : piece_kind(board.squares[to]);
    MoveAppeal a{CAPTURE_SALIENCE[taken], 0};
    // Taking back on the square where the last move took.
    if (taken && pos->captured && to == move_to(pos->move)) a = {a.salience + 30, a.natural + 20};
    // An attacked piece without a guard is seen to be in danger.
    if (kind != PAWN && kind != KING && (attacks_by<Them<C>>(pos) & bit(from)) && !(attacks_by<C>(pos) & bit(from)))
        a.salience += 25;
    if (special == MOVE_PROMO_QUEEN) a = {a.salience + 50, a.natural + 20};
    if (minor && relative_rank<C>(from) == 0) a = {a.salience + 30, a.natural + 30};
    if (kind == PAWN && (file_of(from) == 3 || file_of(from) == 4)) a = {a.salience + 15, a.natural + 15};
    if (kind == PAWN && (file_of(from) == 0 || file_of(from) == 7)) a.natural -= 20;
    if (kind == KING && queens_on()) a.natural -= 40;
    if (kind != PAWN && kind != KING && relative_rank<C>(to) == 0) a.natural -= 20;
    if (minor) a.natural += 5 * (centrality(to) - centrality(from));
    return a;
}

}  // namespace

MoveAppeal move_appeal(Move m, int score) {
    MoveAppeal a = board.side_to_move == White ? appeal<White>(m) : appeal<Black>(m);
    if (score >= MATE - 1) a.salience = std::max(a.salience, MATE_SALIENCE);
    a.salience = std::min(a.salience, 100);
    return a;
}
