// The engine's tables, built once before the first unit test runs: every test
// reads them, and none depends on which test happened to build them.
#include <gtest/gtest.h>

#include "engine/startup.h"

namespace {

class EngineReady : public ::testing::Environment {
public:
    void SetUp() override { init_engine(); }
};

// gtest_main owns main(); registering at start-up keeps it so.
const ::testing::Environment* const engine_ready = ::testing::AddGlobalTestEnvironment(new EngineReady);

}  // namespace
