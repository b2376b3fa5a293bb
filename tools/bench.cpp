// veldor-bench [DEPTH]: the bench of the engine's "veldor bench" at any depth.
#include <cstdlib>

#include "platform/streams.h"
#include "uci/bench.h"
#include "engine/startup.h"

int main(int argc, char** argv) {
    prepare_standard_streams();
    init_engine();
    run_bench(argc > 1 ? std::atoi(argv[1]) : BENCH_DEPTH);
    return 0;
}
