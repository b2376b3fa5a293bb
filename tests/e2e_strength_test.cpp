// The strength limit through the real binary: a limited engine answers
// legally, within a small node budget, waits for "stop" when analysing,
// varies its choice at the bottom of the scale, and leaves the full engine
// untouched once switched off.
#include <set>
#include "tests/support/regex_support.h"

#include "tests/support/e2e_search_support.h"

namespace {

uint64_t final_nodes(const SearchOutcome& out) {
    std::smatch m;
    const std::string line = final_info(out.lines);
    if (!std::regex_search(line, m, std::regex(" nodes ([0-9]+) "))) return ~uint64_t(0);
    return std::stoull(m[1]);
}

class StrengthLimit : public EngineSearch {
protected:
    void limit_to(int elo) { set_options({"UCI_LimitStrength value true", "UCI_Elo value " + std::to_string(elo)}); }
};

const char* const GAMES[] = {
    "startpos",
    "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

// On a clock a weakened engine takes about the time a person expects: half
// of what the full engine would plan for the move (here a 10 s + 0.1 s
// clock plans 300 ms), and "stop" still answers at once.
TEST_F(StrengthLimit, ClockedMoveIsHeldBackButStopAnswersAtOnce) {
    for (int elo : {1500, 2000}) {
        limit_to(elo);
        const SearchOutcome held = search("startpos moves e2e4", "go wtime 10000 btime 10000 winc 100 binc 100");
        EXPECT_GE(held.ms, 140) << elo;
        // A move time or a depth is searched as before, without holding back.
        const SearchOutcome by_depth = search("startpos moves e2e4", "go depth 3 wtime 600000 btime 600000");
        EXPECT_LT(by_depth.ms, 2000) << elo;
    }
    // A long clock would hold for seconds: "stop" ends the wait.
    engine.send("position startpos");
    engine.send("go wtime 600000 btime 600000");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const SearchOutcome stopped = answer_to("stop");
    EXPECT_LT(stopped.ms, 1000);
}

}  // namespace

// Far fewer nodes than the full engine spends at the same clock (most of a
// million), and every answer legal (the search helper checks it).
TEST_F(StrengthLimit, LimitedSearchesStayWithinASmallBudget) {
    const struct {
        int elo;
        uint64_t most_nodes;
    } limits[] = {{1320, 20000}, {1500, 20000}, {2000, 200000}};
    for (const auto& limit : limits) {
        limit_to(limit.elo);
        for (const char* game : GAMES) {
            const SearchOutcome out = search(game, "go wtime 10000 btime 10000 winc 100 binc 100");
            EXPECT_LT(final_nodes(out), limit.most_nodes) << limit.elo << " " << game;
        }
    }
}

TEST_F(StrengthLimit, DepthSearchEndsOnTheBudget) {
    limit_to(1500);
    const SearchOutcome out = search(GAMES[1], "go depth 30", 10000);
    EXPECT_LT(final_nodes(out), 20000u);
    EXPECT_EQ(final_info(out.lines).find("info depth 30 "), std::string::npos);
}

// Analysis waits for "stop" even when the budget is spent, and then answers at once.
TEST_F(StrengthLimit, InfiniteAnalysisWaitsForStop) {
    limit_to(1500);
    engine.send("position startpos moves e2e4");
    engine.send("go infinite");
    EXPECT_FALSE(any_starts_with(lines_within(engine, 500), "bestmove"));
    const SearchOutcome out = answer_to("stop", 2000);
    EXPECT_LT(out.ms, 1000);
    expect_legal_answer("startpos moves e2e4", out.lines.back());
}

// At the bottom of the scale the engine does not always play its best move.
TEST_F(StrengthLimit, BottomOfTheScaleVariesItsChoice) {
    limit_to(1320);
    std::set<std::string> answers;
    for (int i = 0; i < 16; ++i) answers.insert(search("startpos moves d2d4 d7d5", "go depth 4").lines.back());
    EXPECT_GE(answers.size(), 2u);
}

// Switched off (or at the top of the scale) the search is the full engine's.
TEST_F(StrengthLimit, OffOrAtTheTopSearchesAsTheFullEngine) {
    EngineProcess fresh;
    ASSERT_TRUE(fresh.start());
    fresh.send("position " + std::string(GAMES[1]));
    fresh.send("go depth 7");
    const std::string expected = final_info(fresh.read_until("bestmove", true));
    const std::regex nodes(" nodes [0-9]+ ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(expected, m, nodes));
    const std::string expected_nodes = m[0];
    for (const char* options : {"UCI_LimitStrength value false", "UCI_Elo value 2400"}) {
        limit_to(1500);
        search(GAMES[1], "go depth 7");
        set_options({options, "Clear Hash"});
        const std::string line = final_info(search(GAMES[1], "go depth 7").lines);
        ASSERT_TRUE(std::regex_search(line, m, nodes));
        EXPECT_EQ(m[0], expected_nodes) << options;
    }
}
