// The helper threads of a parallel search: each searches the same root with
// its own position and tables and shares only the transposition table. The
// main thread alone serves the protocol; helpers are parked between searches.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "platform/per_thread.h"

// What a helper shows the main thread while it searches.
struct HelperReport {
    std::atomic<uint64_t> nodes{0};
    std::atomic<uint64_t> tbhits{0};  // its answers from the Syzygy tables
    // Its last finished iteration, packed by pack_iteration; 0 = none yet.
    std::atomic<uint64_t> iteration{0};
};

// A root result: the best move, its score and the depth in half plies.
struct RootResult {
    Move move;
    int score, depth;
};

inline uint64_t pack_iteration(const RootResult& r) {
    return uint64_t(r.move) << 32 | uint64_t(uint16_t(r.score)) << 16 | uint16_t(r.depth);
}
inline RootResult unpack_iteration(uint64_t word) {
    return RootResult{Move(word >> 32), int16_t(word >> 16), int(word & 0xffff)};
}

// The "Threads" option, clamped to 1..MAX_SEARCH_THREADS. Called between
// searches; creates or ends helpers only when the count changes.
void set_search_threads(int threads);
int search_thread_count();

// What a helper does with a search: index counts helpers from 1.
using HelperWork = void (*)(int index, HelperReport& report);

// Wakes every helper to do its work on the root the main thread has published.
void start_helper_searches(HelperWork work);
// Raises the stop flag; the helpers leave their searches within a few
// moves each.
void stop_helper_searches();
// Returns once every helper is parked again, and lowers the flag. Nothing
// the helpers read may change before: the table, its age, the limits.
void await_parked_helpers();
// The nodes the helpers have counted in this search (exact once they are stopped).
uint64_t helper_node_total();
// The nodes of every thread: the main thread's own count and the helpers'.
uint64_t search_nodes();
// The answers from the Syzygy tables of every thread, likewise.
uint64_t search_tbhits();
// The result to play: a helper's finished iteration replaces the one held
// when it went deeper (up to max_depth half plies) and scored higher.
RootResult deepest_helper_result(RootResult held, int max_depth);
