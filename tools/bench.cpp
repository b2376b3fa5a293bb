// veldor-bench [DEPTH]: the bench of the engine's "veldor bench" at any depth.
#include <cstdlib>

#include "uci/bench.h"
#include "uci/startup.h"

int main(int argc, char** argv) {
    init_engine();
    run_bench(argc > 1 ? std::atoi(argv[1]) : BENCH_DEPTH);
    return 0;
}
