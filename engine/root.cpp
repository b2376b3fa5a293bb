#include "engine/root.h"

#include <algorithm>

#include "board/makemove.h"
#include "engine/game.h"
#include "engine/hooks.h"
#include "engine/limits.h"
#include "engine/multipv.h"
#include "engine/poll.h"
#include "engine/report.h"
#include "engine/root_state.h"
#include "engine/settings.h"
#include "engine/strength.h"
#include "engine/table_root.h"
#include "engine/threads.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/tt.h"

static int64_t since_start() { return now_us() - search_start; }

// Values used only to order captures at the root, by piece kind.
constexpr int ROOT_PIECE_VALUE[8] = {0, 1, 3, 0, 3, 3, 5, 9};

constexpr int ROOT_INFINITY = 30000;

// The new-best line is printed only where a user can follow it: in
// analysis, or once the iterations are deep enough for the time at hand.
static bool reports_new_best(int depth) {
    const int64_t soft_limit = limits.time.soft_limit;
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

// A new best move of the first line: the search's result, reported where a
// user can follow it (with one line only; MultiPV shows whole iterations).
static void new_best_move(Move m, int score, int depth, int alpha0, int beta) {
    best_move = m;
    best_score = score;
    best_depth = depth;
    if (helper_index == 0 && line_count == 1 && reports_new_best(depth))
        report_iteration(alpha0, score < beta ? score : beta, beta);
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
    if (First && helper_index == 0 && depth >= 9 && depth <= 70 && limits.time.soft_limit > 500000)
        protocol().show_depth(depth / 2);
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
        if (First && helper_index == 0 && depth > 18 && since_start() > 4000000) protocol().show_current_move(m, i + 1);
        int score;
        if (depth <= 2 || best == NOTHING_SEARCHED) {
            score = -pv_node<Them<C>>(-beta, -alpha, new_depth, gives_check);
        } else {
            score = zero_window_reply<C>(alpha, new_depth, gives_check);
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
                if (First)
                    new_best_move(m, score, depth, alpha0, beta);
                else
                    *line = RootLine{m, score, depth};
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
    for_each_entry_of(pos->hash_key, [&](const TransEntry& e, TransEntry*) {
        if (e.flags & TT_EXACT) {
            advice.exact_move = e.move;
            advice.exact_depth = e.lower_depth;
            advice.exact_score = e.upper_score;
        }
        if (e.move != 0 && e.lower_depth > advice.hash_depth) {
            advice.hash_move = e.move;
            advice.hash_depth = e.lower_depth;
        }
        return false;
    });
    return advice;
}

// The previous search's move, still stored as exact and deep enough, is
// played without a new search when a reduced search shows every other move
// more than 50 worse. Returns true when it was taken.
template <Color C> static bool instant_answer(const HashAdvice& a, bool checked) {
    if (a.exact_depth < previous_search_depth - 6 || !instant_allowed || a.exact_move != a.hash_move ||
        a.exact_move == 0 || previous_search_depth < 18 || !move_possible<C>(a.exact_move) || a.exact_score < -24999 ||
        a.exact_score > 24999 || search_unlimited || pondering || limits.search_move_count > 0)
        return false;
    best_depth = a.exact_depth;
    best_score = a.exact_score;
    best_move = a.exact_move;
    instant_allowed = false;
    const int value = a.exact_score - 50;
    const int depth = previous_search_depth - 6;
    const int v =
        checked ? exclusion_node_check<C>(value, depth, a.exact_move) : exclusion_node<C>(value, depth, a.exact_move);
    return v < value;
}

template <Color C> static bool leaves_king_safe(Move m) {
    make_move<C>(m);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    const bool legal = !in_check<C>(pos);
    unmake_move<C>(m);
    return legal;
}

// The moves of the root position, legal or not; its attack maps are set.
template <Color C> static void generate_root_moves(Move* generated, bool root_in_check) {
    if (root_in_check) {
        gen_evasions<C>(generated, ~Bitboard(0));
    } else {
        Move* end = gen_captures<C>(generated, men<Them<C>>());
        gen_quiet<C>(end);
    }
}

// The generated moves that do not leave the own king attacked, in
// generation order, into root_moves (ended by 0); returns their count.
template <Color C> static int gather_legal_root_moves(bool root_in_check) {
    Move generated[MAX_MOVES];
    generate_root_moves<C>(generated, root_in_check);
    int count = 0;
    for (const Move* g = generated; *g; ++g) {
        const Move m = *g & MOVE_IDENTITY;
        if (leaves_king_safe<C>(m)) root_moves[count++] = m;
    }
    root_moves[count] = 0;
    return count;
}

// Orders the count legal root moves: captures keyed by victim and attacker
// and a quiet hash move in front.
static int order_root_moves(int count, Move hash_move) {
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
// they have (the list holds legal moves only, see keep_legal_search_moves).
static int restrict_root_moves(int count) {
    if (limits.search_move_count == 0) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (move_listed(limits.search_moves, limits.search_move_count, root_moves[i] & MOVE_IDENTITY))
            root_moves[kept++] = root_moves[i];
    root_moves[kept] = 0;
    return kept;
}

// With the root in the tables the moves go best rank first, each rank in
// the order it had; the lower ranks stay only for the further lines of
// MultiPV.
static int order_by_table_rank(int count, int lines_wanted) {
    if (!root_in_tables()) return count;
    std::stable_sort(root_moves, root_moves + count, [](Move a, Move b) { return table_rank(a) > table_rank(b); });
    const int best = same_rank_count(root_moves);
    if (lines_wanted > best) return count;
    root_moves[best] = 0;
    return best;
}

// One aspiration-window iteration: a narrow window around the last score,
// widened on the failing side by a growing step until the score lies inside.
// score is the line's score (best_score for the first line), which the root
// search also writes. After a failure it holds the bound the search returned,
// not the widened edge: a stop in the re-search then shows a score some
// search found, never an edge pushed past the mate range.
template <Color C, bool First> static void aspiration_search(Move* moves, int depth, int& score, RootLine* line) {
    int alpha = score - 8, beta = score + 8, delta = 8;
    if (alpha < -25000) alpha = -ROOT_INFINITY;
    if (beta > 25000) beta = ROOT_INFINITY;
    for (;;) {
        const int v = root_search<C, First>(moves, alpha, beta, depth, line);
        if (v <= alpha)
            alpha -= delta;
        else if (v >= beta)
            beta += delta;
        else
            return;
        score = v;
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
// else an aspiration window around the line's last score. A line keeps to
// the moves of its first move's rank in the tables: a 0 marks their end
// (left there if the search is abandoned; the next one builds its moves anew).
template <Color C, bool First> static void search_line(Move* moves, int depth, int& score, RootLine* line) {
    Move* const end = moves + same_rank_count(moves);
    const Move held = *end;
    *end = 0;
    if (depth < 14 || score < -25000 || score > 25000)
        root_search<C, First>(moves, -ROOT_INFINITY, ROOT_INFINITY, depth, line);
    else
        aspiration_search<C, First>(moves, depth, score, line);
    *end = held;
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
    if (reports_new_best(depth)) report_lines();
}

// Evaluates the root, which sets its attack maps; true when it is in check.
template <Color C> static bool evaluate_root() {
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    return (attacks_by<Them<C>>(pos) & pieces<C>(KING)) != 0;
}

template <Color C> static void iterate() {
    const bool root_in_check = evaluate_root<C>();
    const HashAdvice advice = probe_root();
    // Several lines ask for more than the instant answer has. Helpers search
    // one line, and the lines shown are the main thread's.
    const int lines_wanted = helper_index > 0 ? 1 : std::max(multipv_option, strength_lines());
    if (helper_index == 0) {
        if (lines_wanted == 1 && !root_in_tables() && instant_answer<C>(advice, root_in_check)) return;
        instant_allowed = true;
    }

    const int count = order_by_table_rank(
        restrict_root_moves(order_root_moves(gather_legal_root_moves<C>(root_in_check), advice.hash_move)),
        lines_wanted);
    if (count == 0) {
        best_score = root_in_check ? -MATE : 0;
        best_move = 0;
        best_depth = 0;
        return;
    }
    start_lines(std::min(count, lines_wanted));
    for (int depth = first_depth(); depth <= SEARCH_DEPTH_LIMIT; depth += 2) {
        score_dropped = false;
        fail_high_seen = false;
        lines_done = 0;
        search_line<C, true>(root_moves, depth, best_score, nullptr);
        // A single legal move, or one that outscored the next by 200 at the
        // first iteration, is an easy move.
        if (depth == 2) easy_move = root_moves[1] == 0 || root_moves[0] - root_moves[1] >= 0xc80000u;
        if (line_count > 1) search_further_lines<C>(depth);
        previous_score = best_score;
        if (helper_index == 0)
            poll(depth / 2);
        else
            own_report->iteration.store(pack_iteration({best_move, best_score, depth}), std::memory_order_relaxed);
    }
}

void search_root() {
    if (board.side_to_move == White)
        iterate<White>();
    else
        iterate<Black>();
}

// The search and every answer it may give keep to the listed moves that are
// legal here, in the order given. Done before the search starts: a poll
// may end it while the root moves are still being tried. A list that names
// no legal move restricts nothing.
template <Color C> static void keep_legal_moves_listed() {
    const int legal = gather_legal_root_moves<C>(evaluate_root<C>());
    int kept = 0;
    for (int i = 0; i < limits.search_move_count; ++i)
        if (move_listed(root_moves, legal, limits.search_moves[i]))
            limits.search_moves[kept++] = limits.search_moves[i];
    limits.search_move_count = kept;
}

// Stops at the first, so that no further move is counted.
template <Color C> static Move first_legal_move() {
    Move generated[MAX_MOVES];
    generate_root_moves<C>(generated, evaluate_root<C>());
    for (const Move* g = generated; *g; ++g)
        if (leaves_king_safe<C>(*g & MOVE_IDENTITY)) return *g & MOVE_IDENTITY;
    return 0;
}

void keep_legal_search_moves() {
    if (limits.search_move_count == 0) return;
    if (board.side_to_move == White)
        keep_legal_moves_listed<White>();
    else
        keep_legal_moves_listed<Black>();
}

// A stop may come while the root moves are still being gathered, before
// the tables' order is put on them: the tables' own first move keeps the
// result.
Move unsearched_answer() {
    if (limits.search_move_count > 0) return limits.search_moves[0];
    if (const Move ranked = table_best_move()) return ranked;
    if (root_moves[0] != 0) return root_moves[0] & MOVE_IDENTITY;
    return board.side_to_move == White ? first_legal_move<White>() : first_legal_move<Black>();
}
