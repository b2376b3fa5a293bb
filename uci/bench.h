// The bench: a fixed set of positions searched to a fixed depth, each from a
// fresh game with a cleared 16 MB table. The node total is the build's
// signature: any change in search or evaluation behaviour shows in it.
#pragma once

constexpr int BENCH_DEPTH = 11;

// Prints one line per position, then "Nodes searched: N" and
// "Nodes/second: M". The engine must be initialised.
void run_bench(int depth);
