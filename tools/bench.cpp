// veldor-bench [DEPTH]: the bench of the engine's "veldor bench" at any depth.
#include <cstdio>

#include "platform/streams.h"
#include "uci/bench.h"
#include "engine/startup.h"

int main(int argc, char** argv) {
    prepare_standard_streams();
    int depth = BENCH_DEPTH;
    if (argc > 2 || (argc == 2 && !read_bench_depth(argv[1], depth))) {
        std::fprintf(stderr, "veldor-bench: the depth is a whole number from 1 to %d\n", MAX_BENCH_DEPTH);
        return 2;
    }
    init_engine();
    run_bench(depth);
    return 0;
}
