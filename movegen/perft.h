// Perft: the number of legal move sequences of a given length, counted with
// the generators, make-move and the attack maps exactly as the search uses them.
#pragma once

#include "board/position.h"

// Every pseudo-legal move of colour C (evasions when in check).
template <Color C> Move* gen_pseudo_legal(Move* list);
// Makes m and tells whether the mover's king is safe; the caller unmakes m
// either way. The new record's attack sets are valid afterwards.
template <Color C> bool make_and_test(Move m);
// Legal move sequences of length depth (>= 1) from the current position.
template <Color C> uint64_t perft(int depth);
// The same count split by the legal root moves: each(move, count) for every
// one in generation order; returns the total.
template <Color C> uint64_t divide(int depth, void (*each)(Move, uint64_t));
