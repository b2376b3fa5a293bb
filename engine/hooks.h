// How the engine reaches the protocol above it without knowing it: the
// protocol installs these at start-up, as the search installs its hooks in
// make-move one floor down. Until then (tools, tests) each does nothing.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "engine/report.h"

struct ProtocolHooks {
    // Runs the commands that wait on standard input; with wait, blocks for
    // one line first.
    void (*serve_input)(bool wait);
    // An iteration of the given plies begins.
    void (*show_depth)(int plies);
    // The root move now searched, counted from 1.
    void (*show_current_move)(Move m, int number);
    // A line of the search: the first of an iteration, one of MultiPV's, or
    // the search's last.
    void (*show_line)(const LineReport& line);
    // The periodic time and node count.
    void (*show_progress)(const ProgressReport& progress);
    // The move to play, and to ponder on (0 for none).
    void (*show_answer)(Move best, Move ponder);
    // A note for the user on what the engine had to change.
    void (*show_note)(const char* text);
};

void install_protocol_hooks(const ProtocolHooks& hooks);

// While set, the search neither prints nor serves standard input.
extern bool detached_search;

// The hooks as the search calls them: the silent ones while detached.
const ProtocolHooks& protocol();
