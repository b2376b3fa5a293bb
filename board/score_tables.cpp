#include "board/score_tables.h"

// Place value * 256 + phase weight of every piece code.
const MaterialIndex MATERIAL_WEIGHT[16] = {
    0, 0x144000, 0x24001, 0, 0x2401, 0x4801, 0x403, 0x106, 0, 0xb64000, 0x6c001, 0, 0x9001, 0x12001, 0xc03, 0x206,
};

PackedScore psq_table[16][64];
