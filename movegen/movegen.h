// Pseudo-legal move generators. Each appends to a caller's array, writes a
// terminating zero word and returns its address. The attack sets of the
// current record must be valid.
#pragma once

#include "board/position.h"

// [attacker code][victim code]: MVV/LVA order plus the capture class.
extern uint32_t capture_order[16][16];
void init_capture_order();

constexpr uint32_t CAPTURE_CLASS_MASK = 0x300000;  // bits 20-21
constexpr uint32_t CAPTURE_WINNING = 0x200000;
constexpr uint32_t CAPTURE_EVEN = 0x100000;

// Captures onto targets, en passant, queen promotions and checking knight promotions.
template <Color C> Move* gen_captures(Move* list, Bitboard targets);
// Non-captures (and the under-promotions gen_captures leaves out); not in check.
template <Color C> Move* gen_quiet(Move* list);
// Ordinary non-captures whose move_gain reaches threshold, sorted by gain.
template <Color C> Move* gen_gain_moves(int threshold, Move* list);
// Evasions of a check, destinations restricted to allowed.
template <Color C> Move* gen_evasions(Move* list, Bitboard allowed);
// Discovered and direct checks, destinations outside excluded.
template <Color C> Move* gen_checks(Move* list, Bitboard excluded);
