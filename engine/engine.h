// The engine as the protocol sees it: the one header that uci/ includes
// from the engine layer and below it for searching. Through it the
// protocol starts the engine, sets up a game, sets the options, starts a
// search and stops it, and reads the records the search reports; what a
// search does inside stays behind the headers below.
#pragma once

#include "engine/clock.h"  // GoParams: what a "go" line asks for
#include "engine/game.h"  // a new game, Clear Hash, the game's position
#include "engine/go.h"  // one search: start_search, search_fixed_depth
#include "engine/hooks.h"  // how the engine reaches the protocol: the reports
#include "engine/limits.h"  // set_limits, and whether a search runs
#include "engine/poll.h"  // stop and ponderhit
#include "engine/report.h"  // the records of lines and progress
#include "engine/root_state.h"  // the answer of the search just ended
#include "engine/settings.h"  // the options that shape a search
#include "engine/startup.h"  // the tables, once at start-up
#include "engine/threads.h"  // the helper threads, and counts over them
#include "search/tablebase.h"  // the Syzygy tables
#include "search/tt.h"  // the transposition table's size
