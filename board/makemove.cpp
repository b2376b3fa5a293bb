#include "board/makemove.h"

#include <cstddef>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/interrupt.h"
#include "board/keys.h"
#include "board/score_tables.h"

namespace {

// The null move copies the leading group and the attack sets.
constexpr std::size_t NULL_MOVE_GROUP = offsetof(PositionInfo, eval_score);

inline void vacate(Square s) {
    const OccupancyBits& b = occupancy_bits[s];
    board.occupied &= ~b.occupied;
    board.occupied_files &= ~b.files;
    board.occupied_anti &= ~b.anti;
    board.occupied_diag &= ~b.diag;
}

// Toggles two squares in every occupancy: one empties and one fills, or, when
// they are the same square, nothing changes.
inline void toggle_pair(Square a, Square b) {
    const OccupancyBits &x = occupancy_bits[a], &y = occupancy_bits[b];
    board.occupied ^= x.occupied ^ y.occupied;
    board.occupied_files ^= x.files ^ y.files;
    board.occupied_anti ^= x.anti ^ y.anti;
    board.occupied_diag ^= x.diag ^ y.diag;
}

static_assert(offsetof(Board, occupied_diag) == offsetof(Board, occupied) + 3 * sizeof(Bitboard),
              "the four occupancies lie together, in the order of saved_occupancy");

// The king and the castling rook leave their squares and land on the others:
// both leave before either lands, since in Chess960 a man may land where the
// other stood, or stay where it is. Occupancies are the caller's.
template <Color C> inline void place_castling_men(Square king_from, Square rook_from, Square king_to, Square rook_to) {
    constexpr int king = piece_code<C>(KING), rook = piece_code<C>(ROOK);
    board.squares[king_from] = EMPTY;
    board.squares[rook_from] = EMPTY;
    board.squares[king_to] = king;
    board.squares[rook_to] = rook;
    const Bitboard king_step = bit(king_from) ^ bit(king_to), rook_step = bit(rook_from) ^ bit(rook_to);
    board.piece_bb[king] ^= king_step;
    board.piece_bb[rook] ^= rook_step;
    men<C>() ^= king_step ^ rook_step;
    if constexpr (C == White)
        board.white_king_sq = uint8_t(king_to);
    else
        board.black_king_sq = uint8_t(king_to);
}

// Castling as a move of its own: the king's step may be empty or end on the
// rook's square, which the plain path would take for a capture.
template <Color C> [[gnu::noinline]] void make_castling(Move m) {
    constexpr int king = piece_code<C>(KING), rook = piece_code<C>(ROOK);
    const CastlingRight& r = castling_to(move_to(m));
    const PositionInfo* const previous = pos;
    PositionInfo* const n = pos + 1;
    const uint8_t lost = previous->castling & own_rights(C);
    const uint64_t king_keys = piece_keys[king][r.king_from] ^ piece_keys[king][r.king_to];
    uint64_t hash = previous->hash_key ^ king_keys ^ piece_keys[rook][r.rook_from] ^ piece_keys[rook][r.rook_to] ^
        side_key ^ castle_keys[lost];
    if (previous->ep_square) hash ^= ep_keys[file_of(previous->ep_square)];
    n->hash_key = hash;
    n->pawn_key = previous->pawn_key ^ king_keys ^ castle_keys[lost];
    n->material_index = previous->material_index;
    n->psq_score = previous->psq_score + psq_table[king][r.king_to] - psq_table[king][r.king_from] +
        psq_table[rook][r.rook_to] - psq_table[rook][r.rook_from];
    n->castling = previous->castling ^ lost;
    n->fifty_count = 0;
    n->ep_square = 0;
    n->captured = EMPTY;
    n->move = uint16_t(m);
    std::memcpy(n->saved_occupancy, &board.occupied, sizeof n->saved_occupancy);
    place_castling_men<C>(r.king_from, r.rook_from, r.king_to, r.rook_to);
    toggle_pair(r.king_from, r.king_to);
    toggle_pair(r.rook_from, r.rook_to);
    board.side_to_move = uint8_t(Them<C>);
    pos = n;
    rep_keys[++rep_count] = hash;
}

// The occupancies as they stood before the move of record p, copied as one
// block: make-move reads them in wide words, which forward only from stores
// at least as wide.
inline void restore_occupancy(const PositionInfo* p) {
    std::memcpy(&board.occupied, p->saved_occupancy, sizeof p->saved_occupancy);
}

// The moving man steps back from `to` and what it took (if anything)
// returns there: both colour sets and the two men's sets.
template <Color C> inline void step_back(int piece, Square from, Square to, int captured) {
    const Bitboard step = bit(from) | bit(to);
    const Bitboard taken = captured ? bit(to) : 0;
    board.piece_bb[piece] ^= step;
    men<C>() ^= step;
    board.piece_bb[captured] |= taken;
    men<Them<C>>() |= taken;
    board.squares[from] = uint8_t(piece);
    board.squares[to] = uint8_t(captured);
}

// What en passant and promotion add to the plain move already made:
// kept out of line so that the common path stays short.
template <Color C> [[gnu::noinline]] void finish_special_move(Move m) {
    constexpr Color O = Them<C>;
    constexpr int pawn = piece_code<C>(PAWN), enemy_pawn = piece_code<O>(PAWN);
    const Square to = move_to(m);
    const int special = move_special(m);
    PositionInfo* const p = pos;
    if (special == move_special(MOVE_EN_PASSANT)) {
        const Square victim = to ^ 8;
        men<O>() &= ~bit(victim);
        board.piece_bb[enemy_pawn] &= ~bit(victim);
        vacate(victim);
        board.squares[victim] = EMPTY;
        p->material_index -= MATERIAL_WEIGHT[enemy_pawn];
        p->psq_score -= psq_table[enemy_pawn][victim];
        p->hash_key ^= piece_keys[enemy_pawn][victim];
        p->pawn_key ^= piece_keys[enemy_pawn][victim];
    } else {
        int promoted = PROMO_PIECE[C][special];
        if (promoted == piece_code<C>(BISHOP_LIGHT) && (DARK_SQUARES & bit(to))) promoted = piece_code<C>(BISHOP_DARK);
        board.squares[to] = uint8_t(promoted);
        // A second piece of a code may leave the material table; the
        // evaluation re-checks the counts and clears the mark if not.
        if (board.piece_bb[promoted]) p->material_index |= MATERIAL_OUTSIDE;
        board.piece_bb[pawn] &= ~bit(to);
        board.piece_bb[promoted] |= bit(to);
        p->material_index += MATERIAL_WEIGHT[promoted] - MATERIAL_WEIGHT[pawn];
        p->psq_score += psq_table[promoted][to] - psq_table[pawn][to];
        p->hash_key ^= piece_keys[promoted][to] ^ piece_keys[pawn][to];
        p->pawn_key ^= piece_keys[pawn][to];
    }
}

// Takes back the men of a castling, en passant or promotion; the caller
// restores the occupancies.
template <Color C> [[gnu::noinline]] void unmake_special_move(Move m, int captured) {
    constexpr Color O = Them<C>;
    constexpr int pawn = piece_code<C>(PAWN), enemy_pawn = piece_code<O>(PAWN);
    const Square from = move_from(m), to = move_to(m);
    const int special = move_special(m);
    if (special >= move_special(MOVE_PROMO_KNIGHT)) {
        // The promoted piece turns back into the pawn before stepping back.
        board.piece_bb[board.squares[to]] &= ~bit(to);
        board.piece_bb[pawn] |= bit(to);
        step_back<C>(pawn, from, to, captured);
        return;
    }
    if (special == move_special(MOVE_CASTLE)) {
        const CastlingRight& r = castling_to(to);
        place_castling_men<C>(r.king_to, r.rook_to, r.king_from, r.rook_from);
        return;
    }
    step_back<C>(board.squares[to], from, to, EMPTY);
    const Square victim = to ^ 8;
    board.squares[victim] = enemy_pawn;
    board.piece_bb[enemy_pawn] |= bit(victim);
    men<O>() |= bit(victim);
}

}  // namespace

