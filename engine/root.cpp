#include "engine/root.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/interrupt.h"
#include "board/makemove.h"
#include "eval/attack_maps.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/commands.h"
#include "engine/limits.h"
#include "uci/go.h"
#include "uci/move_text.h"
#include "engine/multipv.h"
#include "uci/position_cmd.h"
#include "uci/report.h"
#include "engine/threads.h"
#include "engine/strength.h"

bool searching = false;
int64_t search_start, limit_start, cpu_mark;
Move ponder_move;
int previous_search_depth = 1000;
bool instant_allowed = false;
bool detached_search = false;
constinit PER_THREAD std::jmp_buf abort_point{};
constinit PER_THREAD Move best_move{};
constinit PER_THREAD int best_score{}, best_depth{};
constinit PER_THREAD int previous_score = -30000;
constinit PER_THREAD bool easy_move{}, score_dropped{}, fail_high_seen{};

// Legal root moves in search order; the upper half of each word is its
// ordering key.
static constinit PER_THREAD Move root_moves[MAX_MOVES]{};

// 0 on the main thread; helpers count from 1. Helpers print nothing, never
// poll and never take the instant answer.
static constinit PER_THREAD int helper_index = 0;
// A helper's slot for what it shows the main thread.
static constinit PER_THREAD HelperReport* own_report = nullptr;

// Values used only to order captures at the root, by piece kind.
constexpr int ROOT_PIECE_VALUE[8] = {0, 1, 3, 0, 3, 3, 5, 9};

constexpr int ROOT_INFINITY = 30000;
constexpr int SEARCH_DEPTH_LIMIT = 250;  // half plies

void undo_last_move(Move m) {
    if (board.side_to_move == White)
        unmake_move<Black>(m);
    else
        unmake_move<White>(m);
}

static int64_t since_start() { return now_us() - search_start; }

// The new-best line is printed only where a user can follow it: in
// analysis, or once the iterations are deep enough for the time at hand.
static bool reports_new_best(int depth) {
    return search_unlimited || (depth >= 11 && depth <= 70 && soft_limit > 500000) ||
           (depth >= 19 && depth <= 70 && soft_limit > 50000) || (depth > 70 && soft_limit > 30000000);
}

// Stable descending sort on the upper 16 bits, so that moves of equal key
// keep the order of the previous iteration.
static void sort_by_key(Move* list, int count) {
    for (int i = count - 2; i >= 0; --i) {
        Move m = list[i];
        int j = i + 1;
        for (; j < count && (list[j] >> 16) > (m >> 16); ++j) list[j - 1] = list[j];
        list[j - 1] = m;
    }
}

// The zero-window test of a later root move against alpha.
template <Color C> static int zero_window(int value, int depth, int checked) {
    if (checked) return depth > 7 ? cut_node_check<C>(value, depth) : low_node_check<C>(value, depth);
    return depth > 7 ? cut_node<C>(value, depth) : low_node<C>(value, depth);
}

// A new best move of the first line: the driver's result, reported where a
// user can follow it (with one line only; MultiPV shows whole iterations).
static void new_best_move(Move m, int score, int depth, int alpha0, int beta) {
    best_move = m;
    best_score = score;
    best_depth = depth;
    if (helper_index == 0 && line_count == 1 && reports_new_best(depth))
        report_line(since_start(), alpha0, score < beta ? score : beta, beta);
    score_dropped = score < previous_score - 25;
    if (score_dropped) easy_move = false;
}

