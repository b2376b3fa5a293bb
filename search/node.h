// What every node routine below the root shares: the entry checks, the hash
// probes, the picker set-up, making a move with its legality and check test,
// reversal pruning, history and killers, the exclusion key and the ordered
// move list of the nodes in check. Everything here is inline: it runs at every node.
#pragma once

#include <type_traits>
#include <utility>

#include "board/keys.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "movegen/legality.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"
#include "movegen/picker.h"
#include "search/draw_rules.h"
#include "search/search.h"
#include "search/table_probe.h"
#include "search/tt.h"

// Half-widths of the lazy evaluation window around the node's value.
constexpr int FULL_NODE_EVAL_MARGIN = 300;  // cut, all and exclusion nodes
constexpr int LOW_NODE_EVAL_MARGIN = 150;  // low-depth and quiescence nodes

// ---------------------------------------------------------------- entry

// Zero-window values beyond the mate range answer themselves.
inline bool outside_zero_window(int v) { return v < -ZERO_WINDOW_CLAMP || v > ZERO_WINDOW_CLAMP; }
inline int zero_window_limit(int v) { return v < 0 ? -ZERO_WINDOW_CLAMP : ZERO_WINDOW_CLAMP; }

// The record after the current one holds the move last made from here; the
// nodes that read it back clear it first.
inline void clear_next_move_slot() { (pos + 1)->move = 0; }
inline uint16_t& next_move_slot() { return (pos + 1)->move; }

template <Color C> inline bool own_pieces() { return (pos->eval_flags & mat_pieces_bit<C>()) != 0; }

// ---------------------------------------------------------------- probes

struct HashProbe {
    Move move;  // hash move (15 bits), 0 = none
    int score;  // the bound that ended the node, when cut
    bool cut;
};
// Lives in frames that the abort jump leaves without running destructors.
static_assert(std::is_trivially_destructible_v<HashProbe>);

// Inside a bucket walk: the probe ends the node with score, and the walk stops.
inline bool cut_probe(HashProbe& probe, int score) {
    probe.score = score;
    probe.cut = true;
    return true;
}

// Which stored bounds a full node refuses for its cut-offs.
struct ProbeRules {
    uint8_t lower_refused_by;  // flag that disqualifies a lower bound
    bool lower_needs_pieces_or_move;  // lower bound only with own pieces or a stored move
    uint8_t upper_refused_by;  // flag that disqualifies an upper bound
};
constexpr ProbeRules CUT_NODE_PROBE{TT_LOWER_ALL, true, 0};
constexpr ProbeRules CUT_CHECK_PROBE{TT_LOWER_ALL, false, 0};
constexpr ProbeRules ALL_NODE_PROBE{0, true, TT_UPPER_CUT};
constexpr ProbeRules ALL_CHECK_PROBE{0, false, TT_UPPER_CUT};
constexpr ProbeRules EXCLUSION_PROBE{0, true, 0};
constexpr ProbeRules EXCLUSION_CHECK_PROBE{0, false, 0};

// Full-node probe, per matching entry: hash move (written to the next-move
// slot), then the lower, then the upper cut-off; an entry that ends the node
// is marked as used in this search. Absent bounds (depth 0) never cut, even
// for a node of depth 0 or less. Always inlined, as probe_lum below.
template <Color C, ProbeRules R> [[gnu::always_inline]] inline HashProbe probe_mlu(uint64_t key, int v, int depth) {
    HashProbe probe{0, 0, false};
    const int need = depth < 1 ? 1 : depth;
    int move_depth = 0;
    for_each_entry_of(key, [&](const TransEntry& e, TransEntry* at) {
        if (e.move && e.lower_depth > move_depth) {
            move_depth = e.lower_depth;
            probe.move = e.move;
            next_move_slot() = e.move;
        }
        if (e.lower_depth >= need && e.lower_score >= v && !(e.flags & R.lower_refused_by) &&
            (!R.lower_needs_pieces_or_move || own_pieces<C>() || e.move)) {
            touch_entry(at);
            return cut_probe(probe, e.lower_score);
        }
        if (e.upper_depth >= need && e.upper_score < v && !(e.flags & R.upper_refused_by)) {
            touch_entry(at);
            return cut_probe(probe, e.upper_score);
        }
        return false;
    });
    return probe;
}

