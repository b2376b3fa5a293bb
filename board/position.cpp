#include "board/position.h"

#include <algorithm>
#include <cstring>

Board board;
PositionInfo ply_stack[PLY_STACK_SIZE];
PositionInfo* pos = ply_stack;
uint64_t rep_keys[REP_KEYS_SIZE];
int rep_count = -1;

uint64_t nodes_white;
uint64_t nodes_black;
uint64_t nodes_null;

uint16_t history[16][64];

void reset_history() {
    for (auto& row : history)
        for (auto& h : row) h = 2048;
}

void rebase_ply_stack() {
    const int keep = std::min(int(pos->fifty_count), int(pos - ply_stack));
    std::memmove(ply_stack, pos - keep, (keep + 1) * sizeof(PositionInfo));
    pos = ply_stack + keep;
    load_repetition_keys(ply_stack, pos);
}

void load_repetition_keys(const PositionInfo* first, const PositionInfo* last) {
    rep_count = -1;
    for (const PositionInfo* p = first; p <= last; ++p) rep_keys[++rep_count] = p->hash_key;
}
