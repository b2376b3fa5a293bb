#include "eval/pieces.h"

#include <array>

#include "board/attacks.h"
#include "board/castling.h"
#include "eval/attack_maps.h"
#include "eval/masks.h"
#include "eval/psq.h"

namespace {

// Pin and discovery values by the man standing alone between a slider and
// the enemy king, indexed by its code seen from the slider's side (own men
// 1..7, enemy men 9..15).
constexpr PackedScore O24 = pack_score(2, 4), O35 = pack_score(3, 5), E25 = pack_score(2, 5);
constexpr PackedScore PIN_QUEEN_DIAG[16] = {0, pack_score(1, 2), O24, O24, 0, 0, O24, 0, 0, 0, E25, 0, 0, 0, E25, 0};
constexpr PackedScore PIN_QUEEN_LINE[16] = {0, 0, O24, O24, O24, O24, 0, 0, 0, 0, E25, 0, E25, E25, 0, 0};
constexpr PackedScore PIN_ROOK[16] = {0, 0, O35, O35, O35, O35, 0, 0, 0, E25, E25, 0, E25, E25, 0, pack_score(10, 20)};
constexpr PackedScore PIN_BISHOP[16] = {
    0, O35, O35, O35, 0, 0, O35, 0, 0, E25, E25, 0, 0, 0, pack_score(15, 25), pack_score(10, 20)};

// By the number of pieces attacking the king's zone, eight and more alike;
// indexed by the whole count byte of a tally, so that no bound is tested.
constexpr std::array<uint8_t, 256> make_king_attack_factor() {
    std::array<uint8_t, 256> t{};
    for (int n = 0; n < 256; ++n) t[n] = uint8_t(n < 8 ? n * n : 50);
    return t;
}
constexpr std::array<uint8_t, 256> KING_ATTACK_FACTOR = make_king_attack_factor();

// For a bishop on the first square, enemy pawns on the second and third squares shut it in.
struct TrapPawns {
    Square bishop, pawn, second_pawn;
};
constexpr TrapPawns TRAP_PAWN[] = {
    {48, 41, 50}, {55, 46, 53}, {40, 33, 42}, {47, 38, 45}, {8, 17, 10},  {15, 22, 13},
    {16, 25, 18}, {23, 30, 21}, {1, 10, 3},   {6, 13, 4},   {57, 50, 59}, {62, 53, 60},
};
struct TrapSquares {
    Bitboard first, second;
};
constexpr std::array<TrapSquares, 64> make_trap_squares() {
    std::array<TrapSquares, 64> t{};
    for (const TrapPawns& p : TRAP_PAWN) t[p.bishop] = {bit(p.pawn), bit(p.second_pawn)};
    return t;
}
constexpr std::array<TrapSquares, 64> trap_squares = make_trap_squares();

// Squares where a rook is shut in by its own king, by the king's square (White's side).
constexpr std::array<Bitboard, 64> make_rook_trap_squares() {
    std::array<Bitboard, 64> t{};
    t[1] = bit(0) | bit(8);
    t[2] = bit(0) | bit(1) | bit(8) | bit(9);
    t[5] = bit(6) | bit(7) | bit(14) | bit(15);
    t[6] = bit(7) | bit(15);
    return t;
}
constexpr std::array<Bitboard, 64> rook_trap_squares = make_rook_trap_squares();

// Counts kept in one word, so that one add records a piece: the weights of
// the pieces attacking the enemy king's zone summed in bits 0-15, their
// number in bits 16-23, and in bits 24-31 the attacks on enemy pieces that
// count as threats.
using Tally = int;
constexpr Tally zone_attacker(int weight) { return 0x10000 + weight; }
constexpr Tally THREAT = 1 << 24;
constexpr int zone_weight(Tally t) { return t & 0xffff; }
constexpr int zone_attackers(Tally t) { return (t >> 16) & 0xff; }
constexpr int threats(Tally t) { return t >> 24; }

// What one colour's pieces leave behind for the king and threat steps.
struct SideState {
    Bitboard attacks;
    Bitboard checkers;  // own men attacking the enemy king
    Bitboard blockers;  // men alone between an own slider and the enemy king
    Tally tally;
};

// The board as one colour's pieces see it.
struct View {
    Bitboard own_men, own_pawns, enemy_men, enemy_pawns;
    Bitboard own_pawn_attacks, enemy_pawn_attacks;
    Bitboard undefended;  // enemy men no enemy pawn defends
    Bitboard loose_pawns;  // enemy pawns no enemy pawn defends
    Bitboard own_zone, enemy_zone;
    Bitboard minor_area;  // mobility area of knights and bishops
    Square own_king, enemy_king;
};

template <Color C> View make_view(Bitboard own_pawn_attacks, Bitboard enemy_pawn_attacks) {
    constexpr Color T = Them<C>;
    View v;
    v.own_men = men<C>(), v.own_pawns = pieces<C>(PAWN);
    v.enemy_men = men<T>(), v.enemy_pawns = pieces<T>(PAWN);
    v.own_pawn_attacks = own_pawn_attacks, v.enemy_pawn_attacks = enemy_pawn_attacks;
    v.undefended = v.enemy_men & ~enemy_pawn_attacks;
    v.loose_pawns = v.enemy_pawns & ~enemy_pawn_attacks;
    v.own_king = king_square<C>(), v.enemy_king = king_square<T>();
    v.own_zone = king_attacks[v.own_king], v.enemy_zone = king_attacks[v.enemy_king];
    v.minor_area = (~v.own_men & ~enemy_pawn_attacks) | (v.enemy_men & ~v.enemy_pawns);
    return v;
}

// Pin and discovery values of colour C's sliders on lines of the enemy king;
// fills the slider checkers and the king's blockers.
template <Color C> PackedScore king_line_terms(const View& v, SideState& st) {
    PackedScore s = 0;
    sliders_on_king<C>(v.enemy_king, st.checkers, st.blockers, [&s](Square slider, Square man, bool diagonal) {
        const bool queen = bit(slider) & pieces<C>(QUEEN);
        const PackedScore* column =
            diagonal ? (queen ? PIN_QUEEN_DIAG : PIN_BISHOP) : (queen ? PIN_QUEEN_LINE : PIN_ROOK);
        const int code = board.squares[man];
        s += column[C == White ? code : code ^ BLACK_OFFSET];
    });
    return s;
}

// Enemy pawns or king on relative rank n or beyond.
template <Color C> bool enemy_from_rank(const View& v, int n) {
    return (v.enemy_pawns | bit(v.enemy_king)) & ranks_from<C>(C == White ? n : 7 - n);
}

template <Color C> bool outpost(Square s, const View& v) {
    return (bit(s) & outpost_zone<C>()) && !(adjacent_ahead[C][s] & v.enemy_pawns);
}
template <Color C> bool pawn_defended(Square s, const View& v) { return pawn_attacks<Them<C>>(s) & v.own_pawns; }

// Rare terms are kept out of line, so that their loop-invariant parts are
// not set up before every piece loop.
template <Color C> [[gnu::noinline]] PackedScore queen_seventh_rank(Square q, Bitboard straight, const View& v) {
    if (!enemy_from_rank<C>(v, 6)) return 0;
    const bool rook_behind = straight & pieces<C>(ROOK) & rank_bb(rank_of(q));
    return relative_rank<C>(v.enemy_king) == 7 && rook_behind ? pack_score(15, 40) : pack_score(5, 25);
}

template <Color C> PackedScore queen_terms(Square q, const View& v, SideState& st) {
    const Bitboard straight = rook_attacks(q), att = bishop_attacks(q) | straight;
    st.attacks |= att;
    if (att & v.enemy_zone) st.tally += zone_attacker(40);
    PackedScore s = popcount(att & ~v.own_men & ~v.enemy_pawn_attacks) * pack_score(2, 2);
    if (att & v.own_zone) s += pack_score(5, 2);
    if (att & v.undefended) s += pack_score(4, 4);
    if (bit(q) & v.enemy_pawn_attacks) s += pack_score(-8, -12);
    return relative_rank<C>(q) == 6 ? s + queen_seventh_rank<C>(q, straight, v) : s;
}

template <Color C> PackedScore rook_file_terms(Square t, const View& v) {
    constexpr Color T = Them<C>;
    const Bitboard ahead = forward_file[C][t];
    if (ahead & v.own_pawns) return 0;
    PackedScore s;
    if (const Bitboard pawns = ahead & v.enemy_pawns) {
        const Square p = nearest_to_home<C>(pawns);
        s = adjacent_ahead[C][p] & v.enemy_pawns ? pack_score(3, 6) : pack_score(8, 11);
    } else if (const Bitboard minors = ahead & (pieces<T>(KNIGHT) | bishops<T>()) & v.enemy_pawn_attacks) {
        const Square m = nearest_to_home<C>(minors);
        s = adjacent_behind[C][m] & v.own_pawns ? pack_score(18, 11) : pack_score(13, 6);
    } else {
        s = pack_score(23, 16);
    }
    if (ahead & bit(v.enemy_king)) s += pack_score(15, 0);
    return s;
}

// A rook on relative rank 6, 7 or 8 (r = 5..7).
template <Color C> [[gnu::noinline]] PackedScore rook_rank_terms(Square t, int r, Bitboard att, const View& v) {
    const bool king_on_last = relative_rank<C>(v.enemy_king) == 7;
    if (r == 7) return king_on_last ? pack_score(5, 10) : 0;
    if (r == 6) {
        if (!enemy_from_rank<C>(v, 6)) return 0;
        const bool doubled = att & (pieces<C>(ROOK) | pieces<C>(QUEEN)) & rank_bb(rank_of(t));
        return king_on_last && doubled ? pack_score(20, 50) : pack_score(10, 30);
    }
    return enemy_from_rank<C>(v, 5) ? pack_score(5, 15) : 0;
}

template <Color C> PackedScore rook_terms(Square t, const View& v, SideState& st) {
    constexpr Color T = Them<C>;
    const Bitboard att = rook_attacks(t);
    st.attacks |= att;
    if (att & v.enemy_zone) st.tally += zone_attacker(25);
    PackedScore s = popcount(att & ~v.own_pawns & ~v.enemy_pawn_attacks) * pack_score(2, 3);
    if (att & v.own_zone) s += pack_score(3, 1);
    if (att & v.loose_pawns) s += pack_score(2, 3);
    if (att & (pieces<T>(KNIGHT) | bishops<T>()) & v.undefended) s += pack_score(4, 5);
    if (att & pieces<T>(QUEEN)) {
        s += pack_score(5, 5);
        st.tally += THREAT;
    }
    if (bit(t) & v.enemy_pawn_attacks) s += pack_score(-7, -10);
    s += rook_file_terms<C>(t, v);
    if (outpost<C>(t, v) && pawn_defended<C>(t, v))
        s += rank_attacks_of(t) & (v.enemy_zone | v.undefended) ? pack_score(4, 6) : pack_score(1, 2);
    const int r = relative_rank<C>(t);
    return r < 5 ? s : s + rook_rank_terms<C>(t, r, att, v);
}

template <Color C> PackedScore bishop_terms(Square b, const PawnEntry* e, const View& v, SideState& st) {
    constexpr Color T = Them<C>;
    const Bitboard att = bishop_attacks(b);
    st.attacks |= att;
    if (att & v.enemy_zone) st.tally += zone_attacker(15);
    PackedScore s = popcount(att & forward_ranks[C][b] & v.minor_area) * pack_score(5, 5);
    if (att & v.own_zone) s += pack_score(2, 1);
    if (att & v.loose_pawns) s += pack_score(3, 4);
    if (att & pieces<T>(KNIGHT) & v.undefended) s += pack_score(5, 5);
    if (att & (pieces<T>(ROOK) | pieces<T>(QUEEN))) {
        s += pack_score(7, 10);
        st.tally += THREAT;
    }

    // Pawns on the bishop's colour: loose enemy pawns behind it (the ranks
    // ahead of it for the enemy) are targets, pawns of either side on its
    // colour block it.
    const bool dark = bit(b) & DARK_SQUARES;
    const Bitboard colour = dark ? DARK_SQUARES : ~DARK_SQUARES;
    const int targets = popcount(v.loose_pawns & colour & forward_ranks[T][b]);
    const int blocking = dark ? dark_weight<C>(e) + dark_weight<T>(e) / 2 : light_weight<C>(e) + light_weight<T>(e) / 2;
    s += pack_score(0, 2 * targets) - blocking * pack_score(1, 1);

    if (outpost<C>(b, v) && pawn_defended<C>(b, v))
        s += att & (v.enemy_zone | v.undefended) ? pack_score(4, 6) : pack_score(1, 2);
    const TrapSquares& trap = trap_squares[b];
    if (trap.first & v.enemy_pawns) s += trap.second & v.enemy_pawns ? pack_score(-80, -80) : pack_score(-40, -40);
    return s;
}

template <Color C> PackedScore knight_terms(Square n, const View& v, SideState& st) {
    constexpr Color T = Them<C>;
    const Bitboard att = knight_attacks[n];
    st.attacks |= att;
    if (att & (v.enemy_zone | bit(v.enemy_king))) st.tally += zone_attacker(15);
    PackedScore s = popcount(att & forward_ranks[C][n] & v.minor_area) * pack_score(6, 8);
    if (att & (v.own_zone | bit(v.own_king))) s += pack_score(4, 2);
    if (att & v.loose_pawns) s += pack_score(3, 4);
    if (att & bishops<T>() & v.undefended) s += pack_score(5, 5);
    if (att & (pieces<T>(ROOK) | pieces<T>(QUEEN))) {
        s += pack_score(7, 10);
        st.tally += THREAT;
    }
    if (outpost<C>(n, v)) {
        if (!pawn_defended<C>(n, v))
            s += pack_score(2, 3);
        else if (!(att & (v.enemy_zone | v.undefended)))
            s += pack_score(4, 6);
        else {
            s += relative_rank<C>(n) == 4 ? pack_score(11, 13) : pack_score(9, 11);
            if (file_of(n) == 3 || file_of(n) == 4) s += pack_score(3, 3);
        }
    }
    return s;
}

// Pawn blocks and every piece of colour C, from C's point of view.
template <Color C> PackedScore side_terms(const PawnEntry* e, const View& v, SideState& st) {
    constexpr Color T = Them<C>;
    const Bitboard own_pawn_attacks = v.own_pawn_attacks;
    st.attacks = own_pawn_attacks;
    st.checkers = (v.own_pawns & pawn_attacks<T>(v.enemy_king)) | (pieces<C>(KNIGHT) & knight_attacks[v.enemy_king]);
    st.blockers = 0;
    st.tally = own_pawn_attacks & v.enemy_zone ? zone_attacker(0) : 0;
    st.tally +=
        THREAT * popcount((pieces<T>(KNIGHT) | bishops<T>() | pieces<T>(ROOK) | pieces<T>(QUEEN)) & own_pawn_attacks);

    PackedScore s = popcount(pawn_step<C>(v.own_pawns) & board.occupied) * pack_score(-3, -10);
    // Knights and bishops an enemy pawn attacks.
    s += popcount((pieces<C>(KNIGHT) | bishops<C>()) & v.enemy_pawn_attacks) * pack_score(-5, -7);
    s += king_line_terms<C>(v, st);
    for (Bitboard b = pieces<C>(QUEEN); b;) s += queen_terms<C>(pop_lsb(b), v, st);
    for (Bitboard b = pieces<C>(ROOK); b;) s += rook_terms<C>(pop_lsb(b), v, st);
    for (Bitboard b = bishops<C>(); b;) s += bishop_terms<C>(pop_lsb(b), e, v, st);
    for (Bitboard b = pieces<C>(KNIGHT); b;) s += knight_terms<C>(pop_lsb(b), v, st);
    return s;
}

// A rook in the corner behind its own king and pawn.
template <Color C> PackedScore rook_shut_in(const View& v) {
    const Bitboard trap = rook_trap_squares[relative_square<C>(v.own_king)];
    if (!trap) return 0;
    // In colour C's own frame: rook_trap_squares is written for White.
    const Bitboard rooks = C == White ? pieces<C>(ROOK) : __builtin_bswap64(pieces<C>(ROOK));
    if (!(rooks & trap)) return 0;
    const Square rook = relative_square<C>(lsb(rooks & trap));
    // In Chess960 a king may start beside its corner rook; while that rook's
    // right is held, castling takes it out, so it is not shut in. (In
    // standard chess a held right keeps the king on e1, off every trap square.)
    if (held_right_with_rook(C, rook) >= 0) return 0;
    const Bitboard pawns = forward_file[C][rook] & v.own_pawns;
    if (!pawns) return 0;
    return pack_score(10 * (relative_rank<C>(nearest_to_home<C>(pawns)) - 6), 0);
}

// The king shut on its rook file by an enemy rook or queen on the knight file.
template <Color C> PackedScore corner_file_terms(Square enemy_king) {
    if (!(bit(enemy_king) & (FILE_A | FILE_H))) return 0;
    const Bitboard knight_file = file_of(enemy_king) == 0 ? file_bb(1) : file_bb(6);
    if (!((pieces<C>(ROOK) | pieces<C>(QUEEN)) & knight_file)) return 0;
    const Bitboard pawns = pieces<White>(PAWN) | pieces<Black>(PAWN);
    return pawns & knight_file ? pack_score(0, 5) : pack_score(5, 20);
}

// Danger to colour C's king from the other side's attack and C's shelter.
template <Color C> PackedScore king_danger(const PawnEntry* e, Tally attack) {
    constexpr Color T = Them<C>;
    // The product is not negative: the shift divides by 8.
    int opening = (zone_weight(attack) * KING_ATTACK_FACTOR[zone_attackers(attack)] >> 3) + opening_of(shelter<C>(e));
    if (!pieces<T>(QUEEN)) opening = opening * popcount(pieces<T>(KNIGHT) | bishops<T>() | pieces<T>(ROOK)) / 8;
    return pack_score(opening, 0);
}

}  // namespace

