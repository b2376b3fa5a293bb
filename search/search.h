// The node routines below the root. Each is one template on the colour to
// move; scores are from that side's view, depths in half plies.
#pragma once

#include "board/types.h"

constexpr int MATE = 30000;
// Scores beyond this are mates, shown as mates in moves.
constexpr int MATE_THRESHOLD = 28976;
constexpr int ZERO_WINDOW_CLAMP = 29999;
constexpr int MATE_THRESHOLD_SEARCH = -25000;
constexpr int NOTHING_SEARCHED = -32750;

template <Color C> int pv_node(int alpha, int beta, int depth, int in_check);
template <Color C> int pv_qsearch(int alpha, int beta, int qdepth);
template <Color C> int pv_qsearch_check(int alpha, int beta, int qdepth);
template <Color C> int cut_node(int value, int depth);
template <Color C> int cut_node_check(int value, int depth);
template <Color C> int all_node(int value, int depth);
template <Color C> int all_node_check(int value, int depth);
template <Color C> int low_node(int value, int depth);
template <Color C> int low_node_check(int value, int depth);
template <Color C> int qsearch(int value, int qdepth);
template <Color C> int qsearch_check(int value, int qdepth);
template <Color C> int exclusion_node(int value, int depth, Move move);
template <Color C> int exclusion_node_check(int value, int depth, Move move);

// Zero-window test of a later move at depth n > 1, from colour C's view:
// does it beat alpha?
template <Color C> int zero_window_reply(int alpha, int n, bool check) {
    constexpr Color O = Them<C>;
    if (check) return n > 7 ? -cut_node_check<O>(-alpha, n) : -low_node_check<O>(-alpha, n);
    return n > 7 ? -cut_node<O>(-alpha, n) : -low_node<O>(-alpha, n);
}

int null_move_depth(int depth, int margin);

// Set for analysis (no clock and no move time): exact table entries then
// never cut a principal-variation node short, so the line shown is searched.
extern bool search_unlimited;
