/*
 * Prepares the caches, history and lookup tables that move generation, search and evaluation rely
 * on.
 */
#include "engine/startup.h"

#include "board/attacks.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "movegen/movegen.h"
#include "search/tt.h"

void init_engine() {
    init_pawn_hash();
    set_hash_size(128);
    reset_history();
    init_capture_order();
    init_tables();
    init_evaluation();
}
