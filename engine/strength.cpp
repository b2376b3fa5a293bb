#include "engine/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "board/position.h"
#include "engine/hooks.h"
#include "engine/limits.h"
#include "engine/move_appeal.h"
#include "engine/multipv.h"
#include "engine/root_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "platform/clock.h"

bool strength_limited = false;

namespace {

// Nodes (counted as for one line) are interpolated on a logarithmic scale,
// the error and the attention linearly.
struct Anchor {
    int elo;
    double nodes;
    int error;
    int attention;
};
// Calibrated by games against another engine's own strength limit at
// 10 s + 0.1 s; the top rating is the full engine.
constexpr Anchor ANCHORS[] = {
    {WEAK_PLAYER_ELO, 60, 200, 100}, {1500, 133, 80, 100}, {2000, 16000, 0, 100}, {MAX_ELO, 1000000, 0, 100}};
// Below: the weak player, calibrated by games of each level against the
// next, from 1320 down (tools/level_ladder.py). The top anchor plays as
// 1320 above does.
constexpr Anchor WEAK_ANCHORS[] = {
    {MIN_ELO, 24, 411, 32}, {800, 37, 311, 64}, {1200, 57, 213, 95}, {WEAK_PLAYER_ELO, 60, 150, 99}};

template <int N> StrengthSetting interpolate(const Anchor (&anchors)[N], int elo) {
    int i = 1;
    while (i < N - 1 && anchors[i].elo < elo) ++i;
    const Anchor& low = anchors[i - 1];
    const Anchor& high = anchors[i];
    double t = double(elo - low.elo) / double(high.elo - low.elo);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double nodes = std::exp(std::log(low.nodes) * (1 - t) + std::log(high.nodes) * t);
    return {uint64_t(nodes), int(low.error + (high.error - low.error) * t),
            int(low.attention + (high.attention - low.attention) * t)};
}

// Lines searched when a move is to be chosen with an error, and what they
// cost over one line at the same depth.
constexpr int ERROR_LINES = 4;
constexpr uint64_t ERROR_LINES_COST = 3;
// A weak player looks at every move; one shallow iteration over them all
// costs this many times one line's.
constexpr uint64_t ALL_LINES_COST = 25;

// An iteration within the budget may still run far past it on a bad
// ordering; then the search stops inside it.
constexpr uint64_t INSIDE_ITERATION_FACTOR = 8;

StrengthSetting active{0, 0, 100};
uint64_t node_budget = 0;
int64_t hold_time = 0;  // since limit_start; 0 = none

uint64_t random_state = 0;

// xorshift64*: plenty for choosing moves, seeded by the clock once.
uint64_t next_random() {
    if (random_state == 0) random_state = uint64_t(now_us()) * 0x9E3779B97F4A7C15ULL | 1;
    random_state ^= random_state >> 12;
    random_state ^= random_state << 25;
    random_state ^= random_state >> 27;
    return random_state * 0x2545F4914F6CDD1DULL;
}

// With a seed, each search's choice follows from the seed and the position alone.
void seed_choices() {
    if (strength_seed != 0) random_state = ((uint64_t(strength_seed) * 0x9E3779B97F4A7C15ULL) ^ pos->hash_key) | 1;
}

bool weighs_attention() { return active.attention < 100; }

// True with the given chance in percent.
bool chance(int percent) { return int(next_random() % 100) < percent; }

// The lines a weak player notices: each one's chance of being overlooked
// shrinks by its salience. Returns their number, at least one.
int noticed_lines(RootLine* shown, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const int overlooked =
            (100 - active.attention) * (100 - move_appeal(shown[i].move, shown[i].score).salience) / 100;
        if (!chance(overlooked)) shown[kept++] = shown[i];
    }
    return kept > 0 ? kept : count;
}

}  // namespace

int rated_elo() {
    if (limit_strength) return strength_elo;
    return MIN_ELO + skill_level * (MAX_ELO - MIN_ELO) / MAX_SKILL_LEVEL;
}

StrengthSetting strength_setting(int elo) {
    return elo < WEAK_PLAYER_ELO ? interpolate(WEAK_ANCHORS, elo) : interpolate(ANCHORS, elo);
}

void start_strength_limit() {
    const int elo = rated_elo();
    strength_limited = elo < MAX_ELO;
    const TimeBudget& t = limits.time;
    const bool clock_only = !t.search_unlimited && limits.max_depth == 255 && limits.node_limit == NODES_UNSET;
    hold_time = strength_limited && clock_only && !pondering ? std::min(t.soft_limit / 2, t.hard_limit) : 0;
    if (!strength_limited) return;
    active = strength_setting(elo);
    node_budget = active.nodes * (weighs_attention() ? ALL_LINES_COST : active.error > 0 ? ERROR_LINES_COST : 1);
    seed_choices();
}

int strength_lines() {
    if (!strength_limited || active.error <= 0) return 1;
    return weighs_attention() ? MAX_MULTIPV : ERROR_LINES;
}

bool strength_budget_spent(int d) {
    if (!strength_limited) return false;
    // Every thread's nodes: the budget stands for a strength, not for one thread's work.
    return search_nodes() >= (d > 0 ? node_budget : INSIDE_ITERATION_FACTOR * node_budget);
}

void hold_weakened_answer() {
    if (hold_time == 0) return;
    // The helpers' work would only heat the machine now.
    stop_helper_searches();
    while (now_us() - limit_start < hold_time) {
        protocol().serve_input(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void choose_weakened_move() {
    RootLine shown[MAX_MULTIPV];
    int count = collect_lines(shown);
    if (count < 2 || active.error <= 0) return;
    if (weighs_attention()) count = noticed_lines(shown, count);
    int chosen = 0;
    int64_t best_value = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        const int natural = weighs_attention() ? move_appeal(shown[i].move, shown[i].score).natural : 0;
        const int64_t value = int64_t(shown[i].score) + natural + int64_t(next_random() % uint64_t(active.error + 1));
        if (value > best_value) {
            best_value = value;
            chosen = i;
        }
    }
    if (shown[chosen].move == best_move) return;
    best_move = shown[chosen].move;
    best_score = shown[chosen].score;
}