// One pass over the root moves from moves on. The first line (First) is the
// search's own: it sets best_move and the stop flags and prints progress; a
// further line of MultiPV writes only its line record.
template <Color C, bool First> static int root_search(Move* moves, int alpha, int beta, int depth, RootLine* line) {
    if (beta > ROOT_INFINITY) beta = ROOT_INFINITY;
    if (alpha < -ROOT_INFINITY) alpha = -ROOT_INFINITY;
    const int alpha0 = alpha;
    if (First && helper_index == 0 && depth >= 9 && depth <= 70 && soft_limit > 500000) {
        char text[32];
        std::snprintf(text, sizeof text, "info depth %d", depth / 2);
        emit_line(text);
    }
    int count = 0;
    for (; moves[count]; ++count) moves[count] &= MOVE_IDENTITY;

    int best = NOTHING_SEARCHED;
    for (int i = 0; i < count; ++i) {
        const Move m = moves[i];
        make_move<C>(m);
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, m);
        // A checking move loses one half ply less.
        const int gives_check = checkers_of<Them<C>>(pos) != 0;
        const int new_depth = depth + gives_check - 2;
        if (First && helper_index == 0 && depth > 18 && since_start() > 4000000) {
            char text[64], move_text[8];
            std::snprintf(text, sizeof text, "info currmove %s currmovenumber %d", move_to_text(m, move_text), i + 1);
            emit_line(text);
        }
        int score;
        if (depth <= 2 || best == NOTHING_SEARCHED) {
            score = -pv_node<Them<C>>(-beta, -alpha, new_depth, gives_check);
        } else {
            score = -zero_window<Them<C>>(-alpha, new_depth, gives_check);
            if (score > alpha) {
                if (First) {
                    fail_high_seen = true;
                    easy_move = false;
                }
                score = -pv_node<Them<C>>(-alpha - 1, -alpha, new_depth, gives_check);
                if (score > alpha) score = -pv_node<Them<C>>(-beta, -alpha, new_depth, gives_check);
            }
            if (score <= alpha) score = alpha;
        }
        unmake_move<C>(m);

        // Every move that did not raise alpha shares the key of alpha0.
        const int key = score > alpha ? score : alpha0;
        moves[i] = m | Move((key - 32768) & 0xffff) << 16;
        if (score > best) {
            best = score;
            if (score > alpha) {
                if (First) new_best_move(m, score, depth, alpha0, beta);
                else *line = RootLine{m, score, depth};
            }
        }
        if (score > alpha) {
            alpha = score;
        } else if (First && i == 0) {
            score_dropped = true;
            easy_move = false;
        }
        if (score >= beta) break;
    }
    sort_by_key(moves, count);
    if (First) best_depth = depth;
    return best;
}

struct HashAdvice {
    Move exact_move, hash_move;
    int exact_depth, exact_score, hash_depth;
};

static HashAdvice probe_root() {
    HashAdvice advice{};
    const TransEntry* entry = tt_bucket(pos->hash_key);
    const uint32_t key_high = uint32_t(pos->hash_key >> 32);
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const TransEntry e = load_entry(entry + i);
        if (e.key_high != key_high) continue;
        if (e.flags & TT_EXACT) {
            advice.exact_move = e.move;
            advice.exact_depth = e.lower_depth;
            advice.exact_score = e.upper_score;
        }
        if (e.move != 0 && e.lower_depth > advice.hash_depth) {
            advice.hash_move = e.move;
            advice.hash_depth = e.lower_depth;
        }
    }
    return advice;
}

// The previous search's move, still stored as exact and deep enough, is
// played without a new search when a reduced search shows every other move
// more than 50 worse. Returns true when it was taken.
template <Color C> static bool instant_answer(const HashAdvice& a, bool checked) {
    if (a.exact_depth < previous_search_depth - 6 || !instant_allowed || a.exact_move != a.hash_move ||
        a.exact_move == 0 || previous_search_depth < 18 || !move_possible<C>(a.exact_move) ||
        a.exact_score < -24999 || a.exact_score > 24999 || search_unlimited || pondering || search_move_count > 0)
        return false;
    best_depth = a.exact_depth;
    best_score = a.exact_score;
    best_move = a.exact_move;
    instant_allowed = false;
    const int value = a.exact_score - 50;
    const int depth = previous_search_depth - 6;
    const int v = checked ? exclusion_node_check<C>(value, depth, a.exact_move)
                           : exclusion_node<C>(value, depth, a.exact_move);
    return v < value;
}

