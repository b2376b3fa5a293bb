// Attack, checker and blocker sets with the pinner tables: worked cases, and
// every test position against a square-by-square walk of the board, both from
// compute_attack_maps and from the full evaluation's piece walk.
#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "eval/attack_maps.h"
#include "eval/evaluate.h"
#include "tests/support/board_support.h"
#include "tests/support/eval_positions_support.h"

namespace {

// Indexed by Color: attacks[C] are C's attacks; checkers[C] and blockers[C]
// concern C's king; pinner[C] names C's sliders behind blockers[Them].
struct Maps {
    Bitboard attacks[2], checkers[2], blockers[2];
    uint8_t pinner[2][64];
};

Maps current_maps() {
    Maps m{};
    m.attacks[White] = pos->white_attacks;
    m.attacks[Black] = pos->black_attacks;
    m.checkers[White] = pos->white_king_checkers;
    m.checkers[Black] = pos->black_king_checkers;
    m.blockers[White] = pos->white_king_blockers;
    m.blockers[Black] = pos->black_king_blockers;
    std::memcpy(m.pinner[White], white_pinner, 64);
    std::memcpy(m.pinner[Black], black_pinner, 64);
    return m;
}

constexpr int STEPS_DIAGONAL[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int STEPS_STRAIGHT[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int STEPS_KNIGHT[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
constexpr int STEPS_KING[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

Bitboard leaper(Square s, const int (*steps)[2], int n) {
    Bitboard a = 0;
    for (int i = 0; i < n; ++i) {
        int f = file_of(s) + steps[i][0], r = rank_of(s) + steps[i][1];
        if (on_board(f, r)) a |= bit(make_square(f, r));
    }
    return a;
}

// A slider on s along four directions: its attacks, and along the ray that
// meets the enemy king k, the men standing between them.
void slide(Square s, const int (*steps)[2], Square k, Bitboard& attacks, Bitboard& between) {
    for (int i = 0; i < 4; ++i) {
        Bitboard men = 0;
        bool blocked = false;
        for (int f = file_of(s) + steps[i][0], r = rank_of(s) + steps[i][1]; on_board(f, r);
             f += steps[i][0], r += steps[i][1]) {
            Square t = make_square(f, r);
            if (t == k) {
                if (!blocked) attacks |= bit(t);
                between = men;
                break;
            }
            if (!blocked) attacks |= bit(t);
            if (board.squares[t]) {
                blocked = true;
                men |= bit(t);
            }
        }
    }
}

Maps walked_maps() {
    Maps m{};
    Square kings[2];
    kings[White] = board.white_king_sq;
    kings[Black] = board.black_king_sq;
    for (Square s = 0; s < 64; ++s) {
        int code = board.squares[s];
        if (!code) continue;
        Color c = is_white_code(code) ? White : Black;
        Color them = opponent(c);
        Square k = kings[them];
        Bitboard a = 0, between = ~0ull;
        switch (piece_kind(code)) {
        case PAWN: {
            int r = rank_of(s) + (c == White ? 1 : -1);
            for (int df : {-1, 1})
                if (on_board(file_of(s) + df, r)) a |= bit(make_square(file_of(s) + df, r));
            break;
        }
        case KNIGHT: a = leaper(s, STEPS_KNIGHT, 8); break;
        case KING: a = leaper(s, STEPS_KING, 8); break;
        case BISHOP_LIGHT:
        case BISHOP_DARK: slide(s, STEPS_DIAGONAL, k, a, between); break;
        case ROOK: slide(s, STEPS_STRAIGHT, k, a, between); break;
        case QUEEN:
            slide(s, STEPS_DIAGONAL, k, a, between);
            slide(s, STEPS_STRAIGHT, k, a, between);
            break;
        }
        m.attacks[c] |= a;
        if (a & bit(k))
            m.checkers[them] |= bit(s);
        else if (between != ~0ull && popcount(between) == 1) {
            m.blockers[them] |= between;
            m.pinner[c][lsb(between)] = uint8_t(s);
        }
    }
    return m;
}

// Equal sets, and equal pinners where a blocker stands.
std::string compare(const Maps& a, const Maps& b) {
    const char* names[2] = {"black", "white"};
    for (int c : {White, Black}) {
        if (a.attacks[c] != b.attacks[c]) return std::string(names[c]) + " attacks";
        if (a.checkers[c] != b.checkers[c]) return std::string(names[c]) + " king checkers";
        if (a.blockers[c] != b.blockers[c]) return std::string(names[c]) + " king blockers";
        for (Bitboard x = a.blockers[c]; x;) {
            Square s = pop_lsb(x);
            int slider_colour = c == White ? Black : White;
            if (a.pinner[slider_colour][s] != b.pinner[slider_colour][s]) return "pinner of a blocker";
        }
    }
    return "";
}

class AttackMaps : public ::testing::Test {
protected:
    void TearDown() override { read_fen(START_FEN); }
};

TEST_F(AttackMaps, EveryPositionMatchesAWalkOfTheBoard) {
    for (const EvalPosition& p : load_eval_positions()) {
        read_fen(p.fen.c_str());
        Maps walked = walked_maps();
        clear_eval_cache();
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);  // full evaluation or pawn ending
        EXPECT_EQ(compare(current_maps(), walked), "") << "evaluation: " << p.fen;
        compute_attack_maps();
        EXPECT_EQ(compare(current_maps(), walked), "") << "compute_attack_maps: " << p.fen;
    }
}

struct BlockerCase {
    const char* fen;
    const char* checkers;  // of the Black king
    const char* blockers;  // of the Black king
    const char* pinner;  // White slider behind the first blocker
};

Bitboard set_of(const char* names) {
    Bitboard b = 0;
    for (const char* p = names; *p; p += p[2] ? 3 : 2) b |= bit(sq(p));
    return b;
}

const BlockerCase BLOCKER_CASES[] = {
    {"4k3/8/8/4n3/8/8/8/4R1K1 w - - 0 1", "", "e5", "e1"},  // pinned knight
    {"4k3/8/4p3/4n3/8/8/8/4R1K1 w - - 0 1", "", "", ""},  // two men between: no blocker
    {"4k3/3N4/8/1B6/8/8/8/4K3 w - - 0 1", "", "d7", "b5"},  // own knight: discovered check
    {"4k3/8/8/8/8/8/8/4QK2 b - - 0 1", "e1", "", ""},  // a checker is no blocker
    {"4k3/8/3N4/8/8/8/8/4RK2 b - - 0 1", "d6 e1", "", ""},  // double check
    {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", "d7", "", ""},  // pawn check
    {"4k3/8/2R5/8/Q7/8/8/4K3 w - - 0 1", "", "c6", "a4"},  // queen behind its own rook
};

TEST_F(AttackMaps, WorkedCheckersAndBlockers) {
    for (const BlockerCase& c : BLOCKER_CASES) {
        read_fen(c.fen);
        compute_attack_maps();
        EXPECT_EQ(pos->black_king_checkers, set_of(c.checkers)) << c.fen;
        EXPECT_EQ(pos->black_king_blockers, set_of(c.blockers)) << c.fen;
        if (*c.pinner) {
            EXPECT_EQ(white_pinner[lsb(set_of(c.blockers))], sq(c.pinner)) << c.fen;
        }
    }
}

}  // namespace
