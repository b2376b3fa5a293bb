// Small helpers shared by the generators: pawn directions, shifts by a signed
// amount, move-word assembly, the descending insertion sort and the sort by
// rank.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/castling.h"
#include "board/position.h"

// Pawn capture deltas of colour C: toward the a-file and toward the h-file.
template <Color C> constexpr int CAPTURE_LEFT = C == White ? 7 : -9;
template <Color C> constexpr int CAPTURE_RIGHT = C == White ? 9 : -7;

// Shift a set by a signed square delta (positive = toward the eighth rank).
template <int D> constexpr Bitboard shift(Bitboard b) { return D > 0 ? b << D : b >> -D; }

// The rank as colour C sees it, as a set: relative_rank_bb<C>(0) is its first rank.
template <Color C> constexpr Bitboard relative_rank_bb(int r) { return rank_bb(C == White ? r : 7 - r); }

// A move word with an ordering value (bits 16-31) and optional marker.
constexpr Move scored_move(Square from, Square to, Move special, uint32_t value, bool marker = false) {
    return value << 16 | Move(marker) << 15 | special | Move(from) << 6 | Move(to);
}

// Sorts [begin, end) into decreasing order of the whole words, inserting from
// the end of the list toward its start. The list's terminating zero at end,
// below every move word, stops each scan without a bound test.
inline void sort_descending(Move* begin, Move* end) {
    for (long i = end - begin - 2; i >= 0; --i) {
        const Move held = begin[i];
        long j = i;
        for (; begin[j + 1] > held; ++j) begin[j] = begin[j + 1];
        begin[j] = held;
    }
}

// Sort keys of move words: the word with its top bit flipped, so that a
// signed comparison of keys orders the words as unsigned numbers. The padding
// key is that of the zero word, below every move's.
constexpr Move RANK_FLIP = 0x80000000;
constexpr int32_t RANK_PAD_KEY = INT32_MIN;
inline int32_t rank_key(Move m) { return int32_t(m ^ RANK_FLIP); }

// Padding keys that place_by_rank writes before the first key and, at most,
// after the last.
constexpr int RANK_LEAD = 3, RANK_TRAIL = 6;

// Writes the count words whose keys stand at keys[RANK_LEAD...] to list,
// largest first, then the terminating zero. The words must be distinct: each
// goes to the place given by the number of words above it. Padding keys
// among them are above nothing and land, as zero words, right after the
// words. The numbers are counted for four words at once (in one vector
// register where the target has them), each lane against a window of keys
// that slides over the whole array. No comparison branches: an insertion
// sort mispredicts the end of its scan about once a word.
inline void place_by_rank(int32_t* keys, int count, Move* list) {
    using Lanes = int32_t __attribute__((vector_size(16)));
    using Counts = uint32_t __attribute__((vector_size(16)));
    // Window starts: count + 3, rounded up to whole groups of four.
    const int windows = (count + 6) & ~3;
    for (int j = 0; j < RANK_LEAD; ++j) keys[j] = RANK_PAD_KEY;
    for (int j = 0; j < RANK_TRAIL; ++j) keys[RANK_LEAD + count + j] = RANK_PAD_KEY;
    for (int i = 0; i < count; i += 4) {
        Lanes held;
        std::memcpy(&held, keys + RANK_LEAD + i, sizeof held);
        Counts above = {0, 0, 0, 0};
        for (int j = 0; j < windows; ++j) {
            Lanes window;
            std::memcpy(&window, keys + j, sizeof window);
            above -= Counts(window > held);
        }
        // Lanes past the last word hold padding, which lands on the place
        // of the terminating zero as a zero word.
        for (int l = 0; l < 4; ++l) list[above[l]] = Move(held[l]) ^ RANK_FLIP;
    }
    list[count] = 0;
}

// A held right castles when both men's paths are clear and no square of the
// king's is attacked (the caller knows the king is not in check). The men
// are looked at too: the rights alone are not enough after a set-up with
// implausible rights.
template <Color C> inline bool castling_free(const CastlingRight& r, Bitboard enemy_attacks) {
    return !(board.occupied & r.must_be_empty) && !(enemy_attacks & r.king_path) &&
        board.squares[r.king_from] == piece_code<C>(KING) && board.squares[r.rook_from] == piece_code<C>(ROOK);
}
