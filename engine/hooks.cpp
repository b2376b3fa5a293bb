/*
 * Keeps a table of callbacks, silent until the protocol installs its own, and picks the table to
 * use at each call.
 */
#include "engine/hooks.h"

static void serve_nothing(bool) {}
static void show_no_depth(int) {}
static void show_no_move(Move, int) {}
static void show_no_line(const LineReport&) {}
static void show_no_progress(const ProgressReport&) {}
static void show_no_answer(Move, Move) {}
static void show_no_note(const char*) {}

// No entry is null, so callers invoke hooks without testing them.
constexpr ProtocolHooks SILENT = {serve_nothing,    show_no_depth,  show_no_move, show_no_line,
                                  show_no_progress, show_no_answer, show_no_note};

static ProtocolHooks installed = SILENT;
bool detached_search = false;

void install_protocol_hooks(const ProtocolHooks& hooks) { installed = hooks; }

// Detaching leaves the installed table untouched; clearing the flag brings it back.
const ProtocolHooks& protocol() { return detached_search ? SILENT : installed; }
