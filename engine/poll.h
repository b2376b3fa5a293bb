// The input poll run inside the search, and the "ponderhit" rule.
#pragma once

// poll() and abort_search() are declared with the search-control state in
// uci/control.h.
#include "engine/limits.h"

// "ponderhit": leaves ponder mode and, by the Move on Ponderhit option,
// ends the search now, keeps it going, or restarts its clock.
void ponder_hit();