// Keeps the generated moves that do not leave the own king attacked, with
// captures keyed by victim and attacker and a quiet hash move in front.
template <Color C> static int build_root_moves(const Move* generated, Move hash_move) {
    int count = 0;
    for (const Move* g = generated; *g; ++g) {
        const Move m = *g & MOVE_IDENTITY;
        make_move<C>(m);
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        const bool legal = !in_check<C>(pos);
        unmake_move<C>(m);
        if (legal) root_moves[count++] = m;
    }
    root_moves[count] = 0;
    for (int i = 0; i < count; ++i) {
        Move& m = root_moves[i];
        // A Chess960 king may castle onto its own rook's square: no capture.
        const int victim = move_special(m) == move_special(MOVE_CASTLE) ? int(EMPTY) : board.squares[move_to(m)];
        if (victim != EMPTY) {
            const int attacker = board.squares[move_from(m)];
            const int key = 16 * ROOT_PIECE_VALUE[piece_kind(victim)] - ROOT_PIECE_VALUE[piece_kind(attacker)] + 0xff00;
            m |= Move(key) << 16;
        }
        if (m == hash_move) m |= 0xffff0000u;
    }
    // Descending on the whole word: captures by key, then quiet moves.
    for (int i = 1; i < count; ++i) {
        Move m = root_moves[i];
        int j = i;
        for (; j > 0 && root_moves[j - 1] < m; --j) root_moves[j] = root_moves[j - 1];
        root_moves[j] = m;
    }
    return count;
}

// With "searchmoves" only the listed root moves are searched, in the order
// they have; a list naming no legal move restricts nothing.
static int restrict_root_moves(int count) {
    if (search_move_count == 0) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (move_listed(search_moves, search_move_count, root_moves[i] & MOVE_IDENTITY))
            root_moves[kept++] = root_moves[i];
    if (kept == 0) return count;
    root_moves[kept] = 0;
    return kept;
}

// One aspiration-window iteration: a narrow window around the last score,
// widened on the failing side by a growing step until the score lies inside.
// score is the line's score (best_score for the first line), which the root
// search also writes.
template <Color C, bool First> static void aspiration_search(Move* moves, int depth, int& score, RootLine* line) {
    int alpha = score - 8, beta = score + 8, delta = 8;
    if (alpha < -25000) alpha = -ROOT_INFINITY;
    if (beta > 25000) beta = ROOT_INFINITY;
    for (;;) {
        const int v = root_search<C, First>(moves, alpha, beta, depth, line);
        if (v <= alpha) {
            alpha -= delta;
            score = alpha;
        } else if (v >= beta) {
            beta += delta;
            score = beta;
        } else {
            return;
        }
        delta += delta / 2;
    }
}

// Helpers differ from the main thread only in where they start: every
// second one a ply deeper. The threads soon finish their iterations
// together, as the first to finish hands the others its results through
// the table. Helpers that spread over the depths again, or that reduced
// late quiet moves less, played no better.
static int first_depth() { return helper_index % 2 == 1 ? 4 : 2; }

// One line at one depth: the full window while shallow or around mates,
// else an aspiration window around the line's last score.
template <Color C, bool First> static void search_line(Move* moves, int depth, int& score, RootLine* line) {
    if (depth < 14 || score < -25000 || score > 25000)
        root_search<C, First>(moves, -ROOT_INFINITY, ROOT_INFINITY, depth, line);
    else
        aspiration_search<C, First>(moves, depth, score, line);
}

// Lines 2 and on of a MultiPV iteration, each over the root moves that the
// lines before it did not take, with an aspiration window around its own
// score of the last iteration. They leave the stop flags to the first line.
template <Color C> static void search_further_lines(int depth) {
    current_lines[0] = RootLine{best_move, best_score, depth};
    lines_done = 1;
    for (int i = 1; i < line_count; ++i) {
        RootLine& line = current_lines[i];
        line = RootLine{0, i < previous_count ? previous_lines[i].score : current_lines[i - 1].score, depth};
        search_line<C, false>(root_moves + i, depth, line.score, &line);
        // The root search sorted the line's best move to its front.
        line.move = root_moves[i] & MOVE_IDENTITY;
        lines_done = i + 1;
    }
    finish_iteration_lines(root_moves);
    if (reports_new_best(depth)) report_lines(since_start());
}

