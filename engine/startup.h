// Builds every table of the engine, in the order the start-up needs.
#pragma once

// Pawn cache, a 128 MB transposition table, history, capture ordering,
// attack tables and keys, evaluation tables. The engine, the tools and the
// tests call it once before setting up any position.
void init_engine();
