// King and pawn against king, solved at start-up by retrograde analysis.
// Seen from the side with the pawn (the attacker), pawn moving up the board.
#pragma once

#include "board/types.h"

constexpr int KPK_SIZE = 24576;
// Index: attacker king * 384 + defender king * 6 + pawn rank - 1; bit = pawn file.
extern uint8_t kpk_attacker_to_move[KPK_SIZE];
extern uint8_t kpk_defender_to_move[KPK_SIZE];

void build_kpk_tables();

inline bool kpk_bit(const uint8_t* table, Square attacker_king, Square defender_king, Square pawn) {
    return (table[attacker_king * 384 + defender_king * 6 + rank_of(pawn) - 1] >> file_of(pawn)) & 1;
}
