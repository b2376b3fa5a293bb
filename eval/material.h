// The material table: value, scale and flags of every reachable set of piece counts.
#pragma once

#include "board/position.h"
#include "board/score_tables.h"

// One entry per mixed-radix signature of the twelve piece counts.
constexpr int MATERIAL_TABLE_SIZE = 419904;  // 46656 * 9

// eval_flags bits besides the two permission bits of board/score_tables.h.
constexpr uint8_t MAT_ENDING_MASK = 0x1c;  // ending code in bits 2-4
constexpr uint8_t MAT_WHITE_LONE_MINOR = 0x20;
constexpr uint8_t MAT_BLACK_LONE_MINOR = 0x40;
constexpr uint8_t MAT_KBNK = 0x80;

// Ending codes, read with ending_code().
constexpr int ENDING_NONE = 0;
constexpr int ENDING_QUEENS = 1;
constexpr int ENDING_ROOKS = 2;
constexpr int ENDING_BISHOPS_SAME = 3;
constexpr int ENDING_BISHOPS_OPPOSITE = 4;
constexpr int ENDING_KNIGHTS = 5;
constexpr int ENDING_KNIGHT_BISHOP = 6;
constexpr int ENDING_ONE_PAWN = 7;

constexpr int ending_code(uint8_t flags) { return (flags & MAT_ENDING_MASK) >> 2; }

// Own permission bit of colour C (it still has a knight, bishop, rook or queen).
template <Color C> constexpr uint8_t mat_pieces_bit() { return C == White ? MAT_WHITE_PIECES : MAT_BLACK_PIECES; }
// Colour C's lone-minor bit.
template <Color C> constexpr uint8_t mat_lone_minor_bit() {
    return C == White ? MAT_WHITE_LONE_MINOR : MAT_BLACK_LONE_MINOR;
}

inline int phase_of(MaterialIndex m) { return int(m & 0xff); }

struct MaterialEntry {
    int16_t value;  // White's view, already multiplied by the draw scale
    uint8_t scale;  // 1/128 of the whole evaluation
    uint8_t flags;  // eval_flags
};
extern MaterialEntry material_table[MATERIAL_TABLE_SIZE];

// Fills every entry; called once at start-up.
void init_material_table();

struct MaterialInfo {
    int value;  // White's view
    int scale;  // 1/128
};
// The lookup for a signature marked outside the table (or too large for it).
MaterialInfo material_lookup_outside();

// The outside bit makes the word too large for the table, and so does the
// signature of a set-up position with more than eight pawns a side.
inline bool material_outside_table() { return pos->material_index >= MaterialIndex(MATERIAL_TABLE_SIZE) << 8; }
// The lookup of a signature within the table; writes eval_flags.
inline MaterialInfo material_table_lookup() {
    const MaterialEntry& e = material_table[pos->material_index >> 8];
    pos->eval_flags = e.flags;
    return {e.value, e.scale};
}

// Material value and scale of the current position; writes eval_flags and may
// clear MATERIAL_OUTSIDE of the current record.
inline MaterialInfo material_lookup() {
    if (material_outside_table()) [[unlikely]]
        return material_lookup_outside();
    return material_table_lookup();
}

// Simple material count from the bitboards, for sets the table cannot hold.
int material_fallback();
