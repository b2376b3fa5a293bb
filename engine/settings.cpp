/*
 * Starting values of the search options: one line, full strength, no move overhead, tables probed
 * from depth 1.
 */
#include "engine/settings.h"

bool option_ponder = false;
int ponderhit_mode = 2;
int move_overhead_ms = 0;
int multipv_option = 1;
bool limit_strength = false;
int strength_elo = MAX_ELO;
int skill_level = MAX_SKILL_LEVEL;
int strength_seed = 0;
int syzygy_probe_depth = 1;
bool syzygy_rule50 = true;
int syzygy_probe_limit = MAX_SYZYGY_PROBE_LIMIT;