template <Color C> static void iterate() {
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    const bool root_in_check = (attacks_by<Them<C>>(pos) & pieces<C>(KING)) != 0;
    Move generated[MAX_MOVES];
    if (root_in_check) {
        gen_evasions<C>(generated, ~Bitboard(0));
    } else {
        Move* end = gen_captures<C>(generated, men<Them<C>>());
        gen_quiet<C>(end);
    }
    const HashAdvice advice = probe_root();
    // Several lines ask for more than the instant answer has. Helpers search
    // one line and leave the lines' records to the main thread.
    const int lines_wanted = multipv_option < strength_lines() ? strength_lines() : multipv_option;
    if (helper_index == 0) {
        if (lines_wanted == 1 && instant_answer<C>(advice, root_in_check)) return;
        instant_allowed = true;
    }

    const int count = restrict_root_moves(build_root_moves<C>(generated, advice.hash_move));
    if (count == 0) {
        best_score = root_in_check ? -MATE : 0;
        best_move = 0;
        best_depth = 0;
        return;
    }
    if (helper_index == 0) start_lines(count < lines_wanted ? count : lines_wanted);
    for (int depth = first_depth(); depth <= SEARCH_DEPTH_LIMIT; depth += 2) {
        score_dropped = false;
        fail_high_seen = false;
        if (helper_index == 0) lines_done = 0;
        search_line<C, true>(root_moves, depth, best_score, nullptr);
        // A single legal move, or one that outscored the next by 200 at the
        // first iteration, is an easy move.
        if (depth == 2) easy_move = root_moves[1] == 0 || root_moves[0] - root_moves[1] >= 0xc80000u;
        if (helper_index == 0 && line_count > 1) search_further_lines<C>(depth);
        previous_score = best_score;
        if (helper_index == 0)
            poll(depth / 2);
        else
            own_report->iteration.store(pack_iteration({best_move, best_score, depth}), std::memory_order_relaxed);
    }
}

// Analysis with neither a clock, a move time, a depth, a node count nor a
// mate to find: "go infinite" and a bare "go".
static bool analysing() {
    return search_unlimited && hard_limit == TIME_UNSET && max_depth == 255 && node_limit == NODES_UNSET &&
           mate_goal > MATE;
}

void await_release() {
    while (pondering || analysing()) read_and_dispatch();
}

bool position_unsearchable() {
    if (position_broken) return true;
    compute_attack_maps();
    return board.side_to_move == White ? in_check<Black>(pos) : in_check<White>(pos);
}

// Only positions that the game has already repeated count as repetition
// draws in analysis, and the root carries no previous move. The list holds
// the keys of records first to k.
static void keep_game_repetitions(int first, int k) {
    for (int i = first; i < k; ++i) {
        bool repeated = false;
        for (int j = i + 2; j < k && !repeated; j += 2) repeated = ply_stack[j].hash_key == ply_stack[i].hash_key;
        if (!repeated) rep_keys[i - first] = 0;
    }
    for (int i = 1; i <= k; ++i) ply_stack[i].move = 0;
}

// The search works from record 1, with clean records above it. The
// repetition test never looks further back than the fifty-move count, so
// only the keys it can reach are loaded.
static void set_up_root() {
    const int k = int(pos - ply_stack);
    const int first = k - std::min(int(pos->fifty_count), k);
    load_repetition_keys(ply_stack + first, pos);
    if (search_unlimited && k > 0) keep_game_repetitions(first, k);
    if (pos != ply_stack + 1) ply_stack[1] = *pos;
    std::memset(&ply_stack[0], 0, sizeof ply_stack[0]);
    std::memset(&ply_stack[2], 0, 254 * sizeof ply_stack[0]);
    pos = ply_stack + 1;
}

static void take_back_to_root() {
    while (pos != ply_stack + 1) {
        if (pos->move != 0)
            undo_last_move(pos->move);
        else
            unmake_null_move();
    }
}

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

