#include "board/makemove.h"

#include <cstddef>
#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "eval/material.h"
#include "eval/psq.h"
#include "uci/control.h"

namespace {

// The null move copies the leading group and the attack sets.
constexpr std::size_t NULL_MOVE_GROUP = offsetof(PositionInfo, eval_score);

inline void occupy(Square s) {
    board.occupied |= square_bit[s];
    board.occupied_files |= files_bit[s];
    board.occupied_anti |= anti_bit[s];
    board.occupied_diag |= diag_bit[s];
}

inline void vacate(Square s) {
    board.occupied &= square_clear[s];
    board.occupied_files &= files_clear[s];
    board.occupied_anti &= anti_clear[s];
    board.occupied_diag &= diag_clear[s];
}

// Toggles two squares (one empties, one fills) in every occupancy.
inline void toggle_pair(Square a, Square b) {
    board.occupied ^= square_bit[a] | square_bit[b];
    board.occupied_files ^= files_bit[a] | files_bit[b];
    board.occupied_anti ^= anti_bit[a] | anti_bit[b];
    board.occupied_diag ^= diag_bit[a] | diag_bit[b];
}

// The rook's squares for a king landing on `to`; false for a king move that
// is no castling (the rook routines then do nothing).
template <Color C> inline bool castling_rook(Square to, Square& origin, Square& destination) {
    if (to == relative_square<C>(6)) {
        origin = relative_square<C>(7);
        destination = relative_square<C>(5);
        return true;
    }
    if (to == relative_square<C>(2)) {
        origin = relative_square<C>(0);
        destination = relative_square<C>(3);
        return true;
    }
    return false;
}

template <Color C> inline void move_rook_on_board(Square origin, Square destination) {
    constexpr int rook = piece_code<C>(ROOK);
    board.squares[origin] = EMPTY;
    board.squares[destination] = rook;
    const Bitboard both = square_bit[origin] | square_bit[destination];
    men<C>() ^= both;
    board.piece_bb[rook] ^= both;
    toggle_pair(origin, destination);
}

}  // namespace

template <Color C> void castle_rook(Square to) {
    constexpr int rook = piece_code<C>(ROOK);
    Square origin, destination;
    if (!castling_rook<C>(to, origin, destination)) return;
    move_rook_on_board<C>(origin, destination);
    pos->psq_score += psq_table[rook][destination] - psq_table[rook][origin];
    pos->hash_key ^= piece_keys[rook][origin] ^ piece_keys[rook][destination];
}

template <Color C> void uncastle_rook(Square to) {
    Square origin, destination;
    if (!castling_rook<C>(to, origin, destination)) return;
    // The toggles are their own inverse; only the square contents swap back.
    move_rook_on_board<C>(destination, origin);
}

