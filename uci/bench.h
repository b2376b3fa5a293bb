// The bench: a fixed set of positions searched to a fixed depth, each from a
// fresh game with a cleared 16 MB table. The node total is the build's
// signature: any change in search or evaluation behaviour shows in it.
#pragma once

constexpr int BENCH_DEPTH = 11;

// Prints one line per position, then "Nodes searched: N" and
// "Nodes/second: M". The engine must be initialised.
void run_bench(int depth);

// The depth of a bench argument: a whole number from 1 to MAX_BENCH_DEPTH;
// false for anything else.
constexpr int MAX_BENCH_DEPTH = 255;
bool read_bench_depth(const char* text, int& depth);

// A program's bench from its arguments (none, or the depth): initialises
// the engine, runs it and returns the exit status, 2 for a bad argument
// (with a line on standard error that names the program).
int bench_from_arguments(const char* program, int argc, char** argv);

// "bench [DEPTH]" typed in the command loop: the same bench, at one thread
// and full strength, after which the position and the options are as they
// were (the table is left cleared).
void bench_command(const char* args);