// Probe of the low-depth and quiescence nodes, per matching entry: lower
// cut-off, upper cut-off, then the hash move; no slot, no age refresh. need
// is the depth a bound must have (1 = any stored bound). With
// WriteSlotOnLower the cutting entry's move goes into the next-move slot.
// Always inlined, as the entry below: a call and the answer passed back
// through memory cost the most numerous nodes more than the walk itself.
template <bool WriteSlotOnLower> [[gnu::always_inline]] inline HashProbe probe_lum(int v, int need) {
    HashProbe probe{0, 0, false};
    int move_depth = 0;
    for_each_entry_of(pos->hash_key, [&](const TransEntry& e, TransEntry*) {
        if (e.lower_depth >= need && e.lower_score >= v) {
            if (WriteSlotOnLower) next_move_slot() = e.move;
            return cut_probe(probe, e.lower_score);
        }
        if (e.upper_depth >= need && e.upper_score < v) return cut_probe(probe, e.upper_score);
        if (e.move && e.lower_depth > move_depth) {
            move_depth = e.lower_depth;
            probe.move = e.move;
        }
        return false;
    });
    return probe;
}

// The entry of the quiescence routines and low_node_check: draws first, then
// the clamp, then the table, whose bounds need `need` of depth.
[[gnu::always_inline]] inline bool quiescence_entry_answers(int v, int need, HashProbe& probe) {
    if (draw_by_rule())
        probe = {0, 0, true};
    else if (outside_zero_window(v))
        probe = {0, zero_window_limit(v), true};
    else
        probe = probe_lum<false>(v, need);
    return probe.cut;
}

// The key under which an exclusion search of the current position without
// move x stores and probes: the hash key with the two kings placed on the
// move's squares, which no real position has.
template <Color C> inline uint64_t exclusion_key(Move x) {
    return pos->hash_key ^ piece_keys[piece_code<C>(KING)][move_from(x)] ^
        piece_keys[piece_code<Them<C>>(KING)][move_to(x)];
}

// The hash move of a node in check, if it can be played here.
template <Color C> inline Move possible_hash_move(Move m) { return m && move_possible<C>(m) ? m : 0; }

// ---------------------------------------------------------------- moves

// The picker of a node not in check, in normal mode.
template <Color C> inline void start_picker(MovePicker& picker, Move hash_move) {
    picker.stage = PICK_NORMAL;
    picker.gain_threshold = 0;
    picker.deferred_count = 0;
    picker.hash_move = int(hash_move & MOVE_IDENTITY);
    picker.read_index = 0;
    picker.targets = men<Them<C>>();
}

// The bucket that the position after m probes first, fetched before the move
// is made. The key is guessed from the moving man and what it takes: a
// promotion or a change of castling or en passant rights only makes the
// guess fetch a line in vain.
inline void prefetch_reply_bucket(Move m) {
    const Square from = move_from(m), to = move_to(m);
    const int piece = board.squares[from], taken = board.squares[to];
    uint64_t guess = pos->hash_key ^ side_key ^ piece_keys[piece][from] ^ piece_keys[piece][to];
    if (taken) guess ^= piece_keys[taken][to];
    __builtin_prefetch(tt_bucket(guess));
}

// Makes m and evaluates the new position with the window (lo, hi), seen by
// the mover. A move that leaves the mover's king attacked is taken back at
// once and false returned.
template <Color C> inline bool make_legal(Move m, int lo, int hi) {
    const Move id = m & MOVE_IDENTITY;
    prefetch_reply_bucket(id);
    make_move<C>(id);
    // The exact key: where the guess was wrong, the reply's bucket is fetched
    // while evaluating; where it was right, the line is already on its way.
    __builtin_prefetch(tt_bucket(pos->hash_key));
    evaluate(lo, hi, id);
    if (checkers_of<C>(pos)) {
        unmake_move<C>(id);
        return false;
    }
    return true;
}
template <Color C> inline void take_back(Move m) { unmake_move<C>(m & MOVE_IDENTITY); }

// After colour C's move: is the opponent in check?
template <Color C> inline bool move_gives_check() { return checkers_of<Them<C>>(pos) != 0; }

// After the move was taken back: it captured nothing and was neither en
// passant nor a promotion (castling is quiet).
inline bool was_quiet(Move m) { return (pos + 1)->captured == 0 && (m & 0x6000) == 0; }

// Going straight back to where the side's previous move came from, onto an
// empty square, cannot be better than not having moved: not searched. The
// squares of such a move (from and to as in a move) are worked out once per
// node: the previous move's swapped, or 0, which no move has, when the
// value is not above 0, a capture or pawn move came in between, or the
// previous move was special.
inline unsigned reversal_squares(int v) {
    const unsigned last = (pos - 1)->move;
    if (v <= 0 || pos->fifty_count < 2 || last > 0xfff) return 0;
    return (last & 63) << 6 | last >> 6;
}
inline bool goes_back(Move m, unsigned back) { return (m & 0xfff) == back && board.squares[move_to(m)] == EMPTY; }
inline bool is_reversal(Move m, int v) { return goes_back(m, reversal_squares(v)); }

// ---------------------------------------------------------------- history

// Called with the move taken back, so the origin holds the moving piece.
inline uint16_t& history_of(Move m) { return history[board.squares[move_from(m)]][move_to(m)]; }

