#include "board/position.h"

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
