// Staged move picker: hash move, captures by selection, killers, quiet moves
// by history, deferred losing captures; or the captures-and-checks sequences.
#include "movegen/picker.h"

#include "movegen/legality.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"
#include "movegen/see.h"

namespace {

// Takes the word at the read index, leaving the largest remaining word there.
inline Move select_largest(MovePicker& p) {
    // The caller must have seen a nonzero word at the read index. The terminating zero ends the
    // scan. With 5, 9, 7 the first swap gives 9, 5, 7 and 9 is returned, so a cutoff after a few
    // moves spares a full sort.
    Move* held = &p.moves[p.read_index++];
    for (Move* q = held + 1; *q; ++q)
        if (*q > *held) {
            const Move w = *q;
            *q = *held;
            *held = w;
        }
    return *held;
}

// Returns the next word of a plain list, staying on the end marker.
inline Move next_in_list(const Move* list, int& index) {
    const Move m = list[index];
    if (m) ++index;
    return m;
}

template <Color C> inline bool killer_ok(const MovePicker& p, uint16_t killer) {
    return killer && int(killer & MOVE_IDENTITY) != p.hash_move && !board.squares[move_to(killer)] &&
        move_possible<C>(killer);
}

template <Color C> inline bool hash_ok(const MovePicker& p) {
    return p.hash_move && move_possible<C>(Move(p.hash_move));
}

// Sorts the quiet list in place, largest first, without the killers and the
// hash move: their keys become padding, placed where the list then ends. Out
// of line, so that the keys' two kilobytes are not in every call's frame.
[[gnu::noinline]] void prepare_quiets(MovePicker& p, const Move* end) {
    const Move k1 = pos->killer1 & MOVE_IDENTITY, k2 = pos->killer2 & MOVE_IDENTITY, h = Move(p.hash_move);
    int32_t keys[RANK_LEAD + MAX_MOVES + RANK_TRAIL];
    const int count = int(end - p.moves);
    for (int i = 0; i < count; ++i) {
        const Move id = p.moves[i] & MOVE_IDENTITY;
        keys[RANK_LEAD + i] = id == k1 || id == k2 || id == h ? RANK_PAD_KEY : rank_key(p.moves[i]);
    }
    place_by_rank(keys, count, p.moves);
}

}  // namespace

template <Color C> Move next_move(MovePicker& p) {
    switch (p.stage) {
    case 0:
        p.stage = 1;
        if (hash_ok<C>(p)) return Move(p.hash_move);
        [[fallthrough]];
    case 1:
        gen_captures<C>(p.moves, men<Them<C>>());
        p.read_index = 0;
        p.stage = 2;
        [[fallthrough]];
    case 2:
        while (p.moves[p.read_index]) {
            const Move m = select_largest(p);
            if (int(m & MOVE_IDENTITY) == p.hash_move) continue;
            if ((m & CAPTURE_CLASS_MASK) || see_ok<C>(m)) return m;
            p.deferred[p.deferred_count++] = m;
        }
        p.stage = 3;
        if (killer_ok<C>(p, pos->killer1)) return pos->killer1;
        [[fallthrough]];
    case 3:
        p.stage = 4;
        if (killer_ok<C>(p, pos->killer2)) return pos->killer2;
        [[fallthrough]];
    case 4:
        prepare_quiets(p, gen_quiet<C>(p.moves));
        p.read_index = 0;
        p.stage = STAGE_QUIET;
        [[fallthrough]];
    case STAGE_QUIET:
        if (const Move m = next_in_list(p.moves, p.read_index)) return m;
        p.stage = 6;
        p.deferred[p.deferred_count] = 0;
        p.read_index = 0;
        [[fallthrough]];
    case 6: return next_in_list(p.deferred, p.read_index);

    case PICK_CAPTURES_CHECKS:
        p.stage = 8;
        if (hash_ok<C>(p)) return Move(p.hash_move);
        [[fallthrough]];
    case 8:
        gen_captures<C>(p.moves, p.targets);
        p.read_index = 0;
        p.stage = 9;
        [[fallthrough]];
    case 9:
        while (p.moves[p.read_index]) {
            const Move m = select_largest(p);
            if (int(m & MOVE_IDENTITY) != p.hash_move) return m;
        }
        p.read_index = 0;
        p.stage = 10;
        gen_checks<C>(p.moves, p.targets);
        [[fallthrough]];
    case 10:
    case PICK_PREPARED: return next_in_list(p.moves, p.read_index);

    case PICK_CAPTURES_CHECKS_GAINS:
        p.stage = 13;
        if (hash_ok<C>(p)) return Move(p.hash_move);
        [[fallthrough]];
    case 13:
        gen_captures<C>(p.moves, men<Them<C>>());
        p.read_index = 0;
        p.stage = 14;
        [[fallthrough]];
    case 14:
        while (p.moves[p.read_index]) {
            const Move m = select_largest(p);
            if (int(m & MOVE_IDENTITY) != p.hash_move) return m;
        }
        p.read_index = 0;
        p.stage = 15;
        gen_checks<C>(p.moves, men<Them<C>>());
        [[fallthrough]];
    case 15:
        if (const Move m = next_in_list(p.moves, p.read_index)) return m;
        p.read_index = 0;
        p.stage = STAGE_GAIN;
        gen_gain_moves<C>(p.gain_threshold, p.moves);
        [[fallthrough]];
    case STAGE_GAIN: return next_in_list(p.moves, p.read_index);
    }
    return 0;
}

template Move next_move<White>(MovePicker&);
template Move next_move<Black>(MovePicker&);