template <Color C> void make_move(Move m) {
    constexpr Color O = Them<C>;
    constexpr int pawn = piece_code<C>(PAWN), king = piece_code<C>(KING);
    constexpr int enemy_pawn = piece_code<O>(PAWN);
    // The poll and the stop test may leave the search; nothing has changed yet.
    check_interrupt();
    if constexpr (C == White) {
        if ((++nodes_white & poll_mask) == 0) poll_hook();
    } else {
        ++nodes_black;
    }
    const Square from = move_from(m), to = move_to(m);
    const int special = move_special(m);
    if (special == move_special(MOVE_CASTLE)) [[unlikely]] {
        make_castling<C>(m);
        return;
    }
    const int piece = board.squares[from];
    const int captured = board.squares[to];
    const Bitboard occupied = board.occupied, files = board.occupied_files;
    const Bitboard anti = board.occupied_anti, diag = board.occupied_diag;

    // The new record is built in registers from the old one and stored field
    // by field: reloading fields just stored as wider words would stall. The
    // small fields go out apart, as merging them into one word costs more
    // shifting than the stores it saves. Each goes out once it is final, so
    // that its register is free for the rest.
    const PositionInfo* const previous = pos;
    PositionInfo* const n = pos + 1;
    n->captured = uint8_t(captured);
    n->move = uint16_t(m);
    uint8_t rights = previous->castling;
    const uint64_t step_key = piece_keys[piece][from] ^ piece_keys[piece][to];
    uint64_t hash = previous->hash_key ^ step_key ^ side_key;
    uint64_t pawn_hash = previous->pawn_key;
    // Castling keys combine by exclusive or, so the lost rights alone change
    // the keys; most moves touch no rook or king square.
    const uint8_t lost = rights & ~(castle_mask[from] & castle_mask[to]);
    if (lost) [[unlikely]] {
        rights ^= lost;
        hash ^= castle_keys[lost];
        pawn_hash ^= castle_keys[lost];
    }
    n->castling = rights;
    if (previous->ep_square) hash ^= ep_keys[file_of(previous->ep_square)];
    MaterialIndex material = previous->material_index;
    PackedScore psq = previous->psq_score + psq_table[piece][to] - psq_table[piece][from];
    uint8_t fifty = uint8_t(previous->fifty_count + (previous->fifty_count < FIFTY_COUNT_MAX));
    uint8_t ep_square = 0;

    board.squares[from] = EMPTY;
    board.squares[to] = uint8_t(piece);
    if (captured) {
        board.piece_bb[captured] &= ~bit(to);
        material -= MATERIAL_WEIGHT[captured];
        psq -= psq_table[captured][to];
        if (captured == enemy_pawn) pawn_hash ^= piece_keys[enemy_pawn][to];
        hash ^= piece_keys[captured][to];
        fifty = 0;
    }
    n->material_index = material;
    n->psq_score = psq;
    // The destination leaves the enemy's men (if it was theirs) and joins the
    // occupancies (if it was empty): one form for captures and plain moves.
    const Bitboard step = bit(from) | bit(to);
    men<C>() ^= step;
    men<O>() &= ~bit(to);
    board.piece_bb[piece] ^= step;
    const OccupancyBits &f = occupancy_bits[from], &t = occupancy_bits[to];
    board.occupied = (occupied & ~f.occupied) | t.occupied;
    board.occupied_files = (files & ~f.files) | t.files;
    board.occupied_anti = (anti & ~f.anti) | t.anti;
    board.occupied_diag = (diag & ~f.diag) | t.diag;
    board.side_to_move = uint8_t(O);  // a plain store: no read of the word unmake just wrote
    if (piece == pawn || piece == king) pawn_hash ^= step_key;
    if (piece == king) {
        if constexpr (C == White)
            board.white_king_sq = uint8_t(to);
        else
            board.black_king_sq = uint8_t(to);
    }
    if (piece == pawn) {
        fifty = 0;
        // Only a capturable double step is keyed, so equal positions hash
        // equally whether or not a pawn just passed by.
        if ((from ^ to) == 16 && (pieces<O>(PAWN) & EP_NEIGHBOURS[C][file_of(to)])) {
            ep_square = uint8_t((from + to) / 2);
            hash ^= ep_keys[file_of(to)];
        }
    }

    n->hash_key = hash;
    n->pawn_key = pawn_hash;
    n->fifty_count = fifty;
    n->ep_square = ep_square;
    n->saved_occupancy[0] = occupied;
    n->saved_occupancy[1] = files;
    n->saved_occupancy[2] = anti;
    n->saved_occupancy[3] = diag;
    pos = n;
    if (special) [[unlikely]] {
        finish_special_move<C>(m);
        hash = n->hash_key;
    }
    rep_keys[++rep_count] = hash;
}

