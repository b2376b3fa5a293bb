// Pawn structure evaluation, king shelter and the pawn cache.
#pragma once

#include "board/position.h"

// Everything that depends only on the pawns, the kings and the castling
// rights; cached by pawn_key. Aligned so that no entry of the cache spans
// two cache lines.
struct alignas(32) PawnEntry {
    uint64_t stored_key;
    uint8_t white_light_weight;  // weighted count of White pawns on light squares
    uint8_t white_dark_weight;
    uint8_t black_light_weight;
    uint8_t black_dark_weight;
    uint8_t white_passed_files;  // bit f: a White pawn on file f was scored as passed
    uint8_t black_passed_files;
    uint8_t white_draw_factor;  // 0..36 sixty-fourths of 100 taken off a White advantage
    uint8_t black_draw_factor;
    PackedScore white_shelter;  // opening half only
    PackedScore black_shelter;
    PackedScore pawn_score;  // White's view
    uint8_t white_pawn_files;
    uint8_t black_pawn_files;
    uint8_t open_files;
};
static_assert(sizeof(PawnEntry) == 32);

constexpr int PAWN_HASH_SIZE = 65536;  // 2 MB, indexed by the low 16 bits of pawn_key
// Each search thread has its own cache, on the heap: 2 MB is too much for a
// thread-local block that every thread would get whether it searches or not.
extern constinit PER_THREAD PawnEntry* PawnHash;

// Allocates and zeroes the calling thread's pawn cache (once per thread).
void init_pawn_hash();
void free_pawn_hash();
// Evaluation masks, king-shelter tables and the KPK tables.
void init_pawn_tables();

// Computes every field of the entry for the current board and record.
void evaluate_pawns(PawnEntry* entry);

inline PawnEntry* pawn_entry_slot(uint64_t pawn_key) { return &PawnHash[pawn_key & 0xffff]; }
// Makes the entry current: recomputes it when it belongs to another key.
inline PawnEntry* make_pawn_entry_current(PawnEntry* entry) {
    if (entry->stored_key != pos->pawn_key) evaluate_pawns(entry);
    return entry;
}
inline PawnEntry* current_pawn_entry() { return make_pawn_entry_current(pawn_entry_slot(pos->pawn_key)); }

// Shelter penalty (>= 0) of a colour C king standing on k, for the current pawns.
template <Color C> int king_shelter(Square k);
void build_shelter_tables();

// Colour views of an entry.
template <Color C> inline uint8_t passed_files(const PawnEntry* e) {
    return C == White ? e->white_passed_files : e->black_passed_files;
}
template <Color C> inline uint8_t pawn_files(const PawnEntry* e) {
    return C == White ? e->white_pawn_files : e->black_pawn_files;
}
template <Color C> inline uint8_t draw_factor(const PawnEntry* e) {
    return C == White ? e->white_draw_factor : e->black_draw_factor;
}
template <Color C> inline PackedScore shelter(const PawnEntry* e) {
    return C == White ? e->white_shelter : e->black_shelter;
}
template <Color C> inline int light_weight(const PawnEntry* e) {
    return C == White ? e->white_light_weight : e->black_light_weight;
}
template <Color C> inline int dark_weight(const PawnEntry* e) {
    return C == White ? e->white_dark_weight : e->black_dark_weight;
}