PackedScore evaluate_pieces(const PawnEntry* e) {
    const Bitboard wpa = pawn_attack_set<White>(pieces<White>(PAWN));
    const Bitboard bpa = pawn_attack_set<Black>(pieces<Black>(PAWN));
    const View wv = make_view<White>(wpa, bpa), bv = make_view<Black>(bpa, wpa);
    SideState w, b;
    PackedScore s = side_terms<White>(e, wv, w) - side_terms<Black>(e, bv, b);

    const Square wk = wv.own_king, bk = bv.own_king;
    w.attacks |= king_attacks[wk];
    b.attacks |= king_attacks[bk];
    if (king_attacks[wk] & bit(bk)) {
        w.checkers |= bit(wk);
        b.checkers |= bit(bk);
    }
    pos->white_attacks = w.attacks;
    pos->black_attacks = b.attacks;
    pos->black_king_checkers = w.checkers;
    pos->white_king_checkers = b.checkers;
    pos->black_king_blockers = w.blockers;
    pos->white_king_blockers = b.blockers;

    if (king_attacks[wk] & wv.enemy_pawns & ~b.attacks) s += pack_score(0, 5);
    if (king_attacks[bk] & bv.enemy_pawns & ~w.attacks) s -= pack_score(0, 5);
    s += rook_shut_in<White>(wv) - rook_shut_in<Black>(bv);
    if (threats(w.tally) >= 2) s += pack_score(15, 25);
    if (threats(b.tally) >= 2) s -= pack_score(15, 25);
    s -= king_danger<White>(e, b.tally);
    s += king_danger<Black>(e, w.tally);
    s += corner_file_terms<White>(bk) - corner_file_terms<Black>(wk);
    return s;
}
