// Colour symmetry: a position and its mirror (ranks reversed, colours and the
// side to move swapped) get the same score, and every term is the mirror of
// the other's. A failure names the position and the first term that differs.
#include <gtest/gtest.h>

#include <sstream>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/passed.h"
#include "eval/pieces.h"
#include "tests/support/board_support.h"
#include "tests/support/eval_positions_support.h"

namespace {

// Evaluates a position and its mirror, collects the intermediate terms of both, and reports the
// earliest term that breaks the symmetry. The evaluator works on one global position, so terms_of
// copies everything into a Terms value before the next position is loaded. first_difference then
// compares the two copies, with flip and mirrored_flags translating bitboards and flag bits into
// the other colour's view. The fixture puts the start position back afterwards.
struct Terms {
    MaterialInfo material;
    uint8_t flags;
    int phase;
    PackedScore psq;
    PawnEntry pawns;
    PackedScore pieces, passed;
    int eval;
    Bitboard white_attacks, black_attacks, white_checkers, black_checkers, white_blockers, black_blockers;
};

// A full evaluation of the position, then its terms through the functions
// the evaluation calls.
Terms terms_of(const std::string& fen) {
    read_fen(fen.c_str());
    // Emptying the cache makes the evaluation below compute its result for this position instead
    // of answering with a stored one.
    clear_eval_cache();
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    // Value initialisation matters: with phase 0 the piece and passed-pawn terms are not computed,
    // and their zeros then compare equal to the mirror's negated zeros.
    Terms t{};
    // The results are copied out before evaluate_pieces runs again below, because that call writes
    // the attack, checker and blocker sets of pos itself.
    t.eval = pos->eval_score;
    t.white_attacks = pos->white_attacks;
    t.black_attacks = pos->black_attacks;
    t.white_checkers = pos->white_king_checkers;
    t.black_checkers = pos->black_king_checkers;
    t.white_blockers = pos->white_king_blockers;
    t.black_blockers = pos->black_king_blockers;
    t.material = material_lookup();
    t.flags = pos->eval_flags;
    t.phase = phase_of(pos->material_index);
    t.psq = pos->psq_score;
    PawnEntry* entry = current_pawn_entry();
    // Copied by value: the mirror's pawn entry is looked up before the two are compared, so a
    // pointer into shared storage would not be enough.
    t.pawns = *entry;
    if (t.phase > 0) {
        t.pieces = evaluate_pieces(entry);
        t.passed = evaluate_passed_pawns(entry);
    }
    return t;
}

// A rank is one byte of the bitboard, so swapping the bytes reverses the ranks and keeps the
// files: bits 0 to 7 move to bits 56 to 63.
Bitboard flip(Bitboard b) { return __builtin_bswap64(b); }

// Each colour's flag moves onto the other's bit. The White pieces bit lies just above Black's, but
// the White lone-minor bit lies just below, hence the opposite shift directions. The ending code
// and the KBNK bit are carried over unchanged.
uint8_t mirrored_flags(uint8_t f) {
    int pieces = (f & MAT_WHITE_PIECES) >> 1 | (f & MAT_BLACK_PIECES) << 1;
    int minors = (f & MAT_WHITE_LONE_MINOR) << 1 | (f & MAT_BLACK_LONE_MINOR) >> 1;
    return uint8_t((f & (MAT_ENDING_MASK | MAT_KBNK)) | pieces | minors);
}

// Only same decides the result; a and b are printed. Rows that compare several pairs show just the
// first pair, and for a term that changes sign a matching pair looks like 30 and -30.
struct Check {
    const char* term;
    bool same;
    long long a, b;
};

// The first term of t that is not the mirror of m's, or null.
std::string first_difference(const Terms& t, const Terms& m) {
    const PawnEntry &p = t.pawns, &q = m.pawns;
    // The single-pawn code tolerates a Black rook but no White one; it changes only the flags.
    bool one_pawn = ending_code(t.flags) == ENDING_ONE_PAWN || ending_code(m.flags) == ENDING_ONE_PAWN;
    // The order of the rows decides which term a failure names, so inputs such as material and
    // pawns stand before the total that depends on them. White-minus-Black sums must change sign,
    // while per-colour fields are compared crosswise. eval_score must be equal without a sign
    // change, because the mirror also swaps the side to move.
    const Check checks[] = {
        {"material value", t.material.value == -m.material.value, t.material.value, m.material.value},
        {"material scale", t.material.scale == m.material.scale, t.material.scale, m.material.scale},
        {"eval flags", one_pawn || t.flags == mirrored_flags(m.flags), t.flags, m.flags},
        {"phase", t.phase == m.phase, t.phase, m.phase},
        {"piece-square sum", t.psq == -m.psq, t.psq, m.psq},
        {"pawn score", p.pawn_score == -q.pawn_score, p.pawn_score, q.pawn_score},
        {"white shelter", p.white_shelter == q.black_shelter, p.white_shelter, q.black_shelter},
        {"black shelter", p.black_shelter == q.white_shelter, p.black_shelter, q.white_shelter},
        {"white passed files", p.white_passed_files == q.black_passed_files, p.white_passed_files,
         q.black_passed_files},
        {"black passed files", p.black_passed_files == q.white_passed_files, p.black_passed_files,
         q.white_passed_files},
        {"white draw factor", p.white_draw_factor == q.black_draw_factor, p.white_draw_factor, q.black_draw_factor},
        {"black draw factor", p.black_draw_factor == q.white_draw_factor, p.black_draw_factor, q.white_draw_factor},
        {"pawn files", p.white_pawn_files == q.black_pawn_files && p.black_pawn_files == q.white_pawn_files,
         p.white_pawn_files, q.black_pawn_files},
        {"open files", p.open_files == q.open_files, p.open_files, q.open_files},
        // Mirroring turns light squares dark.
        {"bishop-colour weights",
         p.white_light_weight == q.black_dark_weight && p.white_dark_weight == q.black_light_weight &&
             p.black_light_weight == q.white_dark_weight && p.black_dark_weight == q.white_light_weight,
         p.white_light_weight, q.black_dark_weight},
        {"pieces and king safety", t.pieces == -m.pieces, t.pieces, m.pieces},
        {"passed pawns", t.passed == -m.passed, t.passed, m.passed},
        {"attack sets", t.white_attacks == flip(m.black_attacks) && t.black_attacks == flip(m.white_attacks),
         (long long)t.white_attacks, (long long)flip(m.black_attacks)},
        {"checkers", t.white_checkers == flip(m.black_checkers) && t.black_checkers == flip(m.white_checkers),
         (long long)t.white_checkers, (long long)flip(m.black_checkers)},
        {"blockers", t.white_blockers == flip(m.black_blockers) && t.black_blockers == flip(m.white_blockers),
         (long long)t.white_blockers, (long long)flip(m.black_blockers)},
        {"eval_score", t.eval == m.eval, t.eval, m.eval},
    };
    for (const Check& c : checks)
        if (!c.same) {
            std::ostringstream s;
            s << c.term << ": " << c.a << " against the mirror's " << c.b;
            return s.str();
        }
    // An empty string, not a null pointer, means that every row matched; the test compares against
    // it.
    return "";
}

class EvalSymmetry : public ::testing::Test {
protected:
    // terms_of leaves its last position on the global board, so later tests in the same process
    // would otherwise start from it.
    void TearDown() override { read_fen(START_FEN); }
};

TEST_F(EvalSymmetry, MirroredPositionsScoreTheSame) {
    std::vector<EvalPosition> positions = load_eval_positions();
    // A missing or cut-down position list would let the loop below pass while checking little or
    // nothing.
    ASSERT_GE(positions.size(), 300u);
    for (const EvalPosition& p : positions) {
        std::string mirror = mirror_fen(p.fen);
        Terms t = terms_of(p.fen), m = terms_of(mirror);
        std::string difference = first_difference(t, m);
        EXPECT_EQ(difference, "") << p.group << ": " << p.fen << "  (mirror " << mirror << ")";
    }
}

// The mirror of the mirror is the position itself.
TEST(EvalPositions, MirrorIsAnInvolution) {
    // The comparison is on the text, so the placement, side to move, castling letters, en passant
    // square and counters must all come back exactly as written.
    for (const EvalPosition& p : load_eval_positions()) EXPECT_EQ(mirror_fen(mirror_fen(p.fen)), p.fen);
}

}  // namespace
