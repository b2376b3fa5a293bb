// Static exchange test: would the move lose more than SEE_MARGIN once both
// sides have exchanged on the destination, cheapest attacker first?
#include "movegen/see.h"

#include <array>

#include "board/attacks.h"
#include "eval/attack_maps.h"

namespace {

constexpr int SEE_VALUE[16] = {0, 100, 325, 12345678, 325, 325, 500, 975, 0, 100, 325, 12345678, 325, 325, 500, 975};
constexpr int PAWN_VALUE = 100, MINOR_VALUE = 325, ROOK_VALUE = 500, QUEEN_VALUE = 975;
// The kings join the exchange last, with values that end it.
constexpr int THEIR_KING_VALUE = 12345, OUR_KING_VALUE = 23456;
// Above this the opponent's last capturer was its king.
constexpr int KING_TOOK = 6174;

// A file's turn, as the file look-up computes it, in a table like the others'.
constexpr std::array<int, 64> FILE_TURN = [] {
    std::array<int, 64> turn{};
    for (int s = 0; s < 64; ++s) turn[s] = file_turn(Square(s));
    return turn;
}();

// Per line kind (anti-diagonal, diagonal, rank, file): its occupancy word
// in Board, its turns and its table, so that the kind selects by index.
constexpr Bitboard Board::*LINE_OCCUPANCY[4] = {
    &Board::occupied_anti, &Board::occupied_diag, &Board::occupied, &Board::occupied_files};
constexpr const int* LINE_TURN[4] = {anti_turn, diag_turn, rank_turn, FILE_TURN.data()};
constexpr const Bitboard (*LINE_TABLE[4])[64][64] = {&anti_attacks, &diag_attacks, &rank_attacks, &file_attacks};

// Attacks from s along one line kind on the current occupancy.
inline Bitboard line_attacks(int kind, Square s) {
    const Bitboard occupancy = board.*LINE_OCCUPANCY[kind];
    return sliding_entry(*LINE_TABLE[kind], slice_offset(occupancy, LINE_TURN[kind][s]), s);
}

// Sliders of both colours that move along lines of the given kind; both
// sets are formed, so that the kind selects without a branch.
inline Bitboard line_sliders(int kind) {
    const Bitboard* bb = board.piece_bb;
    const Bitboard queens = bb[QUEEN] | bb[QUEEN + BLACK_OFFSET];
    const Bitboard diagonal =
        bb[BISHOP_LIGHT] | bb[BISHOP_DARK] | bb[BISHOP_LIGHT + BLACK_OFFSET] | bb[BISHOP_DARK + BLACK_OFFSET];
    const Bitboard straight = bb[ROOK] | bb[ROOK + BLACK_OFFSET];
    return (kind <= 1 ? diagonal : straight) | queens;
}

// The slider, if any, that stands behind s on the line from t through s.
inline Bitboard behind(Square s, Square t, Bitboard allowed) {
    const int kind = line_kind[s][t];
    return line_attacks(kind, s) & line_sliders(kind) & allowed;
}

// Takes colour X's cheapest attacker out of the set, adds the slider it
// uncovers and returns its value; 0 when X has no attacker left.
template <Color X> [[gnu::always_inline]] inline int capture_cheapest(Bitboard& attackers, Bitboard allowed, Square t) {
    Bitboard b;
    if ((b = attackers & pieces<X>(PAWN))) {
        attackers ^= b & -b;
        return PAWN_VALUE;
    }
    if ((b = attackers & pieces<X>(KNIGHT))) {
        attackers ^= b & -b;
        return MINOR_VALUE;
    }
    int value;
    if ((b = attackers & bishops<X>()))
        value = MINOR_VALUE;
    else if ((b = attackers & pieces<X>(ROOK)))
        value = ROOK_VALUE;
    else if ((b = attackers & pieces<X>(QUEEN)))
        value = QUEEN_VALUE;
    else
        return 0;
    const Square s = lsb(b);
    attackers ^= bit(s);
    attackers |= behind(s, t, allowed);
    return value;
}

}  // namespace

template <Color C> bool see_ok(Move m) {
    constexpr Color T = Them<C>;
    const Square f = move_from(m), t = move_to(m);
    // Nothing of theirs reaches t, not even through the mover once it has
    // left: they cannot answer, and the move loses nothing.
    if (!(attacks_by<T>(pos) & bit(t))) {
        const int kind = line_kind[f][t];
        if (kind == LINE_NONE || !(line_attacks(kind, f) & line_sliders(kind) & men<T>() & ~bit(t))) return true;
    }
    const uint8_t* pinners = C == White ? white_pinner : black_pinner;

    // Their men pinned to their king stay out, unless the capture runs along
    // the pin or the moving piece is the pinner itself.
    Bitboard out = 0;
    const Square their_king = king_square<T>();
    for (Bitboard x = blockers_of<T>(pos) & men<T>(); x;) {
        const Square s = pop_lsb(x);
        if (pinners[s] != f && line_kind[s][t] != line_kind[their_king][s]) out |= bit(s);
    }

    const int victim = SEE_VALUE[board.squares[t]], mover = SEE_VALUE[board.squares[f]];
    const int loss = mover - victim;
    if (loss > PAWN_VALUE && (pawn_attacks<C>(t) & pieces<T>(PAWN) & ~out)) return false;
    if (loss > MINOR_VALUE &&
        ((knight_attacks[t] & pieces<T>(KNIGHT) & ~out) || (bishop_attacks(t) & bishops<T>() & ~out)))
        return false;

    const Bitboard* bb = board.piece_bb;
    const Bitboard diagonal = bishop_attacks(t), straight = rook_attacks(t);
    Bitboard allowed = ~(bit(f) | bit(t) | out);
    Bitboard attackers = (pawn_attacks<T>(t) & pieces<C>(PAWN)) | (pawn_attacks<C>(t) & pieces<T>(PAWN)) |
        (knight_attacks[t] & (bb[KNIGHT] | bb[KNIGHT + BLACK_OFFSET])) | (diagonal & line_sliders(0)) |
        (straight & line_sliders(2));
    attackers &= allowed;
    if (line_kind[f][t] != LINE_NONE) attackers |= behind(f, t, allowed);

    int balance = victim - mover;
    for (;;) {
        allowed &= ~attackers;
        int taken = capture_cheapest<T>(attackers, allowed, t);
        if (!taken) {
            if (!(king_attacks[their_king] & bit(t))) return true;
            taken = THEIR_KING_VALUE;
        }
        balance += taken;  // what we are left with if we can retake
        if (balance < SEE_MARGIN) return false;
        int retaken = capture_cheapest<C>(attackers, allowed, t);
        if (!retaken) {
            if (!(king_attacks[king_square<C>()] & bit(t))) return false;
            if (balance > KING_TOOK) return true;
            retaken = OUR_KING_VALUE;
        }
        balance -= retaken;  // what we are left with if they retake
        if (balance >= SEE_MARGIN) return true;
    }
}

template bool see_ok<White>(Move);
template bool see_ok<Black>(Move);
