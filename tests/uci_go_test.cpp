// Parameters of "go" and the time budget they give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/limits.h"
#include "tests/support/engine_support.h"
#include "uci/go.h"

namespace {

constexpr int64_t UNSET = TIME_UNSET;
constexpr int64_t SKIP = INT64_MIN;  // a value the case does not check

struct BudgetCase {
    const char* name;
    const char* earlier_go;  // a go of the same period before this one, or nullptr
    const char* go;
    Color side;
    int share;  // ponder share
    int64_t hard, soft, early, late;
    double ratio;  // NAN: not checked
    bool unlimited;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

// The first go after a new game opens the period; a later one only when its
// movestogo grows.
const BudgetCase BUDGET_CASES[] = {
    {"sudden_death_60s", nullptr, "go wtime 60000 btime 60000", White, 0, 11900000, 1190000, 297500, 892500, 1.0,
     false},
    {"low_clock_1s", nullptr, "go wtime 1000", White, 0, 45000, 11250, 2812, 8437, 1.0, false},
    {"increment_rich", nullptr, "go wtime 10000 winc 1000", White, 0, 4750000, 1316666, SKIP, SKIP, 1.0, false},
    {"movestogo_first_of_period", nullptr, "go wtime 300000 movestogo 40", White, 0, 44925000, 7487500, SKIP, SKIP, 1.0,
     false},
    {"ponder_sometimes", nullptr, "go wtime 60000", White, 4, 11900000, 1293478, SKIP, SKIP, NAN, false},
    {"ponder_always", nullptr, "go wtime 60000", White, 6, 11900000, 1352272, SKIP, SKIP, NAN, false},
    {"black_uses_its_own_clock", nullptr, "go wtime 1000 btime 60000", Black, 0, 11900000, 1190000, SKIP, SKIP, NAN,
     false},
    {"depth_only", nullptr, "go depth 5", White, 0, UNSET, UNSET, UNSET, UNSET, 1.0, true},
    {"movetime", nullptr, "go movetime 1000", White, 0, 990000, UNSET, UNSET, UNSET, NAN, true},
    {"tiny_movetime_is_negative", nullptr, "go movetime 5", White, 0, -5000, UNSET, SKIP, SKIP, NAN, true},
    {"zero_movetime_reads_as_one", nullptr, "go movetime 0", White, 0, -9000, UNSET, SKIP, SKIP, NAN, true},
    // Beside a clock the move time still caps the search; a longer one leaves the clock's limit.
    {"movetime_before_clock", nullptr, "go wtime 60000 btime 60000 movetime 100", White, 0, 90000, 1190000, SKIP, SKIP,
     1.0, false},
    {"movetime_before_movestogo", nullptr, "go movetime 100 wtime 10000 btime 10000 movestogo 1", White, 0, 90000,
     9500000, SKIP, SKIP, NAN, false},
    {"clock_before_movetime", nullptr, "go wtime 60000 btime 60000 movetime 20000", White, 0, 11900000, 1190000, 297500,
     892500, 1.0, false},
    {"no_clock_for_black", nullptr, "go wtime 60000", Black, 0, UNSET, UNSET, SKIP, SKIP, NAN, true},
    {"keyword_without_value", nullptr, "go wtime", White, 0, UNSET, UNSET, SKIP, SKIP, NAN, true},
    {"keyword_value_missing_after_depth", nullptr, "go wtime 60000 depth", White, 0, 11900000, 1190000, SKIP, SKIP, NAN,
     false},
    {"infinite_and_unknown_words", nullptr, "go infinite searchmoves e2e4", White, 0, UNSET, UNSET, SKIP, SKIP, NAN,
     true},
    // A period that starts on an empty clock has no ratio to compare with.
    {"empty_clock_first_go", nullptr, "go wtime 0", White, 0, 0, 5000, 1250, 3750, NAN, false},
    {"empty_clock_movestogo", nullptr, "go wtime 0 movestogo 5", White, 0, 10000, 5000, SKIP, SKIP, NAN, false},
    {"negative_clock", nullptr, "go wtime -5000", White, 0, 0, 5000, SKIP, SKIP, NAN, false},
    // Nearly out of time: a fortieth of the clock and half the increment, at most 10 ms.
    {"short_clock_with_increment", nullptr, "go wtime 100 winc 10", White, 0, 7250, 5000, SKIP, SKIP, NAN, false},
    {"short_clock_large_increment", nullptr, "go wtime 400 winc 100", White, 0, 10000, 5000, SKIP, SKIP, NAN, false},
    // A period started on an overdrawn clock sets no schedule: the later
    // budgets are those of a fresh one.
    {"negative_period_start", "go wtime -1000", "go wtime 60000", White, 0, 11900000, 1190000, 297500, 892500, NAN,
     false},
    {"negative_period_start_of_black", "go wtime 60000 btime -1", "go wtime 60000 btime 60000", Black, 0, 11900000,
     1190000, 297500, 892500, NAN, false},
    {"negative_period_start_movestogo", "go wtime -1 movestogo 40", "go wtime 300000 movestogo 39", White, 0, 46076922,
     7679487, SKIP, SKIP, 1.0, false},
    // Behind the schedule of the period: the plain share, the hard limit at six of them.
    {"behind_schedule", "go wtime 300000 movestogo 40", "go wtime 150000 movestogo 20", White, 0, 44850000, 7475000,
     SKIP, SKIP, 5980.0 / 5990.0, false},
    // Far ahead of it: the whole usable time, the hard limit by the plain rule.
    {"ahead_of_schedule", "go wtime 300000 movestogo 40", "go wtime 100000 movestogo 2", White, 0, 74625000, 99500000,
     SKIP, SKIP, 40.0 * 99.5 / (2 * 299.5), false},
    // A growing movestogo opens a new period.
    {"new_period", "go wtime 300000 movestogo 2", "go wtime 300000 movestogo 40", White, 0, 44925000, 7487500, SKIP,
     SKIP, 1.0, false},
};

class BudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetTest, Limits) {
    const BudgetCase& c = GetParam();
    TimePeriod period = {TIME_UNSET - 500000, TIME_UNSET - 500000, 0, 0};
    bool new_period = true;
    if (c.earlier_go) {
        allocate_time(read_go_params(c.earlier_go), c.side, c.share, true, period);
        new_period = false;
    }
    TimeBudget b = allocate_time(read_go_params(c.go), c.side, c.share, new_period, period);
    EXPECT_EQ(b.hard_limit, c.hard);
    EXPECT_EQ(b.soft_limit, c.soft);
    if (c.early != SKIP) {
        EXPECT_EQ(b.early_limit, c.early);
    }
    if (c.late != SKIP) {
        EXPECT_EQ(b.late_limit, c.late);
    }
    if (!std::isnan(c.ratio)) {
        EXPECT_NEAR(b.time_ratio, c.ratio, 1e-5);
    }
    EXPECT_EQ(b.search_unlimited, c.unlimited);
}

INSTANTIATE_TEST_SUITE_P(Go, BudgetTest, testing::ValuesIn(BUDGET_CASES),
                         [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(GoParams, WordsAndNumbers) {
    GoParams go = read_go_params("go depth 0 wtime 1500 btime 2500 winc 30 binc -7 movestogo 12 ponder");
    EXPECT_EQ(go.depth, 1);
    EXPECT_EQ(go.clock[White], 1500000);
    EXPECT_EQ(go.clock[Black], 2500000);
    EXPECT_EQ(go.clock_increment[White], 30000);
    EXPECT_EQ(go.clock_increment[Black], -7000);
    EXPECT_EQ(go.movestogo, 12);
    EXPECT_TRUE(go.ponder);
    EXPECT_EQ(go.movetime_limit, TIME_UNSET);

    GoParams bare = read_go_params("go");
    EXPECT_EQ(bare.depth, 255);
    EXPECT_EQ(bare.clock[White], TIME_UNSET);
    EXPECT_FALSE(bare.ponder);

    // A keyword takes the next word as its number, whatever it is.
    GoParams swallowed = read_go_params("go depth wtime 1000");
    EXPECT_EQ(swallowed.depth, 1);
    EXPECT_EQ(swallowed.clock[White], TIME_UNSET);
    // Extra blanks separate words like one.
    EXPECT_EQ(read_go_params("go   depth    7  ").depth, 7);
}

TEST(GoParams, NegativeIncrementCountsAsNone) {
    TimePeriod period = {};
    TimeBudget b = allocate_time(read_go_params("go wtime 60000 winc -500"), White, 0, true, period);
    EXPECT_EQ(b.increment, 0);
    EXPECT_EQ(b.soft_limit, 1190000);
}

// Absurd numbers must give limits, not overflow: the sanitizer build checks
// every product here.
TEST(GoParams, AbsurdNumbersStayInRange) {
    const char* lines[] = {
        "go wtime 99999999999999999999 btime -99999999999999999999 winc 2147483647 binc -2147483648",
        "go wtime 2147484 winc 2147484",
        "go wtime 60000 winc 99999999999",
        "go wtime 1 movestogo -5",
        "go wtime 99999999999999 movestogo 4294967297",
        "go wtime 99999999999999 movestogo 99999999999",
        "go movetime 99999999999999999999",
        "go movetime -99999999999999999999",
        "go depth 99999999999 movestogo 1",
    };
    for (const char* line : lines) {
        for (Color side : {White, Black}) {
            for (bool second_go : {false, true}) {
                TimePeriod period = {1, 1, 255, 0};  // a tiny schedule makes ratios huge
                TimeBudget b = allocate_time(read_go_params(line), side, 4, !second_go, period);
                if (b.search_unlimited) continue;
                EXPECT_GE(b.soft_limit, 5000) << line;
                EXPECT_LE(b.soft_limit, TIME_UNSET) << line;
                EXPECT_LE(b.hard_limit, TIME_UNSET) << line;
                EXPECT_GE(b.increment, 0) << line;
            }
        }
    }
    // A huge increment is taken as it is, not wrapped into a negative one.
    TimePeriod period = {};
    EXPECT_EQ(allocate_time(read_go_params("go wtime 1000 winc 2147484"), White, 0, true, period).increment,
              2147484000LL);
}

// The words after "searchmoves" run to the next keyword, wherever it stands;
// repeated moves count once and words that name no move are left out.
TEST(GoParams, LimitsAndSearchMoves) {
    set_game("startpos");
    const struct {
        const char* line;
        std::vector<std::string> moves;
        uint64_t nodes;
        int mate, depth, perft;
    } cases[] = {
        {"go searchmoves e2e4 d2d4 depth 6", {"e2e4", "d2d4"}, NODES_UNSET, 0, 6, NO_PERFT},
        {"go depth 6 searchmoves e2e4 d2d4", {"e2e4", "d2d4"}, NODES_UNSET, 0, 6, NO_PERFT},
        {"go nodes 5000 searchmoves g1f3 g1f3 b1c3 mate 3", {"g1f3", "b1c3"}, 5000, 3, 255, NO_PERFT},
        {"go searchmoves e2e4 foo e7e8q e1 e2e4e infinite a2a3", {"e2e4", "e7e8q"}, NODES_UNSET, 0, 255, NO_PERFT},
        {"go searchmoves searchmoves h2h3 ponder", {"h2h3"}, NODES_UNSET, 0, 255, NO_PERFT},
        {"go searchmoves", {}, NODES_UNSET, 0, 255, NO_PERFT},
        {"go mate 99999 nodes -5", {}, 0, 512, 255, NO_PERFT},
        {"go mate -3 nodes 18446744073709551615", {}, uint64_t(INT64_MAX), 0, 255, NO_PERFT},
        {"go perft 4", {}, NODES_UNSET, 0, 255, 4},
        {"go perft -2 depth 3", {}, NODES_UNSET, 0, 3, 0},
        {"go perft", {}, NODES_UNSET, 0, 255, NO_PERFT},
    };
    for (const auto& c : cases) {
        const GoParams go = read_go_params(c.line);
        std::vector<std::string> moves;
        char text[8];
        for (int i = 0; i < go.search_move_count; ++i) moves.push_back(move_to_text(go.search_moves[i], text));
        EXPECT_EQ(moves, c.moves) << c.line;
        EXPECT_EQ(go.nodes, c.nodes) << c.line;
        EXPECT_EQ(go.mate, c.mate) << c.line;
        EXPECT_EQ(go.depth, c.depth) << c.line;
        EXPECT_EQ(go.perft_depth, c.perft) << c.line;
    }
}

TEST(GoParams, PonderShare) {
    EXPECT_EQ(ponder_share(false, 3), 0);
    EXPECT_EQ(ponder_share(true, 1), 0);
    EXPECT_EQ(ponder_share(true, 2), 4);
    EXPECT_EQ(ponder_share(true, 3), 6);
}

}  // namespace

// Move Overhead comes off every clock and the move time, and nothing else;
// at 0 the budget is the one the go line gives.
TEST(MoveOverhead, ComesOffTheClocksAndTheMoveTime) {
    for (const char* line : {"go wtime 60000 btime 30000 winc 500 binc 500", "go wtime 900 btime 900 movestogo 1",
                             "go movetime 1000", "go depth 7", "go wtime -50 btime 100"}) {
        const GoParams go = read_go_params(line);
        const GoParams none = less_overhead(go, 0);
        TimePeriod p1 = {}, p2 = {};
        const TimeBudget a = allocate_time(go, White, 0, true, p1);
        const TimeBudget b = allocate_time(none, White, 0, true, p2);
        EXPECT_EQ(a.hard_limit, b.hard_limit) << line;
        EXPECT_EQ(a.soft_limit, b.soft_limit) << line;

        const GoParams spent = less_overhead(go, 100000);
        for (int c : {White, Black})
            EXPECT_EQ(spent.clock[c], go.clock[c] == TIME_UNSET ? TIME_UNSET : go.clock[c] - 100000) << line;
        EXPECT_EQ(spent.movetime_limit, go.movetime_limit == TIME_UNSET ? TIME_UNSET : go.movetime_limit - 100000)
            << line;
        EXPECT_EQ(spent.clock_increment[White], go.clock_increment[White]) << line;
        EXPECT_EQ(spent.depth, go.depth) << line;
    }
}
