// veldor-bench [DEPTH]: the bench of the engine's "veldor bench" at any depth.
#include "uci/bench.h"
#include "platform/streams.h"

int main(int argc, char** argv) {
    prepare_standard_streams();
    return bench_from_arguments("veldor-bench", argc - 1, argv + 1);
}
