// Move Overhead through the real binary: whatever the clock, the answer
// leaves the overhead on it.
#include "tests/support/e2e_search_support.h"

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

// The time measured here includes the pipes and the scheduling of two
// processes on a loaded machine, which the clock of a GUI does not.
constexpr int MEASURING_SLACK_MS = 30;

class OverheadTest : public EngineSearch, public testing::WithParamInterface<OverheadCase> {};

TEST_P(OverheadTest, AnswersWithTheOverheadLeft) {
    const OverheadCase& c = GetParam();
    set_options({"Move Overhead value 200"});
    const SearchOutcome out = search("startpos moves e2e4 e7e5 g1f3 b8c6", c.go);
    EXPECT_LE(out.ms, c.clock_ms - 200 + MEASURING_SLACK_MS) << c.go;
}

INSTANTIATE_TEST_SUITE_P(MoveOverhead, OverheadTest, testing::ValuesIn(OVERHEAD_CASES),
                         [](const testing::TestParamInfo<OverheadCase>& info) { return std::string(info.param.name); });

class MoveOverhead : public EngineSearch {};

// Out of range the other spelling is clamped to 5000, which leaves a 5.6 s
// move time 0.6 s: neither ignored nor taken as more than the move time.
TEST_F(MoveOverhead, OtherSpellingClampedToItsRange) {
    set_options({"MoveOverhead value 99999"});
    const SearchOutcome out = search("startpos", "go movetime 5600");
    EXPECT_GE(out.ms, 300);
    EXPECT_LE(out.ms, 2000);
}

}  // namespace