template <Color C> void make_move(Move m) {
    constexpr Color O = Them<C>;
    constexpr int pawn = piece_code<C>(PAWN), king = piece_code<C>(KING);
    constexpr int enemy_pawn = piece_code<O>(PAWN);
    if constexpr (C == White) {
        // The poll may leave the search; nothing has changed yet.
        if ((++nodes_white & 0xfff) == 0) poll(0);
    } else {
        ++nodes_black;
    }
    const Square from = move_from(m), to = move_to(m);
    const int special = move_special(m);
    const int piece = board.squares[from];
    const int captured = board.squares[to];

    // The new record is built in registers from the old one and stored field
    // by field: reloading fields just stored as wider words would stall.
    const PositionInfo* const previous = pos;
    const uint8_t rights = previous->castling & CASTLE_MASK[from] & CASTLE_MASK[to];
    const uint64_t rights_key = castle_keys[previous->castling ^ rights];
    const uint64_t step_key = piece_keys[piece][from] ^ piece_keys[piece][to];
    uint64_t hash = previous->hash_key ^ rights_key ^ step_key ^ side_key;
    uint64_t pawn_hash = previous->pawn_key ^ rights_key;
    if (previous->ep_square) hash ^= ep_keys[file_of(previous->ep_square)];
    MaterialIndex material = previous->material_index;
    PackedScore psq = previous->psq_score + psq_table[piece][to] - psq_table[piece][from];
    uint8_t fifty = uint8_t(previous->fifty_count + 1);
    uint8_t ep_square = 0;

    const Bitboard step = square_bit[from] | square_bit[to];
    board.squares[from] = EMPTY;
    board.squares[to] = uint8_t(piece);
    men<C>() ^= step;
    board.piece_bb[piece] ^= step;
    board.side_to_move ^= 1;
    if (piece == pawn || piece == king) pawn_hash ^= step_key;
    if (piece == king) {
        if constexpr (C == White) board.white_king_sq = uint8_t(to);
        else board.black_king_sq = uint8_t(to);
    }

    if (captured) {
        men<O>() &= square_clear[to];
        board.piece_bb[captured] &= square_clear[to];
        vacate(from);
        material -= MATERIAL_WEIGHT[captured];
        psq -= psq_table[captured][to];
        if (captured == enemy_pawn) pawn_hash ^= piece_keys[enemy_pawn][to];
        hash ^= piece_keys[captured][to];
        fifty = 0;
    } else {
        toggle_pair(from, to);
        if (special == move_special(MOVE_CASTLE)) fifty = 0;
    }

    if (piece == pawn) {
        fifty = 0;
        if (special == move_special(MOVE_EN_PASSANT)) {
            const Square victim = to ^ 8;
            men<O>() &= square_clear[victim];
            board.piece_bb[enemy_pawn] &= square_clear[victim];
            vacate(victim);
            board.squares[victim] = EMPTY;
            material -= MATERIAL_WEIGHT[enemy_pawn];
            psq -= psq_table[enemy_pawn][victim];
            hash ^= piece_keys[enemy_pawn][victim];
            pawn_hash ^= piece_keys[enemy_pawn][victim];
        } else if (special >= move_special(MOVE_PROMO_KNIGHT)) {
            int promoted = PROMO_PIECE[C][special];
            if (promoted == piece_code<C>(BISHOP_LIGHT) && (DARK_SQUARES & square_bit[to]))
                promoted = piece_code<C>(BISHOP_DARK);
            board.squares[to] = uint8_t(promoted);
            // A second piece of a code may leave the material table; the
            // evaluation re-checks the counts and clears the mark if not.
            if (board.piece_bb[promoted]) material |= MATERIAL_OUTSIDE;
            board.piece_bb[pawn] &= square_clear[to];
            board.piece_bb[promoted] |= square_bit[to];
            material += MATERIAL_WEIGHT[promoted] - MATERIAL_WEIGHT[pawn];
            psq += psq_table[promoted][to] - psq_table[pawn][to];
            hash ^= piece_keys[promoted][to] ^ piece_keys[pawn][to];
            pawn_hash ^= piece_keys[pawn][to];
        } else if ((from ^ to) == 16 && (pieces<O>(PAWN) & EP_NEIGHBOURS[C][file_of(to)])) {
            // Only a capturable double step is keyed, so equal positions
            // hash equally whether or not a pawn just passed by.
            ep_square = uint8_t((from + to) / 2);
            hash ^= ep_keys[file_of(to)];
        }
    }

    PositionInfo* const n = pos + 1;
    n->hash_key = hash;
    n->pawn_key = pawn_hash;
    n->material_index = material;
    n->psq_score = psq;
    n->castling = rights;
    n->fifty_count = fifty;
    n->ep_square = ep_square;
    n->captured = uint8_t(captured);
    n->move = uint16_t(m);
    pos = n;
    if (special == move_special(MOVE_CASTLE)) castle_rook<C>(to);
    rep_keys[++rep_count] = n->hash_key;
}

template <Color C> void unmake_move(Move m) {
    constexpr Color O = Them<C>;
    constexpr int pawn = piece_code<C>(PAWN);
    const Square from = move_from(m), to = move_to(m);
    const int special = move_special(m);
    const int captured = pos->captured;
    int piece = board.squares[to];
    const Bitboard step = square_bit[from] | square_bit[to];
    board.side_to_move ^= 1;
    if (special >= move_special(MOVE_PROMO_KNIGHT)) {
        board.piece_bb[piece] &= square_clear[to];
        piece = pawn;
        board.piece_bb[pawn] |= square_bit[from];
    } else {
        board.piece_bb[piece] ^= step;
    }
    men<C>() ^= step;
    board.squares[from] = uint8_t(piece);
    board.squares[to] = uint8_t(captured);
    if (piece == piece_code<C>(KING)) {
        if constexpr (C == White) board.white_king_sq = uint8_t(from);
        else board.black_king_sq = uint8_t(from);
    }

    if (captured) {
        men<O>() |= square_bit[to];
        board.piece_bb[captured] |= square_bit[to];
        occupy(from);
    } else {
        toggle_pair(from, to);
        if (special == move_special(MOVE_CASTLE)) {
            uncastle_rook<C>(to);
        } else if (special == move_special(MOVE_EN_PASSANT)) {
            constexpr int enemy_pawn = piece_code<O>(PAWN);
            const Square victim = to ^ 8;
            board.squares[victim] = enemy_pawn;
            men<O>() |= square_bit[victim];
            board.piece_bb[enemy_pawn] |= square_bit[victim];
            occupy(victim);
        }
    }
    --pos;
    --rep_count;
}

void make_null_move() {
    pos->saved_flags = pos->eval_flags;
    ++nodes_null;
    PositionInfo* previous = pos;
    PositionInfo* n = pos + 1;
    std::memcpy(n, previous, NULL_MOVE_GROUP);
    n->hash_key ^= side_key;
    board.side_to_move ^= 1;
    n->fifty_count++;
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

template void make_move<White>(Move);
template void make_move<Black>(Move);
template void unmake_move<White>(Move);
template void unmake_move<Black>(Move);
template void castle_rook<White>(Square);
template void castle_rook<Black>(Square);
template void uncastle_rook<White>(Square);
template void uncastle_rook<Black>(Square);
