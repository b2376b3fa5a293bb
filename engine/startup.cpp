#include "engine/startup.h"

#include "board/attacks.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/psq.h"
#include "movegen/movegen.h"
#include "search/tt.h"

void init_engine() {
    init_pawn_hash();
    set_hash_size(128);
    reset_history();
    init_capture_order();
    init_tables();
    init_pawn_tables();
    init_material_table();
    init_psq_tables();
}
