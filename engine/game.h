// The game the engine plays: a new one, and forgetting what searches learnt.
#pragma once

// The first go of a new game starts a new time-control period.
extern bool new_game_pending;
// What the next search may take from this one: its depth and whether the
// instant answer is still open.
extern int previous_search_depth;
extern bool instant_allowed;

// The initial position and empty caches; the next go starts a new
// time-control period.
void new_game();
// What a new game clears besides the position: the tables, caches and
// history that searches leave behind ("Clear Hash"). The next search is the
// one a fresh process would make.
void forget_searches();
