#include "eval/kpk.h"

#include "board/attacks.h"

uint8_t kpk_attacker_to_move[KPK_SIZE];
uint8_t kpk_defender_to_move[KPK_SIZE];

// The solver works on sets of defending-king squares: for a fixed pawn and
// attacking king, one bitboard holds every defender square that wins.
namespace {

Bitboard attacker_wins[64][64];  // [pawn][attacking king], attacker to move
Bitboard defender_wins[64][64];  // [pawn][attacking king], defender to move

// Squares next to some square of b.
Bitboard king_spread(Bitboard b) {
    const Bitboard sideways = ((b << 1) & ~FILE_A) | ((b >> 1) & ~FILE_H);
    const Bitboard row = b | sideways;
    return sideways | (row << 8) | (row >> 8);
}

// Defender squares that make a position possible: kings apart, no man on
// another's square.
Bitboard possible_defender(Square pawn, Square king) { return ~(bit(pawn) | bit(king) | king_attacks[king]); }

// Defender to move wins for the attacker when the defender has a move and
// every move lands in a win: moves onto attacked squares are illegal, taking
// an unguarded pawn draws (the pawn square never wins).
Bitboard solve_defender(Square pawn, Square king) {
    const Bitboard legal = ~(king_attacks[king] | bit(king) | white_pawn_attacks[pawn]);
    const Bitboard drawing = legal & ~attacker_wins[pawn][king];
    return king_spread(legal) & ~king_spread(drawing) & possible_defender(pawn, king);
}

// Attacker to move wins when a king step or a pawn step reaches a win.
Bitboard solve_attacker(Square pawn, Square king) {
    Bitboard wins = 0;
    for (Bitboard steps = king_attacks[king] & ~bit(pawn); steps;) wins |= defender_wins[pawn][pop_lsb(steps)];
    const Square front = pawn + 8;
    if (front != king) {
        if (rank_of(front) == 7) {
            // Promotion wins unless the defending king can take the new queen.
            wins |= ~bit(front) & (king_attacks[king] & bit(front) ? ~Bitboard(0) : ~king_attacks[front]);
        } else {
            wins |= defender_wins[front][king] & ~bit(front);
            const Square jump = front + 8;
            if (rank_of(pawn) == 1 && jump != king) wins |= defender_wins[jump][king] & ~bit(front) & ~bit(jump);
        }
    }
    // A defending king attacked by the pawn with the attacker to move cannot occur.
    return wins & possible_defender(pawn, king) & ~white_pawn_attacks[pawn];
}

// Least fixed point for one pawn square; the squares ahead are solved already.
void solve_pawn(Square pawn) {
    for (bool changed = true; changed;) {
        changed = false;
        for (Square k = 0; k < 64; ++k)
            if (k != pawn) defender_wins[pawn][k] = solve_defender(pawn, k);
        for (Square k = 0; k < 64; ++k) {
            if (k == pawn) continue;
            const Bitboard w = solve_attacker(pawn, k);
            changed |= w != attacker_wins[pawn][k];
            attacker_wins[pawn][k] = w;
        }
    }
}

void store(uint8_t* table, const Bitboard (&wins)[64][64]) {
    for (int i = 0; i < KPK_SIZE; ++i) table[i] = 0;
    for (Square pawn = 8; pawn < 56; ++pawn)
        for (Square a = 0; a < 64; ++a)
            for (Bitboard d = wins[pawn][a]; d;)
                table[a * 384 + pop_lsb(d) * 6 + rank_of(pawn) - 1] |= uint8_t(1u << file_of(pawn));
}

}  // namespace

void build_kpk_tables() {
    // A pawn only moves up, so each rank depends on the ranks above it alone.
    for (Square pawn = 55; pawn >= 8; --pawn) solve_pawn(pawn);
    store(kpk_attacker_to_move, attacker_wins);
    store(kpk_defender_to_move, defender_wins);
}