static void publish_root() {
    root_copy.board = board;
    std::memcpy(root_copy.records, ply_stack, sizeof root_copy.records);
    std::memcpy(root_copy.rep_keys, rep_keys, sizeof root_copy.rep_keys);
    root_copy.rep_count = rep_count;
    root_copy.new_game = new_game_for_helpers;
    new_game_for_helpers = false;
}

static void copy_root() {
    board = root_copy.board;
    std::memcpy(ply_stack, root_copy.records, sizeof root_copy.records);
    std::memcpy(rep_keys, root_copy.rep_keys, sizeof root_copy.rep_keys);
    rep_count = root_copy.rep_count;
    pos = ply_stack + 1;
    if (root_copy.new_game) {
        reset_history();
        clear_eval_cache();
        clear_move_gain();
    }
}

static void leave_search() { std::longjmp(abort_point, 1); }
// The main thread ends its search by its own poll; it may still make moves
// (the reported line) while the flag waits for the helpers.
static void stay() {}
static void main_poll() { poll(0); }

static void publish_nodes() {
    own_report->nodes.store(nodes_white + nodes_black + nodes_null, std::memory_order_relaxed);
}

static void iterate_side_to_move() {
    if (board.side_to_move == White)
        iterate<White>();
    else
        iterate<Black>();
}

// The root results and counters every thread starts a search with.
static void clear_root_results() {
    nodes_null = nodes_black = nodes_white = 0;
    best_score = best_depth = 0;
    best_move = 0;
    root_moves[0] = 0;
    previous_score = -30000;
    easy_move = false;
}

// A helper that finished a deeper iteration with a better score than the
// main thread's has the better move (never past the depth asked for). With
// one thread nothing changes.
static void play_deepest_result() {
    const int depth_cap = max_depth >= SEARCH_DEPTH_LIMIT / 2 ? SEARCH_DEPTH_LIMIT : 2 * max_depth;
    const RootResult r = deepest_helper_result({best_move, best_score, best_depth}, depth_cap);
    best_move = r.move;
    best_score = r.score;
    best_depth = r.depth;
}

void helper_search(int index, HelperReport& report) {
    helper_index = index;
    own_report = &report;
    poll_hook = publish_nodes;
    leave_hook = leave_search;
    copy_root();
    clear_root_results();
    if (setjmp(abort_point) == 0) iterate_side_to_move();
    publish_nodes();
}

void start_search() {
    poll_hook = main_poll;
    leave_hook = stay;
    new_game_pending = false;
    start_strength_limit();
    search_start = limit_start = now_us();
    cpu_mark = int64_t(process_cpu_time_us());
    ponder_move = 0;
    clear_root_results();
    start_lines(1);
    const bool skip = position_unsearchable();
    set_up_root();
    tt_age_advance();
    if (!skip) {
        searching = true;
        if (search_thread_count() > 1) publish_root();
        start_helper_searches();
        if (setjmp(abort_point) == 0) {
            iterate_side_to_move();
            await_release();
        }
        stop_helper_searches();
        searching = false;
        previous_search_depth = best_depth;
        take_back_to_root();
        if (line_count == 1 && !strength_limited) play_deepest_result();
        // Abandoned before the first root move was scored: the first move
        // in order is still a legal answer.
        if (best_move == 0) best_move = root_moves[0] & MOVE_IDENTITY;
    }
    if (line_count > 1)
        report_lines(since_start());
    else
        report_line(since_start(), -32767, best_score, 32767);
    // The lines show the search as it is; a limited engine may then play another of them.
    if (strength_limited) choose_weakened_move();
    report_bestmove();
    // Only now: a helper the system has not scheduled for a while must not
    // hold up the answer.
    await_parked_helpers();
}

int search_fixed_depth(int plies) {
    char line[32];
    std::snprintf(line, sizeof line, "go depth %d", plies);
    parse_go(line);
    detached_search = true;
    start_search();
    detached_search = false;
    return best_score;
}
