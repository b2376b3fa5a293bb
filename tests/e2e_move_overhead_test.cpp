// Move Overhead through the real binary: whatever the clock, the answer
// leaves the overhead on it.
#include <chrono>

#include "tests/e2e_search_support.h"

namespace {

struct OverheadCase {
    const char* name;
    const char* go;
    int clock_ms;  // the time the side to move has for this move
};

const OverheadCase OVERHEAD_CASES[] = {
    {"moves_to_go_one", "go wtime 2000 btime 2000 movestogo 1", 2000},
    {"sudden_death", "go wtime 600 btime 600", 600},
    {"sudden_death_with_increment", "go wtime 400 btime 400 winc 300 binc 300", 400},
    {"movetime", "go movetime 700", 700},
};

class OverheadTest : public testing::TestWithParam<OverheadCase> {};

TEST_P(OverheadTest, AnswersWithTheOverheadLeft) {
    const OverheadCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("setoption name Move Overhead value 200");
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
    sync_engine(engine);
    const auto start = std::chrono::steady_clock::now();
    engine.send(c.go);
    engine.read_until("bestmove", true);
    const auto used = std::chrono::steady_clock::now() - start;
    // The time measured here includes the pipes and the scheduling of two
    // processes on a loaded machine, which the clock of a GUI does not.
    constexpr int MEASURING_SLACK_MS = 30;
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(used).count(), c.clock_ms - 200 + MEASURING_SLACK_MS)
        << c.go;
}

INSTANTIATE_TEST_SUITE_P(MoveOverhead, OverheadTest, testing::ValuesIn(OVERHEAD_CASES),
                         [](const testing::TestParamInfo<OverheadCase>& info) { return std::string(info.param.name); });

TEST(MoveOverhead, BothSpellingsAndClampedRange) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    // Out of range: clamped to 5000, which leaves a 5.6 s move time 0.6 s.
    engine.send("setoption name MoveOverhead value 99999");
    engine.send("position startpos");
    sync_engine(engine);
    const auto start = std::chrono::steady_clock::now();
    engine.send("go movetime 5600");
    engine.read_until("bestmove", true);
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(used.count(), 300);
    EXPECT_LE(used.count(), 2000);
}

}  // namespace
