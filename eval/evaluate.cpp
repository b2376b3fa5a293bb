#include "eval/evaluate.h"

#include <bit>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "eval/attack_maps.h"
#include "eval/endgame.h"
#include "eval/material.h"
#include "eval/passed.h"
#include "eval/pawn_ending.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

constinit PER_THREAD int16_t move_gain[MOVE_GAIN_SIZE]{};
constinit PER_THREAD EvalCacheEntry eval_cache[EVAL_CACHE_SIZE]{};

void clear_eval_cache() { std::memset(eval_cache, 0, sizeof eval_cache); }
void clear_move_gain() { std::memset(move_gain, 0, sizeof move_gain); }

// A set-up position gets the record a search root needs. The evaluation's
// tables assume plausible counts: a broken position only gets the attack
// sets its warnings read.
static void evaluate_setup_position(bool broken) {
    if (broken)
        compute_attack_maps();
    else
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
}

void init_evaluation() {
    init_pawn_tables();
    init_material_table();
    init_psq_tables();
    evaluate_setup = evaluate_setup_position;
}

namespace {

// An entry read as one word: the score in the low 16 bits, key bits 16-63
// above, one compare for the match.
static_assert(std::endian::native == std::endian::little && sizeof(EvalCacheEntry) == 8);
uint64_t cache_word(const EvalCacheEntry& e) {
    uint64_t w;
    std::memcpy(&w, &e, sizeof w);
    return w;
}
bool cache_matches(const EvalCacheEntry& e, uint64_t key) { return ((cache_word(e) ^ key) >> 16) == 0; }
void store_in_cache(EvalCacheEntry& e, uint64_t key, int16_t score) {
    const uint64_t w = (key & ~uint64_t(0xffff)) | uint16_t(score);
    std::memcpy(&e, &w, sizeof w);
}

// Keeps the largest recent positional gain of a quiet move for the side that
// made it; a smaller gain lets the entry decay by one.
template <Color C> void update_move_gain(Move move) {
    if (move == 0) return;  // the null move, or a set-up without a parent
    const PositionInfo* prev = pos - 1;
    if (prev->lazy_margin != 0 || pos->captured != 0) return;
    // C is to move, so the other side made the move.
    int g =
        C == Black ? pos->positional_score - prev->positional_score : prev->positional_score - pos->positional_score;
    int16_t& e = gain_of(board.squares[move_to(move)], move);
    if (g > e)
        e = int16_t(std::min(g, 32767));  // the table holds 16 bits
    else if (g < e)
        --e;
}

template <Color C> void take_cached_score(const EvalCacheEntry& e, int material) {
    pos->lazy_margin = 0;
    pos->eval_score = int16_t(uint16_t(cache_word(e)));
    pos->positional_score = from_white<C>(pos->eval_score) - material;
}

// The top bit only gives an empty set a file to be on.
bool on_at_most_one_file(Bitboard pawns) { return (pawns & ~file_bb(file_of(lsb(pawns | bit(63))))) == 0; }

// A lone minor with its pawns on one file may be a fortress draw, which an
// estimate from the parent cannot see. Read from the board: the pawn entry
// may still be on its way from memory, and the estimate does not need it.
bool lone_minor_may_draw(uint8_t flags) {
    if (!(flags & (MAT_WHITE_LONE_MINOR | MAT_BLACK_LONE_MINOR))) return false;
    return ((flags & MAT_WHITE_LONE_MINOR) && on_at_most_one_file(pieces<White>(PAWN))) ||
        ((flags & MAT_BLACK_LONE_MINOR) && on_at_most_one_file(pieces<Black>(PAWN)));
}

// Estimates the score from the parent's positional score and the
// piece-square change of the move; stops when it is far outside the window.
template <Color C> bool early_exit(int32_t lo, int32_t hi, Move move, int material) {
    uint8_t flags = pos->eval_flags;
    // Set-up evaluates record 0, which has no parent (and uses the widest window).
    if (pos == ply_stack || (flags & MAT_KBNK) || lone_minor_may_draw(flags)) return false;
    const PositionInfo* prev = pos - 1;
    Square to = move_to(move), from = move_from(move);
    int piece = board.squares[to];
    PackedScore d = psq_table[piece][to] - psq_table[piece][from];
    if (pos->captured) d -= psq_table[pos->captured][to];
    int positional = prev->positional_score + blend_phase(d, phase_of(pos->material_index)) / 32;
    int s = from_white<C>(positional + material);
    // Wide enough not to overflow for any window.
    int64_t margin = 16 * int64_t(prev->lazy_margin);
    if (s <= -int64_t(lo) + margin && s >= -int64_t(hi) - margin) return false;
    pos->lazy_margin = uint8_t(prev->lazy_margin + 1);
    pos->eval_score = s;
    pos->positional_score = positional;
    compute_attack_maps();
    return true;
}

// The whole evaluation, White's view.
[[gnu::always_inline]] inline int full_score(MaterialInfo mat, PawnEntry* entry) {
    make_pawn_entry_current(entry);
    PackedScore w = pos->psq_score + entry->pawn_score;
    w += evaluate_pieces(entry);
    // Most positions have no passed pawn at all: no call for them.
    if (entry->white_passed_files | entry->black_passed_files) w += evaluate_passed_pawns(entry);
    uint8_t flags = pos->eval_flags;
    int o = scaled_score(mat.value, blend_phase(w, phase_of(pos->material_index)), mat.scale);
    o = apply_draw_factors(o, entry->white_draw_factor, entry->black_draw_factor);
    if (flags & MAT_KBNK) o = kbnk_corner(o);
    o = fifty_move_scale(o, pos->fifty_count);
    if (flags & (MAT_WHITE_LONE_MINOR | MAT_BLACK_LONE_MINOR)) o = lone_minor_draws(o);
    return o;
}

// The full evaluation's path, out of line, so that the paths ending in a
// cached score, an estimate or the pawn-ending evaluator keep nothing across
// a call: each ends in a jump to its last callee.
template <Color C> [[gnu::noinline]] void evaluate_fully(MaterialInfo mat, PawnEntry* entry, Move move) {
    int o = full_score(mat, entry);
    pos->eval_score = from_white<C>(o);
    pos->positional_score = o - mat.value;
    pos->lazy_margin = 0;
    store_in_cache(eval_cache_slot(pos->hash_key), pos->hash_key, int16_t(pos->eval_score));
    update_move_gain<C>(move);
}

template <Color C> [[gnu::always_inline]] inline void evaluate_side(MaterialInfo mat, PawnEntry* entry, int32_t lo,
                                                                    int32_t hi, Move move) {
    const EvalCacheEntry& cached = eval_cache_slot(pos->hash_key);
    if (cache_matches(cached, pos->hash_key)) {
        take_cached_score<C>(cached, mat.value);
        update_move_gain<C>(move);
        compute_attack_maps();
        return;
    }
    // The pawn-ending evaluator fills the whole record itself.
    if (phase_of(pos->material_index) == 0) return evaluate_pawn_ending<C>(mat.value, mat.scale, entry);
    if (early_exit<C>(lo, hi, move, mat.value)) return;
    evaluate_fully<C>(mat, entry, move);
}

// A set of pieces outside the material table: its lookup is a call, which
// the common path is spared.
template <Color C> [[gnu::noinline]] void evaluate_outside(PawnEntry* entry, int32_t lo, int32_t hi, Move move) {
    evaluate_side<C>(material_lookup_outside(), entry, lo, hi, move);
}

template <Color C> void evaluate_for(int32_t lo, int32_t hi, Move move) {
    PawnEntry* entry = pawn_entry_slot(pos->pawn_key);
    __builtin_prefetch(entry);
    if (material_outside_table()) [[unlikely]]
        return evaluate_outside<C>(entry, lo, hi, move);
    evaluate_side<C>(material_table_lookup(), entry, lo, hi, move);
}

}  // namespace

void evaluate(int32_t lo, int32_t hi, Move move) {
    if (board.side_to_move == White)
        evaluate_for<White>(lo, hi, move);
    else
        evaluate_for<Black>(lo, hi, move);
}
