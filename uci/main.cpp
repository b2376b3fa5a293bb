#include <cstring>

#include "engine/engine.h"
#include "platform/streams.h"
#include "uci/bench.h"
#include "uci/commands.h"
#include "uci/engine_hooks.h"
#include "uci/input.h"

// Idle time after a search faults in the rest of the table a piece at a
// time, on large pages, stopping as soon as input waits, so that a GUI that
// never sends "isready" gets a warm table from its second search on. Its
// first search touches the pages it needs a small page at a time: faulting
// the whole table in at "go", or large pages at each first touch, would
// spend the GUI's clock, which runs from "go", seconds for the largest
// tables. A table no search has used waits for "isready" or "ucinewgame",
// so that start-up and "uciok" stay quick.
static void fault_in_while_idle() {
    while (tt_in_use() && !input_pending() && tt_fault_in_part()) {
    }
}

int main(int argc, char** argv) {
    prepare_standard_streams();
    // "veldor bench [DEPTH]": the build's signature and speed, for testing
    // workers that check a build before they play games with it.
    if (argc >= 2 && !std::strcmp(argv[1], "bench")) return bench_from_arguments("veldor bench", argc - 2, argv + 2);
    // A reader that has gone shows as a failed write, which ends the engine
    // as "quit" does.
    keep_running_on_broken_pipe();
    print_banner();
    init_engine();
    install_engine_hooks();
    new_game();
    for (;;) {
        fault_in_while_idle();
        read_and_dispatch();
    }
}
