#include <cstring>

#include "uci/bench.h"
#include "uci/commands.h"
#include "uci/startup.h"

int main(int argc, char** argv) {
    // "veldor bench": the build's signature and speed, for testing workers
    // that check a build before they play games with it.
    if (argc == 2 && !std::strcmp(argv[1], "bench")) {
        init_engine();
        run_bench(BENCH_DEPTH);
        return 0;
    }
    print_banner();
    init_engine();
    new_game();
    for (;;) read_and_dispatch();
}
