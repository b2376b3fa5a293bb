#include "engine/root_copy.h"

#include <cstring>

#include "board/position.h"
#include "engine/root_state.h"

// The root as the main thread has set it up, for the helpers to copy: the
// board, the cleared records around the root and the repetition list.
constexpr int ROOT_RECORDS = 256;
struct RootCopy {
    Board board;
    PositionInfo records[ROOT_RECORDS];
    uint64_t rep_keys[REP_KEYS_SIZE];
    int rep_count;
    bool new_game;  // helpers clear their own tables as the new game did
};
static RootCopy root_copy;
// Tables the helpers are still to clear, as the main thread has cleared its
// own (a search that does not run tells them nothing).
static bool new_game_for_helpers = false;

void forget_helper_searches() { new_game_for_helpers = true; }

void publish_root() {
    root_copy.board = board;
    std::memcpy(root_copy.records, ply_stack, sizeof root_copy.records);
    std::memcpy(root_copy.rep_keys, rep_keys, sizeof root_copy.rep_keys);
    root_copy.rep_count = rep_count;
    root_copy.new_game = new_game_for_helpers;
    new_game_for_helpers = false;
}

void copy_root() {
    board = root_copy.board;
    std::memcpy(ply_stack, root_copy.records, sizeof root_copy.records);
    std::memcpy(rep_keys, root_copy.rep_keys, sizeof root_copy.rep_keys);
    rep_count = root_copy.rep_count;
    pos = ply_stack + 1;
    if (root_copy.new_game) forget_thread_searches();
}