// A quiet move that reached the value: raise its history toward 0xff00 and
// make it the first killer of this ply.
inline void reward_quiet(Move m, int depth) {
    uint16_t& h = history_of(m);
    h = uint16_t(h + (((0xff00 - h) * depth) >> 8));
    const uint16_t id = uint16_t(m & MOVE_IDENTITY);
    if (id != pos->killer1) {
        pos->killer2 = pos->killer1;
        pos->killer1 = id;
    }
}

// A quiet move that failed: lower its history in proportion to the depth.
inline void punish_quiet(Move m, int depth) {
    uint16_t& h = history_of(m);
    h = uint16_t(h - ((h * depth) >> 8));
}

// What the history and killers learn from a move searched and taken back:
// a quiet move that reached v is rewarded, one that failed is punished
// unless the node stood far below v. Returns whether m reached v. Always
// inlined: it follows every move searched.
[[gnu::always_inline]] inline bool learn_from(Move m, int s, int v, int depth, int eval) {
    if (s >= v) {
        if (was_quiet(m)) reward_quiet(m, depth);
        return true;
    }
    if (was_quiet(m) && eval > v - 50) punish_quiet(m, depth);
    return false;
}

// ---------------------------------------------------------------- in check

// Orders an evasion list for the nodes in check: words above 0x80000000
// (captures, or moves already put first) keep their value; a quiet evasion
// gets its killer rank or its history (AND history_mask) in bits 15-30.
// Then the whole list is sorted by word, largest first: by rank (the words
// are distinct moves), or, for two words, by one swap. Out of line, so that
// the keys are not in every node's frame.
[[gnu::noinline]] inline void order_evasions(Move* first, Move* end, uint32_t history_mask) {
    int32_t keys[RANK_LEAD + MAX_MOVES + RANK_TRAIL];
    const int count = int(end - first);
    for (int i = 0; i < count; ++i) {
        Move& m = first[i];
        if (m <= 0x80000000u) {
            const Move id = m & MOVE_IDENTITY;
            if (id == pos->killer1)
                m |= 0x7fff8000u;
            else if (id == pos->killer2)
                m |= 0x7fff0000u;
            else
                m |= Move(history_of(m) & history_mask) << 15;
        }
        keys[RANK_LEAD + i] = rank_key(m);
    }
    if (count >= 3)
        place_by_rank(keys, count, first);
    else if (count == 2 && first[0] < first[1])
        std::swap(first[0], first[1]);
}

// Moves of a zero-window node in check: the hash move alone first; only if
// it does not end the node are the evasions generated (after it, without the
// generated copy of the hash move) and ordered.
struct EvasionList {
    Move moves[MAX_MOVES];
    int count;
    int next;
    Move hash_move;
    bool generated;
};
// Lives in frames that the abort jump leaves without running destructors.
static_assert(std::is_trivially_destructible_v<EvasionList>);

// hash_move must already have passed the legality test (or be 0).
inline void start_evasions(EvasionList& list, Move hash_move) {
    list.hash_move = hash_move & MOVE_IDENTITY;
    list.moves[0] = list.hash_move;
    list.count = hash_move ? 1 : 0;
    list.next = 0;
    list.generated = false;
}

template <Color C> inline Move next_evasion(EvasionList& list, uint32_t history_mask) {
    if (list.next == list.count && !list.generated) {
        list.generated = true;
        Move* first = list.moves + list.count;
        Move* end = gen_evasions<C>(first, ~Bitboard(0));
        if (list.hash_move) {
            Move* out = first;
            for (Move* m = first; m < end; ++m)
                if ((*m & MOVE_IDENTITY) != list.hash_move) *out++ = *m;
            end = out;
        }
        order_evasions(first, end, history_mask);
        list.count = int(end - list.moves);
    }
    return list.next < list.count ? list.moves[list.next++] : 0;
}

// Is m the hash move (by identity)?
inline bool same_move(Move a, Move b) { return ((a ^ b) & MOVE_IDENTITY) == 0; }

// ---------------------------------------------------------------- lists

// Brings the largest remaining word of [cur, end) to cur and returns it:
// captures and evasions are tried in decreasing order of their whole word.
inline Move select_largest(Move* cur, Move* end) {
    Move* best = cur;
    for (Move* m = cur + 1; m < end; ++m)
        if (*m > *best) best = m;
    const Move w = *best;
    *best = *cur;
    *cur = w;
    return w;
}

// Raises the generated copy of the hash move (if any) to the front by
// setting the given ordering bits.
inline void hash_move_first(Move* first, Move* end, Move hash_move, Move bits) {
    if (!hash_move) return;
    for (Move* m = first; m < end; ++m)
        if (same_move(*m, hash_move)) *m |= bits;
}
