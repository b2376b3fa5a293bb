// Zero-window nodes near the leaves (2 to 7 half plies): heavy static
// pruning, a null move straight into quiescence, and futility modes of the
// move picker when the evaluation lies well below the value.
#include "movegen/see.h"
#include "search/node.h"

namespace {

// Sets up the picker; far below the value it only offers captures (of the
// pieces that can still matter) and checks, crediting best with what the
// dropped captures could have won, or adds quiet moves of large gain.
template <Color C> void set_up_picker(MovePicker& picker, Move hash_move, int v, int depth, int& best) {
    constexpr Color O = Them<C>;
    const int e = pos->eval_score;
    start_picker<C>(picker, hash_move);
    if (e + 8 * depth + 50 < v) {
        picker.stage = PICK_CAPTURES_CHECKS;
        const int k = e + 32 * depth;
        if (v >= k + 75) {
            picker.targets &= ~pieces<O>(PAWN);
            if (attacks_by<C>(pos) & pieces<O>(PAWN)) best += 125;
            if (depth <= 3 && v >= k + 400) {
                picker.targets &= ~(pieces<O>(KNIGHT) | bishops<O>());
                best += 300;
                if (v >= k + 600) {
                    picker.targets &= ~pieces<O>(ROOK);
                    best += 200;
                }
            }
        }
    } else if (depth <= 3 && e + 4 * depth < v) {
        picker.stage = PICK_CAPTURES_CHECKS_GAINS;
        picker.gain_threshold = v - e + 4 * depth + 5;
    }
}

// Captures that win or hold material are searched outright (below depth 6
// only those); anything else must survive the exchange test unless it is the
// hash move, en passant, a king move or a move that may uncover check.
template <Color C> bool passes_exchange_filter(Move m, Move hash_move, int depth) {
    const Square from = move_from(m);
    if (board.squares[move_to(m)] != EMPTY && (depth > 5 || (m & CAPTURE_CLASS_MASK))) return true;
    return (blockers_of<Them<C>>(pos) & bit(from)) || board.squares[from] == piece_code<C>(KING) ||
        same_move(m, hash_move) || (m & 0x7000) == MOVE_EN_PASSANT || see_ok<C>(m);
}

template <Color C> bool has_pieces_besides_pawns() { return (men<C>() & ~pieces<C>(PAWN) & ~pieces<C>(KING)) != 0; }

}  // namespace

template <Color C> int low_node(int v, int depth) {
    constexpr Color O = Them<C>;
    if (outside_zero_window(v)) return zero_window_limit(v);
    clear_next_move_slot();
    const int e = pos->eval_score;
    if (e + 1125 < v) return v - 1;
    if (draw_by_rule()) return 0;
    const HashProbe probe = probe_lum<true>(v, depth);
    if (probe.cut) return probe.score;
    if (int s; tables_answer(v, depth, probe.move, s)) return s;
    const Move hash_move = probe.move;

    if (e - 10 * depth - 70 >= v) return e;
    int best = v - 1 < e ? v - 1 : e;

    if (e >= v && own_pieces<C>()) {
        make_null_move();
        const int s = -qsearch<O>(1 - v, 0);
        unmake_null_move();
        if (s >= v) {
            tt_store_lower(pos->hash_key, hash_move, depth, s);
            return s;
        }
    }

    MovePicker picker;
    set_up_picker<C>(picker, hash_move, v, depth, best);

    // c counts the moves tried or pruned; l and k are the late-move and
    // history pruning thresholds, rising with it.
    int c = 0, l = v, k = v + 40;
    const auto count_move = [&] { ++c, ++l, k += 2; };
    const unsigned back = reversal_squares(v);
    for (Move m; (m = next_move<C>(picker)) != 0;) {
        if (goes_back(m, back)) {
            if (best < 0) best = 0;
            count_move();
            continue;
        }
        // History pruning: a late quiet move of little positional gain.
        const bool history_pruned = c >= depth && picker.stage == STAGE_QUIET && !(m & 0xe000) &&
            !(blockers_of<O>(pos) & bit(move_from(m))) && has_pieces_besides_pawns<C>() &&
            gain_of(board.squares[move_from(m)], m) + 2 * depth + e < k;
        if (history_pruned || !passes_exchange_filter<C>(m, hash_move, depth)) {
            count_move();
            continue;
        }
        if (!make_legal<C>(m, v - LOW_NODE_EVAL_MARGIN, v + LOW_NODE_EVAL_MARGIN)) continue;
        const bool check = move_gives_check<C>();
        if (picker.stage == STAGE_GAIN && check) {
            take_back<C>(m);
            continue;
        }
        int s;
        if (check) {
            s = -low_node_check<O>(1 - v, depth - 1);
        } else if (c >= depth && 2 * depth - pos->eval_score < l) {
            // Late-move pruning on the reply's static score.
            take_back<C>(m);
            count_move();
            continue;
        } else {
            s = depth > 3 ? -low_node<O>(1 - v, depth - 2) : -qsearch<O>(1 - v, 0);
        }
        count_move();
        take_back<C>(m);
        if (learn_from(m, s, v, depth, e)) {
            tt_store_lower(pos->hash_key, m, depth, s);
            return s;
        }
        if (s > best) best = s;
    }

    // No move at all in normal mode (which ends in stages 0 to 6): stalemate.
    if (c == 0 && picker.stage <= PICK_CAPTURES_CHECKS) return 0;
    tt_store_upper(pos->hash_key, depth, best);
    return best;
}

template <Color C> int low_node_check(int v, int depth) {
    constexpr Color O = Them<C>;
    const int store_depth = depth < 1 ? 1 : depth;
    HashProbe probe;
    if (quiescence_entry_answers(v, store_depth, probe)) return probe.score;
    if (int s; tables_answer(v, depth, probe.move, s)) return s;
    const Move hash_move = possible_hash_move<C>(probe.move);

    int best = ply_index() - MATE;
    EvasionList list;
    start_evasions(list, hash_move);
    bool skipped = false;
    const unsigned back = reversal_squares(v);
    for (Move m; (m = next_evasion<C>(list, 0xfffe)) != 0;) {
        if (goes_back(m, back)) {
            if (best < 0) best = 0;
            continue;
        }
        if ((m & MOVE_MARKER) && v > MATE_THRESHOLD_SEARCH && !same_move(m, hash_move) && !see_ok<C>(m)) {
            skipped = true;  // a losing interposition
            continue;
        }
        if (!make_legal<C>(m, v - LOW_NODE_EVAL_MARGIN, v + LOW_NODE_EVAL_MARGIN)) continue;
        // With much material left an evasion costs half a ply less.
        const int b = phase_of(pos->material_index) >= 18 ? 1 : 0;
        int s;
        if (move_gives_check<C>()) {
            s = -low_node_check<O>(1 - v, depth - 1 + b);
        } else {
            const int n = depth - 2 + b;
            s = n > 1 ? -low_node<O>(1 - v, n) : -qsearch<O>(1 - v, 0);
        }
        take_back<C>(m);
        if (s > best) {
            if (s >= v) {
                tt_store_lower(pos->hash_key, m, store_depth, s);
                return s;
            }
            best = s;
        }
    }
    // Evasions were left out, so "mated" is not proven: fail just low.
    if (skipped && best < MATE_THRESHOLD_SEARCH) best = v - 1;

    tt_store_upper(pos->hash_key, store_depth, best);
    return best;
}

template int low_node<White>(int, int);
template int low_node<Black>(int, int);
template int low_node_check<White>(int, int);
template int low_node_check<Black>(int, int);
