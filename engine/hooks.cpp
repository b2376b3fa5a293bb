#include "engine/hooks.h"

static void serve_nothing(bool) {}
static void show_no_depth(int) {}
static void show_no_move(Move, int) {}
static void show_no_iteration(int64_t, int, int, int) {}
static void show_nothing_at(int64_t) {}
static void show_no_answer() {}
static void show_no_note(const char*) {}

constexpr ProtocolHooks SILENT = {serve_nothing,   show_no_depth,   show_no_move,   show_no_iteration,
                                  show_nothing_at, show_nothing_at, show_no_answer, show_no_note};

static ProtocolHooks installed = SILENT;
bool detached_search = false;

void install_protocol_hooks(const ProtocolHooks& hooks) { installed = hooks; }

const ProtocolHooks& protocol() { return detached_search ? SILENT : installed; }
