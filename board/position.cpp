#include "board/position.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/output.h"

constinit PER_THREAD Board board{};
constinit PER_THREAD PositionInfo ply_stack[PLY_STACK_SIZE]{};
// A thread-local address is no constant, so the main thread's pointer is set
// at program start; a helper thread sets its own when it copies the root.
constinit PER_THREAD PositionInfo* pos = nullptr;
[[maybe_unused]] static const bool main_thread_pos_set = (pos = ply_stack, true);
constinit PER_THREAD uint64_t rep_keys[REP_KEYS_SIZE]{};
constinit PER_THREAD int rep_count = -1;

constinit PER_THREAD uint64_t nodes_white{};
constinit PER_THREAD uint64_t nodes_black{};
constinit PER_THREAD uint64_t nodes_null{};

constinit PER_THREAD uint16_t history[16][64]{};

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

void print_position_error(const char* text) {
    char line[96];
    std::snprintf(line, sizeof line, "error positional: %s", text);
    write_info_string(line);
}