template <Color C> void unmake_move(Move m) {
    PositionInfo* const p = pos;
    const int captured = p->captured;
    board.side_to_move = uint8_t(C);
    restore_occupancy(p);
    pos = p - 1;
    --rep_count;
    // The men last: the special moves' routine (which reads neither the
    // record nor the occupancies) is then a tail call, and the common path
    // saves no registers.
    if (move_special(m)) [[unlikely]] {
        unmake_special_move<C>(m, captured);
        return;
    }
    const Square from = move_from(m), to = move_to(m);
    const int piece = board.squares[to];
    step_back<C>(piece, from, to, captured);
    if (piece == piece_code<C>(KING)) {
        if constexpr (C == White)
            board.white_king_sq = uint8_t(from);
        else
            board.black_king_sq = uint8_t(from);
    }
}

void make_null_move() {
    pos->saved_flags = pos->eval_flags;
    ++nodes_null;
    PositionInfo* previous = pos;
    PositionInfo* n = pos + 1;
    std::memcpy(n, previous, NULL_MOVE_GROUP);
    n->hash_key ^= side_key;
    board.side_to_move ^= 1;
    n->fifty_count = uint8_t(n->fifty_count + (n->fifty_count < FIFTY_COUNT_MAX));
    pos = n;
    if (n->ep_square) {
        n->hash_key ^= ep_keys[file_of(n->ep_square)];
        n->ep_square = 0;
    }
    // Without its permission bits the search will not pass twice in a row.
    n->eval_flags &= uint8_t(~(MAT_BLACK_PIECES | MAT_WHITE_PIECES));
    n->move = 0;
    n->eval_score = -NULL_MOVE_TEMPO - previous->eval_score;
    n->positional_score = previous->positional_score;
    n->lazy_margin = previous->lazy_margin;
    rep_keys[++rep_count] = n->hash_key;
}

void unmake_null_move() {
    PositionInfo* previous = pos - 1;
    previous->eval_flags = previous->saved_flags;
    --rep_count;
    pos = previous;
    board.side_to_move ^= 1;
}

void play_move_uncounted(Move m) {
    if (board.side_to_move == White) {
        // make_move counts White moves and polls when the count's bits under
        // poll_mask are all zero; stepping back first keeps it off such a count.
        if (nodes_white & poll_mask) nodes_white--;
        make_move<White>(m);
    } else {
        nodes_black--;
        make_move<Black>(m);
    }
}

void undo_last_move(Move m) {
    if (board.side_to_move == White)
        unmake_move<Black>(m);
    else
        unmake_move<White>(m);
}

template void make_move<White>(Move);
template void make_move<Black>(Move);
template void unmake_move<White>(Move);
template void unmake_move<Black>(Move);
