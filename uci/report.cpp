#include "uci/report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "platform/cpu.h"
#include "search/tt.h"
#include "engine/limits.h"
#include "engine/root.h"
#include "uci/move_text.h"
#include "platform/output.h"
#include "uci/position_cmd.h"
#include "engine/threads.h"

// The longest line a walk may produce: 251 moves of up to five letters.
constexpr int PV_TEXT_SIZE = 256 * 6 + 8;
constexpr int MAX_PV_KEYS = 256;

static char pv_text[PV_TEXT_SIZE];
static char score_buffer[24];  // shared with the ponder move's text
static char line_buffer[PV_TEXT_SIZE + 256];

void emit_line(const char* text) {
    if (!detached_search) write_line(text);
}

static uint64_t node_total() { return nodes_white + nodes_black + nodes_null + helper_node_total(); }

// One more than the deepest ply written since the search cleared the
// records above the root.
static int selective_depth() {
    int n = 1;
    while (n < PLY_STACK_SIZE - 2 && ply_stack[1 + n].hash_key != 0) ++n;
    return n;
}

static bool move_possible_now(Move m) {
    return board.side_to_move == White ? move_possible<White>(m) : move_possible<Black>(m);
}

static bool key_seen(const uint64_t* keys, int count, uint64_t key) {
    for (int i = 0; i < count; ++i)
        if (keys[i] == key) return true;
    return false;
}

static Move pv_table_move(uint64_t key) {
    const PvEntry* entry = pv_bucket(key);
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const PvEntry e = load_entry(entry + i);
        if (e.key == key) return e.move;
    }
    return 0;
}

// Plays the principal variation from its first move on out of the PV
// table, writes its text and takes it back; the line of the best move also
// gives the ponder move. The walk ends at a repetition, a missing or
// impossible entry, or after 250 positions. No first move gives an empty
// text.
static void walk_principal_variation(Move first, bool gives_ponder) {
    // A reply found for an earlier best move is no reply to this one.
    if (gives_ponder) ponder_move = 0;
    pv_text[0] = '\0';
    if (first == 0) return;
    uint64_t keys[MAX_PV_KEYS];
    int key_count = 0;
    keys[key_count++] = pos->hash_key;
    char* out = pv_text;
    Move played[MAX_PV_KEYS];
    int count = 0;
    Move m = first;
    for (;;) {
        move_to_text(m, out);
        out += std::strlen(out);
        *out++ = ' ';
        play_move_uncounted(m);
        played[count++] = m;
        if (count == 2 && gives_ponder) ponder_move = m;
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        if (key_seen(keys, key_count, pos->hash_key)) break;
        keys[key_count++] = pos->hash_key;
        m = pv_table_move(pos->hash_key);
        if (m == 0 || !move_possible_now(m) || key_count > 250) break;
    }
    out[-1] = '\0';
    while (count > 0) undo_last_move(played[--count]);
}

// Processor load in tenths of a percent over a span of wall time.
static unsigned cpu_load(uint64_t cpu, int64_t span) {
    if (cpu_count == 0 || span <= 0) return 0;
    double load = 1000.0 * double(cpu) / (double(span) * double(cpu_count));
    return unsigned(load);
}

static uint64_t nodes_per_second(uint64_t nodes, int64_t ms) { return ms == 0 ? 0 : nodes / uint64_t(ms) * 1000; }

// " cpuload N" once per search, on the first full line after 0.2 s;
// otherwise the empty text.
static const char* cpuload_text(int64_t elapsed) {
    static char text[24];
    text[0] = '\0';
    if (report_cpuload && elapsed > 200000) {
        uint64_t cpu = process_cpu_time_us() - uint64_t(cpu_mark);
        std::snprintf(text, sizeof text, " cpuload %u", cpu_load(cpu, elapsed));
        report_cpuload = false;
    }
    return text;
}

// The full line of a principal variation; multipv 0 leaves the field out.
// The pv runs to the end of the line in every client, so it comes last and
// the cpuload before it.
static void print_full_line(int multipv, Move first, int depth, int64_t elapsed, int alpha, int score, int beta) {
    uint64_t nodes = node_total();
    int seldepth = selective_depth();
    int64_t ms = elapsed / 1000;
    walk_principal_variation(first, multipv <= 1);
    char multipv_text[24] = "";
    if (multipv > 0) std::snprintf(multipv_text, sizeof multipv_text, " multipv %d", multipv);
    std::snprintf(line_buffer, sizeof line_buffer,
                  "info depth %d seldepth %d%s score %s %s time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64
                  " hashfull %d%s%s%s",
                  depth / 2, seldepth, multipv_text, score_text(score), bound_text(score, alpha, beta), uint64_t(ms),
                  nodes, nodes_per_second(nodes, ms), tt_hashfull(), cpuload_text(elapsed), pv_text[0] ? " pv " : "",
                  pv_text);
    emit_line(line_buffer);
}

void report_line(int64_t elapsed, int alpha, int score, int beta) {
    print_full_line(0, best_move, best_depth, elapsed, alpha, score, beta);
}

void report_multipv_line(int multipv, Move first, int depth, int score, int64_t elapsed) {
    print_full_line(multipv, first, depth, elapsed, -32767, score, 32767);
}

void report_time(int64_t elapsed) {
    uint64_t nodes = node_total();
    int64_t ms = elapsed / 1000;
    uint64_t cpu = process_cpu_time_us() - uint64_t(cpu_mark);
    std::snprintf(line_buffer, sizeof line_buffer,
                  "info time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64 " hashfull %d cpuload %u", uint64_t(ms),
                  nodes, nodes_per_second(nodes, ms), tt_hashfull(), cpu_load(cpu, elapsed - last_report_time));
    emit_line(line_buffer);
    cpu_mark += int64_t(cpu);
    last_report_time = elapsed;
}

// UCI's null move when there is none; no ponder word without a ponder move.
void report_bestmove() {
    char best_text[8];
    move_to_text(best_move, best_text);
    if (ponder_move == 0) {
        std::snprintf(line_buffer, sizeof line_buffer, "bestmove %s", best_text);
    } else {
        move_to_text(ponder_move, score_buffer);
        std::snprintf(line_buffer, sizeof line_buffer, "bestmove %s ponder %s", best_text, score_buffer);
    }
    emit_line(line_buffer);
}

const char* score_text(int score) {
    if (score > MATE_THRESHOLD)
        std::snprintf(score_buffer, sizeof score_buffer, "mate %d", (30001 - score) / 2);
    else if (score < -MATE_THRESHOLD)
        std::snprintf(score_buffer, sizeof score_buffer, "mate %d", (-30000 - score) / 2);
    else
        std::snprintf(score_buffer, sizeof score_buffer, "cp %d", score);
    return score_buffer;
}

const char* bound_text(int score, int alpha, int beta) {
    if (score <= alpha) return "upperbound";
    if (score >= beta) return "lowerbound";
    return "";
}
