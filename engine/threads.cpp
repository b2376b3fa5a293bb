#include "engine/threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "board/interrupt.h"
#include "board/position.h"
#include "eval/pawns.h"
#include "search/table_probe.h"

namespace {

struct Helper {
    std::thread thread;
    HelperReport report;
    bool closing = false;  // under pool_lock
};

// Never destroyed: "quit" may end the process while helpers search, and a
// lock or a thread object torn down under them would be worse than none.
std::mutex& pool_lock = *new std::mutex;
std::condition_variable& wake = *new std::condition_variable;
std::condition_variable& parked = *new std::condition_variable;

Helper* helpers[MAX_SEARCH_THREADS];  // one slot spare: the main thread has none
int helper_count = 0;
uint64_t search_round = 0;  // under pool_lock: one more for every search started
int running = 0;  // under pool_lock: helpers not yet parked again
HelperWork search_work = nullptr;  // under pool_lock: what the round asks of the helpers

void helper_loop(Helper* self, int index, uint64_t seen) {
    init_pawn_hash();
    reset_history();
    std::unique_lock<std::mutex> lock(pool_lock);
    for (;;) {
        wake.wait(lock, [&] { return self->closing || search_round != seen; });
        if (self->closing) break;
        seen = search_round;
        const HelperWork work = search_work;
        lock.unlock();
        work(index, self->report);
        lock.lock();
        if (--running == 0) parked.notify_all();
    }
    lock.unlock();
    free_pawn_hash();
}

void end_last_helper() {
    Helper* h = helpers[--helper_count];
    {
        std::lock_guard<std::mutex> guard(pool_lock);
        h->closing = true;
    }
    wake.notify_all();
    h->thread.join();
    delete h;
}

// False when the system gives no more threads; the search then runs with
// those it has.
bool add_helper() {
    Helper* h = new Helper;
    uint64_t round;
    {
        std::lock_guard<std::mutex> guard(pool_lock);
        round = search_round;
    }
    try {
        h->thread = std::thread(helper_loop, h, helper_count + 1, round);
    } catch (const std::system_error&) {
        delete h;
        return false;
    }
    helpers[helper_count++] = h;
    return true;
}

}  // namespace

void set_search_threads(int threads) {
    if (threads < 1) threads = 1;
    if (threads > MAX_SEARCH_THREADS) threads = MAX_SEARCH_THREADS;
    while (helper_count > threads - 1) end_last_helper();
    while (helper_count < threads - 1)
        if (!add_helper()) break;
}

int search_thread_count() { return helper_count + 1; }

void start_helper_searches(HelperWork work) {
    if (helper_count == 0) return;
    {
        std::lock_guard<std::mutex> guard(pool_lock);
        for (int i = 0; i < helper_count; ++i) {
            helpers[i]->report.nodes.store(0, std::memory_order_relaxed);
            helpers[i]->report.tbhits.store(0, std::memory_order_relaxed);
            helpers[i]->report.iteration.store(0, std::memory_order_relaxed);
        }
        stop_search_threads.store(false, std::memory_order_relaxed);
        search_work = work;
        ++search_round;
        running = helper_count;
    }
    wake.notify_all();
}

void stop_helper_searches() {
    if (helper_count > 0) stop_search_threads.store(true, std::memory_order_relaxed);
}

void await_parked_helpers() {
    if (helper_count == 0) return;
    std::unique_lock<std::mutex> lock(pool_lock);
    parked.wait(lock, [] { return running == 0; });
    stop_search_threads.store(false, std::memory_order_relaxed);
}

// One of the helpers' counters summed over them.
static uint64_t helper_sum(std::atomic<uint64_t> HelperReport::*counter) {
    uint64_t total = 0;
    for (int i = 0; i < helper_count; ++i) total += (helpers[i]->report.*counter).load(std::memory_order_relaxed);
    return total;
}

uint64_t helper_node_total() { return helper_sum(&HelperReport::nodes); }

uint64_t search_nodes() { return nodes_white + nodes_black + nodes_null + helper_node_total(); }

uint64_t search_tbhits() { return tb_hits + helper_sum(&HelperReport::tbhits); }

RootResult deepest_helper_result(RootResult held, int max_depth) {
    for (int i = 0; i < helper_count; ++i) {
        const uint64_t word = helpers[i]->report.iteration.load(std::memory_order_relaxed);
        const RootResult r = unpack_iteration(word);
        if (word != 0 && r.depth <= max_depth && r.depth > held.depth && (r.score > held.score || held.move == 0))
            held = r;
    }
    return held;
}
