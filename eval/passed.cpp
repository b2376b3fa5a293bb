/*
 * Scores how freely each side's advanced passed pawns can run, which depends on the pieces and so
 * cannot sit in the cached pawn entry. The entry supplies only the passed files; the pawns, paths
 * and attacks are read from the current position. Both colours run through one template, and
 * Black's sum is subtracted from White's.
 */
#include "eval/passed.h"

#include "eval/masks.h"
#include "eval/material.h"
#include "eval/psq.h"

namespace {

constexpr PackedScore STOP_FREE[8] = {0, 0, 0, pack_score(1, 2), pack_score(2, 3), pack_score(3, 5), pack_score(5, 10),
                                      0};
constexpr PackedScore PATH_NO_OWN[8] = {0, 0, 0, 0, 0, pack_score(3, 5), pack_score(5, 10), 0};
constexpr PackedScore PATH_NO_ENEMY[8] = {0, 0, 0, 0, pack_score(5, 10), pack_score(15, 30), pack_score(25, 50), 0};
constexpr PackedScore PATH_SAFE[8] = {0, 0, 0, 0, pack_score(5, 10), pack_score(10, 20), pack_score(20, 40), 0};
constexpr PackedScore QUEEN_ENDING[8] = {
    0, 0, 0, pack_score(5, 5), pack_score(10, 10), pack_score(20, 20), pack_score(40, 40), 0};

// A king on the rook file cut off by an enemy rook on the knight file.
template <Color C> bool king_cut_off(Square king) {
    // The rook counts on any rank of the knight file, even with men between.
    const Bitboard enemy_rooks = pieces<Them<C>>(ROOK);
    return (file_of(king) == 0 && (enemy_rooks & file_bb(1))) || (file_of(king) == 7 && (enemy_rooks & file_bb(6)));
}

// Terms of colour C's advanced passed pawns, from C's point of view.
template <Color C> PackedScore passed_terms(const PawnEntry* e, int ending) {
    constexpr Color T = Them<C>;
    const Bitboard own = men<C>(), enemy = men<T>();
    // A square both sides attack is not unsafe: one own attacker is enough, however many the enemy
    // has.
    const Bitboard unsafe = attacks_by<T>(pos) & ~attacks_by<C>(pos);
    PackedScore score = 0;
    // Clearing the lowest set bit moves on to the next file, so doubled pawns are scored once,
    // through the front one.
    for (unsigned files = passed_files<C>(e); files; files &= files - 1) {
        const Square p = farthest_from_home<C>(pieces<C>(PAWN) & file_bb(__builtin_ctz(files)));
        const int r = relative_rank<C>(p);
        if (r < 3) continue;
        const Bitboard path = forward_file[C][p];
        if (ending == ENDING_ROOKS) {
            if (path & pieces<C>(ROOK)) score += r == 6 ? pack_score(-100, -100) : r == 5 ? pack_score(-25, -25) : 0;
            // The penalty doubles with each rank, from 4 at r = 3 to 32 at r = 6.
            if ((path & bit(king_square<C>())) && king_cut_off<C>(king_square<C>())) score -= 1 << (r - 1);
        }
        // These terms add up: at r = 6 an empty, safe promotion square earns (5,10) + (5,10) +
        // (25,50) + (20,40) = (55,110).
        if (!(board.occupied & bit(p + pawn_push<C>()))) score += STOP_FREE[r];
        if (!(path & own)) score += PATH_NO_OWN[r];
        if (!(path & enemy)) score += PATH_NO_ENEMY[r];
        if (!(path & unsafe)) score += PATH_SAFE[r];
        if (ending == ENDING_QUEENS)
            score += QUEEN_ENDING[r] - (r == 6 && (path & pieces<C>(QUEEN)) ? pack_score(10, 10) : 0);
    }
    return score;
}

}  // namespace

PackedScore evaluate_passed_pawns(const PawnEntry* entry) {
    // The material lookup must already have written eval_flags for this position, or the ending
    // terms follow stale flags.
    const int ending = ending_code(pos->eval_flags);
    return passed_terms<White>(entry, ending) - passed_terms<Black>(entry, ending);
}
