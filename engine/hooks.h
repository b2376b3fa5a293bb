// How the engine reaches the protocol above it without knowing it: the
// protocol installs these at start-up, as the search installs its hooks in
// make-move one floor down. Until then (tools, tests) each does nothing.
#pragma once

#include <cstdint>

#include "board/types.h"

struct ProtocolHooks {
    // Runs the commands that wait on standard input; with wait, blocks for
    // one line first.
    void (*serve_input)(bool wait);
    // An iteration of the given plies begins.
    void (*show_depth)(int plies);
    // The root move now searched, counted from 1.
    void (*show_current_move)(Move m, int number);
    // The first line of an iteration, or the search's last: its score
    // against the window it was searched with; elapsed since search_start.
    void (*show_iteration)(int64_t elapsed, int alpha, int score, int beta);
    // The lines of a MultiPV iteration.
    void (*show_lines)(int64_t elapsed);
    // The periodic time and node count.
    void (*show_progress)(int64_t elapsed);
    // The move to play, and to ponder on.
    void (*show_answer)();
    // A note for the user on what the engine had to change.
    void (*show_note)(const char* text);
};

void install_protocol_hooks(const ProtocolHooks& hooks);

// While set, the search neither prints nor serves standard input.
extern bool detached_search;

// The hooks as the search calls them: the silent ones while detached.
const ProtocolHooks& protocol();
